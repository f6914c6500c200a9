// The text sprite's markup: colour and ruby tags, and characters becoming glyph records.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/graphics/text/text_scanner.h"
#include "engine/graphics/text/text_sprite.h"
#include "engine/graphics/text/text_sprite_container.h"
#include "platform/sjis.h"

namespace {

// Both the ASCII '<' and the full-width ＜ open a tag. The full-width one is compared as PeekChar
// builds a double-byte code, with the lead byte in the high half.
constexpr std::uint16_t kOpenAscii = '<';
constexpr std::uint16_t kOpenFull = 0x8183;  // ＜

// The byte offset of the first of the two separators in the tag body, looked for in that order.
std::size_t FindSeparator(const std::string& body, const char* first, const char* second) {
  // Each separator is searched for over the whole body before the next one is tried, so the first
  // separator wins even if the second appears earlier. The search steps by whole characters, so a
  // match always starts on a character boundary. Each step is at least one byte, so the loop still
  // moves on when CharLenAt gives 0.
  for (const char* sep : {first, second}) {
    const std::size_t n = std::char_traits<char>::length(sep);
    for (std::size_t i = 0; i < body.size(); i += std::max<std::size_t>(1, sjis::CharLenAt(body, i)))
      if (body.compare(i, n, sep) == 0) return i;
  }
  return std::string::npos;
}

}  // namespace

// Text outside tags collects in pending and is flushed as one run before each tag and at the end,
// so a colour tag affects only the characters after it. A tag runs from its opener to the closer
// of the same width (< to >, ＜ to ＞). The handler, if set, sees the whole tag; the built-in
// handling runs when there is no handler or the handler returns false. The result of
// HandleBuiltinTag is ignored.
HRESULT KivoTextSprite::SetText(const char* text) {
  KivoTextScanner s(text, false);
  std::string pending;
  while (!s.AtEnd()) {
    const std::uint16_t c = s.PeekChar();
    if (c != kOpenAscii && c != kOpenFull) {
      pending += s.ReadToken();
      ++s;
      continue;
    }
    AppendRun(pending.c_str(), nullptr);
    pending.clear();
    const bool fullWidth = c == kOpenFull;
    const char* closer = fullWidth ? "＞" : ">";
    std::string body;
    // On success ReadUntil gives the text from the opener up to the closer and leaves the cursor
    // on the closer. Without a closer SetText stops, and the runs already appended stay.
    if (s.ReadUntil(closer, &body, true) < 0) {
      SystemError("%s", "タグの閉じ忘れです");
      return E_FAIL;
    }
    const std::string tag = body + closer;
    if (!tagHandler_ || !tagHandler_->Invoke(this, tag.c_str())) HandleBuiltinTag(tag, fullWidth);
    s.Match(closer, true);
  }
  AppendRun(pending.c_str(), nullptr);
  return S_OK;
}

// The first vsnprintf, given no buffer, only measures the length. The second pass needs its own
// va_list copy because the first pass consumed args. Example: "%d" with 42 measures 2 and uses a
// buffer of 3.
HRESULT KivoTextSprite::SetTextF(const char* format, ...) {
  if (!format) return E_FAIL;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return E_FAIL;
  }
  std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, again);
  va_end(again);
  return SetText(buffer.data());
}

// Turns each "%%" into "%" and copies every other character whole. The result still goes through
// SetText, so tags in it still apply. Example: "100%%" becomes "100%".
HRESULT KivoTextSprite::SetTextUnformatted(const char* text) {
  if (!text) return E_FAIL;
  std::string out;
  for (const char* p = text; *p;) {
    if (p[0] == '%' && p[1] == '%') {
      out += '%';
      p += 2;
      continue;
    }
    const std::size_t n = sjis::CharLen(p);
    out.append(p, n);
    p += n;
  }
  return SetText(out.c_str());
}

// A body that starts with # (＃ in a full-width tag) sets the text colour. Any other body must hold
// a separator and is read as a ruby tag. The method returns false only when no separator is found.
bool KivoTextSprite::HandleBuiltinTag(const std::string& tag, bool fullWidth) {
  const std::string open = fullWidth ? "＜" : "<";
  const std::string close = fullWidth ? "＞" : ">";
  const std::string body = tag.substr(open.size(), tag.size() - open.size() - close.size());
  const std::string hash = fullWidth ? "＃" : "#";
  if (body.compare(0, hash.size(), hash) == 0) {
    // The colour's length is counted in bytes, so full-width digits count twice.
    const std::string digits = body.substr(hash.size());
    // Eight digits are read as RRGGBBAA, and up to six as RRGGBB with alpha 255. Example: "FF8000"
    // gives 0xFF8000, shifted to 0xFF8000FF, which is red 255, green 128, blue 0, alpha 255.
    // Digits that do not parse give white. Seven bytes of digits, or more than eight, leave the
    // colour unchanged.
    unsigned int value = 0;
    std::uint32_t rgba;
    if (digits.size() == 8) {
      if (std::sscanf(digits.c_str(), "%08x", &value) != 1) value = 0xFFFFFFFFu;
      rgba = value;
    } else if (digits.size() <= 6) {
      if (std::sscanf(digits.c_str(), "%06x", &value) != 1) value = 0xFFFFFFu;
      rgba = (value << 8) | 0xFFu;
    } else {
      return true;
    }
    SetTextColor(KivoFontColor{static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
                               static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba)});
    return true;
  }
  // The separator of the tag's own width is tried first. Example: <漢字=かんじ> gives the base 漢字 and
  // the ruby かんじ.
  const std::size_t sep = fullWidth ? FindSeparator(body, "＝", "=") : FindSeparator(body, "=", "＝");
  if (sep == std::string::npos) {
    SystemError("%s", "ルビ指定が異常です");
    return false;
  }
  // The separator is one or two bytes long, so the ruby starts right after its whole character.
  const std::size_t sepLen = sjis::CharLenAt(body, sep);
  const std::string base = body.substr(0, sep);
  const std::string ruby = body.substr(sep + sepLen);
  AppendRun(base.c_str(), ruby.c_str());
  return true;
}

