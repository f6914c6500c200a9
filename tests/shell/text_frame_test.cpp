// The text frame as the presenter drives it: plates that slide, the wait cursor, the window's
// opacity and look settings, the speaker's styles, and texts that are never a format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/text_frame.h"
#include "game/shell/text_styles.h"
#include "tests/shell/game_windows_fixture.h"

namespace {

// Each test gets a fresh, visible text frame set as the scene's frame sprite, with one frame run
// before the test drives it.
class TextFrameTest : public GameWindowsTest {
 protected:
  void SetUp() override {
    GameWindowsTest::SetUp();
    // Stops here if the base setup already failed fatally, leaving frame_ empty.
    if (HasFatalFailure()) return;
    frame_ = ref_ptr<TextFrame>(new TextFrame());
    scene_->SetFrameSprite(frame_.Get());
    frame_->SetVisible(1);
    Frame();
  }
  void TearDown() override {
    frame_.Release();
    GameWindowsTest::TearDown();
  }

  // The text of a text sprite's glyphs, one byte per single-byte character.
  static std::string Shown(KivoTextSprite* text) {
    std::string out;
    for (const TextGlyphRecord& g : text->Glyphs()) {
      // Zero codes and ruby glyphs are left out, so only the main text is compared.
      if (!g.code || (g.flags & kGlyphRuby)) continue;
      // A code above 0xFF is written as its high byte, then its low byte, so a code 0x8140 gives
      // the two bytes 0x81, 0x40.
      if (g.code > 0xFF) out += static_cast<char>(g.code >> 8);
      out += static_cast<char>(g.code & 0xFF);
    }
    return out;
  }
  float PlateY(TextWindowPart* plate) { return plate->Picture()->GetPosition()[1]; }

