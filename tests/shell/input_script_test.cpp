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
      {"hold 10001", "line 1: a hold lasts 0 to 10000 ms"},
      {"hold -1", "line 1: a hold lasts 0 to 10000 ms"},
  };
  for (const auto& c : cases) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_TRUE(script.Empty()) << "nothing is kept from a bad script";
  }
  // One statement of each kind, with CRLF endings and a trailing comment, must parse.
  InputScript good;
  std::string error;
  EXPECT_TRUE(good.Parse("# all statements\r\nwait 0\nmove -20 700\npress\nrelease right\nclick 5 6 middle\n"
                         "key enter\nkey 0x41\nkey F5\nwheel -2\nfocus out\nfocus in\nshot a_1.b\nhold 0\nclose # bye\n",
                         &error))
      << error;
}

class InputScriptTest : public GameTest {};

TEST_F(InputScriptTest, ScriptedClickPressesACommonButton) {
  // The button's picture is 300 x 30; at (200, 300), (220, 310) falls on it and (100, 100) does
  // not.
  ref_ptr<IKBg> picture = NewImage(6 * 50, 30, 0);
  ref_ptr<CommonButton> button(new CommonButton(picture.Get(), 0, KivoUIButton::kLatch, false));
  button->SetPosition(200, 300, 0);
  Root()->AddChild(button.Get(), 0);
  Frame();
  // An empty string from PlayScript means the script ran without error.
  EXPECT_EQ(PlayScript("move 10 10\nwait 32\nclick 100 100\n"), "");
  EXPECT_FALSE(button->IsOn()) << "a click beside the button";
  EXPECT_EQ(PlayScript("click 220 310\n"), "");
  EXPECT_TRUE(button->IsOn());
}

TEST_F(InputScriptTest, WaitsCountFrameTimeAndShotsWriteTheBackBuffer) {
  TempDir shots;
  const int before = FrameCount();
  EXPECT_EQ(PlayScript("wait 160\nshot one\nshot two\n", shots.str()), "");
  // 160 ms of waiting at about 16 ms a frame is about 10 frames; up to 13 is allowed.
  EXPECT_GE(FrameCount() - before, 10);
  EXPECT_LE(FrameCount() - before, 13);
  const std::string one = ReadWholeFile(shots.path() / "one.png");
  EXPECT_FALSE(one.empty());
  // Nothing is drawn between the two shots, so both files must be byte for byte equal.
  EXPECT_EQ(one, ReadWholeFile(shots.path() / "two.png"));
  EXPECT_FALSE(std::filesystem::exists(shots.path() / "one.window.png")) << "no real window to read back";
  // A shot into a folder that does not exist must fail and name the shot.
  EXPECT_EQ(PlayScript("shot x\n", (shots.path() / "missing").string()),
            "line 1: the shot \"x\" could not be written");
}

// The page statements against a scene that reports its pages and idleness.
class FakeScene final : public InputScriptProbe {
 public:
  // The test drives the fake by setting these fields directly between frames.
  std::int32_t PagesShown() override { return pages; }
  bool SceneIdle() override { return idle; }
  std::int32_t pages = 0;
  bool idle = false;
};

TEST(InputScriptPages, AtPageAndWhenIdleWaitForTheSceneAndFailPastItLateOrWithoutOne) {
  for (const auto& [text, error] : std::vector<std::pair<std::string, std::string>>{
           {"at-page 0", "line 1: pages count from 1"},
           {"at-page two", "line 1: \"two\" is not a number"},
           {"when-idle now", "line 1: wrong number of words for \"when-idle\""}}) {
    InputScript script;
    std::string got;
    EXPECT_FALSE(script.Parse(text, &got));
    EXPECT_EQ(got, error);
  }
  using S = InputScript::Status;
  FakeScene scene;
  InputScript script;
  // A null error pointer is allowed when the parse is expected to succeed.
  ASSERT_TRUE(script.Parse("at-page 2\nwhen-idle\nwait 5\n", nullptr));
  script.SetProbe(&scene);
  // Frames are 16 ms apart here; the script waits at page 1, waits at page 2 while the scene is
  // busy, and starts "wait 5" at 148, so it is done at 153.
  EXPECT_EQ(script.BeforeFrame(100, nullptr, "."), S::kRunning);
  scene.pages = 1;
  EXPECT_EQ(script.BeforeFrame(116, nullptr, "."), S::kRunning);
  scene.pages = 2;
  EXPECT_EQ(script.BeforeFrame(132, nullptr, "."), S::kRunning) << "at the page, not yet idle";
  scene.idle = true;
  EXPECT_EQ(script.BeforeFrame(148, nullptr, "."), S::kRunning) << "idle: the wait begins";
  EXPECT_EQ(script.BeforeFrame(153, nullptr, "."), S::kDone);

  // A page already left behind, a page that never comes, and a run without a scene.
  const struct {
    std::int32_t pages;
    std::uint32_t later;
    bool probe;
    const char* error;
  } failures[] = {{3, 16, true, "line 1: the scene is past page 2 (page 3)"},
                  {1, 60016, true, "line 1: the scene did not get there within 60 s"},
                  {2, 16, false, "line 1: no scene shows pages in this run"}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.error);
    FakeScene other;
    InputScript late;
    ASSERT_TRUE(late.Parse("at-page 2\n", nullptr));
    // The third case runs without a probe, so at-page has no scene to ask.
    if (f.probe) late.SetProbe(&other);
    other.pages = 1;
    const S first = late.BeforeFrame(0, nullptr, ".");
    other.pages = f.pages;
    // When the first frame has already failed, as with no probe, no second frame is run.
    const S second = first == S::kFailed ? first : late.BeforeFrame(f.later, nullptr, ".");
    EXPECT_EQ(second, S::kFailed);
    EXPECT_EQ(late.Error(), f.error);
  }
}

}  // namespace
