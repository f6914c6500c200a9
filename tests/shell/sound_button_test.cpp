// The sound button plays its preloaded effects on focus and press, through the effect manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/parts_button.h"
#include "game/shell/sound_button.h"
#include "platform/event_injection.h"
#include "tests/support/game_test.h"
#include "tests/support/recording_sound.h"

namespace {

// Each test runs with a recording effect manager installed, so the effect calls a button makes can
// be read back as text.
class SoundButtonTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    sound_.Install();
  }
  void TearDown() override {
    sound_.Uninstall();
    GameTest::TearDown();
  }

  // A 60 x 30 button at (100, 100).
  ref_ptr<SoundButton> Button(std::int32_t focusId, std::int32_t pressId) {
    ref_ptr<IKBg> picture = NewImage(360, 30, 0);
    ref_ptr<SoundButton> b(new SoundButton(new SimplePartsButton(picture.Get(), 0, true), KivoUIButton::kMomentary, false));
    // The first id plays on focus and the second on press; -1 leaves that event silent.
    b->SetSoundIds(focusId, pressId);
    b->SetPosition(100, 100, 0);
    NavigationLinks links;
    b->SetNavigation(&links);
    Root()->AddChild(b.Get(), 0);
    Frame();
    return b;
  }

  // Focus by the root, then a click on the button.
  std::vector<std::string> FocusThenClick(SoundButton* b) {
    // Clearing here drops anything recorded while the button was built, so only the focus and the
    // click are returned.
    sound_.Clear();
    b->SetFocus();
    Frames(2);
    // The point (120, 110) lies inside the button, 100 to 160 across and 100 to 130 down.
    plat::InjectMouseMove(120, 110);
    Frame();
    plat::InjectButton(0, true);
    Frames(2);
    plat::InjectButton(0, false);
    Frames(2);
    // Only recorded calls whose text starts with "se." are returned.
    return sound_.Texts("se.");
  }

  RecordingSound sound_;
};

TEST_F(SoundButtonTest, PlaysTheFocusSoundThenThePressSound) {
  ref_ptr<SoundButton> b = Button(0, 1);
  EXPECT_EQ(FocusThenClick(b.Get()), (std::vector<std::string>{"se.PlayPreloaded 0 0", "se.PlayPreloaded 1 0"}));
}

TEST_F(SoundButtonTest, MinusOneStaysSilent) {
  ref_ptr<SoundButton> silent = Button(-1, -1);
  EXPECT_EQ(FocusThenClick(silent.Get()), std::vector<std::string>{});
  ref_ptr<SoundButton> pressOnly = Button(-1, 1);
  EXPECT_EQ(FocusThenClick(pressOnly.Get()), std::vector<std::string>{"se.PlayPreloaded 1 0"});
}

TEST_F(SoundButtonTest, WithoutAnEffectManagerNothingIsCalled) {
  sound_.Uninstall();
  ref_ptr<SoundButton> b = Button(0, 1);
  FocusThenClick(b.Get());  // no manager: no call, no crash
  // Calls() is read without the "se." filter, so no call of any kind may have been recorded.
  EXPECT_TRUE(sound_.Calls().empty());
}

}  // namespace
