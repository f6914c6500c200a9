/*
 * Resets font info with Set and compares font info and text attributes with equality operators.
 * AppendRun uses the attribute comparison to decide whether the current dressing needs a new
 * shared attribute object.
 */
#include "engine/graphics/text/text_attrib.h"

namespace {

bool SameColor(const KivoFontColor& a, const KivoFontColor& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

void KivoTextFontInfo::Set(const GUID& mainSet, const GUID& rubySet, std::int32_t advance, std::int32_t gap) {
  mainFontSet = mainSet;
  rubyFontSet = rubySet;
  fixedAdvance = advance;
  lineGap = gap;
  mainFace = kDefaultFace;
  rubyFace = kDefaultFace;
}

bool operator==(const KivoTextFontInfo& a, const KivoTextFontInfo& b) {
  return a.fixedAdvance == b.fixedAdvance && a.lineGap == b.lineGap && a.mainFontSet == b.mainFontSet &&
         a.rubyFontSet == b.rubyFontSet;
}

// Override fields are compared only for the bits set in a's flags. The flags were already found
// equal at this point, so b has the same bits. Example: with flags 0x1 (kMainColor), two
// attributes whose rubyColor1 differ still compare equal.
bool operator==(const KivoTextAttrib& a, const KivoTextAttrib& b) {
  if (a.flags != b.flags || !(a.fontInfo == b.fontInfo) || a.align != b.align ||
      a.effector.Get() != b.effector.Get() || a.speed != b.speed || a.fadeMs != b.fadeMs)
    return false;
  const std::uint32_t f = a.flags;
  if ((f & KivoTextAttrib::kMainColor) && !(SameColor(a.mainColor1, b.mainColor1) && SameColor(a.mainColor2, b.mainColor2)))
    return false;
  if ((f & KivoTextAttrib::kRubyColor) && !(SameColor(a.rubyColor1, b.rubyColor1) && SameColor(a.rubyColor2, b.rubyColor2)))
    return false;
  if ((f & KivoTextAttrib::kMainFace) && a.mainSize != b.mainSize) return false;
  if ((f & KivoTextAttrib::kRubyFace) && a.rubySize != b.rubySize) return false;
  if ((f & KivoTextAttrib::kExtra) && (a.extra[0] != b.extra[0] || a.extra[1] != b.extra[1])) return false;
  return true;
}
