/*
 * Breaks the old scene into a grid of square panels that turn, grow and fade out over the new
 * scene in the order of a rank table. Begin copies the snapshot, centred, into a panel image
 * padded to whole panels, and gives each panel its corners there, its centre on screen and a start
 * delay. Update turns and scales each panel's corners from the panel's own elapsed time and sets
 * its alpha. Draw blits the new scene and then the panels as quads. Until Begin has run, the panel
 * list is empty.
 */
#include "engine/graphics/image/panel_fade.h"

#include <algorithm>
#include <cmath>

#include "engine/interfaces/ids.h"
#include "engine/interfaces/sprite_effector.h"
#include "engine/runtime/object/interface_mng.h"

namespace {

constexpr std::uint8_t kTables[4][48] = {
    // Row by row.
    {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
     25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48},
    // From a diagonal outwards to both sides.
    {7,  1,  7,  13, 18, 22, 25, 27, 13, 8,  2,  8,  14, 19, 23, 26, 18, 14, 9,  3,  9,  15, 20, 24,
     22, 19, 15, 10, 4,  10, 16, 21, 25, 23, 20, 16, 11, 5,  11, 17, 27, 26, 24, 21, 17, 12, 6,  12},
    // A spiral from the centre outwards.
    {47, 46, 45, 44, 43, 42, 41, 40, 24, 23, 22, 21, 20, 19, 18, 39, 25, 8,  7,  6,  5,  4,  17, 38,
     26, 9,  0,  1,  2,  3,  16, 37, 27, 10, 11, 12, 13, 14, 15, 36, 28, 29, 30, 31, 32, 33, 34, 35},
    // A clockwise spiral from the top-left corner inwards.
    {0,  1,  2,  3,  4,  5,  6,  7,  23, 24, 25, 26, 27, 28, 29, 8,  22, 39, 40, 41, 42, 43, 30, 9,
     21, 38, 47, 46, 45, 44, 31, 10, 20, 37, 36, 35, 34, 33, 32, 11, 19, 18, 17, 16, 15, 14, 13, 12},
};

}  // namespace

KivoPoint TurnCorner(std::int32_t x, std::int32_t y, double angle, float scale, std::int32_t cx, std::int32_t cy) {
  const float c = static_cast<float>(std::cos(angle));
  const double s = std::sin(angle);
  const double tx = (x * static_cast<double>(c) - y * s) * scale + cx;
  const double ty = (y * static_cast<double>(c) + x * s) * scale + cy;
  return KivoPoint{static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty)};
}

const std::uint8_t* SfPanelFade::Table(std::int32_t pattern) {
  return kTables[pattern >= 0 && pattern <= 3 ? pattern : 0];
}

std::uint32_t SfPanelFade::GetFlags() {
  return KIVO_EFFECT_DIRTY_ALWAYS | KIVO_EFFECT_KEEP_DIRTY | KIVO_EFFECT_DRAWN;
}

