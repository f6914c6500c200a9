// The configuration screen's pieces on a copy of the sample game, without running the screen:
// page choice and layout arithmetic, the pop-up's place, the text button's styles, and the choice
// row frame by frame against the global data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/cdb_values.h"
#include "engine/graphics/image/bg_info.h"
#include "engine/graphics/widgets/sprite_parts.h"
#include "game/screens/config_choice_row.h"
#include "game/screens/config_screen.h"
#include "game/screens/config_slider.h"
#include "game/screens/config_tables.h"
#include "game/screens/config_text_button.h"
#include "game/shell/frame_helpers.h"
#include "tests/support/menu_test.h"

namespace {

// The helpers read sprite positions and sizes and the stored strings. At casts to int, so a
// position of 99.9 reads as 99.
class MenuConfigTablesTest : public MenuScreenTest {
 protected:
  static KivoPoint At(IKSprite* s) {
    const float* p = s->GetPosition();
    return KivoPoint{static_cast<std::int32_t>(p[0]), static_cast<std::int32_t>(p[1])};
  }
  static KivoSize SizeOf(IKSprite* s) {
    const std::int32_t* size = s->GetSize();
    return KivoSize{size[0], size[1]};
  }
  // A missing node or a null text reads as "(none)".
  std::string Stored(const char* key) {
    IKCDBDataString* s = GetStringData(Global(), key);
    return s && s->Get() ? s->Get() : "(none)";
  }
};

TEST_F(MenuConfigTablesTest, OnlyTheEmptyPageNameBuildsTheOptionsPage) {
  const struct {
    const char* page;
    bool options;
    std::size_t rows;
  } cases[] = {{"", true, 28}, {"volume", false, 22}, {"x", false, 22}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(IsConfigOptionsPage(c.page), c.options);
    ConfigScreen screen;
    screen.BuildPage(c.page);
    ASSERT_EQ(screen.Rows().size(), c.rows);
    // A caption and its row share a row index; the second half of each pair is the setting.
    for (std::size_t i = 0; i < c.rows; i += 2) {
      // Rows 2k and 2k+1 share index k, so rows 4 and 5 both have index 2.
      EXPECT_EQ(screen.Rows()[i].index, static_cast<std::int32_t>(i / 2));
      EXPECT_EQ(screen.Rows()[i + 1].index, static_cast<std::int32_t>(i / 2));
      ConfigRow* setting = screen.Rows()[i + 1].row.Get();
      // The setting half is a choice row on the options page and a slider on the volume page,
      // never both.
      EXPECT_EQ(dynamic_cast<ConfigChoiceRow*>(setting) != nullptr, c.options);
      EXPECT_EQ(dynamic_cast<ConfigSlider*>(setting) != nullptr, !c.options);
    }
  }
}

// Window picture: 660 x 580, "%text" (30, 30, 590, 510), buttons by "%default", "%ok", "%cancel".
TEST_F(MenuConfigTablesTest, TheWindowStretchesAroundTheTextAreaAndPlacesRowsAndButtons) {
  const struct {
    const char* page;
    KivoSize area;
    KivoSize window;
    std::int32_t settingColumn;
  } cases[] = {{"", {600, 480}, {700, 580}, 20}, {"volume", {480, 480}, {580, 580}, 16}};
  ref_ptr<IKBg> picture = LoadImage(kConfigWindowPath, 5);
  ASSERT_TRUE(picture);
  KivoBgInfo info(picture.Get());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    ConfigScreen screen;
    screen.BuildPage(c.page);
    const KivoSize area = screen.TextArea();
    EXPECT_EQ(area.cx, c.area.cx);
    EXPECT_EQ(area.cy, c.area.cy);
    screen.LayoutWindow(area.cx, area.cy);
    EXPECT_EQ(screen.WindowSize().cx, c.window.cx);
    EXPECT_EQ(screen.WindowSize().cy, c.window.cy);
    // The window sits at (100, 10) on both pages.
    EXPECT_EQ(At(screen.Window()).x, 100);
    EXPECT_EQ(At(screen.Window()).y, 10);
    EXPECT_EQ(SizeOf(screen.Window()).cx, c.window.cx) << "the stretched picture";
    EXPECT_EQ(SizeOf(screen.Window()).cy, c.window.cy);
    const struct {
      CommonButton* button;
      const char* layer;
    } buttons[] = {{screen.RestoreButton(), "%default"}, {screen.OkButton(), "%ok"}, {screen.CancelButton(), "%cancel"}};
    for (const auto& b : buttons) {
      KivoRect r{};
      ASSERT_GE(info.GetLayerRect(b.layer, 0, &r), 0);
      // Buttons keep their distance from the right and bottom edges. On the 700-wide window each
      // layer's x0 moves right by 40, and on the 580-wide one it moves left by 80.
      EXPECT_EQ(At(b.button).x, c.window.cx - 660 + r.x0) << b.layer;
      EXPECT_EQ(At(b.button).y, c.window.cy - 580 + r.y0) << b.layer;
    }
    // The sample picture's button layers must suit both window widths: every button inside the
    // window, restore, OK and cancel from left to right without touching.
    std::int32_t left = 0;
    for (const auto& b : buttons) {
      const KivoPoint at = At(b.button);
      const KivoSize size = SizeOf(b.button);
      EXPECT_GT(size.cx, 0) << b.layer;
      EXPECT_GE(at.x, left) << b.layer;
      EXPECT_LE(at.x + size.cx, c.window.cx) << b.layer;
      EXPECT_LE(at.y + size.cy, c.window.cy) << b.layer;
      // The next button must start at least one pixel past the previous one's right edge.
      left = at.x + size.cx + 1;
    }
    for (const ConfigScreen::Placement& p : screen.Rows()) {
      const bool caption = p.column == 0;
      EXPECT_EQ(p.column, caption ? 0 : c.settingColumn);
      // Columns step by 20 and indexes by 30. On the options page a setting sits at x = 30 + 20 *
      // 20 = 430, and on the volume page at 30 + 16 * 20 = 350. Index 3 gives y = 120.
      EXPECT_EQ(At(p.row.Get()).x, 30 + p.column * 20);
      EXPECT_EQ(At(p.row.Get()).y, 30 + p.index * 30);
      if (auto* slider = dynamic_cast<ConfigSlider*>(p.row.Get())) {
        // A slider row has no size of its own, so the text area does not grow for it: the bar
        // (the knob travels inside it) has to fit in what is left right of the column.
        const std::int32_t right = At(p.row.Get()).x + At(slider->Slider()).x + SizeOf(slider->Slider()).cx;
        EXPECT_GT(SizeOf(slider->Slider()).cx, 0);
        EXPECT_LE(right, 30 + area.cx) << "row " << p.index;
      }
      if (!caption) continue;
      // Right-aligned, centred vertically; the label is taller than the row, so it reaches
      // above it by half the difference, truncated toward zero.
      IKSpriteBg* label = p.row->Label();
      ASSERT_NE(label, nullptr);
      const KivoSize row = SizeOf(p.row.Get());
      const KivoSize l = SizeOf(label);
      EXPECT_GT(l.cx, 0);
      EXPECT_EQ(At(label).x, row.cx - l.cx);
      // For example, a 25-high row and a 30-high label give (25 - 30) / 2 = -2.
      EXPECT_EQ(At(label).y, (row.cy - l.cy) / 2);
    }
  }
}

