#pragma once
// The game's rule tables, kept free of the screens and the interpreter so they read (and test) as
// tables: the title codes with their fades, what a run's exit code does, which end-of-demo picture
// a date shows, the chapter titles of the labels, and the number reading of script parameters.
#include <cstdint>

#include "platform/dir_list.h"

// What the title screen answers.
enum TitleCode : std::int32_t {
  kTitleNewGame = 1,
  kTitleLoad = 2,
  kTitleConfig = 3,
  kTitleVolume = 4,
  kTitleMemory = 5,
  kTitleExtra = 6,
  kTitleQuit = 8,
  kTitleScriptCheck = 9,
  kTitleTestMode = 10,
};

// The cross fade (ms) the main loop runs before acting on a title code; 700 for any other code.
std::int32_t TitleFadeMs(std::int32_t code);

// What the main loop does after a run, by the exit code the scenario left.
struct ExitAction {
  enum Kind { kDemo, kReturn, kEnding } kind;
  std::int32_t musicFadeMs;  // 0 for the demo (its picture fades the music itself)
  std::int32_t fadeMs;       // 0 for the demo
  std::int32_t clearBit;     // ORed into "/torivane/system/clear"; 0 for none
  bool restartCheck;         // a pending load restarts the run
};
// The comparison is exact, whole-text and case-sensitive; null reads as "".
ExitAction ExitActionFor(const char* code);

// The day of the year, 0 for 1 January, of a calendar date (Gregorian leap years).
std::int32_t DayOfYear(std::int32_t year, std::int32_t month, std::int32_t day);
// "pic/parts/taiken/sp02.lyr" after 2005 or from day-of-year 117 on (28 April in a common year,
// 27 April in a leap year), else "pic/parts/taiken/sp01.lyr".
const char* DemoPicturePath(const plat::LocalDateTime& date);

// The chapter title of the first key (in table order) that occurs anywhere in the label; null
// when none does (the title then stays as it was).
const char* ChapterTitleForLabel(const char* label);

// A decimal number as a script parameter is read: leading blanks and a sign allowed, reading stops
// at the first non-digit, no digits give 0; values beyond 32 bits are clamped.
std::int32_t ParseScriptInt(const char* text);

// "YYYY-MM-DD" of a real calendar date (years 1900-9999) into a local time at midnight; false
// for anything else.
bool ParseFakeDate(const char* text, plat::LocalDateTime* out);
