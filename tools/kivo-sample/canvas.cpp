/*
 * Implements a premultiplied float canvas. Shapes are given by an inside predicate, coloured by a
 * Paint sampled at pixel centres, and blended in with Over. Noise, Blur and ShadowBehind each
 * rework one clip rectangle in place. ToArgb finally turns the floats into straight-alpha 8-bit
 * words. Over and the shadow's destination-over keep every colour channel at or below alpha
 * whenever both inputs do, and Noise clamps to alpha, so ToArgb can divide by alpha.
 */
#include "tools/kivo-sample/canvas.h"

#include <algorithm>
#include <cmath>

namespace sample_gen {

// Alpha is the low byte. For example, 0xFF000080 gives a = 128/255 ≈ 0.502 and r ≈ 0.502, with g
// and b at 0.
Rgba FromRgbaWord(std::uint32_t v) {
  const float a = static_cast<float>(v & 0xFF) / 255.0f;
  return {static_cast<float>(v >> 24) / 255.0f * a, static_cast<float>((v >> 16) & 0xFF) / 255.0f * a,
          static_cast<float>((v >> 8) & 0xFF) / 255.0f * a, a};
}

// Solid paint, or a gradient without stops, returns colour. Otherwise t is the position along the
// gradient clamped to 0..1, and the colour is interpolated between the two stops around t.
Rgba Paint::At(float x, float y) const {
  if (kind == Kind::Solid || stops.empty()) return colour;
  float t = 0;
  if (kind == Kind::Linear) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    // This projects the point onto the axis and divides by the squared length. With x0 = 0, x1 =
    // 10 and y0 = y1, the point x = 5 gives t = 0.5. A zero-length axis gives 0.
    t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
  } else {
    // With a radius of 0, t is 0, so the whole area takes the first stop.
    t = radius > 0 ? std::hypot(x - x0, y - y0) / radius : 0;
  }
  t = std::clamp(t, 0.0f, 1.0f);
  // Before the first stop the first colour is used; past the last stop, the colour at 379 is used.
  if (t <= stops.front().first) return stops.front().second;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].first) {
      const float span = stops[i].first - stops[i - 1].first;
      // Two stops at the same position give a span of 0 and f = 1, so the colour steps straight to
      // the later stop.
      const float f = span > 0 ? (t - stops[i - 1].first) / span : 1;
      const Rgba& a = stops[i - 1].second;
      const Rgba& b = stops[i].second;
      return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
    }
  }
  return stops.back().second;
}

// px_ starts value-initialised, so every pixel begins fully transparent at zero.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), px_(static_cast<std::size_t>(width) * height) {}

// This is source-over on premultiplied values: opacity scales all four channels, then the
// destination is weighted by 1 - source alpha. A source with a = 0.5 over an opaque pixel leaves
// d.a = 0.5 + 1 × 0.5 = 1.
void Canvas::Over(int x, int y, Rgba s, float opacity) {
  Rgba& d = At(x, y);
  s.r *= opacity;
  s.g *= opacity;
  s.b *= opacity;
  s.a *= opacity;
  const float k = 1 - s.a;
  d.r = s.r + d.r * k;
  d.g = s.g + d.g * k;
  d.b = s.b + d.b * k;
  d.a = s.a + d.a * k;
}