TEST_F(MenuConfigTablesTest, ThePopupOpensBelowTheRowAndIsRaisedToStayInTheWindow) {
  const struct {
    const char* what;
    std::int32_t rowY;
    std::int32_t popupH;
    KivoPoint want;
  } cases[] = {
      {"near the top: directly below", 30, 120, {200 - 150, 25}},
      {"just fits", 435, 120, {50, 25}},
      {"near the bottom: raised by the overlap", 450, 120, {50, 25 - 15}},
      {"tall pop-up", 420, 300, {50, 25 - 165}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The arguments are the row's y, the row size 200 x 25, a 150-wide pop-up, and a 580-high
    // window. x is 200 - 150 = 50. In the third case 450 + 25 + 120 = 595 overlaps by 15, so y =
    // 25 - 15. In the tall case 420 + 25 + 300 = 745 gives 25 - 165.
    const KivoPoint p = ConfigPopupPosition(c.rowY, KivoSize{200, 25}, KivoSize{150, c.popupH}, 580);
    EXPECT_EQ(p.x, c.want.x);
    EXPECT_EQ(p.y, c.want.y);
  }
}

TEST_F(MenuConfigTablesTest, TextButtonStylesFillInFromStateZeroAndFollowTheStateNames) {
  ref_ptr<IKBg> picture = LoadImage(kConfigTextButtonPath, 5);
  ref_ptr<ConfigTextButton> button(new ConfigTextButton(picture.Get(), 0));
  // Before SetText only state 0 has a style. After it, states 1 to 5 all hold state 0's image.
  ASSERT_EQ(button->Style(kTextOff) != nullptr, true);
  for (std::int32_t s = 1; s <= 5; ++s) EXPECT_EQ(button->Style(s), nullptr) << s;
  EXPECT_EQ(button->SetText("通常★"), S_OK);
  const ConfigTextStyle* zero = button->Style(kTextOff);
  ASSERT_NE(zero, nullptr);
  ASSERT_TRUE(zero->image);
  for (std::int32_t s = 1; s <= 5; ++s) {
    const ConfigTextStyle* style = button->Style(s);
    ASSERT_NE(style, nullptr) << s;
    EXPECT_EQ(style->image.Get(), zero->image.Get()) << "state " << s << " holds state 0's image";
  }

  const struct {
    const char* names;
    std::int32_t state;
  } names[] = {{"", 0},           {"off", 0},          {"off|focus", 1},        {"disable|off", 2},
               {"on", 3},         {"on|focus", 4},     {"disable|on", 5},       {"disable|focus|on", 5},
               {"focus", 0}};
  ref_ptr<KivoSpriteParts> parts(new KivoSpriteParts());
  for (const auto& n : names) {
    parts->SetStates(n.names);
    EXPECT_EQ(ConfigTextStateOf(parts.Get()), n.state) << "\"" << n.names << "\"";
  }
}

TEST_F(MenuConfigTablesTest, AChoiceRowShowsTheStoredValueFromTheNextFrame) {
  constexpr char kKey[] = "/config/screen/screen";
  Global()->GetOrCreateString(kKey)->Set("full16");
  ref_ptr<ConfigChoiceRow> row(new ConfigChoiceRow());
  // The row button is expected to take the row's 200 width.
  row->SetSize(200, 25);
  row->SetKey(kKey);
  const ConfigOptionEntry& display = ConfigOptionTable()[0];
  for (const ConfigChoiceEntry& c : display.choices) row->AddChoice(c.label, c.value, false);
  Root()->AddChild(row.Get(), 0);
  Frame();
  ASSERT_NE(row->Shown(), nullptr);
  EXPECT_EQ(row->Shown()->Text(), "フルスクリーンモード(16bit)");
  EXPECT_EQ(SizeOf(row->RowButton()).cx, 200) << "the row button takes the shown button's size";

  // Changed behind its back: shown on the next frame.
  Global()->GetOrCreateString(kKey)->Set("full32");
  Frame();
  EXPECT_EQ(row->Shown()->Text(), "フルスクリーンモード(32bit)");
  // A text no choice has: the label stays.
  Global()->GetOrCreateString(kKey)->Set("full8");
  Frame();
  // No choice holds "full8", so CurrentChoice is -1 and the label keeps the last text it showed.
  EXPECT_EQ(row->CurrentChoice(), -1);
  EXPECT_EQ(row->Shown()->Text(), "フルスクリーンモード(32bit)");
  // Two choices of one value: the later one is shown.
  row->AddChoice("後のほう", "full8", false);
  row->AddChoice("最後", "full8", false);
  Frame();
  EXPECT_EQ(row->Shown()->Text(), "最後");
  row->Detach();
}

TEST_F(MenuConfigTablesTest, ACancelledPopupWritesNothingAndAPickWritesItsValue) {
  constexpr char kKey[] = "/config/screen/text_speed";
  Global()->GetOrCreateString(kKey)->Set("high");
  ref_ptr<ConfigChoiceRow> row(new ConfigChoiceRow());
  row->SetSize(200, 25);
  row->SetKey(kKey);
  row->AddChoice("高速", "high", false);
  row->AddChoice("通常★", "normal", true);
  Root()->AddChild(row.Get(), 0);
  Frame();
  // The same row is first cancelled and then picked, so the pick also shows that the row can
  // reopen after a cancel.
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "picked");
    row->RowButton()->Click();
    Frame();
    ASSERT_NE(row->Popup(), nullptr);
    EXPECT_TRUE(row->IsBusy());
    EXPECT_TRUE(row->RowButton()->GetMark()) << "the row button is marked while the pop-up is open";
    ASSERT_TRUE(RunUntil([&] { return row->PopupStateNow() == ConfigChoiceRow::kOpen; }, 60));
    Frames(3);
    if (cancel) {
      // Setting the pop-up's cancelled flag stands for a cancel. Item 1 is the "normal" choice.
      row->Popup()->cancelled = true;
    } else {
      row->Popup()->ItemButton(1)->Click();
    }
    ASSERT_TRUE(RunUntil([&] { return row->Popup() == nullptr; }, 10));
    EXPECT_EQ(row->PopupStateNow(), ConfigChoiceRow::kJustClosed);
    // After the pop-up leaves, the state is kJustClosed and the row stays busy for exactly one
    // more frame.
    EXPECT_TRUE(row->IsBusy()) << "busy one frame more";
    EXPECT_FALSE(row->RowButton()->GetMark());
    Frame();
    EXPECT_FALSE(row->IsBusy());
    // A cancel leaves "high", while the pick wrote "normal".
    EXPECT_EQ(Stored(kKey), cancel ? "high" : "normal");
  }
  row->Detach();
}

