// Page-end modes: the pageflag cell, the automatic wait from the text, and the skip levels as the
// page sees them.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "adv/scene/adv_scene.h"
#include "engine/graphics/text/text_scanner.h"
#include "game/shell/frame_helpers.h"
#include "platform/sjis.h"

namespace {

// A field is cut after 127 characters; the split then stops, since no comma follows at once.
constexpr std::size_t kFieldCap = 127;
// Up to ten comma-ended fields are read, then one trailing token that ends at white space instead
// of a comma.
constexpr std::size_t kBracketFields = 10;
// The automatic wait of a "wait" page when its field 1 is absent; waitFrom leaves automaticWait
// alone on a missing field.
constexpr std::int32_t kWaitPageMs = 700;

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool SameNoCase(const std::string& a, const char* b) { return sjis::EqualsNoCase(a, b); }

// The leading decimal number of a field (white space, sign, digits), saturated to 32 bits.
std::int32_t LeadingNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Capping at 2^31 while summing lets "-2147483648" reach INT32_MIN, while "9999999999" clamps to
  // INT32_MAX; a field with no digits gives 0.
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{1} << 31);
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// Trace: "p,false,3000" gives "p", "false" and "3000", the last ending at the terminator. "p,,x"
// gives only "p", because an empty field ends the split. Null or empty text gives no fields.
std::vector<std::string> SplitPageFlag(const char* text) {
  std::vector<std::string> fields;
  if (!text) return fields;
  const char* p = text;
  for (std::size_t i = 0; i < kBracketFields; ++i) {
    const char* start = p;
    while (*p && *p != ',' && static_cast<std::size_t>(p - start) < kFieldCap) ++p;
    if (p == start) return fields;
    fields.emplace_back(start, p);
    // The comma must follow at once: after a field cut at its cap, or at the end, the split ends.
    if (*p != ',') return fields;
    ++p;
  }
  while (*p && IsCSpace(*p)) ++p;
  const char* start = p;
  while (*p && !IsCSpace(*p) && static_cast<std::size_t>(p - start) < kFieldCap) ++p;
  if (p != start) fields.emplace_back(start, p);
  return fields;
}

