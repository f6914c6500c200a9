#pragma once
// The drawing surface of the picture generator: premultiplied float RGBA, so that gradients,
// blurs and translucent plates mix without banding or dark fringes. Shapes are antialiased by
// 4 x 4 supersampling: a pixel's coverage is the share of its 16 sample points inside the shape.
#include <cstdint>
#include <functional>
#include <vector>

namespace sample_gen {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;  // premultiplied
};

// Straight-alpha 0xRRGGBBAA as written in descriptions.
Rgba FromRgbaWord(std::uint32_t rrggbbaa);

// What a shape is filled with: one colour or a gradient through stops.
struct Paint {
  enum class Kind { Solid, Linear, Radial } kind = Kind::Solid;
  Rgba colour{1, 1, 1, 1};
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0, radius = 0;  // linear: from (x0,y0) to (x1,y1); radial: centre, radius
  std::vector<std::pair<float, Rgba>> stops;           // positions 0..1, ascending
  Rgba At(float x, float y) const;
};

struct Clip {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class Canvas final {
 public:
  Canvas(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  Rgba& At(int x, int y) { return px_[static_cast<std::size_t>(y) * width_ + x]; }
  const Rgba& At(int x, int y) const { return px_[static_cast<std::size_t>(y) * width_ + x]; }

  // Fills the part of the box (float bounds) inside clip where inside(x, y) holds, with coverage
  // from 16 samples per pixel; paint coordinates are canvas coordinates.
  void FillShape(float bx0, float by0, float bx1, float by1, const Clip& clip,
                 const std::function<bool(float, float)>& inside, const Paint& paint);
  // Composites src over the pixel with an extra opacity.
  void Over(int x, int y, Rgba src, float opacity);
  // Adds seeded noise of +-amount to the colour of covered pixels inside clip.
  void Noise(const Clip& clip, float amount, std::uint32_t seed);
  // Three box blurs of the given radius inside clip (a Gaussian look).
  void Blur(const Clip& clip, int radius);
  // The alpha of clip blurred, tinted with colour and put behind what is there, moved by (dx, dy).
  void ShadowBehind(const Clip& clip, float dx, float dy, int radius, Rgba colour, float strength);
  // 0xAARRGGBB straight alpha, rows top-down.
  std::vector<std::uint32_t> ToArgb() const;

 private:
  int width_, height_;
  std::vector<Rgba> px_;
};

}  // namespace sample_gen