TEST_F(MenuConfigTablesTest, DefaultsComeFromTheLastFlaggedChoiceElseTheFirst) {
  const struct {
    const char* what;
    std::vector<bool> flags;
    const char* restored;
  } cases[] = {
      {"none flagged", {false, false, false}, "a"},
      {"one flagged", {false, true, false}, "b"},
      {"two flagged: the later", {true, false, true}, "c"},
      {"no choices: nothing written", {}, "kept"},
  };
  constexpr char kKey[] = "/config/test/choice";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Global()->GetOrCreateString(kKey)->Set("kept");
    ref_ptr<ConfigChoiceRow> row(new ConfigChoiceRow());
    row->SetKey(kKey);
    const char* values[] = {"a", "b", "c"};
    for (std::size_t i = 0; i < c.flags.size(); ++i) row->AddChoice(values[i], values[i], c.flags[i]);
    // RestoreDefault writes the value of the last flagged choice, or the first choice when none is
    // flagged. With no choices it writes nothing, so "kept" stays.
    row->RestoreDefault();
    EXPECT_EQ(Stored(kKey), c.restored);
    Global()->GetOrCreateString(kKey)->Set("z");
    // Revert restores "kept", the value from before RestoreDefault, not the written default or the
    // "z" set behind the row's back.
    row->Revert();
    EXPECT_EQ(Stored(kKey), "kept") << "back to the value at opening";
  }
}

