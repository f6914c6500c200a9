// blitdemo [output.png] [module path]: composes generated pictures through the blit module (alpha
// gradient, stretch, translucent and additive blits, fills, a rotated and a zoomed quad) into an
// 800 x 600 image and writes it as PNG. The module defaults to "module/blitcore_v2.dll" beside
// the program, as the game loads it.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/engine_classes.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/png_file.h"

namespace {

ref_ptr<IKBg> NewImage(std::int32_t w, std::int32_t h, std::uint8_t mode) {
  ref_ptr<IKBg> img = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  if (img) img->Create(w, h, mode, 0);
  return img;
}

std::uint32_t Rgb(double r, double g, double b) {
  auto c = [](double v) { return static_cast<std::uint32_t>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255)); };
  return c(r) << 16 | c(g) << 8 | c(b);
}

// Hue across, alpha rising from transparent on the left to opaque on the right.
ref_ptr<IKBg> AlphaGradient(std::int32_t w, std::int32_t h) {
  ref_ptr<IKBg> img = NewImage(w, h, 1);
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      const double t = double(x) / (w - 1), s = double(y) / (h - 1);
      const std::uint32_t a = static_cast<std::uint32_t>(std::lround(t * 255));
      img->GetRowTable()[y][x] = a << 24 | Rgb(1 - s, 0.5 + 0.5 * std::sin(6 * t), s);
    }
  }
  return img;
}

ref_ptr<IKBg> Checker(std::int32_t w, std::int32_t h, std::int32_t cell, std::uint32_t c0, std::uint32_t c1) {
  ref_ptr<IKBg> img = NewImage(w, h, 0);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) img->GetRowTable()[y][x] = ((x / cell + y / cell) & 1) ? c1 : c0;
  return img;
}

// A soft round glow: colour with alpha falling off from the centre.
ref_ptr<IKBg> Glow(std::int32_t size, std::uint32_t colour) {
  ref_ptr<IKBg> img = NewImage(size, size, 1);
  const double r = size / 2.0;
  for (std::int32_t y = 0; y < size; ++y) {
    for (std::int32_t x = 0; x < size; ++x) {
      const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
      const double a = d >= 1 ? 0 : (1 - d) * (1 - d);
      img->GetRowTable()[y][x] = static_cast<std::uint32_t>(std::lround(a * 255)) << 24 | colour;
    }
  }
  return img;
}

void Compose(IKBg* canvas) {
  for (std::int32_t y = 0; y < 600; ++y) {
    const KivoRect row{0, y, 800, y + 1};
    const double t = y / 599.0;
    canvas->FillRect(Rgb(0.05, 0.1 + 0.3 * t, 0.3 + 0.2 * t), 255, &row, nullptr);
  }
  ref_ptr<IKBg> gradient = AlphaGradient(200, 120);
  ref_ptr<IKBg> checker = Checker(160, 120, 20, 0xE0E0E0, 0x303030);
  ref_ptr<IKBg> glow = Glow(160, 0xFF8020);

  canvas->Blt(gradient.Get(), 20, 20, 255, nullptr, nullptr, nullptr);  // alpha gradient
  const KivoSize wide{360, 150};
  canvas->Blt(gradient.Get(), 240, 20, 255, nullptr, &wide, nullptr);  // stretched
  const KivoRect clip{620, 20, 780, 170};
  const KivoSize big{300, 300};
  canvas->Blt(checker.Get(), 560, -40, 255, nullptr, &big, &clip);  // stretched and clipped

  canvas->Blt(checker.Get(), 20, 190, 128, nullptr, nullptr, nullptr);  // translucent XRGB
  canvas->Blt(gradient.Get(), 60, 220, 160, nullptr, nullptr, nullptr);  // translucent ARGB

  canvas->BltAdd(glow.Get(), 200, 180, 255, nullptr, nullptr, nullptr);  // additive glows
  canvas->BltAdd(glow.Get(), 260, 200, 128, nullptr, nullptr, nullptr);
  const KivoRect addBox{400, 200, 560, 300};
  canvas->FillRectAdd(0x402000, 255, &addBox, nullptr);

  const KivoRect solid{600, 200, 680, 300}, veil{640, 240, 780, 330};
  canvas->FillRect(0x20C040, 255, &solid, nullptr);  // fills
  canvas->FillRect(0x000000, 0x7F, &veil, nullptr);
  canvas->FillAlpha(glow.Get(), 420, 300, 0x80FFFF, 255, nullptr, nullptr, nullptr);

  // A picture turned by 30 degrees about its centre.
  const double a = 30 * 3.14159265358979 / 180, cx = 220, cy = 460;
  KivoPoint turned[4];
  const double corners[4][2] = {{-100, -60}, {100, -60}, {-100, 60}, {100, 60}};
  for (int i = 0; i < 4; ++i) {
    turned[i] = {static_cast<std::int32_t>(std::lround(cx + corners[i][0] * std::cos(a) - corners[i][1] * std::sin(a))),
                 static_cast<std::int32_t>(std::lround(cy + corners[i][0] * std::sin(a) + corners[i][1] * std::cos(a)))};
  }
  const KivoPoint gradQuad[4] = {{0, 0}, {200, 0}, {0, 120}, {200, 120}};
  canvas->BltQuad(gradient.Get(), gradQuad, turned, 255, nullptr, 0);

  // A zoomed-in corner of the checker, and a translucent turned box.
  const KivoPoint part[4] = {{10, 10}, {50, 10}, {10, 40}, {50, 40}};
  const KivoPoint zoomed[4] = {{420, 400}, {620, 400}, {420, 580}, {620, 580}};
  canvas->BltQuad(checker.Get(), part, zoomed, 255, nullptr, 0);
  const KivoPoint diamond[4] = {{710, 380}, {780, 450}, {640, 450}, {710, 520}};
  canvas->FillQuad(diamond, 0xFFE040, 160, nullptr);
  canvas->FillQuadAdd(diamond, 0x202020, 255, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "blitdemo.png";
  const std::string module = argc > 2 ? argv[2] : "module/blitcore_v2.dll";
  EngineScope engine(&RegisterEngineClasses);
  if (GetInterfaceMng()->LoadModule(module.c_str()) < 0) {
    std::fprintf(stderr, "blitdemo: cannot load %s\n", module.c_str());
    return 1;
  }
  bool ok = false;
  {
    ref_ptr<IKBg> canvas = NewImage(800, 600, 0);
    if (canvas) {
      Compose(canvas.Get());
      {
        std::int32_t w = 0, h = 0;
        canvas->GetSize(&w, &h);
        ok = plat::WritePng(out.c_str(), canvas->GetPixels(), w, h, canvas->GetPitch(), false);
      }
    }
  }
  if (!ok) {
    std::fprintf(stderr, "blitdemo: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}
