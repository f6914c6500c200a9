// The two input-script statements of the menu-screen kit: waiting for a screen's mark, and a
// click at the centre of a picture's layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/common_button.h"
#include "game/shell/input_script.h"
#include "game/shell/screen_mark.h"
#include "tests/support/game_test.h"

namespace {

TEST(MenuKitParse, BadScreenAndLayerStatementsNameTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"screen\n", "line 1: wrong number of words for \"screen\""},
      {"wait 5\nscreen a b\n", "line 2: wrong number of words for \"screen\""},
      {"click-layer pic/a.lyr %btn\n", "line 1: wrong number of words for \"click-layer\""},
      {"click-layer pic/a.lyr %btn two\n", "line 1: \"two\" is not a number"},
      {"click-layer pic/a.lyr %btn -1\n", "line 1: a layer index cannot be negative"},
  };
  for (const auto& c : cases) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  InputScript good;
  std::string error;
  EXPECT_TRUE(good.Parse("screen title # the menu\nclick-layer pic/parts/title/title.lyr %btn 5\n", &error)) << error;
}

TEST(MenuKitScreen, WaitsForANewMarkOfItsNameAndGivesUpAfterSixtySeconds) {
  MarkScreen("title");  // made before the script started: not the one it waits for
  InputScript script;
  ASSERT_TRUE(script.Parse("screen title\nwait 10\nscreen config\n", nullptr));
  EXPECT_EQ(script.BeforeFrame(1000, nullptr, ""), InputScript::Status::kRunning);
  MarkScreen("config");
  EXPECT_EQ(script.BeforeFrame(1016, nullptr, ""), InputScript::Status::kRunning) << "another screen's mark";
  MarkScreen("title");
  EXPECT_EQ(script.BeforeFrame(1032, nullptr, ""), InputScript::Status::kRunning) << "now in the wait";
  // "config" was marked before "title": the latest mark is the title's, so the wait goes on.
  EXPECT_EQ(script.BeforeFrame(1042, nullptr, ""), InputScript::Status::kRunning);
  EXPECT_EQ(script.BeforeFrame(1042 + 60000, nullptr, ""), InputScript::Status::kRunning);
  EXPECT_EQ(script.BeforeFrame(1043 + 60000, nullptr, ""), InputScript::Status::kFailed);
  EXPECT_EQ(script.Error(), "line 3: the screen \"config\" did not take input within 60 s");

  InputScript again;
  ASSERT_TRUE(again.Parse("screen config\n", nullptr));
  EXPECT_EQ(again.BeforeFrame(0, nullptr, ""), InputScript::Status::kRunning);
  MarkScreen("config");
  EXPECT_EQ(again.BeforeFrame(16, nullptr, ""), InputScript::Status::kDone);
}

class MenuKitTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (HasFatalFailure()) return;
    SetDataRoot(data_.str());
    // Two instances of "%hit": the second is where the button is.
    WriteLyr("pic/t.lyr", std::vector<std::uint32_t>(100 * 100, 0xFF808080u), 100, 100,
             "layer %hit 0 0 0 10 10\nlayer %hit 1 300 200 360 240\n");
  }
  TempDir data_;
};

TEST_F(MenuKitTest, ClickLayerClicksTheCentreOfTheLayer) {
  ref_ptr<IKBg> picture = NewImage(6 * 60, 40, 0);
  ref_ptr<CommonButton> button(new CommonButton(picture.Get(), 0, KivoUIButton::kLatch, false));
  button->SetPosition(320, 210, 0);  // 60 x 40: only the centre (330, 220) of "%hit" 1 is on it
  Root()->AddChild(button.Get(), 0);
  Frame();
  EXPECT_EQ(PlayScript("click-layer pic/t.lyr %hit 0\n"), "");
  EXPECT_FALSE(button->IsOn());
  EXPECT_EQ(PlayScript("click-layer pic/t.lyr %hit 1\n"), "");
  EXPECT_TRUE(button->IsOn());
  EXPECT_EQ(PlayScript("wait 5\nclick-layer pic/t.lyr %hit 2\n"), "line 2: no layer \"%hit\" 2 in \"pic/t.lyr\"");
  EXPECT_EQ(PlayScript("click-layer pic/none.lyr %hit 0\n"), "line 1: no layer \"%hit\" 0 in \"pic/none.lyr\"");
}

}  // namespace
