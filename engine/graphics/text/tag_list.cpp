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

// A value in one of its three forms; kTagListOk or the fault of its form.
int ReadValue(KivoTextScanner& s, std::string& out) {
  const std::uint16_t first = s.PeekChar();
  const bool quoted = first == '"' || first == '\'';
  const int endFault = first == '"' ? kTagFaultEndInDouble : quoted ? kTagFaultEndInSingle : kTagFaultEndInBare;
  if (quoted) ++s;
  for (;;) {
    if (s.AtEnd()) return endFault;
    const std::uint16_t c = s.PeekChar();
    if (quoted && c == first) {
      ++s;
      return kTagListOk;
    }
    if (!quoted && (c == ' ' || c == '>')) return kTagListOk;
    if (c == '\\') {
      ++s;
      if (s.AtEnd()) return endFault + 1;  // each form's escape fault follows its end fault
    }
    TakeChar(s, out);
  }
}

// One tag after its "<"; kTagListOk or the fault.
int ReadTag(KivoTextScanner& s, ParsedTag& tag) {
  s.SkipBlanks();
  if (s.Match(">", true)) return kTagFaultEmptyTag;
  if (!ReadWord(s, " >", tag.name)) return kTagFaultEndInName;
  for (;;) {
    s.SkipBlanks();
    if (s.Match(">", true)) return kTagListOk;
    std::string key;
    if (!ReadWord(s, "= >", key)) return kTagFaultEndInKey;
    if (FAILED(s.SkipBlanks())) return kTagFaultEndAfterKey;
    std::string value;
    if (s.Match("=", true)) {
      s.SkipBlanks();
      if (const int fault = ReadValue(s, value); fault != kTagListOk) return fault;
    } else {
      value = "true";
    }
    tag.attributes[key] = std::move(value);
  }
}

}  // namespace

int ParseTagList(const char* text, std::vector<ParsedTag>* tags) {
  KivoTextScanner s(text, false);
  while (SUCCEEDED(s.SkipBlanks())) {
    if (!s.Match("<", true)) return kTagFaultOutsideTag;
    ParsedTag tag;
    if (const int fault = ReadTag(s, tag); fault != kTagListOk) return fault;
    tags->push_back(std::move(tag));
  }
  return kTagListOk;
}

std::vector<ParsedTag> ParseTagList(const char* text) {
  std::vector<ParsedTag> tags;
  if (ParseTagList(text, &tags) != kTagListOk) return {};
  return tags;
}
