#pragma once
// Fonts and the font maker. IKFont gives the 8-bit coverage of single Shift-JIS characters, from
// the first source that has the code: an image registered for it, a loaded ".ft" bitmap font
// file, or the rasterized face. IKFontMaker keeps the font-set registry (GUID to font and
// KivoFontAttrib) and turns (character, font set) into a dressed glyph picture, caching finished
// pictures. The engine makes one maker and publishes it under two instance ids: the font maker
// and the font-set registry (kivo_id::IID_FontMaker, kivo_id::IID_FontSetRegistry).
//
// Everything acts now. Objects handed out through an out pointer carry one reference for the
// caller; objects passed in are lent (kept with a reference of their own where the operation
// says it keeps them). On failure out pointers are left as they were.
#include <cstdint>

#include "engine/interfaces/geometry.h"
#include "engine/interfaces/unknown.h"

struct IKBg;
struct IKBuffer;
struct IKStream;
struct KivoFontAttrib;  // engine/runtime/app/config.h

// One glyph's measures, in pixels of the target size.
struct GlyphMetrics {
  std::int16_t advance;   // pen advance; also the width of the glyph picture
  std::int16_t height;    // height of the glyph picture (the font size for rasterized glyphs)
  std::int16_t ascent;    // baseline distance from the top of the picture
  std::int16_t originX;   // left offset of the ink
  std::int16_t inkWidth;  // width of the ink
};

// The face a font is made from, laid out as the classic GDI font record that callers fill.
struct KivoLogFont {
  std::int32_t height;
  std::int32_t width;
  std::int32_t escapement;
  std::int32_t orientation;
  std::int32_t weight;
  std::uint8_t italic;
  std::uint8_t underline;
  std::uint8_t strikeOut;
  std::uint8_t charSet;  // 128: Shift-JIS
  std::uint8_t outPrecision;
  std::uint8_t clipPrecision;
  std::uint8_t quality;
  std::uint8_t pitchAndFamily;
  char faceName[32];  // NUL-terminated
};

struct IKFont : IUnknown {
  // Reset, then a rasterized font of the face (null: "ＭＳ ゴシック") at size pixels, drawn at k
  // times the size and filtered down.
  virtual HRESULT Create(std::int32_t size, const char* face, std::int32_t k) = 0;
  // Reset, then a rasterized font of the record (null: the record Reset leaves) at size pixels.
  virtual HRESULT CreateIndirect(std::int32_t size, const KivoLogFont* logFont, std::int32_t k) = 0;
  // Reset, then the glyphs of a ".ft" file read from the stream (lent). E_FAIL on a bad file.
  virtual HRESULT LoadFontFile(IKStream* stream) = 0;
  // LoadFontFile of the path opened through the stream manager; E_FAIL when it does not open.
  virtual HRESULT LoadFontFileFrom(const char* path) = 0;
  // Drops the face, the file and every registered image; the font then has no glyphs.
  virtual HRESULT Reset() = 0;
  // Two ints: cell width and size. Lent; valid until the font changes.
  virtual const std::int32_t* GetCellSize() = 0;
  // True when no file is loaded and the face can draw the code.
  virtual bool CanRasterize(std::uint32_t code) = 0;
  // True when no file is loaded.
  virtual bool IsGdiFont() = 0;
  // The face name of the font record; lent.
  virtual const char* GetFaceName() = 0;
  // Registers (image kept with a reference), replaces or, with a null image, removes the image
  // of a code; null metrics are taken from the image.
  virtual HRESULT SetGlyphImage(std::uint32_t code, IKBg* image, const GlyphMetrics* metrics) = 0;
  // Writes a ".ft" file of the face's glyphs; E_FAIL when it cannot be written (the old file
  // stays).
  virtual HRESULT BuildFontFile(const char* path, std::int32_t codeSet) = 0;
  // A white picture with the coverage as alpha (or the registered image), and/or the metrics.
  // E_FAIL when the font has no glyph for the code.
  virtual HRESULT GetGlyph(std::uint32_t code, IKBg** image, GlyphMetrics* metrics) = 0;
  // The coverage as advance x height bytes, row by row, and/or the metrics. E_FAIL as GetGlyph.
  virtual HRESULT GetGlyphAlpha(std::uint32_t code, IKBuffer** alpha, GlyphMetrics* metrics) = 0;
  virtual ~IKFont() = default;
};