  ref_ptr<TextFrame> frame_;
};

TEST_F(TextFrameTest, NamePlateOpensAndClosesAlongItsCurves) {
  TextWindowPart* plate = frame_->NamePlate();
  frame_->SetName("ラヴェラ", "");
  // The first frame of the effect is t = 0; each later frame moves the clock 40 ms.
  const struct { int t; float y; } open[] = {{0, 30}, {40, 18}, {80, 8}, {120, 2}, {160, 0}};
  for (const auto& row : open) {
    // Every later row advances the clock 40 ms, so the five rows span 0 to 160 ms while y falls
    // from 30 to 0.
    Frame(row.t == 0 ? 16 : 40);
    EXPECT_EQ(PlateY(plate), row.y) << "open, t " << row.t;
    EXPECT_TRUE(plate->IsEffectRunning()) << "open, t " << row.t;
  }
  Frame(1);
  EXPECT_FALSE(plate->IsEffectRunning());
  EXPECT_EQ(PlateY(plate), 0);
  EXPECT_EQ(frame_->NameText()->GetPosition()[1], 6) << "the name sits 6 px into its plate";

  frame_->SetName("", "");
  const struct { int t; float y; } close[] = {{0, 0}, {25, 11}, {50, 21}, {75, 27}, {100, 30}};
  for (const auto& row : close) {
    // The closing curve runs in 25 ms steps, from 0 to 30 over 100 ms, and the picture stays
    // visible throughout.
    Frame(row.t == 0 ? 16 : 25);
    EXPECT_EQ(PlateY(plate), row.y) << "close, t " << row.t;
    EXPECT_EQ(plate->Picture()->IsVisible(), 1) << "close, t " << row.t;
  }
  Frame(1);
  EXPECT_FALSE(plate->IsEffectRunning());
  // Only once the close has ended are the plate picture and the name text hidden.
  EXPECT_EQ(plate->Picture()->IsVisible(), 0);
  EXPECT_EQ(frame_->NameText()->IsVisible(), 0);
}

TEST_F(TextFrameTest, SameSpeakerKeepsThePlateUpAndANamelessPageTakesItDown) {
  frame_->SetName("ルミコ", "");
  Frames(20);
  ASSERT_TRUE(frame_->NamePlate()->IsOpen());
  // A second call with the same name starts no effect, so the plate stays where the first slide
  // left it.
  frame_->SetName("ルミコ", "");
  EXPECT_FALSE(frame_->NamePlate()->IsEffectRunning()) << "no second slide for the same speaker";
  Frame();
  EXPECT_EQ(PlateY(frame_->NamePlate()), 0);
  frame_->SetName("", "");
  // An empty name starts the "close" effect within SetName itself, before any frame.
  EXPECT_STREQ(frame_->NamePlate()->GetEffectName(), "close");
  Frames(20);
  EXPECT_FALSE(frame_->NamePlate()->IsOpen());
}

TEST_F(TextFrameTest, WaitCursorCyclesSevenCellsOf100Ms) {
  ref_ptr<WaitCursor> cursor(new WaitCursor());
  Root()->AddChild(cursor.Get(), 0);
  auto cell = [&] {
    KivoRect r{};
    cursor->Picture()->GetSourceRect(&r);
    // Cells are 24 px wide, so the source rectangle's left edge divided by 24 is the cell index.
    return r.x0 / 24;
  };
  // 350 ms gives cell 3; after 349 more (699 ms) it is cell 6, and one more ms (700 ms) wraps the
  // seven cells back to cell 0.
  Frame(350);
  EXPECT_EQ(cell(), 3);
  Frame(349);
  EXPECT_EQ(cell(), 6);
  Frame(1);
  EXPECT_EQ(cell(), 0);
  cursor->Detach();
}

TEST_F(TextFrameTest, WindowOpacityFollowsTheSettingAndLeavesTheTextsOpaque) {
  frame_->SetName("ルミコ", "");
  frame_->SetText("星の川。");
  Frames(20);
  // As a string, "-1" gives 204 and "-2" gives 128; "0", "abc", a Long value of -1 and no value at
  // all each leave 255.
  const struct { const char* text; bool isLong; std::uint8_t opacity; } rows[] = {
      {"0", false, 255}, {"-1", false, 204}, {"-2", false, 128}, {"abc", false, 255}, {nullptr, true, 255},
      {nullptr, false, 255}};
  for (const auto& row : rows) {
    // The key is removed first so each row starts from no setting, and a Long row never sees the
    // previous string.
    Global()->RemoveData("/config/screen/textwindow_alpha");
    if (row.text) Global()->GetOrCreateString("/config/screen/textwindow_alpha")->Set(row.text);
    if (row.isLong) Global()->GetOrCreateLong("/config/screen/textwindow_alpha")->Set(-1);
    Frame();
    const std::string label = row.text ? row.text : row.isLong ? "Long -1" : "absent";
    EXPECT_EQ(frame_->TextWindowPicture()->GetOpacity(), row.opacity) << label;
    EXPECT_EQ(frame_->FramePicture()->GetOpacity(), row.opacity) << label;
    EXPECT_EQ(frame_->NamePlate()->Picture()->GetOpacity(), row.opacity) << label;
    EXPECT_EQ(frame_->RolePlate()->Picture()->GetOpacity(), row.opacity) << label;
    EXPECT_EQ(frame_->PageText()->GetOpacity(), 255) << label;
    EXPECT_EQ(frame_->NameText()->GetOpacity(), 255) << label;
  }
}

TEST_F(TextFrameTest, LookFollowsTheTypeAndIgnoresOtherValues) {
  // The source rectangle's top of each of the four pictures: instance 1 of each layer lies
  // elsewhere on the sheet than instance 0.
  auto tops = [&] {
    std::vector<std::int32_t> out;
    for (IKSpriteBg* s : {frame_->TextWindowPicture(), frame_->FramePicture(), frame_->NamePlate()->Picture(),
                          frame_->RolePlate()->Picture()}) {
      KivoRect r{};
      s->GetSourceRect(&r);
      // x0 * 10000 + y0 folds both coordinates into one number, so a move in either direction
      // changes it.
      out.push_back(r.x0 * 10000 + r.y0);
    }
    return out;
  };
  const std::vector<std::int32_t> normal = tops();
  // Type 2 is not a look of its own: it keeps the look the previous row left, 1 after type 1 and 0
  // after type 0.
  const struct { std::int32_t type; std::int32_t look; } rows[] = {{1, 1}, {0, 0}, {1, 1}, {2, 1}, {0, 0}, {2, 0}};
  for (const auto& row : rows) {
    SetLocal("/torivane/system/textframe/type", row.type);
    Frame();
    EXPECT_EQ(frame_->Look(), row.look) << "type " << row.type;
    const std::vector<std::int32_t> now = tops();
    for (std::size_t i = 0; i < now.size(); ++i)
      EXPECT_EQ(now[i] != normal[i], row.look == 1) << "type " << row.type << ", picture " << i;
  }
}

TEST_F(TextFrameTest, SkipDuringTheTextEffectShowsEverythingThatFrame) {
  frame_->SetName("ジョリン", "");
  frame_->SetText("流れ星だ！　ずっと、ずっと遠くまで、星の川が流れていく。");
  frame_->RequestEffect("text_effect");
  Frame();
  // One frame into the effect the page is still partly shown, so the skip has something to finish.
  ASSERT_FALSE(frame_->PageText()->IsFullyShown());
  frame_->SkipEffect();
  // A single frame after SkipEffect ends both the text effect and the plate's slide, with the
  // plate at its open position 0.
  Frame();
  EXPECT_FALSE(frame_->IsEffectRunning());
  EXPECT_TRUE(frame_->PageText()->IsFullyShown());
  EXPECT_FALSE(frame_->NamePlate()->IsEffectRunning());
  EXPECT_EQ(PlateY(frame_->NamePlate()), 0);
}

TEST_F(TextFrameTest, TextEffectEndsOnceTheTextIsShown) {
  frame_->SetName("", "");
  frame_->SetText("星。");
  frame_->RequestEffect("text_effect");
  ASSERT_TRUE(RunUntil([&] { return !frame_->IsEffectRunning(); }, 200));
  EXPECT_TRUE(frame_->PageText()->IsFullyShown());
}

TEST_F(TextFrameTest, SpeakerStylesComeFromTheTrueNameAndTheRoleFromTheShownName) {
  SetLocal("/torivane/system/rolewin/enable", 1);
  SetLocal("/torivane/system/rolewin/episode", 2);
  SetLocal("/torivane/system/rolewin/step/ravela", 2);
  // Page and label fonts follow the true name when one is given, else the shown name, while the
  // role follows the shown name: "ラヴェラ" with true name "ギサ" gets Gisa's fonts and still the role
  // text.
  const struct { const char* name; const char* trueName; GUID page; GUID label; const char* role; } rows[] = {
      {"ラヴェラ", "", font_set::TextRavela, font_set::NameRavela, "本音を隠す人"},
      {"ラヴェラ", "ギサ", font_set::TextGisa, font_set::NameGisa, "本音を隠す人"},
      {"？？？", "ルミコ", font_set::TextLumiko, font_set::NameLumiko, ""},
      {"女生徒Ｂ", "", font_set::TextMinor, font_set::NameMinor, ""},
      {"通行人", "", font_set::TextDark, font_set::NameDark, ""},
  };
  for (const auto& row : rows) {
    frame_->SetName(row.name, row.trueName);
    EXPECT_EQ(frame_->PageText()->CurrentAttrib().fontInfo.mainFontSet, row.page) << row.name;
    EXPECT_EQ(frame_->PageText()->CurrentAttrib().fontInfo.rubyFontSet, font_set::SmallDark) << row.name;
    EXPECT_EQ(frame_->NameText()->CurrentAttrib().fontInfo.mainFontSet, row.label) << row.name;
    EXPECT_EQ(Shown(frame_->NameText()), row.name);
    EXPECT_EQ(Shown(frame_->RoleText()), row.role) << row.name;
    Frames(20);
    // After the slides, the role plate is open exactly when the row's role text is non-empty.
    EXPECT_EQ(frame_->RolePlate()->IsOpen(), *row.role != 0) << row.name;
  }
  frame_->SetName("", "");
  // An empty name falls back to the TextDark page font and closes both plates.
  EXPECT_EQ(frame_->PageText()->CurrentAttrib().fontInfo.mainFontSet, font_set::TextDark);
  Frames(20);
  EXPECT_FALSE(frame_->NamePlate()->IsOpen());
  EXPECT_FALSE(frame_->RolePlate()->IsOpen());
}

TEST_F(TextFrameTest, PageTextAndNamesAreNeverAFormat) {
  // Each "%%" pair becomes one "%", and any other "%" passes through unchanged: "%%%s%%" reads as
  // "%%", "%s", "%%" and shows "%%s%".
  const struct { const char* in; const char* shown; } rows[] = {
      {"100%%", "100%"}, {"%s%n%d", "%s%n%d"}, {"%", "%"}, {"%%%s%%", "%%s%"}};
  for (const auto& row : rows) {
    frame_->Clear();
    frame_->SetText(row.in);
    EXPECT_EQ(Shown(frame_->PageText()), row.shown) << row.in;
    frame_->SetName(row.in, "");
    EXPECT_EQ(Shown(frame_->NameText()), row.shown) << row.in;
  }
  Frames(3);
}

TEST_F(TextFrameTest, AnyBytesAsANameAndAnOverlongPageLeaveTheWindowUsable) {
  // Odd byte strings and an empty one serve as name, true name and page; the loop only requires
  // every call and frame to return.
  for (const char* name : {"\x81", "\xFF\xFE\x80", "\x83\x7F\x83", "<#zz", "＜", ""}) {
    frame_->SetName(name, name);
    frame_->SetText(name);
    frame_->NameFits();
    Frame();
  }
  std::string page;
  // Forty repetitions make a page that cannot fit, so TextFits reports false; the short page after
  // Clear fits again.
  for (int i = 0; i < 40; ++i) page += "長い長い夜の話が続いていく。";
  frame_->Clear();
  frame_->SetText(page.c_str());
  EXPECT_FALSE(frame_->TextFits());
  frame_->Clear();
  frame_->SetText("短い。");
  EXPECT_TRUE(frame_->TextFits());
  frame_->SetName("ボダン", "");
  EXPECT_TRUE(frame_->NameFits());
  Frames(3);
}

TEST_F(TextFrameTest, AutoPlayPanelFollowsTheAutoPlayState) {
  AutoPlayPanel* panel = frame_->AutoPanel();
  EXPECT_FALSE(panel->IsOpen());
  // The panel follows the system value "avg/auto_play/state": 1 opens and shows it within three
  // frames, and 0 closes and hides it.
  System()->GetOrCreateLong("avg/auto_play/state")->Set(1);
  Frames(3);
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_EQ(panel->IsVisible(), 1);
  System()->GetOrCreateLong("avg/auto_play/state")->Set(0);
  Frames(3);
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(panel->IsVisible(), 0);
}

TEST_F(TextFrameTest, WaitCursorSitsAtTheEndOfThePage) {
  frame_->SetText("星の川。");
  frame_->PageText()->ShowAll();
  frame_->SetWaitMark(true);
  EXPECT_TRUE(frame_->IsWaitMarkOn());
  Frames(2);
  const std::int32_t* end = frame_->PageText()->GetEndPosition();
  EXPECT_GT(end[0], 0);
  EXPECT_EQ(frame_->Cursor()->GetPosition()[0], end[0]);
  EXPECT_EQ(frame_->Cursor()->GetPosition()[1], end[1]);
  EXPECT_EQ(frame_->Cursor()->IsVisible(), 1);
  frame_->SetWaitMark(false);
  EXPECT_EQ(frame_->Cursor()->IsVisible(), 0);
}

}  // namespace
