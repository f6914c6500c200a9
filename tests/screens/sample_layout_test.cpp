// The sample's in-game windows shown together: a new game played to its first choice with the
// role list up, automatic reading switched on while the choice waits, and the plates of the last
// speaker still up. The rectangles are read from the running sprites (their drawn states) once
// everything has settled, and no text may lie under another window's text, or under the tool
// menu's tab. The choices' bars are checked by their painted pixels, not their item rectangles
// (an item is wider than its bar): none may lie on another window. Every menu of the sample's
// scenario files is then played from its label with the role list open, and its bars and texts
// must keep off the role list and above the text frame; the frames stay in the build tree
// (sample_layout/) for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/csv_read.h"
#include "engine/interfaces/display.h"
#include "adv/scene/scene_closer.h"
#include "engine/runtime/app/app_manager.h"
#include "game/app/game_scene.h"
#include "game/shell/choice_menu.h"
#include "game/shell/choice_menu_item.h"
#include "game/shell/common_window.h"
#include "game/shell/text_frame.h"
#include "game/shell/tool_menu.h"
#include "game/shell/tool_menu_tab.h"
#include "platform/files.h"
#include "platform/png_file.h"
#include "tests/support/menu_test.h"

namespace {

struct Named {
  std::string name;
  KivoRect rect;
};

bool Overlap(const KivoRect& a, const KivoRect& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

std::string Text(const KivoRect& r) {
  return "(" + std::to_string(r.x0) + ", " + std::to_string(r.y0) + ")-(" + std::to_string(r.x1) + ", " +
         std::to_string(r.y1) + ")";
}

// Where the sprite was drawn in the last frame; false while it is not shown.
bool Drawn(IKSprite* sprite, KivoRect* out) {
  const SpriteDrawState* s = sprite ? sprite->GetDrawState() : nullptr;
  if (!s || !s->built || !s->visible || s->opacity == 0 || s->width <= 0 || s->height <= 0) return false;
  const auto x = static_cast<std::int32_t>(s->x), y = static_cast<std::int32_t>(s->y);
  *out = {x, y, x + s->width, y + s->height};
  return true;
}

// Calls take(x, y) with the screen point of every pixel of the picture sprite's shown image that
// is not transparent; false while the sprite is not drawn.
template <typename Take>
bool ForEachDrawnPixel(IKSpriteBg* picture, Take take) {
  KivoRect at;
  if (!picture || !Drawn(picture, &at)) return false;
  IKBg* image = nullptr;
  KivoRect source{0, 0, 0, 0};
  if (picture->GetImage(&image, &source) < 0 || !image) return false;
  const ref_ptr<IKBg> held = ref_ptr<IKBg>::Adopt(image);
  const std::uint32_t* const* rows = image->GetRowTable();
  for (std::int32_t y = source.y0; y < source.y1; ++y)
    for (std::int32_t x = source.x0; x < source.x1; ++x)
      if ((rows[y][x] >> 24) != 0) take(at.x0 + x - source.x0, at.y0 + y - source.y0);
  return true;
}

// The box around the pixels of a picture sprite that are not transparent: a picture sprite often
// spans a whole cell of a strip or layout picture of which only a part is painted.
bool DrawnOpaque(IKSpriteBg* picture, KivoRect* out) {
  KivoRect box{0, 0, 0, 0};
  bool any = false;
  const bool drawn = ForEachDrawnPixel(picture, [&](std::int32_t x, std::int32_t y) {
    box = any ? KivoRect{std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)}
              : KivoRect{x, y, x + 1, y + 1};
    any = true;
  });
  if (!drawn || !any) return false;
  *out = box;
  return true;
}

// The tab's picture sprite spans a whole cell of the tool-menu strip; the tab itself is the
// part of that cell that is not transparent.
bool DrawnTab(ToolMenuTab* tab, KivoRect* out) { return tab && DrawnOpaque(tab->Picture(), out); }

// The first painted pixel of a choice's bar that lies in one of the rectangles, as text; "" when
// the bar keeps clear of them all (or is not drawn: the caller checks that).
std::string BarCovers(ChoiceMenuItem* face, const std::vector<Named>& clear) {
  if (!face) return "not a choice's face";
  std::string first;
  ForEachDrawnPixel(face->Picture(), [&](std::int32_t x, std::int32_t y) {
    if (!first.empty()) return;
    for (const Named& n : clear)
      if (x >= n.rect.x0 && x < n.rect.x1 && y >= n.rect.y0 && y < n.rect.y1)
        first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") lies on the " + n.name;
  });
  return first;
}

// What a choice's bar has to keep clear of, wherever a menu comes: the role list (open at any
// choice once a chapter has shown it) and the text frame with its text window. False while one
// of them is not drawn.
bool WindowsBarsKeepClearOf(TextFrame* frame, std::vector<Named>* out) {
  KivoRect r;
  if (!Drawn(frame->Roles(), &r)) return false;
  out->push_back({"role window", r});
  if (!DrawnOpaque(frame->TextWindowPicture(), &r)) return false;
  out->push_back({"text window", r});
  if (!DrawnOpaque(frame->FramePicture(), &r)) return false;
  out->push_back({"text frame", r});
  return true;
}

// One choice of the sample's scenario files.
struct SampleMenu {
  std::string file;
  std::int32_t row = 0;  // the "$menu_begin" row's line
  std::string label;     // the top label the file's rows above it belong to
  int items = 0;         // "$menu_item" rows
  std::string Where() const { return file + ":" + std::to_string(row) + " (label " + label + ")"; }
};

bool StartsWith(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }

// Every menu of every scenario file (a table without a sequence column has none).
std::vector<SampleMenu> SampleMenus(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  EXPECT_TRUE(plat::ListFilesUnder(folder.string(), &names)) << folder;
  std::sort(names.begin(), names.end());
  std::vector<SampleMenu> menus;
  for (const std::string& name : names) {
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".csv") != 0) continue;
    KivoCsvRead csv;
    EXPECT_TRUE(csv.LoadFile(("scenario/" + name).c_str())) << name;
    std::int32_t seq = -1;
    for (std::int32_t c = 0; c < csv.GetCellCount(0); ++c)
      if (csv.GetString(c, 0) == "%seq%") seq = c;
    if (seq < 0) continue;
    std::string label;
    SampleMenu* open = nullptr;
    for (std::int32_t row = 1; row < csv.RowCount(); ++row) {
      const std::string word = csv.GetString(seq, row);
      if (StartsWith(word, "@")) label = word.substr(1);
      if (StartsWith(word, "$menu_begin")) {
        menus.push_back({name, row + 1, label, 0});
        open = &menus.back();
      } else if (open && StartsWith(word, "$menu_item")) {
        ++open->items;
      } else if (StartsWith(word, "$menu_end")) {
        open = nullptr;
      }
    }
  }
  return menus;
}