struct IKFontMaker : IUnknown {
  // Stores the font (with a reference; null allowed) and a copy of the attribute under the id.
  // A registration under an id already present replaces it and gets a new serial, so glyphs
  // cached for the old one are never used again. 0.
  virtual HRESULT RegisterFontSet(const GUID* id, IKFont* font, const KivoFontAttrib* attrib) = 0;
  // Removes the entry, present or not. 0.
  virtual HRESULT UnregisterFontSet(const GUID* id) = 0;
  // Copies out the entry (the font with a reference); E_FAIL for an unknown id.
  virtual HRESULT GetFontSet(const GUID* id, IKFont** font, KivoFontAttrib* attrib) = 0;
  virtual HRESULT ClearCache() = 0;
  virtual HRESULT SetCacheLimit(std::uint32_t limit) = 0;
  virtual std::uint32_t GetCacheLimit() = 0;
  // A glyph of the font (lent) dressed by the attribute, never cached; without an image only
  // the box and the metrics. E_FAIL when the font has no glyph for the code.
  virtual HRESULT MakeGlyph(std::uint32_t code, IKFont* font, const KivoFontAttrib* attrib, IKBg** image,
                            KivoRect* box, GlyphMetrics* metrics) = 0;
  // The glyph of a registered font set, cached when an image is asked for. E_FAIL for an unknown
  // set or a code its font lacks.
  virtual HRESULT GetFont(std::uint32_t code, const GUID* fontSet, IKBg** image, KivoRect* box,
                          GlyphMetrics* metrics) = 0;
  // Dresses the glyph picture (lent) into a new picture; box is the glyph's own cell in it. 0.
  virtual HRESULT ComposeGlyph(IKBg* glyph, const KivoFontAttrib* attrib, IKBg** out, KivoRect* box) = 0;
  virtual ~IKFontMaker() = default;
  // The box ComposeGlyph would give a glyph of size (width, height). 0.
  virtual HRESULT GetComposedBox(const std::int32_t size[2], const KivoFontAttrib* attrib, KivoRect* box) = 0;
};

// The value the font maker caches per glyph: the dressed picture, its glyph box and metrics.
struct IKFontMakerCashData : IUnknown {
  // Keeps the image (with a reference; null allowed) and copies the box and metrics. 0.
  virtual HRESULT Set(IKBg* image, const KivoRect* box, const GlyphMetrics* metrics) = 0;
  // Copies out what Set kept, the image with a reference; any output may be null. 0.
  virtual HRESULT Get(IKBg** image, KivoRect* box, GlyphMetrics* metrics) = 0;
  virtual ~IKFontMakerCashData() = default;
};

// What the image effector draws. Colours are bytes red, green, blue, alpha; modes are 0 off (for
// the text: keep the image's colours), 1 one colour, 2 a vertical gradient from colour 1 to 2.
struct ImageEffectParam {
  std::int32_t textMode;
  std::uint8_t color1[4];
  std::uint8_t color2[4];
  std::int32_t edgeMode;
  std::int32_t edgeSize;
  std::uint8_t edgeColor1[4];
  std::uint8_t edgeColor2[4];
  std::int32_t shadowMode;
  std::int32_t dx;
  std::int32_t dy;
  std::uint8_t shadowColor1[4];
  std::uint8_t shadowColor2[4];
};
static_assert(sizeof(ImageEffectParam) == 48, "the effect record is 48 bytes");

constexpr HRESULT KIVO_E_EFFECT_IMAGE = static_cast<HRESULT>(0x80010004u);

// Dresses any image with an outline, a drop shadow and a recolouring. Stateless.
struct IKImageEffector : IUnknown {
  // out receives a new image (one reference) and 0; KIVO_E_EFFECT_IMAGE, out untouched, when the
  // image cannot be made. The source is lent.
  virtual HRESULT Apply(const ImageEffectParam* param, IKBg* source, IKBg** out) = 0;
  virtual ~IKImageEffector() = default;
};
