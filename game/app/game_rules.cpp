/*
 * Stateless lookups and parsers for the game's rules. Table scans map chapter keys to titles and
 * ending codes to clear bits. Small Gregorian helpers (leap year, month length, day of year) back
 * both the demo-picture choice by date and the checking of a typed date. Tables are read in their
 * declared order and the first match wins.
 */
#include "game/app/game_rules.h"

#include <cstdlib>
#include <cstring>

namespace {

struct ChapterEntry {
  const char* key;
  const char* title;
};

// Searched in this order: "12_01" holds "2_01", so a label finds the first key it contains.
constexpr ChapterEntry kChapters[] = {
    {"00_01", "序章　星降る寮"},
    {"1_01", "第一話　はじまりの夜"},
    {"2_01", "第二話　時計塔の約束"},
    {"3_01", "第三話　図書室の迷子"},
    {"4_01", "第四話　雨の温室"},
    {"5_01", "第五話　夏至の舞踏会"},
    {"6_01", "第六話　灯りの消えた廊下"},
    {"7_01", "第七話　開かれた扉"},
    {"ravela01", "ラヴェラ編　監督生の秘密"},
    {"lumiko01", "ルミコ編　月色の譜面"},
    {"bodan01", "ボダン編　鍛冶場の火"},
    {"fenne01", "フェンネ編　薬草園の午後"},
    {"ezri01", "エズリ編　風見の丘"},
    {"gisa01", "ギサ編　影の案内人"},
};

struct EndingEntry {
  const char* code;
  std::int32_t bit;
};

// Each bit is a distinct power of two, so ORing them into one clear mask keeps a separate mark per
// ending: ravela then lumiko gives 3.
constexpr EndingEntry kEndings[] = {
    {"ravela", 1}, {"lumiko", 2}, {"fenne", 4}, {"bodan", 8}, {"ezri", 16}, {"gisa", 32},
};

bool IsLeapYear(std::int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// month must be 1 to 12, since it indexes kDays directly; February 2000 gives 29, February 1900
// gives 28.
std::int32_t DaysInMonth(std::int32_t year, std::int32_t month) {
  static constexpr std::int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Digits only, exactly count of them.
bool ReadDigits(const char* p, int count, std::int32_t* out) {
  std::int32_t v = 0;
  for (int i = 0; i < count; ++i) {
    // Any non-digit fails before *out is written, including the terminator of a string shorter
    // than count.
    if (p[i] < '0' || p[i] > '9') return false;
    v = v * 10 + (p[i] - '0');
  }
  *out = v;
  return true;
}

}  // namespace

std::int32_t TitleFadeMs(std::int32_t code) {
  switch (code) {
    case kTitleNewGame:
    case kTitleLoad:
    case kTitleQuit:
      return 1200;
    case kTitleConfig:
    case kTitleVolume:
      return 600;
    default:
      return 700;
  }
}

ExitAction ExitActionFor(const char* code) {
  // "taiken" is tested before the empty case. A null code reads as empty and gives a plain return
  // that allows a restart. A listed ending sets its bit, and any other non-empty code is still an
  // ending, with clear bit 0.
  const char* c = code ? code : "";
  if (std::strcmp(c, "taiken") == 0) return {ExitAction::kDemo, 0, 0, 0, true};
  if (*c == '\0') return {ExitAction::kReturn, 1000, 1000, 0, true};
  for (const EndingEntry& e : kEndings)
    if (std::strcmp(c, e.code) == 0) return {ExitAction::kEnding, 2000, 2500, e.bit, false};
  return {ExitAction::kEnding, 2000, 2500, 0, false};
}

std::int32_t DayOfYear(std::int32_t year, std::int32_t month, std::int32_t day) {
  std::int32_t yday = day - 1;
  // The m <= 12 bound keeps DaysInMonth in range when month is above 12. Example: 28 April 2006
  // gives 27 + 31 + 28 + 31 = 117, and 27 April 2004 reaches 117 through February's 29.
  for (std::int32_t m = 1; m < month && m <= 12; ++m) yday += DaysInMonth(year, m);
  return yday;
}

const char* DemoPicturePath(const plat::LocalDateTime& date) {
  const bool later = date.year - 1900 > 105 || DayOfYear(date.year, date.month, date.day) >= 117;
  return later ? "pic/parts/taiken/sp02.lyr" : "pic/parts/taiken/sp01.lyr";
}

const char* ChapterTitleForLabel(const char* label) {
  if (!label) return nullptr;
  for (const ChapterEntry& e : kChapters)
    if (std::strstr(label, e.key)) return e.title;
  return nullptr;
}

std::int32_t ParseScriptInt(const char* text) {
  if (!text) return 0;
  // On overflow strtoll returns LLONG_MAX or LLONG_MIN, which the clamps then cut, so "3000000000"
  // gives 2147483647.
  const long long v = std::strtoll(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

bool ParseFakeDate(const char* text, plat::LocalDateTime* out) {
  if (!text || std::strlen(text) != 10 || text[4] != '-' || text[7] != '-') return false;
  std::int32_t y = 0, m = 0, d = 0;
  if (!ReadDigits(text, 4, &y) || !ReadDigits(text + 5, 2, &m) || !ReadDigits(text + 8, 2, &d)) return false;
  // These checks come after the shape checks: "2023-02-29" has the right shape but fails, since
  // February 2023 has 28 days.
  if (y < 1900 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  plat::LocalDateTime t;
  t.year = y;
  t.month = m;
  t.day = d;
  // Zeller-style day of week for the Gregorian calendar, 0 = Sunday.
  const std::int32_t a = (14 - m) / 12, yy = y - a, mm = m + 12 * a - 2;
  // Example 2000-01-01: a = 1, yy = 1999, mm = 11, so 1 + 1999 + 499 - 19 + 4 + 28 = 2512, and
  // 2512 % 7 = 6, a Saturday.
  t.dayOfWeek = (d + yy + yy / 4 - yy / 100 + yy / 400 + (31 * mm) / 12) % 7;
  *out = t;
  return true;
}
