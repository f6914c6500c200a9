// blit_bench: our rectangle and quad kernels against pixman doing the same work on the same pixel
// blocks, next to a memcpy / memset roof over those blocks. Before any timing, every case drawn
// by our fast kernels is checked against the plain reference kernels (the run stops on a
// difference). pixman's pixels are not compared: straight against premultiplied alpha and /256
// against rounded /255 differ by design.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_pictures.h"
#include "engine/engine_classes.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "modules/blitcore/blit_geometry.h"
#include "modules/blitcore/blitcore_classes.h"
#include "modules/blitcore/fast_spans.h"
#include "modules/blitcore/quad_kernels.h"
#include "modules/blitcore/rect_kernels.h"

namespace {

using Draw = std::function<void()>;
using Maker = std::function<Draw(PictureSet&)>;
using PixmanPtr = std::shared_ptr<pixman_image_t>;

// Wraps a pixman image in a shared pointer whose deleter drops one reference, so the caller must
// hand over a reference it owns. That is either a fresh image from Wrap or a solid fill, or an
// extra one taken with pixman_image_ref on an image the PictureSet keeps, whose own reference
// stays untouched.
PixmanPtr Hold(pixman_image_t* img) { return PixmanPtr(img, pixman_image_unref); }

PixmanPtr Solid(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  // pixman colours have 16 bits a channel. Multiplying an 8-bit value by 257 repeats it in both
  // bytes, so 255 becomes 65535 and 128 becomes 32896. The values are passed on as given, so
  // callers must supply premultiplied colour.
  const pixman_color_t c{static_cast<std::uint16_t>(r * 257), static_cast<std::uint16_t>(g * 257),
                         static_cast<std::uint16_t>(b * 257), static_cast<std::uint16_t>(a * 257)};
  return Hold(pixman_image_create_solid_fill(&c));
}

// The lambda copies both shared pointers, which keeps the source and mask alive for as long as the
// Draw exists. The destination stays a raw pointer owned by the PictureSet. Each call composites
// the whole w by h area from the origin of source, mask and destination.
Draw Composite(pixman_op_t op, PixmanPtr src, PixmanPtr mask, pixman_image_t* dst, std::int32_t w, std::int32_t h) {
  return [=] { pixman_image_composite32(op, src.get(), mask.get(), dst, 0, 0, 0, 0, 0, 0, w, h); };
}

// pixman maps destination to source: the source pixel for destination (x, y) is matrix * (x, y).
PixmanPtr Transformed(ref_ptr<IKBg>& img, pixman_format_code_t format, const double m[2][3]) {
  PixmanPtr p = Hold(Wrap(img, format));
  pixman_transform_t t;
  // The identity sets the third row to 0 0 1, which the loop below leaves alone. The loop fills
  // only the two affine rows, converted to pixman's fixed point.
  pixman_transform_init_identity(&t);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) t.matrix[r][c] = pixman_double_to_fixed(m[r][c]);
  pixman_image_set_transform(p.get(), &t);
  // Nearest filtering takes one source pixel for each destination pixel. With no repeat, samples
  // that fall outside the source come back transparent rather than wrapped or clamped.
  pixman_image_set_filter(p.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
  pixman_image_set_repeat(p.get(), PIXMAN_REPEAT_NONE);
  return p;
}

// 30 degrees in radians, about 0.5236. TurnedQuad turns by this angle and rotateMatrix undoes the
// same angle, so both libraries draw the same turn.
constexpr double kAngle = 30.0 * 3.14159265358979323846 / 180.0;

// The screen-sized picture turned by 30 degrees about the screen's centre: our destination quad.
void TurnedQuad(std::int32_t w, std::int32_t h, KivoPoint out[4]) {
  // Each corner is moved to coordinates relative to the centre, rotated, moved back and rounded to
  // whole pixels. For 800x600, corner (0,0) becomes (-400,-300), rotates to about (-196.4,-459.8)
  // and lands at (204,-160), so the turned quad reaches past the screen edges.
  const double cx = w / 2.0, cy = h / 2.0, c = std::cos(kAngle), s = std::sin(kAngle);
  // Corner order is top-left, top-right, bottom-left, bottom-right. The source quads built beside
  // each call list the picture's corners in the same order, so corner i of the picture goes to
  // turned corner i.
  const double corners[4][2] = {{0, 0}, {double(w), 0}, {0, double(h)}, {double(w), double(h)}};
  for (int i = 0; i < 4; ++i) {
    const double x = corners[i][0] - cx, y = corners[i][1] - cy;
    out[i] = {static_cast<std::int32_t>(std::lround(cx + x * c - y * s)),
              static_cast<std::int32_t>(std::lround(cy + x * s + y * c))};
  }
}

// One benchmarked operation. Its Makers are called inside each benchmark function with that size's
// PictureSet, so pictures are fetched when a benchmark runs, not when it is registered.
struct Case {
  const char* name;
  bool fill;  // roof is memset rather than memcpy
  Maker ours;
  Maker pixman;
  // When set, Register adds it as a third implementation named pixman_src. Here only rotate30 sets
  // it.
  Maker pixmanAlt;  // a second pixman form where two are fair (may be empty)
};

std::vector<Case> Cases() {
  using P = PictureSet;
  // Index of the straight-alpha sprite that every single-sprite case below draws.
  const int kSprite = static_cast<int>(SpriteAlpha::Sprite);
  std::vector<Case> cases;
  cases.push_back({"copy", false,
                   [](P& s) -> Draw { return [&s] { s.dst->Blt(s.xrgb.Get(), 0, 0, 255, nullptr, nullptr, nullptr); }; },
                   [](P& s) { return Composite(PIXMAN_OP_SRC, Hold(pixman_image_ref(s.pXrgb)), nullptr, s.pDst, s.w, s.h); },
                   nullptr});
  // k follows SpriteAlpha's order (Sprite, Noise, Opaque, Clear), so names[k] labels the alpha
  // kind of sprite[k] and pPremul[k]. Ours draws the straight-alpha picture and pixman draws its
  // premultiplied twin.
  for (int k = 0; k < 4; ++k) {
    static const char* const names[] = {"over255", "over255_noise", "over255_opaque", "over255_clear"};
    cases.push_back({names[k], false,
                     [k](P& s) -> Draw {
                       return [&s, k] { s.dst->Blt(s.sprite[k].Get(), 0, 0, 255, nullptr, nullptr, nullptr); };
                     },
                     [k](P& s) {
                       return Composite(PIXMAN_OP_OVER, Hold(pixman_image_ref(s.pPremul[k])), nullptr, s.pDst, s.w, s.h);
                     },
                     nullptr});
  }
  // Our opacity 128 is matched in pixman by a solid mask of alpha 128, which OVER multiplies into
  // the premultiplied source.
  cases.push_back({"over128", false,
                   [=](P& s) -> Draw {
                     return [&s, kSprite] { s.dst->Blt(s.sprite[kSprite].Get(), 0, 0, 128, nullptr, nullptr, nullptr); };
                   },
                   [=](P& s) {
                     return Composite(PIXMAN_OP_OVER, Hold(pixman_image_ref(s.pPremul[kSprite])), Solid(0, 0, 0, 128),
                                      s.pDst, s.w, s.h);
                   },
                   nullptr});
  // The opacity changes every call: our weights follow it at no cost; pixman's mask alternates.
  cases.push_back({"over_opacity_varies", false,
                   [=](P& s) -> Draw {
                     // The counter lives on the heap behind a shared pointer, so every copy of the
                     // std::function advances one value. XOR with 127^128, which is 255, swaps 127
                     // and 128: the first call draws at 128, the next at 127, and so on.
                     auto op = std::make_shared<std::uint32_t>(127);
                     return [&s, op, kSprite] {
                       *op ^= 127 ^ 128;
                       s.dst->Blt(s.sprite[kSprite].Get(), 0, 0, *op, nullptr, nullptr, nullptr);
                     };
                   },
                   [=](P& s) -> Draw {
                     PixmanPtr masks[2] = {Solid(0, 0, 0, 127), Solid(0, 0, 0, 128)};
                     PixmanPtr src = Hold(pixman_image_ref(s.pPremul[kSprite]));
                     // flip starts at 0 and becomes 1 on the first call, which picks the alpha-128
                     // mask first. Both sides therefore walk the same 128, 127, 128 sequence.
                     auto flip = std::make_shared<int>(0);
                     return [&s, masks0 = masks[0], masks1 = masks[1], src, flip] {
                       *flip ^= 1;
                       pixman_image_composite32(PIXMAN_OP_OVER, src.get(), (*flip ? masks1 : masks0).get(), s.pDst, 0, 0,
                                                0, 0, 0, 0, s.w, s.h);
                     };
                   },
                   nullptr});
  // pixman reads x8r8g8b8 as fully opaque, so OVER through a 128 mask blends the XRGB picture at
  // about half strength, as our opacity 128 does.
  cases.push_back({"xrgb128", false,
                   [](P& s) -> Draw { return [&s] { s.dst->Blt(s.xrgb.Get(), 0, 0, 128, nullptr, nullptr, nullptr); }; },
                   [](P& s) {
                     return Composite(PIXMAN_OP_OVER, Hold(pixman_image_ref(s.pXrgb)), Solid(0, 0, 0, 128), s.pDst, s.w, s.h);
                   },
                   nullptr});
  // pixman's ADD sums premultiplied channels and saturates each at its maximum.
  cases.push_back({"add_argb255", false,
                   [=](P& s) -> Draw {
                     return [&s, kSprite] { s.dst->BltAdd(s.sprite[kSprite].Get(), 0, 0, 255, nullptr, nullptr, nullptr); };
                   },
                   [=](P& s) {
                     return Composite(PIXMAN_OP_ADD, Hold(pixman_image_ref(s.pPremul[kSprite])), nullptr, s.pDst, s.w, s.h);
                   },
                   nullptr});
  cases.push_back({"add_xrgb128", false,
                   [](P& s) -> Draw { return [&s] { s.dst->BltAdd(s.xrgb.Get(), 0, 0, 128, nullptr, nullptr, nullptr); }; },
                   [](P& s) {
                     // The alpha-128 mask scales the opaque XRGB source before it is added.
                     return Composite(PIXMAN_OP_ADD, Hold(pixman_image_ref(s.pXrgb)), Solid(0, 0, 0, 128), s.pDst, s.w, s.h);
                   },
                   nullptr});
  // Marked as a fill, so its roof is memset and its traffic is counted at 4 bytes a pixel.
  cases.push_back({"fill255", true,
                   [](P& s) -> Draw { return [&s] { s.dst->FillRect(0x336699, 255, nullptr, nullptr); }; },
                   [](P& s) -> Draw {
                     return [&s] {
                       // pixman_fill takes the stride in 32-bit words, hence the pitch divided by
                       // 4. The colour's top byte is zero, as on the XRGB screen.
                       pixman_fill(s.dst->GetPixels(), s.dst->GetPitch() / 4, 32, 0, 0, s.w, s.h, 0x00336699u);
                     };
                   },
                   nullptr});
  // In pixman's form, integer division truncates the premultiplied channels to 25, 51 and 76 (from
  // 25.6, 51.2 and 76.8) before Solid widens them with 257.
  cases.push_back({"fill128", true,
                   [](P& s) -> Draw { return [&s] { s.dst->FillRect(0x336699, 128, nullptr, nullptr); }; },
                   [](P& s) {
                     // The colour premultiplied by 128/255, as pixman takes it.
                     return Composite(PIXMAN_OP_OVER, Solid(0x33 * 128 / 255, 0x66 * 128 / 255, 0x99 * 128 / 255, 128),
                                      nullptr, s.pDst, s.w, s.h);
                   },
                   nullptr});
  cases.push_back({"stretch_x2", false,
                   [](P& s) -> Draw {
                     return [&s] {
                       const KivoSize size{s.w, s.h};
                       // Passing the screen size as the drawn size stretches the half-sized
                       // picture to fill the screen.
                       s.dst->Blt(s.half.Get(), 0, 0, 255, nullptr, &size, nullptr);
                     };
                   },
                   [](P& s) {
                     // Because pixman maps destination to source, a scale of 0.5 sends destination
                     // x = 100 to source x = 50, so each source pixel covers two destination
                     // pixels each way.
                     const double m[2][3] = {{0.5, 0, 0}, {0, 0.5, 0}};
                     return Composite(PIXMAN_OP_SRC, Transformed(s.half, PIXMAN_x8r8g8b8, m), nullptr, s.pDst, s.w, s.h);
                   },
                   nullptr});
  cases.push_back({"stretch_half", false,
                   [](P& s) -> Draw {
                     return [&s] {
                       const KivoSize size{s.w, s.h};
                       s.dst->Blt(s.twice.Get(), 0, 0, 255, nullptr, &size, nullptr);
                     };
                   },
                   [](P& s) {
                     // A scale of 2 picks every second source pixel each way: destination (100,50)
                     // reads source (200,100).
                     const double m[2][3] = {{2, 0, 0}, {0, 2, 0}};
                     return Composite(PIXMAN_OP_SRC, Transformed(s.twice, PIXMAN_x8r8g8b8, m), nullptr, s.pDst, s.w, s.h);
                   },
                   nullptr});
  // Check at the centre: row 0 gives c·cx + sn·cy + cx − c·cx − sn·cy = cx, so the centre maps to
  // itself. The matrix uses the exact turn while TurnedQuad rounds its corners, so edge pixels can
  // fall a pixel apart.
  auto rotateMatrix = [](P& s, double m[2][3]) {
    // Inverse of the quad's turn: source = R(-30 degrees) * (destination - centre) + centre.
    const double cx = s.w / 2.0, cy = s.h / 2.0, c = std::cos(kAngle), sn = std::sin(kAngle);
    m[0][0] = c, m[0][1] = sn, m[0][2] = cx - c * cx - sn * cy;
    m[1][0] = -sn, m[1][1] = c, m[1][2] = cy + sn * cx - c * cy;
  };
  cases.push_back({"rotate30", false,
                   [](P& s) -> Draw {
                     return [&s] {
                       KivoPoint dq[4];
                       TurnedQuad(s.w, s.h, dq);
                       // The picture's own corners, in the same order as dq.
                       const KivoPoint sq[4] = {{0, 0}, {s.w, 0}, {0, s.h}, {s.w, s.h}};
                       s.dst->BltQuad(s.xrgb.Get(), sq, dq, 255, nullptr, 0);
                     };
                   },
                   // OVER of an opaque source: outside the turned picture nothing changes, as with ours.
                   [=](P& s) {
                     double m[2][3];
                     rotateMatrix(s, m);
                     return Composite(PIXMAN_OP_OVER, Transformed(s.xrgb, PIXMAN_x8r8g8b8, m), nullptr, s.pDst, s.w, s.h);
                   },
                   // SRC clears what lies outside: more writes, but pixman's most direct path.
                   [=](P& s) {
                     double m[2][3];
                     rotateMatrix(s, m);
                     return Composite(PIXMAN_OP_SRC, Transformed(s.xrgb, PIXMAN_x8r8g8b8, m), nullptr, s.pDst, s.w, s.h);
                   }});
  // The same sprite blended onto the ARGB picture instead of the XRGB screen, for both libraries.
  cases.push_back({"argb_over255", false,
                   [=](P& s) -> Draw {
                     return [&s, kSprite] { s.dstArgb->Blt(s.sprite[kSprite].Get(), 0, 0, 255, nullptr, nullptr, nullptr); };
                   },
                   [=](P& s) {
                     return Composite(PIXMAN_OP_OVER, Hold(pixman_image_ref(s.pPremul[kSprite])), nullptr, s.pDstArgb, s.w,
                                      s.h);
                   },
                   nullptr});
  return cases;
}

// 480,000, 2,073,600 and 8,294,400 pixels. Every case is registered at all three sizes.
const std::pair<std::int32_t, std::int32_t> kSizes[] = {{800, 600}, {1920, 1080}, {3840, 2160}};

void Time(benchmark::State& state, const Draw& draw, std::int64_t pixels, std::int64_t bytesPerPixel) {
  draw();  // warm the caches and any lazily built state
  for (auto _ : state) {
    draw();
    // ClobberMemory makes the compiler treat all memory as read and written, so the draw's stores
    // cannot be dropped or hoisted out of the loop.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
  state.SetBytesProcessed(state.iterations() * pixels * bytesPerPixel);
  // The value pixels·1e-9, times iterations and divided by seconds, gives gigapixels per second.
  // Inverting that gives seconds per 1e9 pixels, which is nanoseconds per pixel. For example,
  // 2,073,600 pixels in 1 ms is 2.07 Gpx/s, or 0.48 ns/px.
  state.counters["ns_per_px"] =
      benchmark::Counter(static_cast<double>(pixels) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}

void Register(const Case& c, std::int32_t w, std::int32_t h) {
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  // Kept 64-bit so its products with iterations and bytes per pixel stay in range.
  const std::int64_t pixels = std::int64_t{w} * h;
  // Blend traffic is 12 bytes a pixel: 4 read from the source, 4 read from the destination and 4
  // written.
  const std::int64_t bytes = c.fill ? 4 : 12;  // fill: write; blend: read both, write one
  auto add = [&](const std::string& impl, std::function<void(benchmark::State&)> fn) {
    // Names read like "copy/1920x1080/ours". The extra "min" statistic reports the fastest
    // repetition when repetitions are requested.
    benchmark::RegisterBenchmark((std::string(c.name) + "/" + size + "/" + impl).c_str(), fn)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->Unit(benchmark::kMicrosecond);
  };
  // The Case is copied into each lambda. Pictures(w, h) runs when the benchmark starts, so a
  // size's set is made by the first benchmark that needs it and reused after that.
  add("ours", [c, w, h, pixels, bytes](benchmark::State& st) { Time(st, c.ours(Pictures(w, h)), pixels, bytes); });
  add("pixman", [c, w, h, pixels, bytes](benchmark::State& st) { Time(st, c.pixman(Pictures(w, h)), pixels, bytes); });
  if (c.pixmanAlt)
    add("pixman_src", [c, w, h, pixels, bytes](benchmark::State& st) { Time(st, c.pixmanAlt(Pictures(w, h)), pixels, bytes); });
  // Copied out so the roof lambda need not capture the whole Case.
  const bool fill = c.fill;
  add("roof", [w, h, pixels, fill](benchmark::State& st) {
    PictureSet& s = Pictures(w, h);
    // The roof covers w·h·4 bytes from the first pixel. memcpy reads the XRGB picture and writes
    // the screen (8 bytes a pixel), while memset only writes (4 bytes).
    const std::size_t n = static_cast<std::size_t>(pixels) * 4;
    const Draw draw = fill ? Draw([&s, n] { std::memset(s.dst->GetPixels(), 0x5A, n); })
                           : Draw([&s, n] { std::memcpy(s.dst->GetPixels(), s.xrgb->GetPixels(), n); });
    Time(st, draw, pixels, fill ? 4 : 8);
  });
}

// Our fast kernels against the plain reference kernels on twin screens, once, before timing.
bool CheckAgainstReference() {
  // Uses only the 800x600 set. size is the drawn size requested by the two stretch checks.
  PictureSet& s = Pictures(800, 600);
  const KivoSize size{s.w, s.h};
  KivoPoint dq[4];
  TurnedQuad(s.w, s.h, dq);
  const KivoPoint sq[4] = {{0, 0}, {s.w, 0}, {0, s.h}, {s.w, s.h}};
  IKBg* sprite = s.sprite[static_cast<int>(SpriteAlpha::Sprite)].Get();
  IKBg* noise = s.sprite[static_cast<int>(SpriteAlpha::Noise)].Get();
  struct Check {
    const char* name;
    std::function<void(IKBg*)> fast, plain;
  };
  // Reference for BltAdd: it computes the geometry of an unclipped blit at the origin and runs the
  // add kernel only when ComputeBlitGeometry returns true; otherwise it leaves the destination
  // unchanged.
  auto add = [&](IKBg* dst, IKBg* src, std::uint32_t op) {
    blit::BlitGeometry g{};
    if (blit::ComputeBlitGeometry(g, *src->GetRect(), *dst->GetRect(), 0, 0, nullptr, nullptr, nullptr))
      blit::BltAddKernel(dst, src, g, op);
  };
  // Each check pairs the public call, which takes the fast path, with the plain kernel called with
  // the same arguments. The over checks use the Noise sprite.
  const Check checks[] = {
      {"copy", [&](IKBg* d) { d->Blt(s.xrgb.Get(), 0, 0, 255, nullptr, nullptr, nullptr); },
       [&](IKBg* d) { blit::BltKernel(d, s.xrgb.Get(), 0, 0, 255, nullptr, nullptr, nullptr); }},
      {"over255", [&](IKBg* d) { d->Blt(noise, 0, 0, 255, nullptr, nullptr, nullptr); },
       [&](IKBg* d) { blit::BltKernel(d, noise, 0, 0, 255, nullptr, nullptr, nullptr); }},
      {"over128", [&](IKBg* d) { d->Blt(noise, 0, 0, 128, nullptr, nullptr, nullptr); },
       [&](IKBg* d) { blit::BltKernel(d, noise, 0, 0, 128, nullptr, nullptr, nullptr); }},
      {"xrgb128", [&](IKBg* d) { d->Blt(s.xrgb.Get(), 0, 0, 128, nullptr, nullptr, nullptr); },
       [&](IKBg* d) { blit::BltKernel(d, s.xrgb.Get(), 0, 0, 128, nullptr, nullptr, nullptr); }},
      {"add_argb255", [&](IKBg* d) { d->BltAdd(sprite, 0, 0, 255, nullptr, nullptr, nullptr); },
       [&](IKBg* d) { add(d, sprite, 255); }},
      {"add_xrgb128", [&](IKBg* d) { d->BltAdd(s.xrgb.Get(), 0, 0, 128, nullptr, nullptr, nullptr); },
       [&](IKBg* d) { add(d, s.xrgb.Get(), 128); }},
      {"fill128", [&](IKBg* d) { d->FillRect(0x336699, 128, nullptr, nullptr); },
       [&](IKBg* d) { blit::FillRectKernel(d, 0x336699, 128, nullptr, nullptr); }},
      {"stretch_x2", [&](IKBg* d) { d->Blt(s.half.Get(), 0, 0, 255, nullptr, &size, nullptr); },
       [&](IKBg* d) { blit::BltKernel(d, s.half.Get(), 0, 0, 255, nullptr, &size, nullptr); }},
      {"stretch_half", [&](IKBg* d) { d->Blt(s.twice.Get(), 0, 0, 255, nullptr, &size, nullptr); },
       [&](IKBg* d) { blit::BltKernel(d, s.twice.Get(), 0, 0, 255, nullptr, &size, nullptr); }},
      {"rotate30", [&](IKBg* d) { d->BltQuad(s.xrgb.Get(), sq, dq, 255, nullptr, 0); },
       [&](IKBg* d) { blit::BltQuadKernel(d, s.xrgb.Get(), sq, dq, 255, nullptr, false); }},
      {"argb_over255", [&](IKBg* d) { d->Blt(noise, 0, 0, 255, nullptr, nullptr, nullptr); },
       [&](IKBg* d) { blit::BltKernel(d, noise, 0, 0, 255, nullptr, nullptr, nullptr); }},
  };
  bool ok = true;
  for (const Check& c : checks) {
    // argb_over255 starts from the ARGB picture; every other check starts from the XRGB screen.
    ref_ptr<IKBg>& base = std::string(c.name) == "argb_over255" ? s.dstArgb : s.dst;
    // Fresh twins are copied from the base for each check, so every check starts from the same
    // pixels and the base itself is never drawn on.
    ref_ptr<IKBg> a = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg), b = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
    a->CopyFrom(base.Get());
    b->CopyFrom(base.Get());
    c.fast(a.Get());
    c.plain(b.Get());
    // Compares 800·600·4 bytes from the first pixel of each twin.
    if (std::memcmp(a->GetPixels(), b->GetPixels(), std::size_t{800} * 600 * 4) != 0) {
      std::fprintf(stderr, "blit_bench: %s: fast kernel differs from the reference\n", c.name);
      // The loop continues so that every differing case is reported, not only the first.
      ok = false;
    }
  }
  return ok;
}

// --spans=sse2|avx2|avx512 runs our kernels on that vector path instead of the one the processor
// probe chose (taken out of argv before the benchmark library reads it).
bool ChooseSpans(int& argc, char** argv) {
  using blit::fast::SpanPath;
  const std::pair<const char*, SpanPath> paths[] = {
      {"sse2", SpanPath::kSse2}, {"avx2", SpanPath::kAvx2}, {"avx512", SpanPath::kAvx512}};
  // kept starts at 1 so argv[0] stays in place. The kept arguments slide down over the removed
  // ones in their original order.
  int kept = 1;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // rfind from position 0 tests whether the argument starts with the prefix.
    if (arg.rfind("--spans=", 0) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    // substr(8) drops the eight characters of "--spans=", so "--spans=avx2" compares "avx2".
    const auto* it = std::find_if(std::begin(paths), std::end(paths),
                                  [&](const auto& p) { return arg.substr(8) == p.first; });
    // An unknown name, or a path ForceSpanPath refuses, is reported. The loop goes on so that
    // every bad flag is named.
    if (it == std::end(paths) || !blit::fast::ForceSpanPath(it->second)) {
      std::fprintf(stderr, "blit_bench: %s: no such vector path here\n", arg.c_str());
      ok = false;
    }
  }
  // The benchmark library then sees only the remaining arguments.
  argc = kept;
  return ok;
}

const char* SpanPathName() {
  switch (blit::fast::ActiveSpanPath()) {
    case blit::fast::SpanPath::kSse2: return "SSE2";
    case blit::fast::SpanPath::kAvx2: return "AVX2";
    case blit::fast::SpanPath::kAvx512: return "AVX-512";
    // Any other active path is reported as plain.
    default: return "plain";
  }
}

}  // namespace

int main(int argc, char** argv) {
  EngineScope engine(&RegisterEngineClasses);
  RegisterBlitCoreClasses(GetInterfaceMng());
  // Spans are taken before benchmark::Initialize so the library never sees the flag. A bad choice
  // exits with 1.
  if (!ChooseSpans(argc, argv)) return 1;
  benchmark::Initialize(&argc, argv);
  // Any argument the library does not recognise also exits with 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The chosen vector path is written into the report's context block.
  benchmark::AddCustomContext("spans", SpanPathName());
  // Exit code 2 means the fast and plain kernels disagree. It is returned before any benchmark is
  // registered.
  if (!CheckAgainstReference()) return 2;
  const std::vector<Case> cases = Cases();
  // There are 16 cases at 3 sizes. Each pair gets ours, pixman and roof, plus pixman_src for
  // rotate30.
  for (const Case& c : cases)
    for (const auto& [w, h] : kSizes) Register(c, w, h);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Runs after every benchmark has finished, while the engine scope is still alive until the
  // return.
  ReleasePictures();
  return 0;
}
