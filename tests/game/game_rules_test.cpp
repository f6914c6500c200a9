// The game's rule tables: title fades, exit codes, the end-of-demo date rule, chapter titles, the
// number reading of script parameters, the fixed date and the start options.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/app/game_app.h"
#include "game/app/game_rules.h"

// Codes 1, 2 and 8 fade over 1200 ms and codes 3 and 4 over 600 ms. Every other code falls to 700
// ms, including 0, the out-of-range 11 and the negative -1.
TEST(GameRules, TitleCodeFades) {
  const struct {
    std::int32_t code, ms;
  } cases[] = {{1, 1200}, {2, 1200}, {3, 600}, {4, 600}, {5, 700}, {6, 700}, {7, 700},
               {8, 1200}, {9, 700},  {10, 700}, {0, 700}, {11, 700}, {-1, 700}};
  for (const auto& c : cases) EXPECT_EQ(TitleFadeMs(c.code), c.ms) << c.code;
}

// Only the exact word "taiken" gives the demo, which restarts the check with no fades. An empty
// code and a null code both return with 1000 ms fades. Anything else is an ending with a 2000 ms
// music fade and a 2500 ms fade. Six names each set one clear bit, from 1 up to 32. "Taiken",
// "taiken2", "jorin" and "gisa " with its trailing space are still endings but set bit 0, so a
// match must be whole and case-sensitive.
TEST(GameRules, ExitCodesAreExactWholeAndCaseSensitive) {
  const struct {
    const char* code;
    ExitAction::Kind kind;
    std::int32_t music, fade, bit;
    bool restart;
  } cases[] = {
      {"taiken", ExitAction::kDemo, 0, 0, 0, true},      {"Taiken", ExitAction::kEnding, 2000, 2500, 0, false},
      {"taiken2", ExitAction::kEnding, 2000, 2500, 0, false}, {"", ExitAction::kReturn, 1000, 1000, 0, true},
      {nullptr, ExitAction::kReturn, 1000, 1000, 0, true}, {"ravela", ExitAction::kEnding, 2000, 2500, 1, false},
      {"lumiko", ExitAction::kEnding, 2000, 2500, 2, false}, {"fenne", ExitAction::kEnding, 2000, 2500, 4, false},
      {"bodan", ExitAction::kEnding, 2000, 2500, 8, false}, {"ezri", ExitAction::kEnding, 2000, 2500, 16, false},
      {"gisa", ExitAction::kEnding, 2000, 2500, 32, false}, {"jorin", ExitAction::kEnding, 2000, 2500, 0, false},
      {"gisa ", ExitAction::kEnding, 2000, 2500, 0, false},
  };
  for (const auto& c : cases) {
    const ExitAction a = ExitActionFor(c.code);
    // A std::string cannot be built from a null pointer, so the null case gets a printable name
    // for the failure message.
    const std::string name = c.code ? c.code : "(null)";
    EXPECT_EQ(a.kind, c.kind) << name;
    EXPECT_EQ(a.musicFadeMs, c.music) << name;
    EXPECT_EQ(a.fadeMs, c.fade) << name;
    EXPECT_EQ(a.clearBit, c.bit) << name;
    EXPECT_EQ(a.restartCheck, c.restart) << name;
  }
}

// DayOfYear counts from 0, so 2005-04-27 is day 31+28+31+26 = 116 and gets sp01, while April 28 is
// day 117 and gets sp02. In 2004 the leap day moves April 27 to day 117, so it gets sp02, and
// April 26 (day 116) still gets sp01. The 2006 and 1999 dates get sp02 even when they fall early
// in the year.
TEST(GameRules, DemoPictureByDayOfYearNotCalendarDate) {
  const struct {
    std::int32_t y, m, d;
    const char* picture;
  } cases[] = {
      {2005, 4, 27, "sp01"}, {2005, 4, 28, "sp02"}, {2004, 4, 27, "sp02"},  // leap year: day 117
      {2004, 4, 26, "sp01"}, {2005, 1, 1, "sp01"},  {2005, 12, 31, "sp02"},
      {2006, 1, 1, "sp02"},  {2006, 3, 1, "sp02"},  {1999, 12, 31, "sp02"},
  };
  for (const auto& c : cases) {
    plat::LocalDateTime t;
    t.year = c.y;
    t.month = c.m;
    t.day = c.d;
    const std::string expected = std::string("pic/parts/taiken/") + c.picture + ".lyr";
    EXPECT_EQ(DemoPicturePath(t), expected) << c.y << "-" << c.m << "-" << c.d;
  }
  // December 31 is day 364 in a common year and day 365 in a leap year, which shows that January 1
  // is day 0.
  EXPECT_EQ(DayOfYear(2005, 12, 31), 364);
  EXPECT_EQ(DayOfYear(2004, 12, 31), 365);
}

