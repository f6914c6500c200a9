#pragma once
// KivoBg: the 32-bit pixel image behind IKBg. Storage is a heap block (8-byte aligned) or a
// DIB-section stand-in with its memory device context; named data blocks and the "info" node live
// independently of the storage.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/cdb.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"
#include "modules/blitcore/blit_geometry.h"

class KivoBg final : public KivoRefObject<IKBg> {
 public:
  KivoBg();
  ~KivoBg() override;

  HRESULT Create(std::int32_t width, std::int32_t height, std::uint8_t alphaMode, std::uint8_t useDib) override;
  HRESULT Resize(std::int32_t width, std::int32_t height) override;
  HRESULT SetAlphaMode(std::uint8_t mode) override;
  void SetColorKey(std::uint32_t key) override { colorKey_ = key; }
  std::uint32_t GetColorKey() override { return colorKey_; }
  HRESULT Fill(std::uint32_t value, const KivoRect* rect) override;
  HRESULT CopyFrom(IKBg* other) override;
  HRESULT FreeBuffer() override;
  const KivoSize* GetSizePtr() override { return &size_; }
  HRESULT GetSize(std::int32_t* width, std::int32_t* height) override;
  const KivoRect* GetRect() override { return &bounds_; }
  std::uint32_t* GetPixels() override { return pixels_; }
  const std::uint32_t* GetPixels() const override { return pixels_; }
  std::uint8_t GetAlphaMode() override { return alphaMode_; }
  std::int32_t GetPitch() override { return pitch_; }
  std::uint32_t* const* GetRowTable() override { return rows_.data(); }
  const std::uint32_t* const* GetRowTable() const override { return rows_.data(); }
  KivoMemoryDC* GetDC() override { return dc_; }
  KivoDibSection* GetBitmap() override { return bitmap_; }

  HRESULT Blt(IKBg* src, std::int32_t x, std::int32_t y, std::uint32_t opacity, const KivoRect* srcRect,
              const KivoSize* dstSize, const KivoRect* clip) override;
  HRESULT BltQuad(IKBg* src, const KivoPoint* srcQuad, const KivoPoint* dstQuad, std::uint32_t opacity,
                  const KivoRect* clip, std::uint8_t stepByWidth) override;
  HRESULT FillRect(std::uint32_t colour, std::uint32_t opacity, const KivoRect* rect, const KivoRect* clip) override;
  HRESULT FillQuad(const KivoPoint* quad, std::uint32_t colour, std::uint32_t opacity, const KivoRect* clip) override;
  HRESULT BltAdd(IKBg* src, std::int32_t x, std::int32_t y, std::uint32_t opacity, const KivoRect* srcRect,
                 const KivoSize* dstSize, const KivoRect* clip) override;
  HRESULT BltQuadAdd(IKBg* src, const KivoPoint* srcQuad, const KivoPoint* dstQuad, std::uint32_t opacity,
                     const KivoRect* clip, std::uint8_t stepByWidth) override;
  HRESULT FillRectAdd(std::uint32_t colour, std::uint32_t opacity, const KivoRect* rect, const KivoRect* clip) override;
  HRESULT FillQuadAdd(const KivoPoint* quad, std::uint32_t colour, std::uint32_t opacity, const KivoRect* clip) override;
  HRESULT FillAlpha(IKBg* src, std::int32_t x, std::int32_t y, std::uint32_t colour, std::uint32_t opacity,
                    const KivoRect* srcRect, const KivoSize* dstSize, const KivoRect* clip) override;

  IKCDBNode* GetInfoNode() override { return info_.Get(); }
  HRESULT GetDataByIndex(std::int32_t index, IKBuffer** name, IKBuffer** data) override;
  HRESULT GetData(const char* name, IKBuffer** data) override;
  HRESULT SetData(const char* name, IKBuffer* block) override;
  HRESULT ClearData() override;
  HRESULT GetDataCount(std::int32_t* count) override;

  // Fills the image's own record for the additive and alpha-fill blits; E_FAIL: nothing to draw.
  HRESULT ComputeBlitGeometry(IKBg* src, std::int32_t x, std::int32_t y, const KivoRect* srcRect,
                              const KivoSize* dstSize, const KivoRect* clip);
  // Fills the multiply tables; the module entry calls it before any image exists.
  static void BuildMulTables();

  // Largest accepted side and pixel block: larger sizes (say from a damaged picture header)
  // fail like a size below 1.
  static constexpr std::int32_t kMaxSide = 32767;
  static constexpr std::uint64_t kMaxBytes = std::uint64_t{1} << 30;

 private:
  std::uint8_t useDib_ = 0;
  std::uint8_t alphaMode_ = 0;
  KivoDibSection* bitmap_ = nullptr;
  KivoMemoryDC* dc_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
  void* raw_ = nullptr;
  KivoRect bounds_{0, 0, 0, 0};
  KivoSize size_{0, 0};
  std::int32_t pitch_ = 0;
  std::vector<std::uint32_t*> rows_;
  std::uint32_t colorKey_ = 0xFFFFFFFFu;
  blit::BlitGeometry geometry_;  // the additive and alpha-fill blits' record
  std::map<std::string, ref_ptr<IKBuffer>> data_;
  ref_ptr<IKCDBNode> info_;
};