class MenuSampleLayout : public MenuScreenTest {
 protected:
  // Every rectangle that has to stay clear, once the choice, the role list, the auto-play panel
  // and both plates are all shown and still; empty until then.
  std::vector<Named> Collect() {
    auto* scene = dynamic_cast<GameScene*>(scenario_->GetView());
    TextFrame* frame = scene ? scene->GetTextFrame() : nullptr;
    ChoiceMenu* menu = scene ? scene->GetChoiceMenu() : nullptr;
    if (!frame || !menu || !menu->HasParent() || menu->IsEffectRunning() || menu->Items().empty()) return {};
    RoleWindow* roles = frame->Roles();
    AutoPlayPanel* panel = frame->AutoPanel();
    if (roles->IsClosed() || roles->IsEffectRunning() || !panel->IsOpen()) return {};
    if (!frame->NamePlate()->IsOpen() || !frame->RolePlate()->IsOpen()) return {};
    if (frame->NamePlate()->IsEffectRunning() || frame->RolePlate()->IsEffectRunning()) return {};

    std::vector<Named> out;
    KivoRect r;
    auto take = [&](const std::string& name, IKSprite* sprite) {
      if (Drawn(sprite, &r))
        out.push_back({name, r});
      else
        missing_ = name;
    };
    for (std::size_t k = 0; k < menu->Items().size(); ++k) {
      auto* face = dynamic_cast<ChoiceMenuItem*>(menu->Items()[k].button->GetParts());
      if (!face) return {};
      if (menu->Items()[k].button->GetDrawState()->opacity < 255) return {};  // still fading in
      take("choice " + std::to_string(k), face->Text());
    }
    take("role title", roles->Title());
    for (std::int32_t i = 0; i < RoleWindow::kCharacters; ++i)
      take("role " + std::to_string(i), roles->RoleTextSprite(i));
    // The panel holds no text of its own: all of it stays clear.
    KivoRect whole{0, 0, 0, 0};
    for (IKSprite* part : {static_cast<IKSprite*>(panel->Slider()), static_cast<IKSprite*>(panel->NextButton()),
                           static_cast<IKSprite*>(panel->StopButton())}) {
      if (!Drawn(part, &r)) return {};
      whole = whole.x1 > whole.x0 ? KivoRect{std::min(whole.x0, r.x0), std::min(whole.y0, r.y0),
                                             std::max(whole.x1, r.x1), std::max(whole.y1, r.y1)}
                                  : r;
    }
    out.push_back({"auto-play panel", whole});
    take("name plate", frame->NamePlate()->Picture());
    take("role plate", frame->RolePlate()->Picture());
    ToolMenu* tools = nullptr;
    for (IKJob* job : RootJobs())
      if (auto* t = dynamic_cast<ToolMenu*>(job)) tools = t;
    if (tools && DrawnTab(tools->Tab(), &r))
      out.push_back({"tool tab", r});
    else
      missing_ = "tool tab";
    // The bars themselves, not only their texts, stay off every other window.
    std::vector<Named> clear;
    for (const Named& n : out)
      if (n.name.rfind("choice", 0) != 0) clear.push_back(n);
    if (!WindowsBarsKeepClearOf(frame, &clear)) return {};
    NoteBarsCover(menu, clear);
    return out;
  }

