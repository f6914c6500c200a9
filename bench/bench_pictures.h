#pragma once
// The pictures both libraries draw from and onto, one set per screen size, made once outside
// every timed loop. pixman's views wrap our pixel blocks without copying; its premultiplied
// sources are the one extra copy, since premultiplied alpha is pixman's native form.
#include <pixman.h>

#include <cstdint>

#include "engine/interfaces/bg.h"
#include "engine/runtime/object/ref_ptr.h"

enum class SpriteAlpha { Sprite, Noise, Opaque, Clear };

struct PictureSet {
  std::int32_t w = 0, h = 0;
  ref_ptr<IKBg> dst;        // XRGB screen
  ref_ptr<IKBg> dstArgb;    // ARGB picture being composed
  ref_ptr<IKBg> xrgb;       // XRGB picture, screen sized
  ref_ptr<IKBg> sprite[4];  // ARGB pictures by SpriteAlpha, straight alpha
  ref_ptr<IKBg> premul[4];  // the same, premultiplied for pixman
  ref_ptr<IKBg> half;       // XRGB, half the screen each way (x2 stretch)
  ref_ptr<IKBg> twice;      // XRGB, twice the screen each way (x0.5 stretch)

  pixman_image_t* pDst = nullptr;
  pixman_image_t* pDstArgb = nullptr;
  pixman_image_t* pXrgb = nullptr;
  pixman_image_t* pPremul[4] = {};
  pixman_image_t* pHalf = nullptr;
  pixman_image_t* pTwice = nullptr;
};

// The set for one size, made on first use and kept for the run.
PictureSet& Pictures(std::int32_t w, std::int32_t h);
// A pixman image over an IKBg's own pixels.
pixman_image_t* Wrap(ref_ptr<IKBg>& img, pixman_format_code_t format);
void ReleasePictures();