// A label takes the title of the first key, in table order, that appears anywhere inside it.
// "ravela01_1_01" holds both "ravela01" and "1_01" and gets the "1_01" title. "12_01" matches
// because it contains "2_01". A label with no key, or a null label, gives null.
TEST(GameRules, ChapterTitleOfTheFirstKeyInTableOrder) {
  const char* gisa = ChapterTitleForLabel("gisa01");
  const char* first = ChapterTitleForLabel("1_01");
  const char* second = ChapterTitleForLabel("2_01");
  ASSERT_TRUE(gisa && first && second);
  EXPECT_STREQ(ChapterTitleForLabel("xx_gisa01_b"), gisa);
  EXPECT_STREQ(ChapterTitleForLabel("ravela01_1_01"), first);  // "1_01" is earlier in the table
  EXPECT_STREQ(ChapterTitleForLabel("12_01"), second);        // holds "2_01"
  EXPECT_EQ(ChapterTitleForLabel("digest"), nullptr);
  EXPECT_EQ(ChapterTitleForLabel(nullptr), nullptr);
  // The fourteen keys give fourteen different titles.
  const char* keys[] = {"00_01", "1_01", "2_01", "3_01", "4_01", "5_01", "6_01", "7_01",
                        "ravela01", "lumiko01", "bodan01", "fenne01", "ezri01", "gisa01"};
  // Each unordered pair of the 14 keys is compared once, which makes 14·13/2 = 91 checks.
  for (std::size_t i = 0; i < std::size(keys); ++i)
    for (std::size_t j = i + 1; j < std::size(keys); ++j)
      EXPECT_STRNE(ChapterTitleForLabel(keys[i]), ChapterTitleForLabel(keys[j])) << keys[i] << " " << keys[j];
}

// Leading spaces and a sign are accepted, reading stops at the first non-digit, and text with no
// leading digit gives 0. Values out of range clamp instead of wrapping, so even 2147483648, one
// past INT32_MAX, reads as INT32_MAX.
TEST(GameRules, ScriptNumbersReadLikeAtoiButClamped) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {{"3", 3},   {"  -2", -2}, {"+7x", 7},  {"x7", 0}, {"", 0},
               {"99999999999999999999", INT32_MAX}, {"-99999999999999999999", INT32_MIN}, {"2147483648", INT32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(ParseScriptInt(c.text), c.value) << c.text;
  EXPECT_EQ(ParseScriptInt(nullptr), 0);
}

// The date must be in YYYY-MM-DD form with two-digit month and day and nothing after it, and it
// must exist in the calendar. February 29 passes in 2004 but not in 2005. The 1899 date is
// rejected even though its form is right.
TEST(GameRules, FakeDateAcceptsOnlyRealDates) {
  plat::LocalDateTime t;
  ASSERT_TRUE(ParseFakeDate("2005-04-27", &t));
  EXPECT_EQ(t.year, 2005);
  EXPECT_EQ(t.month, 4);
  EXPECT_EQ(t.day, 27);
  EXPECT_EQ(t.dayOfWeek, 3);  // a Wednesday
  EXPECT_TRUE(ParseFakeDate("2004-02-29", &t));
  for (const char* bad : {"2005-02-29", "2005-13-01", "2005-00-10", "2005-4-27", "2005/04/27", "20050427", "",
                          "2005-04-27x", "1899-12-31"})
    EXPECT_FALSE(ParseFakeDate(bad, &t)) << bad;
  EXPECT_FALSE(ParseFakeDate(nullptr, &t));
}

// argv[0] is skipped. Only "--scenario-check" and "--scenario-test" choose a first title code, and
// any other argument leaves it at 0.
TEST(GameRules, StartOptions) {
  const char* check[] = {"TorivaneApp", "--scenario-check"};
  const char* test[] = {"TorivaneApp", "--scenario-test"};
  const char* other[] = {"TorivaneApp", "--fullscreen", "%s%n"};
  EXPECT_EQ(ParseStartOptions(2, check).firstCode, kTitleScriptCheck);
  EXPECT_EQ(ParseStartOptions(2, test).firstCode, kTitleTestMode);
  EXPECT_EQ(ParseStartOptions(3, other).firstCode, 0);
  // With argc 1 the option in argv[1] is never read, so the scan is bounded by argc and not by the
  // array.
  EXPECT_EQ(ParseStartOptions(1, check).firstCode, 0);
}
