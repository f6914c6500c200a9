#pragma once
// How a run of text is dressed: the font sets it is drawn in (KivoTextFontInfo) and the per-run
// overrides a text sprite's glyphs share (KivoTextAttrib). Colours are bytes red, green, blue,
// alpha. Both are values: copies copy every field (the effector by reference).
#include <cstdint>
#include <string>

#include "engine/interfaces/ids.h"
#include "engine/runtime/app/config.h"
#include "engine/runtime/object/kivo_object.h"
#include "engine/runtime/object/ref_ptr.h"

// Font sets, fixed advance and line gap of a run. Equal when both integers and both font sets are
// equal; the face names do not take part.
struct KivoTextFontInfo {
  // Not 0: every full-width character advances this many pixels, a single-byte one half of it.
  std::int32_t fixedAdvance = 0;
  // Pixels added below a line holding a character of this run (the line's largest wins).
  std::int32_t lineGap = 10;
  GUID mainFontSet = kivo_id::FontSet_DefaultText;
  GUID rubyFontSet = kivo_id::FontSet_DefaultRuby;
  // Used only by the face overrides of KivoTextAttrib.
  std::string mainFace = kDefaultFace;
  std::string rubyFace = kDefaultFace;

  static constexpr const char* kDefaultFace = "ＭＳ Ｐ明朝";

  // Stores the four values and puts both faces back to the default face.
  void Set(const GUID& mainSet, const GUID& rubySet, std::int32_t fixedAdvance, std::int32_t lineGap);

  friend bool operator==(const KivoTextFontInfo& a, const KivoTextFontInfo& b);
};

// Places a text sprite's glyph sprites itself in place of the sprite's own placement. The text
// sprite gives it its operations; an attribute only holds one.
class KivoTextSpriteEffector : public KivoObject {};

// The dressing of one run of text, held by reference from each of its glyphs. Equal when flags,
// font info, align, effector (the same object), speed and fadeMs are equal and, for each override
// bit set, the fields that bit governs.
class KivoTextAttrib final : public KivoObject {
 public:
  // Override bits: which of the fields below replace the font sets' own dressing.
  enum : std::uint32_t {
    kMainColor = 0x1,  // mainColor1, mainColor2 over the main font set's text colours
    kRubyColor = 0x2,  // rubyColor1, rubyColor2 over the ruby font set's text colours
    kMainFace = 0x4,   // fontInfo.mainFace at mainSize
    kRubyFace = 0x8,   // fontInfo.rubyFace at rubySize
    kExtra = 0x10,     // extra
  };
  // Values of align; any other keeps the line's current alignment.
  enum : std::int32_t { kAlignLeft = 1, kAlignCentre = 2, kAlignRight = 3 };

  std::uint32_t flags = 0;
  KivoTextFontInfo fontInfo;
  std::int32_t align = kAlignLeft;
  ref_ptr<KivoTextSpriteEffector> effector;  // null: the text sprite places the glyphs
  // Reveal: a character of width w starts w * speed / 20 ms after the one before it.
  std::int32_t speed = 0;
  // Fade-in time of each character in ms.
  std::int32_t fadeMs = 0;
  KivoFontColor mainColor1, mainColor2;
  KivoFontColor rubyColor1, rubyColor2;
  std::int32_t mainSize = 0;
  std::int32_t rubySize = 0;
  std::int32_t extra[2] = {0, 0};

  friend bool operator==(const KivoTextAttrib& a, const KivoTextAttrib& b);
};
