#pragma once
// IKBg: the 32-bit pixel image of the blit modules. A pixel is 0xTTRRGGBB (memory order blue,
// green, red, top byte); rows run top-down with a pitch of width * 4 bytes. An image is an ARGB
// destination only when its alpha-mode byte is 1 and an ARGB source whenever that byte is not 0.
// Opacity arguments count only their low byte (0 and 256 draw nothing). Quads are four points in
// the corner order top-left, top-right, bottom-left, bottom-right.
//
// Contract
// - Main thread only; every operation acts now. Pixel, row-table, rectangle and size pointers
//   are lent and valid until the next Create, Resize or FreeBuffer.
// - Drawing is clipped to the image and to clip (null: no clip) and draws nothing, answering
//   S_OK, when nothing is left or the opacity byte is 0. A null source or quad answers E_FAIL,
//   except Blt, whose null source is Fatal. The additive forms answer E_FAIL on an ARGB
//   destination.
#include <cstdint>

#include "engine/interfaces/buffer.h"
#include "engine/interfaces/geometry.h"
#include "engine/interfaces/unknown.h"

struct IKCDBNode;

// A DIB-section image's pixel block, and the memory device context that has it selected:
// what presentation code needs to copy the image to the window without conversion.
struct KivoDibSection {
  void* bits;           // first pixel (top row), 64-byte aligned
  void* block;          // the allocation the bits live in
  std::int32_t width;
  std::int32_t height;
  std::int32_t pitch;   // bytes per row
};

struct KivoMemoryDC {
  KivoDibSection* bitmap;  // the selected section
};

constexpr HRESULT KIVO_E_BG_SIZE = static_cast<HRESULT>(0x80010001u);
constexpr HRESULT KIVO_E_BG_DIB = static_cast<HRESULT>(0x80010301u);

struct IKBg : IUnknown {
  // Replaces the storage by a new one cleared to 0, on the heap or in a DIB section. The old
  // storage is gone even on failure: KIVO_E_BG_SIZE for a side outside 1-32767, more than 1 GiB
  // of pixels or no memory, KIVO_E_BG_DIB when no DIB section can be made.
  virtual HRESULT Create(std::int32_t width, std::int32_t height, std::uint8_t alphaMode, std::uint8_t useDib) = 0;
  // Create with the same mode and kind, unless the size is unchanged (the pixels then stay).
  virtual HRESULT Resize(std::int32_t width, std::int32_t height) = 0;
  // Entering mode 1 makes every top byte 0xFF, leaving it clears them. S_OK.
  virtual HRESULT SetAlphaMode(std::uint8_t mode) = 0;
  // 0xFFFFFFFF: no colour key. Read from a source image by BltAdd (key pixels add nothing) and
  // FillAlpha only.
  virtual void SetColorKey(std::uint32_t key) = 0;
  virtual std::uint32_t GetColorKey() = 0;
  // Raw store of all 32 bits, clipped to the image; null rect = the whole image. E_FAIL without
  // storage.
  virtual HRESULT Fill(std::uint32_t value, const KivoRect* rect) = 0;
  // Copies size, pixels and alpha mode (a new heap image when the sizes differ). E_FAIL for null.
  virtual HRESULT CopyFrom(IKBg* other) = 0;
  // Drops the storage; the named blocks and the info node stay. S_OK.
  virtual HRESULT FreeBuffer() = 0;
  // The size of the last creation, also after FreeBuffer.
  virtual const KivoSize* GetSizePtr() = 0;
  // (0, 0) without storage.
  virtual HRESULT GetSize(std::int32_t* width, std::int32_t* height) = 0;
  virtual const KivoRect* GetRect() = 0;  // (0, 0, width, height); all 0 without storage
  // Null without storage.
  virtual std::uint32_t* GetPixels() = 0;
  virtual const std::uint32_t* GetPixels() const = 0;
  virtual std::uint8_t GetAlphaMode() = 0;
  virtual std::int32_t GetPitch() = 0;
  virtual std::uint32_t* const* GetRowTable() = 0;
  virtual const std::uint32_t* const* GetRowTable() const = 0;
  // Null for heap images.
  virtual KivoMemoryDC* GetDC() = 0;
  virtual KivoDibSection* GetBitmap() = 0;

  // Draws srcRect of src (null: all of it) at (x, y), stretched to dstSize when given; an ARGB
  // source blends by its alpha.
  virtual HRESULT Blt(IKBg* src, std::int32_t x, std::int32_t y, std::uint32_t opacity, const KivoRect* srcRect,
                      const KivoSize* dstSize, const KivoRect* clip) = 0;
  virtual HRESULT BltQuad(IKBg* src, const KivoPoint* srcQuad, const KivoPoint* dstQuad, std::uint32_t opacity,
                          const KivoRect* clip, std::uint8_t stepByWidth) = 0;
  virtual HRESULT FillRect(std::uint32_t colour, std::uint32_t opacity, const KivoRect* rect, const KivoRect* clip) = 0;
  virtual HRESULT FillQuad(const KivoPoint* quad, std::uint32_t colour, std::uint32_t opacity, const KivoRect* clip) = 0;
  virtual HRESULT BltAdd(IKBg* src, std::int32_t x, std::int32_t y, std::uint32_t opacity, const KivoRect* srcRect,
                         const KivoSize* dstSize, const KivoRect* clip) = 0;
  virtual HRESULT BltQuadAdd(IKBg* src, const KivoPoint* srcQuad, const KivoPoint* dstQuad, std::uint32_t opacity,
                             const KivoRect* clip, std::uint8_t stepByWidth) = 0;
  virtual HRESULT FillRectAdd(std::uint32_t colour, std::uint32_t opacity, const KivoRect* rect, const KivoRect* clip) = 0;
  virtual HRESULT FillQuadAdd(const KivoPoint* quad, std::uint32_t colour, std::uint32_t opacity, const KivoRect* clip) = 0;
  // Paints colour through an ARGB source's alpha; an opaque source gives FillRect over the area it
  // would cover. E_FAIL, reported with a box, for an opaque source with a colour key.
  virtual HRESULT FillAlpha(IKBg* src, std::int32_t x, std::int32_t y, std::uint32_t colour, std::uint32_t opacity,
                            const KivoRect* srcRect, const KivoSize* dstSize, const KivoRect* clip) = 0;

  // Named data blocks, kept in name order. Copies handed out carry one reference each.
  // Lent without a reference; null until a block named "info" is stored.
  virtual IKCDBNode* GetInfoNode() = 0;
  // Copies of the index-th named block (name with its terminating zero, and the data). E_FAIL
  // for an index out of range or a null output.
  virtual HRESULT GetDataByIndex(std::int32_t index, IKBuffer** name, IKBuffer** data) = 0;
  // A copy of the named block; E_FAIL when absent or stored as null.
  virtual HRESULT GetData(const char* name, IKBuffer** data) = 0;
  // Holds the block (a reference, not a copy) in place of any block of that name; null stores an
  // empty entry. "info" also replaces the info node by the tree loaded from the block (empty when
  // it holds none). E_FAIL for a null name.
  virtual HRESULT SetData(const char* name, IKBuffer* block) = 0;
  // Removes every named block; the info node stays.
  virtual HRESULT ClearData() = 0;
  virtual HRESULT GetDataCount(std::int32_t* count) = 0;
};
