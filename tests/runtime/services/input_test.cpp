// KivoInput: key states, auto-repeat, the latch, bindings, suspension, the inactivity guard and
// the mouse read as keys, all through injected device events and the fake clock.
#include <vector>

#include "engine/runtime/services/input.h"
#include "tests/support/input_fixture.h"

using namespace plat;

namespace {

// Bit meanings follow from the checks below. 0x100 is set on every frame the key is down. 0x010 is
// set on each frame IsKeyTriggered answers true, that is, on press and on repeat. 0x001 is set
// only on the press frame, and 0x002 only on the frame after the release.
constexpr std::int32_t kPress = 0x111, kHeld = 0x100, kRepeat = 0x110, kReleased = 0x002;

TEST_F(InputTest, KeyGoesThroughPressHoldRelease) {
  EXPECT_EQ(input_->GetKeyState('A'), 0);
  InjectKey('A', true);
  Frame();
  EXPECT_EQ(input_->GetKeyState('A'), kPress);
  EXPECT_TRUE(input_->IsKeyTriggered('A'));
  EXPECT_TRUE(input_->IsAnyKeyPressed());
  EXPECT_TRUE(input_->IsAnyKeyActive());
  // Hold time counts from the press frame: 0 there, 16 after one 16 ms frame, and back to 0 on the
  // release frame.
  EXPECT_EQ(input_->GetKeyHoldTime('A'), 0);

  Frame(16);
  EXPECT_EQ(input_->GetKeyState('A'), kHeld);
  EXPECT_FALSE(input_->IsKeyTriggered('A'));
  EXPECT_FALSE(input_->IsAnyKeyPressed());
  EXPECT_TRUE(input_->IsAnyKeyActive());
  EXPECT_EQ(input_->GetKeyHoldTime('A'), 16);

  InjectKey('A', false);
  Frame();
  // The release frame still counts as activity for IsAnyKeyActive. Only the frame after it returns
  // the key to 0.
  EXPECT_EQ(input_->GetKeyState('A'), kReleased);
  EXPECT_TRUE(input_->IsAnyKeyActive());
  EXPECT_EQ(input_->GetKeyHoldTime('A'), 0);

  Frame();
  EXPECT_EQ(input_->GetKeyState('A'), 0);
  EXPECT_FALSE(input_->IsAnyKeyActive());
}

// Frame times (ms since the press) at which a held key repeats.
struct RepeatCase {
  std::uint32_t frameMs;
  std::vector<std::uint32_t> repeats;
};

class RepeatTimetable : public InputTest, public ::testing::WithParamInterface<RepeatCase> {};

// The first frame is the press; t is the number of ms since that frame.
TEST_P(RepeatTimetable, RepeatsFollowDelayAndIntervalSkippingMissedOnes) {
  const RepeatCase& c = GetParam();
  InjectKey(VK_SPACE, true);
  Frame(c.frameMs);
  ASSERT_EQ(input_->GetKeyState(VK_SPACE), kPress);
  std::vector<std::uint32_t> seen;
  for (std::uint32_t t = c.frameMs; t <= 1200; t += c.frameMs) {
    Frame(c.frameMs);
    const std::int32_t s = input_->GetKeyState(VK_SPACE);
    ASSERT_TRUE(s == kHeld || s == kRepeat) << "at " << t;
    if (s == kRepeat) seen.push_back(t);
    EXPECT_EQ(input_->IsKeyTriggered(VK_SPACE), s == kRepeat);
  }
  EXPECT_EQ(seen, c.repeats);
}

// The expected times are the first frame strictly past 400 + 150·k ms, with any time that falls
// between frames skipped rather than queued. With 16 ms frames, the frame at 400 gives no repeat
// and 416 does. Then 560 is the first frame past 550, and 864 the first past 850, since 848 is
// short of it.
INSTANTIATE_TEST_SUITE_P(FrameLengths, RepeatTimetable,
                         ::testing::Values(RepeatCase{1, {401, 551, 701, 851, 1001, 1151}},
                                           RepeatCase{16, {416, 560, 704, 864, 1008, 1152}}));

// Delay 100 and interval 50 with 10 ms frames give repeats at the first frames past 100, 150 and
// 200: 110, 160, 210. 'B' has repeat switched off, so it never leaves the held state.
TEST_F(InputTest, RepeatFollowsTimingAndFlag) {
  input_->SetRepeatTiming(100, 50);
  input_->SetKeyRepeat('B', 0);
  InjectKey('A', true);
  InjectKey('B', true);
  Frame(10);
  std::vector<std::uint32_t> seenA;
  for (std::uint32_t t = 10; t <= 250; t += 10) {
    Frame(10);
    if (input_->IsKeyTriggered('A')) seenA.push_back(t);
    EXPECT_EQ(input_->GetKeyState('B'), kHeld);
  }
  EXPECT_EQ(seenA, (std::vector<std::uint32_t>{110, 160, 210}));
}

// The loop covers t = 20 to 200. The frame at 100 is not past the delay, so the first repeat is at
// 120.
TEST_F(InputTest, ZeroRepeatIntervalRepeatsEveryFrameInsteadOfDividingByZero) {
  input_->SetRepeatTiming(100, 0);
  InjectKey('A', true);
  Frame(20);
  int repeats = 0;
  for (int i = 0; i < 10; ++i) {
    Frame(20);
    if (input_->GetKeyState('A') == kRepeat) ++repeats;
  }
  EXPECT_EQ(repeats, 5);  // 120, 140 ... 200
}

// The press is latched, so a key that went down and up between frames reads as pressed for one
// frame. KIVO_KEY_DECIDE follows VK_RETURN through the default map.
TEST_F(InputTest, PressAndReleaseBetweenFramesCountsAsOneFrameDown) {
  InjectKey(VK_RETURN, true);
  InjectKey(VK_RETURN, false);
  Frame();
  EXPECT_EQ(input_->GetKeyState(VK_RETURN), kPress);
  EXPECT_EQ(input_->GetKeyState(KIVO_KEY_DECIDE), kPress);
  Frame();
  EXPECT_EQ(input_->GetKeyState(VK_RETURN), kReleased);
  EXPECT_EQ(input_->GetKeyState(KIVO_KEY_DECIDE), kReleased);
}

TEST_F(InputTest, SharedVirtualKeyIsReadOnceAFrame) {
  // Both logical keys must see the latch of the same virtual key.
  input_->AddKeyBinding(0x10000010, 'Z');
  InjectKey('Z', true);
  InjectKey('Z', false);
  Frame();
  EXPECT_EQ(input_->GetKeyState('Z'), kPress);
  EXPECT_EQ(input_->GetKeyState(0x10000010), kPress);
}

// KIVO_KEY_UP is bound to both VK_UP and numpad 8. It stays held while either is down, even though
// VK_UP's own entry reports its release.
TEST_F(InputTest, LogicalKeyStaysDownWhileEitherVirtualKeyIsHeld) {
  InjectKey(VK_UP, true);
  Frame();
  EXPECT_EQ(input_->GetKeyState(KIVO_KEY_UP), kPress);
  InjectKey(VK_NUMPAD0 + 8, true);
  Frame();
  EXPECT_EQ(input_->GetKeyState(KIVO_KEY_UP), kHeld);
  InjectKey(VK_UP, false);
  Frame();
  EXPECT_EQ(input_->GetKeyState(KIVO_KEY_UP), kHeld);
  EXPECT_EQ(input_->GetKeyState(VK_UP), kReleased);
  InjectKey(VK_NUMPAD0 + 8, false);
  Frame();
  EXPECT_EQ(input_->GetKeyState(KIVO_KEY_UP), kReleased);
}

TEST_F(InputTest, DefaultMapBindsArrowsDecideAndCancel) {
  const struct {
    int vk;
    std::int32_t key;
  } cases[] = {{VK_DOWN, KIVO_KEY_DOWN},         {VK_NUMPAD0 + 2, KIVO_KEY_DOWN}, {VK_LEFT, KIVO_KEY_LEFT},
               {VK_NUMPAD0 + 4, KIVO_KEY_LEFT},  {VK_RIGHT, KIVO_KEY_RIGHT},      {VK_NUMPAD0 + 6, KIVO_KEY_RIGHT},
               {VK_ESCAPE, KIVO_KEY_CANCEL}};
  for (const auto& c : cases) {
    InjectKey(c.vk, true);
    Frame();
    EXPECT_EQ(input_->GetKeyState(c.key), kPress) << c.vk;
    EXPECT_EQ(input_->GetKeyState(4100), 0);  // not bound
    InjectKey(c.vk, false);
    Frame();
    Frame();
  }
}

// InjectKey accepts every key in the table, so a reading of 0 means the key is not read as down,
// not that the event was dropped.
TEST_F(InputTest, OnlyPollableVirtualKeysReadAsDown) {
  const struct {
    int vk;
    bool pollable;
  } cases[] = {{VK_OEM_MINUS, true}, {VK_SHIFT, true},     {VK_F1 + 23, true},   {VK_OEM_1, false},
               {VK_LSHIFT, false},   {VK_NUMLOCK, false},  {VK_LWIN, false}};
  for (const auto& c : cases) {
    input_->AddKeyBinding(0x10000020, c.vk);
    ASSERT_TRUE(InjectKey(c.vk, true)) << c.vk;
    Frame();
    EXPECT_EQ(input_->GetKeyState(0x10000020), c.pollable ? kPress : 0) << c.vk;
    InjectKey(c.vk, false);
    Frame();
    Frame();
    input_->RemoveKey(0x10000020);
  }
  // Bindings to 256 and -1 are accepted, but the entry still reads 0.
  input_->AddKeyBinding(0x10000020, 256);
  input_->AddKeyBinding(0x10000020, -1);
  Frame();
  EXPECT_EQ(input_->GetKeyState(0x10000020), 0);
}

TEST_F(InputTest, KeyMapEditing) {
  // With 'A' removed from the map, its presses are not tracked, and SetKeyState on the missing
  // entry returns S_OK without adding it.
  input_->RemoveKey('A');
  InjectKey('A', true);
  Frame();
  EXPECT_EQ(input_->GetKeyState('A'), 0);
  EXPECT_EQ(input_->SetKeyState('A', kPress), S_OK);  // absent: ignored
  EXPECT_EQ(input_->GetKeyState('A'), 0);

  InjectKey('S', true);
  Frame();
  ASSERT_EQ(input_->GetKeyState('S'), kPress);
  // Zeroing the state hides the press from every query until the next update, which again reports
  // the still-held key as held.
  input_->SetKeyState('S', 0);  // consumed for the rest of the frame
  EXPECT_EQ(input_->GetKeyState('S'), 0);
  EXPECT_FALSE(input_->IsKeyTriggered('S'));
  Frame();
  EXPECT_EQ(input_->GetKeyState('S'), kHeld);

  input_->ClearKeyMap();
  Frame();
  EXPECT_EQ(input_->GetKeyState('S'), 0);
  EXPECT_EQ(input_->GetKeyState(KIVO_KEY_UP), 0);
  // ClearKeyMap also dropped the default logical keys. ResetKeyMap rebuilds the entries, and the
  // new 'S' entry starts from 0, so the held key reads as a press.
  input_->ResetKeyMap();
  Frame();
  EXPECT_EQ(input_->GetKeyState('S'), kPress);  // a fresh entry sees the key go down
}

TEST_F(InputTest, SuspendSilencesEveryQueryUntilTheNextUpdate) {
  InjectKey('A', true);
  Frame();
  // Suspend lasts only until the next update. Hold time keeps running underneath, so it reads 20
  // after the 20 ms frame.
  input_->Suspend();
  EXPECT_TRUE(input_->IsSuspended());
  EXPECT_EQ(input_->GetKeyState('A'), 0);
  EXPECT_FALSE(input_->IsKeyTriggered('A'));
  EXPECT_EQ(input_->GetKeyHoldTime('A'), 0);
  EXPECT_FALSE(input_->IsAnyKeyPressed());
  EXPECT_FALSE(input_->IsAnyKeyActive());
  Frame(20);
  EXPECT_FALSE(input_->IsSuspended());
  EXPECT_EQ(input_->GetKeyState('A'), kHeld);
  EXPECT_EQ(input_->GetKeyHoldTime('A'), 20);
}

TEST_F(InputTest, NoKeyIsDownWhileInactiveAndForTwoHundredMsAfter) {
  InjectKey('A', true);
  // The second argument marks the frame as inactive. Keys read 0 during such frames, and 'B',
  // clicked while inactive, is never reported later.
  Frame(16, 0);
  EXPECT_EQ(input_->GetKeyState('A'), 0);
  // A click while inactive is dropped, not saved for later.
  InjectKey('B', true);
  InjectKey('B', false);
  Frame(16, 0);
  EXPECT_EQ(input_->GetKeyState('B'), 0);
  // The active frames add up to 100 + 99 = 199 ms, one short of the guard. The next 1 ms frame
  // reaches 200 and lets the held 'A' through as a press.
  Frame(100, 1);
  Frame(99, 1);
  EXPECT_EQ(input_->GetKeyState('A'), 0);
  EXPECT_FALSE(input_->IsAnyKeyActive());
  Frame(1, 1);  // 200 ms since the last inactive frame
  EXPECT_EQ(input_->GetKeyState('A'), kPress);
  EXPECT_EQ(input_->GetKeyState('B'), 0);
}

TEST_F(InputTest, NoKeyIsDownInTheFirstTwoHundredMsOfTheCounter) {
  // With the counter restarted at 0, the same 200 ms guard applies from its first reading: keys
  // stay at 0 at 199 ms and show at 200.
  counter_->Init(0);
  InjectKey('A', true);
  Frame();  // the counter's first reading: 0
  Frame(199);
  EXPECT_EQ(input_->GetKeyState('A'), 0);
  Frame(1);
  EXPECT_EQ(input_->GetKeyState('A'), kPress);
}

// Mouse buttons use the same press/hold/release states as keyboard keys, under their virtual key
// codes.
TEST_F(InputTest, MouseButtonsAndWheelReadAsKeys) {
  InjectMouseMove(100, 100);
  InjectButton(0, true);
  InjectButton(0, false);
  Frame();
  EXPECT_EQ(input_->GetKeyState(VK_LBUTTON), kPress);
  Frame();
  EXPECT_EQ(input_->GetKeyState(VK_LBUTTON), kReleased);

  // A release arriving after a hold still reads as down in its frame.
  InjectButton(1, true);
  Frame();
  EXPECT_EQ(input_->GetKeyState(VK_RBUTTON), kPress);
  Frame();
  EXPECT_EQ(input_->GetKeyState(VK_RBUTTON), kHeld);
  InjectButton(1, false);
  Frame();
  EXPECT_EQ(input_->GetKeyState(VK_RBUTTON), kHeld);
  Frame();
  EXPECT_EQ(input_->GetKeyState(VK_RBUTTON), kReleased);

  // A positive delta presses KIVO_VK_WHEEL_AWAY for one frame. The opposite delta on the next
  // frame releases it and presses KIVO_VK_WHEEL_TOWARDS.
  InjectWheel(1);
  Frame();
  EXPECT_EQ(input_->GetKeyState(KIVO_VK_WHEEL_AWAY), kPress);
  EXPECT_EQ(input_->GetKeyState(KIVO_VK_WHEEL_TOWARDS), 0);
  InjectWheel(-1);
  Frame();
  EXPECT_EQ(input_->GetKeyState(KIVO_VK_WHEEL_AWAY), kReleased);
  EXPECT_EQ(input_->GetKeyState(KIVO_VK_WHEEL_TOWARDS), kPress);
}

TEST_F(InputTest, MousePositionIsTakenAtUpdate) {
  InjectMouseMove(120, 80);
  Frame();
  EXPECT_EQ(input_->GetMousePos()[0], 120);
  EXPECT_EQ(input_->GetMousePos()[1], 80);
  EXPECT_TRUE(input_->HasMouseMoved());
  Frame();
  EXPECT_FALSE(input_->HasMouseMoved());
  InjectMouseMove(121, 80);
  // Pump delivers the move without running an update, so the reported position is still the old
  // one.
  Pump();
  EXPECT_EQ(input_->GetMousePos()[0], 120);  // not before the next Update
}

// Attaching the input to the test window returns S_OK. Once it is published as the singleton,
// GetInput returns it, and GetMouse returns the fixture's mouse.
TEST_F(InputTest, CreatedByClassIdAndPublished) {
  EXPECT_EQ(input_->Attach(window_.Get()), S_OK);
  KivoIfSingleton<IKInput>::Set(kivo_id::IID_Input, input_.Get());
  EXPECT_EQ(GetInput(), input_.Get());
  EXPECT_EQ(GetMouse(), mouse_.Get());
}

}  // namespace