void Canvas::FillShape(float bx0, float by0, float bx1, float by1, const Clip& clip,
                       const std::function<bool(float, float)>& inside, const Paint& paint) {
  // floor and ceil widen the box to every pixel it touches (bx0 = 2.3 becomes 2, bx1 = 7.1 becomes
  // 8), then it is cut to the clip.
  const int x0 = std::max(clip.x0, static_cast<int>(std::floor(bx0)));
  const int y0 = std::max(clip.y0, static_cast<int>(std::floor(by0)));
  const int x1 = std::min(clip.x1, static_cast<int>(std::ceil(bx1)));
  const int y1 = std::min(clip.y1, static_cast<int>(std::ceil(by1)));
  // Sample points sit at 0.125, 0.375, 0.625 and 0.875 of the pixel in each direction; coverage is
  // hits/16, and the colour is taken at the centre.
  auto pixel = [&](int x, int y) {
    int hits = 0;
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) hits += inside(x + (i + 0.5f) / 4, y + (j + 0.5f) / 4);
    if (hits) Over(x, y, paint.At(x + 0.5f, y + 0.5f), static_cast<float>(hits) / 16);
  };
  // Blocks of 4 x 4 pixels probed every half pixel: a block whose probes all agree is wholly
  // inside or outside (no shape here has a part thinner than half a pixel), so only the pixels
  // along an edge pay for all 16 samples.
  constexpr int kBlock = 4;
  for (int by = y0; by < y1; by += kBlock)
    for (int bx = x0; bx < x1; bx += kBlock) {
      const int ex = std::min(x1, bx + kBlock), ey = std::min(y1, by + kBlock);
      int in = 0, probes = 0;
      // Probes include the far edge of the block, so a full 4 × 4 block has 9 × 9 = 81 of them;
      // blocks cut short by the clip get fewer.
      for (int j = 0; j <= 2 * (ey - by); ++j)
        for (int i = 0; i <= 2 * (ex - bx); ++i, ++probes) in += inside(bx + i * 0.5f, by + j * 0.5f);
      // A block where no probe hits is skipped, one where every probe hits is painted at full
      // opacity, and a mixed block supersamples each of its pixels.
      if (in == 0) continue;
      for (int y = by; y < ey; ++y)
        for (int x = bx; x < ex; ++x) {
          if (in == probes) Over(x, y, paint.At(x + 0.5f, y + 0.5f), 1);
          else pixel(x, y);
        }
    }
}

// The state comes from the seed alone and advances once per pixel in row order, so the same seed
// and clip always give the same noise.
void Canvas::Noise(const Clip& c, float amount, std::uint32_t seed) {
  std::uint32_t s = seed * 2654435761u + 0x9E3779B9u;
  for (int y = c.y0; y < c.y1; ++y)
    for (int x = c.x0; x < c.x1; ++x) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      Rgba& p = At(x, y);
      // The low 16 bits are mapped to -1..1 and scaled by amount and by alpha, so fully
      // transparent pixels stay unchanged.
      const float n = (static_cast<float>(s & 0xFFFF) / 65535.0f * 2 - 1) * amount * p.a;
      // All three channels get the same n, which shifts brightness but not hue. Clamping to 0..a
      // keeps the pixel a valid premultiplied value.
      p.r = std::clamp(p.r + n, 0.0f, p.a);
      p.g = std::clamp(p.g + n, 0.0f, p.a);
      p.b = std::clamp(p.b + n, 0.0f, p.a);
    }
}

namespace {

// One box blur pass along rows (dx 1) or columns inside the clip, edges clamped.
void BoxPass(std::vector<Rgba>& px, int stride, const Clip& c, int r, bool rows) {
  // For rows the outer index is y and the inner is x, and for columns the other way round; idx
  // maps the pair to px with stride = width.
  const int outer0 = rows ? c.y0 : c.x0, outer1 = rows ? c.y1 : c.x1;
  const int n0 = rows ? c.x0 : c.y0, n1 = rows ? c.x1 : c.y1;
  const int n = n1 - n0;
  if (n <= 0) return;
  // A copy of the line is needed because px is overwritten while the window still reads the old
  // values.
  std::vector<Rgba> line(static_cast<std::size_t>(n));
  auto idx = [&](int o, int i) { return rows ? static_cast<std::size_t>(o) * stride + i : static_cast<std::size_t>(i) * stride + o; };
  const float k = 1.0f / static_cast<float>(2 * r + 1);
  for (int o = outer0; o < outer1; ++o) {
    for (int i = 0; i < n; ++i) line[static_cast<std::size_t>(i)] = px[idx(o, n0 + i)];
    Rgba acc;
    // The first window spans -r..r with indices clamped, so the edge pixel counts r + 1 times.
    // With r = 2 it holds line[0] × 3 + line[1] + line[2]. Pixels outside the clip never enter the
    // window.
    for (int i = -r; i <= r; ++i) {
      const Rgba& p = line[static_cast<std::size_t>(std::clamp(i, 0, n - 1))];
      acc.r += p.r, acc.g += p.g, acc.b += p.b, acc.a += p.a;
    }
    // This is a sliding sum: after writing i, the window adds i + r + 1 and drops i - r (both
    // clamped), so each step costs the same whatever the radius.
    for (int i = 0; i < n; ++i) {
      px[idx(o, n0 + i)] = {acc.r * k, acc.g * k, acc.b * k, acc.a * k};
      const Rgba& add = line[static_cast<std::size_t>(std::clamp(i + r + 1, 0, n - 1))];
      const Rgba& sub = line[static_cast<std::size_t>(std::clamp(i - r, 0, n - 1))];
      acc.r += add.r - sub.r, acc.g += add.g - sub.g, acc.b += add.b - sub.b, acc.a += add.a - sub.a;
    }
  }
}

}  // namespace