TEST_F(MenuConfigTablesTest, AChoiceRowWithoutChoicesOpensNothing) {
  ref_ptr<ConfigChoiceRow> row(new ConfigChoiceRow());
  row->SetKey("/config/test/empty");
  Root()->AddChild(row.Get(), 0);
  Frame();
  row->RowButton()->Click();
  Frame();
  // A click on a row without choices creates no pop-up, leaves the row not busy, and leaves the
  // button neither on nor marked.
  EXPECT_EQ(row->Popup(), nullptr);
  EXPECT_FALSE(row->IsBusy());
  EXPECT_FALSE(row->RowButton()->IsOn());
  EXPECT_FALSE(row->RowButton()->GetMark());
  row->Detach();
}

TEST_F(MenuConfigTablesTest, EveryDefaultIsOneOfItsRowsValuesAndEveryCategoryHasItsSound) {
  const std::vector<ConfigOptionEntry>& options = ConfigOptionTable();
  ASSERT_EQ(options.size(), 14u);
  for (const ConfigOptionEntry& e : options) {
    SCOPED_TRACE(e.caption);
    int defaults = 0;
    // Each default must match exactly one choice, so a default repeated in a second choice also
    // fails.
    for (const ConfigChoiceEntry& c : e.choices) defaults += std::string(c.value) == e.defaultValue;
    EXPECT_EQ(defaults, 1) << "the default is one of the row's values";
  }
  const std::vector<ConfigVolumeEntry>& volumes = ConfigVolumeTable();
  ASSERT_EQ(volumes.size(), 11u);
  for (const ConfigVolumeEntry& v : volumes) EXPECT_NE(FindConfigTestSound(v.test), nullptr) << v.test;
  // "Lumiko" is not found although the volume rows use "lumiko", because the lookup compares
  // exactly.
  EXPECT_EQ(FindConfigTestSound("Lumiko"), nullptr) << "categories compare exactly";
}

}  // namespace
