#pragma once
// An 8-bit single-channel picture: the rule map of the rule cross fade, made from a picture's
// luminance or read from and written to the "AMAP" file form.
//
// Contract
// - Main thread only; every operation acts now. Size and pixel pointers are lent, valid until the
//   next Create, FromImage, Free or Load.
// - The "AMAP" form is outside data: Load checks the header against the stream and caps the sides
//   (at most 16384 each). A file that fails leaves the map as it was and answers E_FAIL.
#include <cstdint>

#include "engine/interfaces/unknown.h"

struct IKBg;
struct IKStream;

struct IKAlphaMap : IUnknown {
  // A map of that size cleared to 0; a side of 0 gives an empty map. E_FAIL (map unchanged) for a
  // negative side, more than 1 GiB of pixels, or when no memory can be had.
  virtual HRESULT Create(std::int32_t width, std::int32_t height) = 0;
  // The image's size, filled with its luminance: (R*306 + G*600 + B*117) >> 10, times alpha
  // >> 8 more for an image with alpha. An image without storage gives an empty map. E_FAIL for
  // null.
  virtual HRESULT FromImage(IKBg* image) = 0;
  virtual HRESULT Free() = 0;
  virtual HRESULT Clear() = 0;  // every pixel 0
  virtual const std::uint32_t* GetSizePtr() = 0;  // width, height
  virtual std::uint8_t* GetBits() = 0;  // rows top-down, GetPitch bytes apart; null when empty
  virtual std::uint32_t GetPitch() = 0;
  // The "AMAP" form at the stream's position. E_FAIL when a write is short or a side is over
  // 65535.
  virtual HRESULT Save(IKStream* stream) = 0;
  virtual HRESULT Load(IKStream* stream) = 0;
  // True when 20 bytes follow the position and begin with "AMAP"; the position is put back.
  virtual bool IsAlphaMap(IKStream* stream) = 0;
  virtual ~IKAlphaMap() = default;
};