  // The scene of a run from a label, when its choice is up and still with the role list open
  // (opened here when the script has not): the choices' text rectangles and, in barsCover_, where
  // a bar lies on a window. Empty until then.
  std::vector<Named> CollectChoice() {
    auto* scene = dynamic_cast<GameScene*>(scenario_->GetView());
    TextFrame* frame = scene ? scene->GetTextFrame() : nullptr;
    ChoiceMenu* menu = scene ? scene->GetChoiceMenu() : nullptr;
    if (!frame || !menu || !menu->HasParent() || menu->IsEffectRunning() || menu->Items().empty()) return {};
    RoleWindow* roles = frame->Roles();
    if (roles->IsClosed()) {
      // The window opens by itself on the next frames once the local state asks for it.
      scenario_->GetLocalCDB()->GetOrCreateLong("/torivane/system/rolewin/episode")->Set(3);
      scenario_->GetLocalCDB()->GetOrCreateLong("/torivane/system/rolewin/enable")->Set(1);
      return {};
    }
    if (roles->IsEffectRunning()) return {};
    std::vector<Named> clear, texts;
    if (!WindowsBarsKeepClearOf(frame, &clear)) return {};
    for (std::size_t k = 0; k < menu->Items().size(); ++k) {
      auto* face = dynamic_cast<ChoiceMenuItem*>(menu->Items()[k].button->GetParts());
      KivoRect r;
      if (!face || menu->Items()[k].button->GetDrawState()->opacity < 255 || !Drawn(face->Text(), &r)) return {};
      texts.push_back({"choice " + std::to_string(k), r});
    }
    NoteBarsCover(menu, clear);
    for (const Named& n : clear) texts.push_back(n);
    return texts;
  }

  // Puts into barsCover_ where each of the menu's bars lies on one of the rectangles.
  void NoteBarsCover(ChoiceMenu* menu, const std::vector<Named>& clear) {
    barsCover_.clear();
    for (std::size_t k = 0; k < menu->Items().size(); ++k) {
      const std::string covers = BarCovers(dynamic_cast<ChoiceMenuItem*>(menu->Items()[k].button->GetParts()), clear);
      if (!covers.empty()) barsCover_.push_back("bar " + std::to_string(k) + ": " + covers);
    }
  }

  // The frame as shown, for a person to look at: into the build tree.
  void KeepFrame(const std::string& name) {
    ref_ptr<IKBg> shot = CreateBg(800, 600, 0, 0);
    if (!shot || !Display() || Display()->CopyFrame(shot.Get()) < 0) return;
    const std::filesystem::path dir = std::filesystem::path(KIVO_SCREEN_OUT_DIR) / "sample_layout";
    std::filesystem::create_directories(dir);
    plat::WritePng((dir / (name + ".png")).string().c_str(), shot->GetRowTable()[0], 800, 600, shot->GetPitch(), false);
  }