// Three rounds of a horizontal pass followed by a vertical pass; a radius of 0 or less does
// nothing.
void Canvas::Blur(const Clip& c, int radius) {
  if (radius <= 0) return;
  for (int pass = 0; pass < 3; ++pass) {
    BoxPass(px_, width_, c, radius, true);
    BoxPass(px_, width_, c, radius, false);
  }
}

// Copies only alpha, shifted by the rounded offset, into a blank canvas, then blurs it and tints
// it. The result goes beneath the existing pixels, so opaque pixels hide the shadow fully.
void Canvas::ShadowBehind(const Clip& c, float dx, float dy, int radius, Rgba colour, float strength) {
  Canvas shade(width_, height_);
  // The offset is rounded to whole pixels, so dx = 2.5 moves the copy by 3.
  const int ox = static_cast<int>(std::lround(dx)), oy = static_cast<int>(std::lround(dy));
  for (int y = c.y0; y < c.y1; ++y)
    for (int x = c.x0; x < c.x1; ++x) {
      const int sx = x - ox, sy = y - oy;
      // Source pixels outside the clip are skipped, so alpha from outside the clip never enters
      // the shadow.
      if (sx < c.x0 || sy < c.y0 || sx >= c.x1 || sy >= c.y1) continue;
      shade.At(x, y).a = At(sx, sy).a;
    }
  shade.Blur(c, radius);
  for (int y = c.y0; y < c.y1; ++y)
    for (int x = c.x0; x < c.x1; ++x) {
      // strength scales the blurred alpha, capped at 1.
      const float a = std::min(1.0f, shade.At(x, y).a * strength);
      Rgba under{colour.r * a, colour.g * a, colour.b * a, colour.a * a};
      Rgba& d = At(x, y);
      const float k = 1 - d.a;  // destination over
      d.r += under.r * k;
      d.g += under.g * k;
      d.b += under.b * k;
      d.a += under.a * k;
    }
}

// Each colour channel is divided by alpha, clamped to 0..1 and rounded to 0..255. For example, r =
// 0.25 with a = 0.5 gives 0.5, and 127.5 rounds to 128. Alpha 0 gives the word 0.
std::vector<std::uint32_t> Canvas::ToArgb() const {
  std::vector<std::uint32_t> out(px_.size());
  for (std::size_t i = 0; i < px_.size(); ++i) {
    const Rgba& p = px_[i];
    const float a = std::clamp(p.a, 0.0f, 1.0f);
    auto ch = [&](float v) {
      const float s = a > 0 ? v / a : 0;
      return static_cast<std::uint32_t>(std::lround(std::clamp(s, 0.0f, 1.0f) * 255));
    };
    out[i] = (static_cast<std::uint32_t>(std::lround(a * 255)) << 24) | (ch(p.r) << 16) | (ch(p.g) << 8) | ch(p.b);
  }
  return out;
}

}  // namespace sample_gen
