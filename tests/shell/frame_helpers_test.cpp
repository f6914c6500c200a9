// Frame, fade and image helpers of the game shell, over the game test kit.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "adv/scenario/scenario.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/services/strings.h"
#include "game/shell/frame_helpers.h"
#include "tests/support/game_test.h"

namespace {

// Adds nothing to the game test kit; each test uses its frames, display and data root.
class FrameHelpersTest : public GameTest {};

// At the kit's 16 ms frame, 16 runs one frame, 17 runs two, and 100 runs seven (100 / 16 rounded
// up). Zero, negative values and INT_MIN run none.
TEST_F(FrameHelpersTest, WaitMsRunsNoFrameForZeroOrLessAndAtLeastOneForOne) {
  const struct {
    std::int32_t ms;
    int minFrames, maxFrames;
  } cases[] = {{0, 0, 0}, {-5, 0, 0}, {INT_MIN, 0, 0}, {1, 1, 1}, {16, 1, 1}, {17, 2, 2}, {100, 7, 7}};
  for (const auto& c : cases) {
    const int before = FrameCount();
    WaitMs(c.ms);
    const int ran = FrameCount() - before;
    EXPECT_GE(ran, c.minFrames) << c.ms;
    EXPECT_LE(ran, c.maxFrames) << c.ms;
  }
}

// BeginSceneFade takes exactly two frames and leaves the fader active. RunCrossFade, even with 0,
// runs at least two frames and leaves the fader neither busy nor active. A 160 ms fade needs at
// least 10 frames.
TEST_F(FrameHelpersTest, SceneFadeRunsAtLeastTwoFramesAndLeavesTheFaderIdle) {
  IKSceneFader* fader = Display()->GetSceneFader();
  ASSERT_NE(fader, nullptr);
  const int start = FrameCount();
  BeginSceneFade();
  EXPECT_EQ(FrameCount() - start, 2);
  EXPECT_TRUE(fader->IsActive()) << "the picture is frozen until the transition starts";
  const int before = FrameCount();
  RunCrossFade(0);  // a transition that is over at once
  EXPECT_GE(FrameCount() - before, 2);
  EXPECT_FALSE(fader->IsBusy());
  EXPECT_FALSE(fader->IsActive());

  BeginSceneFade();
  const int longBefore = FrameCount();
  RunCrossFade(160);
  EXPECT_GE(FrameCount() - longBefore, 160 / 16) << "the fade lasts its duration in frame time";
  EXPECT_FALSE(fader->IsBusy());
}

// A separator is appended unless the string already ends in / or \, and an empty string stays
// empty. The double-byte cases check that the last byte is judged as part of its character.
TEST(ShellStrings, TrailingSeparatorWalksShiftJisCharacters) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"a/", "a/"},
      {"a\\", "a\\"},
      {"a", "a\\"},
      {"pic/表", "pic/表\\"},  // 0x95 0x5C: the trail byte is not a separator
      {"表\\", "表\\"},
  };
  for (const auto& c : cases) {
    KivoString s(c.in);
    EnsureTrailingSeparator(s);
    EXPECT_STREQ(s.c_str(), c.out) << c.in;
  }
}

// Fractions truncate toward zero, so -0.5 gives 0. Values beyond the int32 range saturate to
// INT32_MAX and INT32_MIN.
TEST(ShellPoints, ToPointTruncatesTowardZero) {
  const struct {
    float x, y;
    std::int32_t px, py;
  } cases[] = {{2.7f, -2.7f, 2, -2}, {-0.5f, 0.99f, 0, 0}, {3e9f, -3e9f, INT32_MAX, INT32_MIN}};
  for (const auto& c : cases) {
    const KivoPoint p = FloatPoint{c.x, c.y}.ToPoint();
    EXPECT_EQ(p.x, c.px) << c.x;
    EXPECT_EQ(p.y, c.py) << c.y;
  }
}

// Each typed lookup returns null for a value of the other type, a missing path or a null node, and
// leaves no new data or node behind.
TEST_F(FrameHelpersTest, TypedLookupsFilterByTypeAndCreateNothing) {
  ref_ptr<IKCDBNode> node = KivoCreate<IKCDBNode>(kivo_id::CLSID_KivoCDBNode);
  ASSERT_TRUE(node);
  node->GetOrCreateLong("a/long")->Set(7);
  node->GetOrCreateString("a/text")->Set("x");
  ASSERT_NE(GetLongData(node.Get(), "a/long"), nullptr);
  EXPECT_EQ(GetLongData(node.Get(), "a/long")->Get(), 7);
  EXPECT_STREQ(GetStringData(node.Get(), "a/text")->Get(), "x");
  EXPECT_EQ(GetStringData(node.Get(), "a/long"), nullptr);
  EXPECT_EQ(GetLongData(node.Get(), "a/text"), nullptr);
  EXPECT_EQ(GetLongData(node.Get(), "a/missing"), nullptr);
  EXPECT_EQ(GetStringData(node.Get(), "b/missing"), nullptr);
  EXPECT_EQ(node->GetData("a/missing"), nullptr) << "a look-up creates nothing";
  EXPECT_EQ(node->GetNode("b"), nullptr);
  EXPECT_EQ(GetLongData(nullptr, "a"), nullptr);
}

// The engine is empty until one is set, and setting null clears it again.
TEST_F(FrameHelpersTest, AdvEngineIsWhatTheGameRegistered) {
  EXPECT_EQ(GetAdvEngine(), nullptr);
  RegisterScenarioFactory(GetInterfaceMng());
  ref_ptr<IKScenario> engine = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
  ASSERT_TRUE(engine);
  SetAdvEngine(engine.Get());
  EXPECT_EQ(GetAdvEngine(), engine.Get());
  SetAdvEngine(nullptr);
  EXPECT_EQ(GetAdvEngine(), nullptr);
}

// A missing file and a null path both give an empty picture. Two CreateFont calls must give
// distinct fonts.
TEST_F(FrameHelpersTest, MissingPictureIsEmptyAndFontsAreMadeByClassId) {
  TempDir data;
  SetDataRoot(data.str());
  EXPECT_FALSE(LoadImage("pic/none.lyr", 5));
  EXPECT_FALSE(LoadImage(nullptr, 5));
  ref_ptr<IKFont> a = CreateFont(), b = CreateFont();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.Get(), b.Get()) << "a new font every call";
}

}  // namespace
