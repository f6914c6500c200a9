// The game kit's sample data as start-up reaches it, and the shell's pictures drawn from it, compared with golden frames: the
// common button through its states, the zoomed window plate at three sizes, and lines in the
// game's text styles with the heart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/text/text_sprite.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/stream_mng.h"
#include "engine/runtime/object/accessors.h"
#include "game/shell/common_button.h"
#include "game/shell/common_window.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/text_styles.h"
#include "tests/support/game_test.h"

namespace {

// The state names a parts sprite holds, "|"-joined in ascending order.
std::string States(IKSpriteParts* parts) {
  std::string out;
  for (std::int32_t i = 0; const char* name = parts->GetStateName(i); ++i) out += (i ? "|" : "") + std::string(name);
  return out;
}

class SampleFramesTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(UseSampleData()) << "no generated sample data in " << SampleDataDir();
  }
  void TearDown() override {
    held_.clear();  // before the engine ends
    GameTest::TearDown();
  }

  // A picture of the sample through the "parts" alias, as the windows load them.
  ref_ptr<IKBg> Part(const char* path) {
    ref_ptr<IKBg> image = LoadImage(path, 5);
    EXPECT_TRUE(image) << path;
    return image;
  }
  // A sprite showing the whole picture at (x, y), attached to the root.
  void Show(IKBg* image, std::int32_t x, std::int32_t y, std::int32_t priority = 0) {
    ref_ptr<IKSpriteBg> sprite = CreateSpriteBg();
    ASSERT_TRUE(sprite);
    sprite->SetImage(image);
    sprite->SetPosition(x, y, 0);
    Root()->AddChild(sprite.Get(), priority);
    held_.emplace_back(static_cast<IKSprite*>(sprite.Get()));
  }
  // A text sprite of the given font sets showing text as data (a "%" stays a "%"), at (x, y),
  // width w, auto-sized, fully shown.
  ref_ptr<KivoTextSprite> Line(const GUID& mainSet, const GUID& rubySet, const char* text, std::int32_t x,
                               std::int32_t y, std::int32_t w) {
    ref_ptr<KivoTextSprite> t(new KivoTextSprite());
    KivoTextFontInfo info;
    info.Set(mainSet, rubySet, 0, 10);
    t->SetFontInfo(info);
    t->SetMargins(0, 0, 0, 0);
    t->SetSize(w, 0);
    t->SetAutoSize(false, true);
    t->SaveDefaultAttrib();
    EXPECT_EQ(t->SetTextUnformatted(text), S_OK) << text;
    t->SetPosition(x, y, 0);
    Root()->AddChild(t.Get(), 10);
    held_.emplace_back(ref_ptr<IKSprite>(t.Get()));
    return t;
  }

  std::vector<ref_ptr<IKSprite>> held_;
};

TEST_F(SampleFramesTest, StartUpAliasesReachEveryFolderOfTheSample) {
  for (const char* path : {"pic/bg/bg001.lyr", "parts/common/cmn_buttons.lyr", "pic/parts/common/cmn_buttons.lyr",
                           "scenario/main.csv", "se/se_select01.wav", "voice/01rvl002_001.wav", "music/bgm01.wav"})
    EXPECT_EQ(GetStreamMng()->Query(path), KIVO_RESOLVE_DISK_FILE) << path;
  EXPECT_EQ(GetStreamMng()->Query("parts/bg/bg001.lyr"), KIVO_RESOLVE_NO_FILE) << "parts is the pictures' parts folder";
}

