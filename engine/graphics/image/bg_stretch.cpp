/*
 * Builds a frame picture of any size. Corner copies each corner unscaled. Band fills each edge
 * band and the centre either with one scaled blit or with a grid of unscaled blits clipped to the
 * destination area. StretchBgByZoomLayer takes its margins and modes from the "%zoom" layer and
 * then calls StretchBgNineSlice. ParseZoomOption splits the option text at ';'.
 */
#include "engine/graphics/image/bg_stretch.h"

#include <string>

#include "engine/graphics/image/bg_info.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

namespace {

constexpr std::size_t kMaxWord = 1023;

struct Area {
  std::int32_t x, y, w, h;
};

// One band: the source area stretched over the destination area, or repeated unscaled from its
// top-left corner and cut at its edges.
void Band(IKBg* dst, IKBg* src, Area s, Area d, bool stretch) {
  if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) return;
  const KivoRect from = {s.x, s.y, s.x + s.w, s.y + s.h};
  if (stretch) {
    const KivoSize size = {d.w, d.h};
    dst->Blt(src, d.x, d.y, 255, &from, &size, nullptr);
    return;
  }
  const KivoRect clip = {d.x, d.y, d.x + d.w, d.y + d.h};
  // The counters are long long so that stepping by s.w or s.h cannot overflow near INT32_MAX. For
  // example, s.w 10 over d.w 25 places tiles at d.x, d.x + 10 and d.x + 20, and the clip cuts the
  // last one to 5 pixels.
  for (long long ty = d.y; ty < clip.y1; ty += s.h)
    for (long long tx = d.x; tx < clip.x1; tx += s.w)
      dst->Blt(src, static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty), 255, &from, nullptr, &clip);
}

void Corner(IKBg* dst, IKBg* src, std::int32_t sx, std::int32_t sy, std::int32_t w, std::int32_t h, std::int32_t dx,
            std::int32_t dy) {
  if (w <= 0 || h <= 0) return;
  const KivoRect from = {sx, sy, sx + w, sy + h};
  dst->Blt(src, dx, dy, 255, &from, nullptr, nullptr);
}

bool IsFalse(const std::string& word) {
  static const char kFalse[] = "false";
  // Only five ASCII letters match, folded to lower case. "False" and "FALSE" match, but " false"
  // does not.
  if (word.size() != 5) return false;
  for (std::size_t i = 0; i < 5; ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kFalse[i]) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

void ParseZoomOption(const char* option, bool* stretchEdges, bool* stretchCentre) {
  std::string first, second;
  const char* p = option ? option : "";
  while (*p && *p != ';' && first.size() < kMaxWord) first += *p++;
  if (!first.empty() && *p == ';') {
    ++p;
    while (IsBlank(*p)) ++p;
    while (*p && !IsBlank(*p) && second.size() < kMaxWord) second += *p++;
  }
  *stretchEdges = !IsFalse(first);
  *stretchCentre = !IsFalse(second);
}

HRESULT StretchBgNineSlice(IKBg* image, const KivoRect* srcRect, std::int32_t width, std::int32_t height,
                           std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                           bool stretchEdges, bool stretchCentre, IKBg** out) {
  if (!out) return E_FAIL;
  *out = nullptr;
  if (!image) return E_FAIL;
  ref_ptr<IKBg> dst = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  if (!dst || dst->Create(width, height, image->GetAlphaMode(), 0) < 0) return E_FAIL;

  std::int32_t sx = 0, sy = 0, sw = 0, sh = 0;
  if (srcRect) {
    sx = srcRect->x0;
    sy = srcRect->y0;
    sw = srcRect->x1 - srcRect->x0;
    sh = srcRect->y1 - srcRect->y0;
  } else {
    // With no source rectangle, sx and sy stay 0 and the whole picture is used.
    image->GetSize(&sw, &sh);
  }
  IKBg* d = dst.Get();
  // For example, with a 30-wide source, margins of 8 and width 100, the right corners come from
  // source x 22 and land at x 92.
  Corner(d, image, sx, sy, left, top, 0, 0);
  Corner(d, image, sx + sw - right, sy, right, top, width - right, 0);
  Corner(d, image, sx, sy + sh - bottom, left, bottom, 0, height - bottom);
  Corner(d, image, sx + sw - right, sy + sh - bottom, right, bottom, width - right, height - bottom);

  // With the numbers above, innerW is 14 and outW is 84. Margins wider than the source or the
  // target make these 0 or negative, and Band then leaves that band out.
  const std::int32_t innerW = sw - left - right, innerH = sh - top - bottom;
  const std::int32_t outW = width - left - right, outH = height - top - bottom;
  // The bands are drawn top, bottom, left and right, and the centre comes last.
  Band(d, image, {sx + left, sy, innerW, top}, {left, 0, outW, top}, stretchEdges);
  Band(d, image, {sx + left, sy + sh - bottom, innerW, bottom}, {left, height - bottom, outW, bottom}, stretchEdges);
  Band(d, image, {sx, sy + top, left, innerH}, {0, top, left, outH}, stretchEdges);
  Band(d, image, {sx + sw - right, sy + top, right, innerH}, {width - right, top, right, outH}, stretchEdges);
  Band(d, image, {sx + left, sy + top, innerW, innerH}, {left, top, outW, outH}, stretchCentre);

  // This reference belongs to the caller. The ref_ptr releases its own reference on return.
  d->AddRef();
  *out = d;
  return S_OK;
}

HRESULT StretchBgByZoomLayer(IKBg* image, const KivoRect* srcRect, std::int32_t width, std::int32_t height,
                             IKBg** out) {
  // A null out is passed along, and StretchBgNineSlice then returns E_FAIL.
  if (out) *out = nullptr;
  IKCDBNode* info = image ? image->GetInfoNode() : nullptr;
  if (!info) return E_FAIL;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool stretchEdges = true, stretchCentre = true;
  KivoRect zoom;
  if (GetBgLayerRect(image, "%zoom", 0, &zoom) >= 0) {
    IKCDBDataLong* cellW = info->GetOrCreateLong("LyrInfo/width");
    IKCDBDataLong* cellH = info->GetOrCreateLong("LyrInfo/height");
    left = zoom.x0;
    top = zoom.y0;
    // For example, cell width 64 with zoom {16, 16, 48, 48} gives margins of 16 on every side.
    // Missing cell sizes read as 0 and are created in the node.
    right = (cellW ? cellW->Get() : 0) - zoom.x1;
    bottom = (cellH ? cellH->Get() : 0) - zoom.y1;
    IKCDBDataString* option = info->GetOrCreateString("LayerInfo/%zoom/0/option");
    // Without a "%zoom" layer, the margins stay 0 and both modes stretch, so the whole area
    // becomes one scaled centre band.
    ParseZoomOption(option ? option->Get() : "", &stretchEdges, &stretchCentre);
  }
  return StretchBgNineSlice(image, srcRect, width, height, left, top, right, bottom, stretchEdges, stretchCentre,
                            out);
}