// Builds the mode in order: the read-only message skip on an unread page, then the pageflag's
// first field, which may overwrite interruptible, then global auto play. skipLimit only falls
// through lower(), so a read-only limit of 2 survives a "page" flag's 6.
void AdvScene::SetPageEndMode(IKCDBNode* page) {
  PageEndMode m;
  IKScenario* scenario = scenario_.Get();
  IKCDBNode* config = scenario ? scenario->GetGlobalCDB() : nullptr;
  IKCDBNode* system = scenario ? scenario->GetSystemCDB() : nullptr;

  IKCDBDataString* skip = GetStringData(config, "config/avg/message_skip");
  IKCDBDataLong* read = GetLongData(page, "page_setting/page_skip/readflag");
  if (skip && skip->Get() && std::string(skip->Get()) == "readonly" && (!read || read->Get() == 0)) {
    m.interruptible = 1;
    m.skipLimit = 2;
  }
  IKCDBDataLong* autoState = GetLongData(system, "avg/auto_play/state");
  const bool globalAuto = autoState && autoState->Get() != 0;

  IKCDBDataString* flag = GetStringData(page, "page_setting/page_skip/pageflag");
  const std::vector<std::string> f = SplitPageFlag(flag ? flag->Get() : nullptr);
  if (!f.empty()) {
    auto lower = [&m](std::int32_t n) { m.skipLimit = std::min(m.skipLimit, n); };
    auto field = [&f](std::size_t n) -> const std::string* { return n < f.size() ? &f[n] : nullptr; };
    // The automatic wait from field n: "auto", or a number of milliseconds.
    auto waitFrom = [&m, &field](std::size_t n) {
      m.automatic = 0;
      const std::string* w = field(n);
      if (!w) return;
      if (SameNoCase(*w, "auto")) {
        m.automatic = 1;
        m.automaticWait = 0;
      } else {
        m.automaticWait = LeadingNumber(*w);
      }
    };
    const std::string& f0 = f[0];
    const std::string* f1 = field(1);
    if (SameNoCase(f0, "page")) {
      m.interruptible = 1;
      lower(6);
      m.closesHistoryEntry = 1;
      m.acceptsClicks = 1;
      waitFrom(1);
    } else if (SameNoCase(f0, "s") || SameNoCase(f0, "stop")) {
      m.interruptible = 1;
      lower(1);
      m.closesHistoryEntry = 1;
      m.acceptsClicks = 1;
      waitFrom(1);
    } else if (SameNoCase(f0, "p") || SameNoCase(f0, "pause")) {
      const bool noSkip = f1 && SameNoCase(*f1, "false");
      m.interruptible = noSkip ? 0 : 1;
      lower(noSkip ? 1 : 6);
      m.closesHistoryEntry = 0;
      m.acceptsClicks = 1;
      waitFrom(2);
    } else if (SameNoCase(f0, "w") || SameNoCase(f0, "wait")) {
      m.interruptible = 0;
      lower(0);
      m.closesHistoryEntry = 1;
      m.acceptsClicks = 0;
      m.automaticWait = kWaitPageMs;
      waitFrom(1);
    } else if (SameNoCase(f0, "a") || SameNoCase(f0, "auto")) {
      const bool skippable = f1 && SameNoCase(*f1, "true");
      m.interruptible = skippable ? 1 : 0;
      lower(skippable ? 6 : 0);
      m.closesHistoryEntry = 1;
      m.acceptsClicks = 0;
      m.automatic = 1;
      m.automaticWait = 0;
    }
  }
  // Auto play from the system data affects only pages that take clicks; "wait" and "auto" pages
  // keep their own setting.
  if (globalAuto && m.acceptsClicks) m.automatic = 1;
  endMode_ = m;
}

// Sums a cost per character plus a base, with speed s in -5..5. A character below 0xFF matches
// both of the first two tests, so it costs 10s+90. Trace with s=0 and "ab": 90+90+1700 = 1880 ms.
std::int32_t AdvScene::GetAutoPlayWait(const char* text) {
  IKCDBNode* config = scenario_ ? scenario_->GetGlobalCDB() : nullptr;
  IKCDBDataLong* speed = GetLongData(config, "config/avg/autoplay_speed");
  const std::int32_t s = std::clamp(speed ? speed->Get() : 0, -5, 5);
  std::int64_t sum = 0;
  for (KivoTextScanner scan(text); !scan.AtEnd(); ++scan) {
    const std::uint16_t c = scan.PeekChar();
    if (c < 0xFF) sum += 5 * s + 40;
    if (c < 0x824F)
      sum += 5 * s + 50;
    else if (c < 0x829E)
      sum += 5 * s + 40;
    else if (c < 0x939E)
      sum += 10 * s + 70;
    else
      sum += 10 * s + 140;
  }
  // At s=-5 the base is 200 and an ASCII character costs 40, so the result stays positive.
  sum += 300 * s + 1700;
  return static_cast<std::int32_t>(std::min<std::int64_t>(sum, INT32_MAX));
}

// The page caps the player's mode: a "stop" page (limit 1) under raw mode 3 yields 1.
std::int32_t AdvScene::EffectiveSkipLevel() {
  const std::int32_t raw = scenario_ ? scenario_->GetSkipMode() : 0;
  return std::min(endMode_.skipLimit, raw);
}

// Unlike EffectiveSkipLevel, the raw mode is not capped, but a non-interruptible page always
// reports 0.
std::int32_t AdvScene::InterruptSkipLevel() {
  if (!endMode_.interruptible || !scenario_) return 0;
  return scenario_->GetSkipMode();
}