HRESULT SfPanelFade::Begin(std::int32_t duration, IKBg* snapshot) {
  panels_.clear();
  panelImage_.Release();
  // Half the duration is each panel's own motion; the other half spreads out the start times.
  panelTime_ = static_cast<std::int32_t>(duration * 0.5);
  spread_ = duration - panelTime_;
  std::int32_t w = 0, h = 0;
  if (!snapshot || !snapshot->GetPixels()) return S_OK;
  snapshot->GetSize(&w, &h);
  if (w <= 0 || h <= 0) return S_OK;
  // The edge is the larger of ceil(h / 6) and ceil(w / 8), so the grid never exceeds the tables' 8
  // x 6. For 1280 x 720 this gives e = 160, 8 columns, 5 rows, a 1280 x 800 panel image and oy =
  // 40.
  const std::int32_t e = std::max((h + 5) / 6, (w + 7) / 8);
  const std::int32_t columns = (w + e - 1) / e, rows = (h + e - 1) / e;
  const std::int32_t pw = columns * e, ph = rows * e;
  const std::int32_t ox = (pw - w) / 2, oy = (ph - h) / 2;
  edge_ = e;

  ref_ptr<IKBg> image = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  if (!image || image->Create(pw, ph, 0, 0) < 0 || !image->GetPixels()) return S_OK;
  image->Blt(snapshot, ox, oy, 255, nullptr, nullptr, nullptr);
  panelImage_ = image;

  const std::uint8_t* table = Table(pattern_);
  // The largest rank among the panels in use, so the last of them starts within the spread.
  std::int32_t m = 0;
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < columns; ++c) m = std::max<std::int32_t>(m, table[r * kColumns + c]);
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < columns; ++c) {
      FadePanel p;
      // In 64 bits: the duration comes from scenario data.
      p.delay = static_cast<std::int32_t>(static_cast<std::int64_t>(table[r * kColumns + c]) * spread_ / (m + 1));
      // The centre is in screen coordinates, with the padding offset taken off, while src stays in
      // panel-image coordinates.
      p.cx = c * e + e / 2 - ox;
      p.cy = r * e + e / 2 - oy;
      p.src[0] = {c * e, r * e};
      p.src[1] = {(c + 1) * e, r * e};
      p.src[2] = {c * e, (r + 1) * e};
      p.src[3] = {(c + 1) * e, (r + 1) * e};
      panels_.push_back(p);
    }
  // Largest delay first, so the panels that start first are drawn on top.
  std::stable_sort(panels_.begin(), panels_.end(),
                   [](const FadePanel& a, const FadePanel& b) { return a.delay > b.delay; });
  return S_OK;
}

HRESULT SfPanelFade::Update(std::int32_t, std::int32_t time, IKBg*) {
  const std::int32_t h = edge_ / 2;
  // The bottom corners sit one pixel off the square, as the panels were always drawn.
  const KivoPoint corners[4] = {{-h, -h}, {h, -h}, {1 - h, h}, {h, h + 1}};
  const double T = panelTime_;
  for (FadePanel& p : panels_) {
    // g is the panel's elapsed time. It is held at 0 before the delay, so the panel shows whole
    // and unturned, and at panelTime_ afterwards. A panelTime_ of 0 leaves every panel finished,
    // so the code never divides by T.
    const std::int32_t g = std::clamp<std::int64_t>(static_cast<std::int64_t>(time) - p.delay, 0, std::max(panelTime_, 0));
    // These defaults are the finished state: turned 30 degrees, 1.2 times the size and invisible,
    // so Draw skips the panel.
    double angle = 0.5235987;
    float scale = 1.2f;
    std::uint8_t alpha = 0;
    if (g < panelTime_) {
      // q eases out from 0 to 1 and drives the angle and alpha, while the sine drives the scale.
      // At g = T / 2, q = 0.75 gives 22.5 degrees and alpha 63, and the scale is about 1.14.
      const double q = 1.0 - (g - T) * (g - T) / (T * T);
      angle = q * 0.5235987;
      const double s = std::sin(g / T * 1.570796);
      scale = static_cast<float>(1.0 - s + 1.2 * s);
      alpha = static_cast<std::uint8_t>(std::clamp(static_cast<std::int32_t>(255.0 * (1.0 - q)), 0, 255));
    }
    p.alpha = alpha;
    for (int i = 0; i < 4; ++i) p.dst[i] = TurnCorner(corners[i].x, corners[i].y, angle, scale, p.cx, p.cy);
  }
  return S_OK;
}

HRESULT SfPanelFade::Draw(IKBg* target, const KivoRect* clip, IKBg* image) {
  if (!target) return S_OK;
  // The new scene goes down first; if Begin could not make a panel image, only the new scene
  // shows.
  if (image && image->GetPixels()) target->Blt(image, 0, 0, 255, nullptr, nullptr, clip);
  if (!panelImage_) return S_OK;
  for (const FadePanel& p : panels_)
    if (p.alpha > 0) target->BltQuad(panelImage_.Get(), p.src, p.dst, p.alpha, clip, 0);
  return S_OK;
}
