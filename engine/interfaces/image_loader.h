#pragma once
// IKBgLoader: one picture form of the outside module "loader", created by class id for each load.
// Main thread only; both operations act now on the caller's stream (lent for the call) and answer
// a failure without showing anything. A decoded picture is checked against the size limits
// before its pixels are allocated.
#include <cstdint>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/stream.h"
#include "engine/interfaces/unknown.h"

struct IKBgLoader : IUnknown {
  // 0 or more when the data from the stream's position on is in this loader's form, else
  // KIVO_E_PICTURE_FORM (E_FAIL for null). The stream is left where it was, so that several
  // loaders can be asked in turn.
  virtual HRESULT CanLoad(IKStream* stream) = 0;
  // Kept for the slot order; the image manager never calls it.
  virtual HRESULT Reserved() = 0;
  // Decodes the picture starting at the stream's position; flags are not read. On success *out
  // holds a new heap image with one reference for the caller (a ".lyr" picture also carries its
  // "info" block); on failure (negative, E_FAIL for null arguments) *out is left as it was.
  virtual HRESULT Load(IKStream* stream, IKBg** out, std::int32_t flags) = 0;
  virtual ~IKBgLoader() = default;
};

// Failures a loader answers (negative results of CanLoad and Load).
constexpr HRESULT KIVO_E_PICTURE_FORM = static_cast<HRESULT>(0x80020001u);     // not this loader's form
constexpr HRESULT KIVO_E_PICTURE_SIZE = static_cast<HRESULT>(0x80020002u);     // a side over 16384 or too many pixels
constexpr HRESULT KIVO_E_PICTURE_DATA = static_cast<HRESULT>(0x80020003u);     // damaged or truncated data
constexpr HRESULT KIVO_E_PICTURE_OBJECT = static_cast<HRESULT>(0x80020004u);   // no image object could be made
