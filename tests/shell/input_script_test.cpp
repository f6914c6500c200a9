// Input scripts: the statements, their errors, and a script played in-process against a button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/common_button.h"
#include "game/shell/input_script.h"
#include "tests/support/game_test.h"
#include "tests/support/test_files.h"

namespace {

TEST(InputScriptParse, BadLinesNameTheLineAndTheReason) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"wait 10\njump 3\n", "line 2: unknown statement \"jump\""},
      {"# comment\n\nwait ten", "line 3: \"ten\" is not a number"},
      {"wait -5", "line 1: a wait cannot be negative"},
      {"move 1", "line 1: wrong number of words for \"move\""},
      {"click 1 2 left", "line 1: a click takes right or middle"},
      {"press thumb", "line 1: unknown button \"thumb\""},
      {"key f13", "line 1: unknown key \"f13\""},
      {"key 255", "line 1: unknown key \"255\""},
      {"focus sideways", "line 1: focus takes in or out"},
      {"shot ../escape", "line 1: bad shot name \"../escape\""},
      {"shot .hidden", "line 1: bad shot name \".hidden\""},
      {"close now", "line 1: wrong number of words for \"close\""},
      {"wheel 99999999999", "line 1: \"99999999999\" is not a number"},
  };
  for (const auto& c : cases) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_TRUE(script.Empty()) << "nothing is kept from a bad script";
  }
  InputScript good;
  std::string error;
  EXPECT_TRUE(good.Parse("# all statements\r\nwait 0\nmove -20 700\npress\nrelease right\nclick 5 6 middle\n"
                         "key enter\nkey 0x41\nkey F5\nwheel -2\nfocus out\nfocus in\nshot a_1.b\nclose # bye\n",
                         &error))
      << error;
}

class InputScriptTest : public GameTest {};

TEST_F(InputScriptTest, ScriptedClickPressesACommonButton) {
  ref_ptr<IKBg> picture = NewImage(6 * 50, 30, 0);
  ref_ptr<CommonButton> button(new CommonButton(picture.Get(), 0, KivoUIButton::kLatch, false));
  button->SetPosition(200, 300, 0);
  Root()->AddChild(button.Get(), 0);
  Frame();
  EXPECT_EQ(PlayScript("move 10 10\nwait 32\nclick 100 100\n"), "");
  EXPECT_FALSE(button->IsOn()) << "a click beside the button";
  EXPECT_EQ(PlayScript("click 220 310\n"), "");
  EXPECT_TRUE(button->IsOn());
}

TEST_F(InputScriptTest, WaitsCountFrameTimeAndShotsWriteTheBackBuffer) {
  TempDir shots;
  const int before = FrameCount();
  EXPECT_EQ(PlayScript("wait 160\nshot one\nshot two\n", shots.str()), "");
  EXPECT_GE(FrameCount() - before, 10);
  EXPECT_LE(FrameCount() - before, 13);
  const std::string one = ReadWholeFile(shots.path() / "one.png");
  EXPECT_FALSE(one.empty());
  EXPECT_EQ(one, ReadWholeFile(shots.path() / "two.png"));
  EXPECT_EQ(PlayScript("shot x\n", (shots.path() / "missing").string()),
            "line 1: the shot \"x\" could not be written");
}

}  // namespace