TEST_F(SampleFramesTest, CommonButtonThroughItsSixStates) {
  ref_ptr<IKBg> picture = Part("parts/common/cmn_buttons.lyr");
  ASSERT_TRUE(picture);
  ref_ptr<CommonButton> button(new CommonButton(picture.Get(), 0, KivoUIButton::kLatch, true));
  EXPECT_EQ(button->GetSize()[0], 100) << "the first \"%parts\" area";
  EXPECT_EQ(button->GetSize()[1], 32);
  button->SetPosition(350, 284, 0);
  Root()->AddChild(button.Get(), 0);
  held_.emplace_back(ref_ptr<IKSprite>(button.Get()));

  // Input through the real pump, or (script null) a change by the owner; then the expectations.
  const struct {
    const char* script;
    bool enable, on;  // set by the owner when there is no script
    const char* states;
    const char* golden;
  } steps[] = {
      {"move 10 10\nwait 32\n", true, false, "off", "shell/common_button_off"},
      {"move 400 300\nwait 32\n", true, false, "focus|off", "shell/common_button_focus"},
      {"press\nwait 32\n", true, false, "focus|on", "shell/common_button_pressed"},
      {"release\nwait 32\nmove 10 10\nwait 32\n", true, true, "focus|on", nullptr},  // the latch is on
      {nullptr, true, true, "on", "shell/common_button_on"},                          // the focus moved away
      {nullptr, false, true, "disable|on", "shell/common_button_on_disabled"},
      {nullptr, false, false, "disable|off", "shell/common_button_off_disabled"},
  };
  for (const auto& s : steps) {
    const std::string step = s.golden ? s.golden : s.states;
    if (s.script) {
      ASSERT_EQ(PlayScript(s.script), "") << step;
    } else {
      // The pointer leaving keeps the focus on the button; the game moves it elsewhere.
      button->KillFocus();
      button->Enable(s.enable);
      button->SetOn(s.on);
      Frames(2);
    }
    EXPECT_EQ(button->IsOn(), s.on) << step;
    EXPECT_EQ(States(button->GetParts()), s.states) << step;
    if (s.golden) ExpectFrame(s.golden);
  }
}

TEST_F(SampleFramesTest, ZoomedWindowPlateAtThreeSizes) {
  ref_ptr<IKBg> plate = Part("parts/common/cmn_window.lyr");
  ASSERT_TRUE(plate);
  const struct {
    std::int32_t w, h, x, y;
  } sizes[] = {{120, 60, 20, 20}, {200, 110, 20, 120}, {520, 380, 260, 200}};
  for (const auto& s : sizes) {
    ref_ptr<IKBg> zoomed = MakeZoomedBg(plate.Get(), nullptr, s.w, s.h);
    ASSERT_TRUE(zoomed) << s.w << "x" << s.h;
    std::int32_t w = 0, h = 0;
    zoomed->GetSize(&w, &h);
    EXPECT_EQ(w, s.w);
    EXPECT_EQ(h, s.h);
    Show(zoomed.Get(), s.x, s.y);
  }
  Frames(2);
  ExpectFrame("shell/zoomed_window");
}

TEST_F(SampleFramesTest, LinesInTheChoiceStyleAndASpeakerStyleWithTheHeart) {
  ASSERT_EQ(SetupTextStyles(), S_OK);
  // The page-text presets are dark colours meant for a light page: a plain light plate behind.
  ref_ptr<IKBg> page = NewImage(640, 120, 0);
  ASSERT_TRUE(page);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 640; ++x) page->GetRowTable()[y][x] = 0xF2ECE0u;
  Show(page.Get(), 80, 320, 0);

  const ref_ptr<KivoTextSprite> lines[] = {
      Line(font_set::Choice, kivo_id::FontSet_DefaultRuby, "森の小道を進む 100%", 120, 180, 560),
      Line(font_set::TextRavela, font_set::SmallDark, "また明日ね。約束だよ▼", 120, 360, 560)};
  Frame();
  for (const ref_ptr<KivoTextSprite>& t : lines) t->ShowAll();
  Frames(3);
  for (const ref_ptr<KivoTextSprite>& t : lines) EXPECT_TRUE(t->IsFullyShown());
  ExpectFrame("shell/text_lines");
  for (const CapturedBox& b : boxes_) ADD_FAILURE() << b.caption << ": " << b.text;
}

}  // namespace
