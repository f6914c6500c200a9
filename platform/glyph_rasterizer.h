#pragma once
// Glyph rasterizing: a face opened by its Windows name and drawn as 1-bit bitmaps, laid out the
// way the engine's glyph filter expects them (the classic GDI glyph-outline form).
//
// Contract
// - OpenGlyphFace takes the face name in CP932 and a positive cell height in pixels: the height is
//   the whole cell (the face's Windows ascent plus descent), not the em size. The Windows names
//   "ＭＳ Ｐゴシック"/"MS PGothic", "ＭＳ ゴシック"/"MS Gothic", "ＭＳ Ｐ明朝"/"MS PMincho" and
//   "ＭＳ 明朝"/"MS Mincho" stand for IPAPGothic, IPAGothic, IPAPMincho and IPAMincho. The family
//   the font configuration answers is checked: when a mapped family is missing the answer is null
//   and *missing names it and its Debian package (first true only for the first failure of that
//   family since the cache was cleared). Any other name is used when the configuration has that
//   very family, else IPAGothic (logged once per name). The pitch hint of the record is ignored.
// - Faces are cached per (font file, pixel size) and shared by every handle; handles may outlive
//   ClearGlyphFaceCache. Main thread only.
// - GlyphFace::Render converts the code strictly from CP932 (a code below 0x100 is one byte, else
//   lead byte = code >> 8, trail = code & 0xFF); an unconvertible code, or one the face has no
//   glyph for, answers kGlyphError. A blank glyph (no ink) answers 0 with its metrics. Otherwise
//   the answer is the bitmap's size in bytes: blackBoxY rows of ((blackBoxX + 31) / 32) * 4
//   bytes, most significant bit first. With a null buffer only the size and metrics are
//   answered; a buffer smaller than the size answers kGlyphError and nothing is written.
// - A fake source, installed like the fake clock, replaces the fonts in tests: while it is set,
//   every name opens it and Render answers its glyphs by the same rules.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/export.h"

namespace plat {

constexpr std::uint32_t kGlyphError = 0xFFFFFFFFu;

// What the engine reads of a face, in pixels of the cell height it was opened at.
struct GlyphFaceMetrics {
  std::int32_t height = 0;        // ascent + descent
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  std::int32_t maxCharWidth = 0;  // wide enough for every glyph's bitmap and advance
  std::uint8_t charSet = 128;     // Shift-JIS
};

struct GlyphBitmapMetrics {
  std::uint32_t blackBoxX = 0;  // bitmap width, at least 1
  std::uint32_t blackBoxY = 0;  // bitmap rows, at least 1
  std::int32_t originX = 0;     // left of the bitmap from the pen
  std::int32_t originY = 0;     // top of the bitmap above the baseline
  std::int16_t cellIncX = 0;    // advance, whole pixels
  std::int16_t cellIncY = 0;
};

class PLAT_API GlyphFace {
 public:
  virtual ~GlyphFace();
  virtual const GlyphFaceMetrics& Metrics() const = 0;
  virtual std::uint32_t Render(std::uint32_t code, GlyphBitmapMetrics* metrics, std::uint32_t bufferSize,
                               void* buffer) = 0;
  // The family the face was found as (UTF-8).
  virtual const std::string& Family() const = 0;
};

struct MissingGlyphFamily {
  std::string family;   // e.g. "IPAPGothic"
  std::string package;  // e.g. "fonts-ipafont-gothic"
  bool first = false;
};

PLAT_API std::unique_ptr<GlyphFace> OpenGlyphFace(const char* cp932Name, std::int32_t height,
                                                  MissingGlyphFamily* missing);
// Drops the cached faces and matches and forgets which failures were reported.
PLAT_API void ClearGlyphFaceCache();

// The fake source: one set of glyphs for every name and height. Bits as Render lays them out.
struct FakeGlyph {
  GlyphBitmapMetrics metrics;
  std::vector<std::uint8_t> bits;  // empty: a blank glyph
};
struct FakeGlyphSource {
  GlyphFaceMetrics metrics;
  std::map<std::uint32_t, FakeGlyph> glyphs;
  // Filled as faces are opened: the CP932 names and heights asked for.
  std::vector<std::string> openedNames;
  std::vector<std::int32_t> openedHeights;
};
// Null returns to the real fonts. The source must outlive its use.
PLAT_API void UseFakeGlyphSource(FakeGlyphSource* source);

}  // namespace plat