// A new shared attribute object is made only when the current dressing differs from the one last
// committed. Consecutive runs with the same dressing therefore share one object.
HRESULT KivoTextSprite::AppendRun(const char* text, const char* ruby) {
  if (!text) return E_FAIL;
  if (!(currentAttr_ == committedAttr_)) sharedAttr_ = ref_ptr<KivoTextAttrib>(new KivoTextAttrib(currentAttr_));

  // The characters of the base, line breaks cut out; ruby makes one unbreakable run of them.
  std::vector<std::uint16_t> codes;
  for (const char* p = text; *p;) {
    const std::size_t n = sjis::CharLen(p);
    const auto lead = static_cast<unsigned char>(p[0]);
    const std::uint16_t code = n == 2 ? static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(p[1])) : lead;
    p += n;
    codes.push_back(code);
  }
  // In plain text '\n' becomes a line-break record. Other single-byte control-class characters are
  // dropped. Every remaining character takes its line-breaking flags from lineBreakClass_, or none
  // if it is not listed there.
  if (!ruby) {
    for (std::uint16_t code : codes) {
      if (code == '\n') {
        AppendLineBreak();
        continue;
      }
      if (code < 0x100 && sjis::IsControlClass(code)) continue;
      const auto it = lineBreakClass_.find(code);
      AppendGlyph(it == lineBreakClass_.end() ? 0 : it->second, code, true);
    }
  } else {
    std::vector<std::uint16_t> base;
    for (std::uint16_t code : codes)
      if (!(code < 0x100 && sjis::IsControlClass(code))) base.push_back(code);
    // Every base glyph but the last is marked no-end, and every one but the first is marked
    // no-start, so Layout finds no break point inside the base. A one-character base gets both the
    // first and the last flags. Line breaks inside a ruby base are dropped with the other control
    // characters.
    for (std::size_t i = 0; i < base.size(); ++i) {
      std::uint32_t flags = kGlyphBaseMember;
      if (i == 0) flags |= kGlyphBaseFirst | kGlyphNoEnd;
      if (i + 1 == base.size()) flags |= kGlyphBaseLast | kGlyphNoStart;
      if (i != 0 && i + 1 != base.size()) flags |= kGlyphNoStart | kGlyphNoEnd;
      AppendGlyph(flags, base[i], true);
    }
    std::vector<std::uint16_t> reading;
    for (const char* p = ruby; *p;) {
      const std::size_t n = sjis::CharLen(p);
      const auto lead = static_cast<unsigned char>(p[0]);
      const std::uint16_t code =
          n == 2 ? static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(p[1])) : lead;
      p += n;
      if (!(code < 0x100 && sjis::IsControlClass(code))) reading.push_back(code);
    }
    // The reading follows its base directly. Its first and last glyphs are marked so Layout can
    // bound the group, and it never takes the fixed advance.
    for (std::size_t i = 0; i < reading.size(); ++i) {
      std::uint32_t flags = kGlyphRuby;
      if (i == 0) flags |= kGlyphRubyFirst;
      if (i + 1 == reading.size()) flags |= kGlyphRubyLast;
      AppendGlyph(flags, reading[i], false);
    }
  }
  // dirty_ marks that a layout is due. Committing the attribute here lets the next run reuse
  // sharedAttr_ while the dressing stays the same.
  dirty_ = true;
  committedAttr_ = currentAttr_;
  return S_OK;
}

HRESULT KivoTextSprite::AppendLineBreak() {
  TextGlyphRecord g;
  g.flags = kGlyphLineBreak;
  g.attr = sharedAttr_;
  glyphs_.push_back(std::move(g));
  dirty_ = true;
  return S_OK;
}

// Each glyph gets its own container sprite as a child. RealizeBg is called here only for the
// metrics, with no image or box.
void KivoTextSprite::AppendGlyph(std::uint32_t flags, std::uint16_t code, bool fixedAdvance) {
  glyphs_.emplace_back();
  TextGlyphRecord& g = glyphs_.back();
  g.flags = flags;
  g.code = code;
  g.attr = sharedAttr_;
  RealizeBg(g, nullptr, nullptr, &g.metrics);
  g.sprite = ref_ptr<KivoTextSpriteContainer>(new KivoTextSpriteContainer(this));
  g.sprite->SetGlyph(this, &g);
  AddChild(g.sprite.Get(), 0);
  const std::int32_t fixed = currentAttr_.fontInfo.fixedAdvance;
  // The fixed advance applies only to base text, only when fixedAdvance is not 0 and neither
  // colour override is set. The glyph is centred in its cell. Example: metrics advance 20 and
  // fixed 24 give advance 24 and shiftX -2; Layout subtracts shiftX, moving the box 2 pixels
  // right. A single-byte character gets 12.
  if (fixedAdvance && !(currentAttr_.flags & (KivoTextAttrib::kMainColor | KivoTextAttrib::kRubyColor)) && fixed != 0) {
    const std::int32_t advance = code < 0x100 ? fixed / 2 : fixed;
    g.shiftX = (g.metrics.advance - advance) / 2;
    g.metrics.originX = static_cast<std::int16_t>(g.metrics.originX + g.shiftX);
    g.metrics.advance = static_cast<std::int16_t>(advance);
    g.shiftY = 0;
  }
}
