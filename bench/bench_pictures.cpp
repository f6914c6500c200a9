/*
 * Builds and caches random test pictures for pixel benchmarks. Pictures makes one set per size on
 * the first request: destinations, sprites of four alpha kinds, their premultiplied copies and
 * pixman wrappers over the same pixels. ReleasePictures drops them all. The fixed seed gives the
 * same pictures for the same order of requests.
 */
#include "bench_pictures.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

namespace {

std::map<std::pair<std::int32_t, std::int32_t>, std::unique_ptr<PictureSet>> g_sets;

std::uint32_t g_state = 12345;
std::uint32_t Random() {
  g_state = g_state * 1664525u + 1013904223u;
  return g_state;
}

// Every pixel word, top byte included, is random.
ref_ptr<IKBg> Make(std::int32_t w, std::int32_t h, std::uint8_t mode) {
  ref_ptr<IKBg> img = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  img->Create(w, h, mode, 0);
  std::uint32_t* p = img->GetPixels();
  for (std::int64_t i = 0; i < std::int64_t{w} * h; ++i) p[i] = Random();
  return img;
}

// Round sprites on a 64-pixel grid: 44 % opaque, 40 % transparent and 16 % a soft edge between,
// the way character and button pictures look.
std::uint32_t SpriteAlphaAt(std::int32_t x, std::int32_t y) {
  const double dx = (x % 64) - 31.5, dy = (y % 64) - 31.5;
  // Alpha falls from 255 to 0 as the distance d from the cell centre (31.5, 31.5) goes from about
  // 24 to 28; d 26 gives 128.
  const double edge = (28.0 - std::sqrt(dx * dx + dy * dy)) * 64.0;
  return edge <= 0 ? 0 : edge >= 255 ? 255 : static_cast<std::uint32_t>(edge);
}

void SetAlpha(ref_ptr<IKBg>& img, SpriteAlpha kind) {
  std::int32_t w = 0, h = 0;
  img->GetSize(&w, &h);
  for (std::int32_t y = 0; y < h; ++y) {
    std::uint32_t* row = img->GetRowTable()[y];
    for (std::int32_t x = 0; x < w; ++x) {
      std::uint32_t a = 0;
      switch (kind) {
        case SpriteAlpha::Sprite: a = SpriteAlphaAt(x, y); break;
        case SpriteAlpha::Noise: {
          const std::uint32_t r = Random() >> 8;
          // The three cases give roughly a third each of clear, opaque and random alpha.
          a = r % 3 == 0 ? 0 : r % 3 == 1 ? 255 : (r >> 4) & 0xFF;
          break;
        }
        case SpriteAlpha::Opaque: a = 255; break;
        case SpriteAlpha::Clear: a = 0; break;
      }
      // Only the top byte changes; the colour bytes stay random.
      row[x] = (row[x] & 0x00FFFFFFu) | a << 24;
    }
  }
}

ref_ptr<IKBg> Premultiplied(ref_ptr<IKBg>& img) {
  std::int32_t w = 0, h = 0;
  img->GetSize(&w, &h);
  ref_ptr<IKBg> out = Make(w, h, 1);
  const std::uint32_t* s = img->GetPixels();
  std::uint32_t* d = out->GetPixels();
  for (std::int64_t i = 0; i < std::int64_t{w} * h; ++i) {
    const std::uint32_t a = s[i] >> 24;
    std::uint32_t v = a << 24;
    // Each channel becomes c * a / 255, rounded: c 200 with a 128 gives 100.
    for (int ch = 0; ch < 3; ++ch) v |= (((s[i] >> (8 * ch)) & 0xFF) * a + 127) / 255 << (8 * ch);
    d[i] = v;
  }
  return out;
}

}  // namespace

pixman_image_t* Wrap(ref_ptr<IKBg>& img, pixman_format_code_t format) {
  std::int32_t w = 0, h = 0;
  img->GetSize(&w, &h);
  // The wrapper uses the image's pixels in place, so the IKBg must outlive it; the set keeps both.
  return pixman_image_create_bits(format, w, h, img->GetPixels(), img->GetPitch());
}

PictureSet& Pictures(std::int32_t w, std::int32_t h) {
  std::unique_ptr<PictureSet>& slot = g_sets[{w, h}];
  // Later requests for a size return the set that was built first.
  if (slot) return *slot;
  slot = std::make_unique<PictureSet>();
  PictureSet& s = *slot;
  s.w = w;
  s.h = h;
  s.dst = Make(w, h, 0);
  s.dstArgb = Make(w, h, 1);
  SetAlpha(s.dstArgb, SpriteAlpha::Noise);
  s.xrgb = Make(w, h, 0);
  for (int k = 0; k < 4; ++k) {
    s.sprite[k] = Make(w, h, 1);
    SetAlpha(s.sprite[k], static_cast<SpriteAlpha>(k));
    s.premul[k] = Premultiplied(s.sprite[k]);
    s.pPremul[k] = Wrap(s.premul[k], PIXMAN_a8r8g8b8);
  }
  s.half = Make(w / 2, h / 2, 0);
  s.twice = Make(w * 2, h * 2, 0);
  s.pDst = Wrap(s.dst, PIXMAN_x8r8g8b8);
  s.pDstArgb = Wrap(s.dstArgb, PIXMAN_a8r8g8b8);
  s.pXrgb = Wrap(s.xrgb, PIXMAN_x8r8g8b8);
  s.pHalf = Wrap(s.half, PIXMAN_x8r8g8b8);
  s.pTwice = Wrap(s.twice, PIXMAN_x8r8g8b8);
  return s;
}

void ReleasePictures() {
  for (auto& [size, set] : g_sets) {
    // The wrappers are released before the map clears, while their pixels still exist.
    for (pixman_image_t* img : {set->pDst, set->pDstArgb, set->pXrgb, set->pHalf, set->pTwice})
      pixman_image_unref(img);
    for (pixman_image_t* img : set->pPremul) pixman_image_unref(img);
  }
  g_sets.clear();
}
