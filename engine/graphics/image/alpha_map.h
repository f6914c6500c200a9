#pragma once
// KivoAlphaMap: an 8-bit single-channel picture (pitch = width), the rule map of the rule cross
// fade. The "AMAP" file form, little-endian: "AMAP", u16 width, u16 height, u32 8 (bits per
// pixel, not read back), u32 packed size, u32 width * height, then the pixel array packed as a
// whole with the engine's LZSS coder.
#include <cstdint>
#include <memory>

#include "engine/interfaces/alpha_map.h"
#include "engine/runtime/object/ref_count.h"

class KivoAlphaMap final : public KivoRefObject<IKAlphaMap> {
 public:
  static constexpr std::uint32_t kHeaderSize = 20;
  // Sides a file may give: a rule map is never larger than a few screens, and a header alone
  // must not cost more than a few milliseconds and 16 MiB of zeros.
  static constexpr std::uint32_t kMaxFileSide = 4096;
  static constexpr std::uint64_t kMaxPixels = 1ull << 30;

  KivoAlphaMap() = default;
  ~KivoAlphaMap() override = default;

  HRESULT Create(std::int32_t width, std::int32_t height) override;
  HRESULT FromImage(IKBg* image) override;
  HRESULT Free() override;
  HRESULT Clear() override;
  const std::uint32_t* GetSizePtr() override { return size_; }
  std::uint8_t* GetBits() override { return pixels_.get(); }
  std::uint32_t GetPitch() override { return pitch_; }
  HRESULT Save(IKStream* stream) override;
  HRESULT Load(IKStream* stream) override;
  bool IsAlphaMap(IKStream* stream) override;

 private:
  std::unique_ptr<std::uint8_t[]> pixels_;
  std::uint32_t size_[2] = {0, 0};
  std::uint32_t pitch_ = 0;
};
