/*
 * Turns a font-set description into a KivoFontAttrib and registers it. ParseTagList splits the
 * text into tags. Starting from the Init record, ApplyTag applies each tag in order, picking the
 * element by its exact name. Colours are read with ScanHex and numbers with Atoi, and SetColors
 * writes both colour records and the element's 4-bit mode. RegisterFontSet parses before it looks
 * for the registry.
 */
#include "engine/graphics/text/font_set_description.h"

#include <climits>
#include <cstdint>
#include <string>

#include "engine/graphics/text/tag_list.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/services/output.h"

namespace {

constexpr std::uint32_t kShadowBlack = 0x0000007Fu;  // black at alpha 127

// Matches the C locale's isspace: space, tab, newline, vertical tab, form feed and carriage
// return.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%x": blanks, a sign, an optional 0x, hex digits; false without a digit. Long runs keep their
// low 32 bits.
bool ScanHex(const char* p, std::uint32_t* out) {
  while (IsSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  // "0x" is skipped only when a hex digit follows, so "0x" on its own reads as the digit 0 and
  // stops at 'x'.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexValue(p[2]) >= 0) p += 2;
  if (HexValue(*p) < 0) return false;
  std::uint32_t value = 0;
  // Unsigned arithmetic wraps, so "1ffffffff" keeps ffffffff; a leading '-' then negates modulo
  // 2^32, so "-1" gives ffffffff.
  for (; HexValue(*p) >= 0; ++p) value = value * 16u + static_cast<std::uint32_t>(HexValue(*p));
  *out = negative ? 0u - value : value;
  return true;
}

// atoi: blanks, a sign, decimal digits; 0 without a digit; saturates where atoi's is undefined.
std::int32_t Atoi(const char* p) {
  while (IsSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  std::int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Capping at INT_MAX + 1 keeps the value inside 64 bits and still lets "-2147483648" read
    // exactly.
    if (value > static_cast<std::int64_t>(INT_MAX) + 1) value = static_cast<std::int64_t>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  // Only positive overflow is left here: "99999999999" gives INT_MAX, and "-99999999999" has
  // already become INT_MIN.
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<std::int32_t>(value);
}

const std::string* Find(const ParsedTag& tag, const char* key) {
  const auto it = tag.attributes.find(key);
  return it == tag.attributes.end() ? nullptr : &it->second;
}

std::uint32_t ColorOf(const ParsedTag& tag, const char* key, std::uint32_t fallback) {
  const std::string* text = Find(tag, key);
  std::uint32_t value = fallback;
  // A colour that does not scan falls back to the default rather than keeping whatever was partly
  // read.
  if (text && !ScanHex(text->c_str(), &value)) value = fallback;
  return value;
}

std::int32_t NumberOf(const ParsedTag& tag, const char* key) {
  const std::string* text = Find(tag, key);
  return text ? Atoi(text->c_str()) : 0;
}

// RRGGBBAA into the record's byte order.
KivoFontColor Bytes(std::uint32_t rgba) {
  // The high byte is red: 0x000000C0 becomes red 0, green 0, blue 0, alpha C0.
  return KivoFontColor{static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
                       static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba)};
}

// One element's colours and its 4-bit mode at shift: one colour 1, two colours 3.
void SetColors(const ParsedTag& tag, std::uint32_t fallback, int shift, KivoFontAttrib& a, KivoFontColor& c1,
               KivoFontColor& c2) {
  const std::uint32_t first = ColorOf(tag, "color", fallback);
  // color2 defaults to the first colour, so a tag without it always takes the one-colour branch.
  const std::uint32_t second = ColorOf(tag, "color2", first);
  c1 = Bytes(first);
  c2 = Bytes(second);
  // For one colour the nibble at shift becomes exactly 1, and for two colours exactly 3; bits
  // outside the nibble keep their value.
  if (first == second)
    a.flags = (a.flags & ~(0xEu << shift)) | (0x1u << shift);
  else
    a.flags = (a.flags & ~(0xCu << shift)) | (0x3u << shift);
}

void ApplyTag(const ParsedTag& tag, KivoFontAttrib& a) {
  // The same element is rewritten by each tag of its name, so the last one wins.
  if (tag.name == "font") {
    SetColors(tag, 0xFFFFFFFFu, 0, a, a.text1, a.text2);
  } else if (tag.name == "shadow") {
    a.shadowX = NumberOf(tag, "dx");
    a.shadowY = NumberOf(tag, "dy");
    SetColors(tag, kShadowBlack, 4, a, a.shadow1, a.shadow2);
  } else if (tag.name == "shadow2") {
    a.shadow2X = NumberOf(tag, "dx");
    a.shadow2Y = NumberOf(tag, "dy");
    SetColors(tag, kShadowBlack, 8, a, a.secondShadow1, a.secondShadow2);
  } else if (tag.name == "edge") {
    a.edgeSize = NumberOf(tag, "size");
    SetColors(tag, kShadowBlack, 12, a, a.edge1, a.edge2);
  }
}

}  // namespace

bool ParseFontSetDescription(const char* text, KivoFontAttrib* out) {
  if (!out) {
    SystemError("ParseFontSetDescription: no output record");
    return false;
  }
  const std::vector<ParsedTag> tags = ParseTagList(text);
  // A parse fault and a text without tags both give an empty list, and *out is then left as it
  // was.
  if (tags.empty()) return false;
  KivoFontAttrib attrib;
  attrib.Init();
  for (const ParsedTag& tag : tags) ApplyTag(tag, attrib);
  *out = attrib;
  return true;
}

HRESULT RegisterFontSet(const GUID* id, IKFont* font, const char* description) {
  if (!id) {
    SystemError("RegisterFontSet: no font-set id");
    return E_FAIL;
  }
  KivoFontAttrib attrib;
  // Parsed first, so a bad description fails before the registry is looked up.
  if (!ParseFontSetDescription(description, &attrib)) return E_FAIL;
  IKFontMaker* registry = GetFontSetRegistry();
  if (!registry) {
    SystemError("RegisterFontSet: no font-set registry");
    return E_FAIL;
  }
  registry->RegisterFontSet(id, font, &attrib);
  return S_OK;
}