  std::string missing_;
  std::vector<std::string> barsCover_;
};

TEST_F(MenuSampleLayout, ChoiceRoleListAutoPlayAndPlatesLeaveEveryTextUncovered) {
  // The first choice of the sample comes after eighteen pages; the key "P" switches automatic
  // reading on while it waits.
  std::string script;
  for (int i = 0; i < 18; ++i) script += "wait 1500\nclick 100 560\n";
  script += "wait 2500\nkey P\nwait 30000\n";
  // Taken on the second still frame in a row, so that the drawn states belong to the state seen.
  std::vector<Named> seen;
  int still = 0;
  onFrame = [&](int) {
    if (still == 2) return;
    missing_.clear();
    seen = Collect();
    still = !seen.empty() && missing_.empty() ? still + 1 : 0;
    if (still == 2) KivoAppManager::GetCurrentApp()->Quit(0);
  };
  const ScreenRun run = RunScreen([&] { gameApp_->RunAdvSession(nullptr); }, script, 6000);
  ASSERT_EQ(still, 2) << "the choice, the role list, the auto-play panel and the plates never showed together ("
                      << run.error << (missing_.empty() ? "" : "; not drawn: " + missing_) << ")";
  // Five choices in the sample's first menu (the hidden one leaves no row).
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const Named& n) { return n.name.rfind("choice", 0) == 0; }), 5);
  for (std::size_t a = 0; a < seen.size(); ++a)
    for (std::size_t b = a + 1; b < seen.size(); ++b)
      EXPECT_FALSE(Overlap(seen[a].rect, seen[b].rect))
          << seen[a].name << " " << Text(seen[a].rect) << " covers " << seen[b].name << " " << Text(seen[b].rect);
  for (const std::string& covers : barsCover_) ADD_FAILURE() << covers;
}

TEST_F(MenuSampleLayout, EveryChoiceOfTheSampleKeepsItsBarsOffTheRoleListAndAboveTheTextWindow) {
  const std::vector<SampleMenu> menus = SampleMenus(DataFolder("archive/scenario"));
  // The tallest column of the sample is among them.
  ASSERT_TRUE(std::any_of(menus.begin(), menus.end(), [](const SampleMenu& m) { return m.items == 7; }));
  // Every item listed: the flag that shows the sample's conditional choice is set.
  ASSERT_EQ(scenario_->SetVariable("seen_all", 1), S_OK);
  // Each run starts at the menu's label and reads on until the choice waits.
  std::string script = "wait 1000\n";
  for (int i = 0; i < 40; ++i) script += "click 100 560\nwait 1500\n";
  for (const SampleMenu& m : menus) {
    SCOPED_TRACE(m.Where());
    std::vector<Named> seen;
    int still = 0;
    onFrame = [&](int) {
      if (still == 2) return;
      seen = CollectChoice();
      still = seen.empty() ? 0 : still + 1;
      if (still == 2) {
        KeepFrame(std::filesystem::path(m.file).stem().string() + "_" + std::to_string(m.row));
        KivoAppManager::GetCurrentApp()->Quit(0);
      }
    };
    const ScreenRun run = RunScreen(
        [&] {
          ASSERT_EQ(scenario_->Reset(m.label.c_str()), S_OK);
          ref_ptr<GameScene> scene(new GameScene(0));
          SceneCloser closer(scene.Get());
          scene->Open();
          scenario_->Play(scene.Get());
        },
        script, 6000);
    onFrame = nullptr;
    FinishPendingFade();
    ASSERT_EQ(still, 2) << "the choice never stood still with the role list open (" << run.error << ")";
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const Named& n) { return StartsWith(n.name, "choice"); }),
              m.items);
    for (const std::string& covers : barsCover_) ADD_FAILURE() << covers;
    // The texts too: on their bars, off the windows.
    for (const Named& text : seen) {
      if (!StartsWith(text.name, "choice")) continue;
      for (const Named& window : seen) {
        if (StartsWith(window.name, "choice")) continue;
        EXPECT_FALSE(Overlap(text.rect, window.rect))
            << text.name << " " << Text(text.rect) << " covers the " << window.name << " " << Text(window.rect);
      }
    }
  }
}

}  // namespace
