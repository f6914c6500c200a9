#include "engine/graphics/text/tag_list.h"

#include "engine/graphics/text/text_scanner.h"

namespace {

// Appends the character at the cursor and steps over it.
void TakeChar(KivoTextScanner& s, std::string& out) {
  out += s.ReadToken();
  ++s;
}

// Characters up to (not including) a stop character; false when the text ends first.
bool ReadWord(KivoTextScanner& s, const char* stops, std::string& out) {
  for (;;) {
    if (s.AtEnd()) return false;
    const std::uint16_t c = s.PeekChar();
    for (const char* p = stops; *p; ++p)
      if (c == static_cast<unsigned char>(*p)) return true;
    TakeChar(s, out);
  }
}

// A value in one of its three forms; false when the text ends inside it.
bool ReadValue(KivoTextScanner& s, std::string& out) {
  const std::uint16_t first = s.PeekChar();
  const bool quoted = first == '"' || first == '\'';
  if (quoted) ++s;
  for (;;) {
    if (s.AtEnd()) return false;
    const std::uint16_t c = s.PeekChar();
    if (quoted && c == first) {
      ++s;
      return true;
    }
    if (!quoted && (c == ' ' || c == '>')) return true;
    if (c == '\\') {
      ++s;
      if (s.AtEnd()) return false;
    }
    TakeChar(s, out);
  }
}

// One tag after its "<"; false on any fault.
bool ReadTag(KivoTextScanner& s, ParsedTag& tag) {
  if (FAILED(s.SkipBlanks()) || s.Match(">", true)) return false;
  if (!ReadWord(s, " >", tag.name)) return false;
  for (;;) {
    if (FAILED(s.SkipBlanks())) return false;
    if (s.Match(">", true)) return true;
    std::string key;
    if (!ReadWord(s, "= >", key)) return false;
    if (FAILED(s.SkipBlanks())) return false;
    std::string value;
    if (s.Match("=", true)) {
      if (FAILED(s.SkipBlanks()) || !ReadValue(s, value)) return false;
    } else {
      value = "true";
    }
    tag.attributes[key] = std::move(value);
  }
}

}  // namespace

std::vector<ParsedTag> ParseTagList(const char* text) {
  KivoTextScanner s(text, false);
  std::vector<ParsedTag> tags;
  while (SUCCEEDED(s.SkipBlanks())) {
    ParsedTag tag;
    if (!s.Match("<", true) || !ReadTag(s, tag)) return {};
    tags.push_back(std::move(tag));
  }
  return tags;
}
