// The page display's parts on their own: the text window's fades, the page's music, the choice
// display's quit path and the scene without windows.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/data/cdb_node.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/exception.h"
#include "tests/adv/adv_fixture.h"
#include "tests/support/recording_sound.h"

namespace {

// A linear search for an exact opacity sample.
bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

using AdvPageDisplay = AdvPageTest;

TEST_F(AdvPageDisplay, WindowFadesFollowQuadraticCurvesAndEndAtRest) {
  GiveWindows();
  scene_->BeginRun(scenario_.Get());
  // With 50 ms frames, a 700 ms fade takes 14 frames, and t = 350 falls exactly on the seventh
  // frame, so the midpoint sample exists.
  SetStepMs(50);
  std::vector<int> seen;
  // The probe records the window's opacity once per frame. SetWindowHidden steps these frames
  // itself, so the samples are complete by the time it returns.
  ref_ptr<FrameProbe> probe(new FrameProbe([&] { seen.push_back(window_->GetOpacity()); }));
  Root()->AddChild(probe.Get(), -50);
  Frames(1);

  scene_->SetWindowHidden(true, 700);
  EXPECT_EQ(window_->IsVisible(), 0);
  // At t = 350 of 700: 255 (1 - 0.5)^2 = 63, not the linear 127.
  EXPECT_TRUE(Contains(seen, 63));
  EXPECT_FALSE(Contains(seen, 127));
  // Sorting over reversed iterators checks that the samples never rise while the window hides.
  EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend()));
  EXPECT_EQ(seen.back(), 0);

  // Hiding a hidden window does nothing, not even a frame.
  const std::size_t before = seen.size();
  scene_->SetWindowHidden(true, 700);
  // Unchanged size means the repeated hide ran no frame at all.
  EXPECT_EQ(seen.size(), before);

  seen.clear();
  scene_->SetWindowHidden(false, 700);
  EXPECT_EQ(window_->IsVisible(), 1);
  EXPECT_EQ(window_->GetOpacity(), 255);
  // At t = 350: 255 (1 - 0.25) = 191.
  EXPECT_TRUE(Contains(seen, 191));
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  probe->Detach();
}

// GiveWindows is not called, so the scene has no window. Neither fade may step even one frame.
TEST_F(AdvPageDisplay, WindowFadesIgnoreAMissingWindow) {
  scene_->BeginRun(scenario_.Get());
  const int frames = FrameCount();
  scene_->SetWindowHidden(true, 700);
  scene_->SetWindowHidden(false, 700);
  EXPECT_EQ(FrameCount(), frames);
}

TEST_F(AdvPageDisplay, MusicStartsStopsOrChangesLevelByPageAndTable) {
  scene_->BeginRun(scenario_.Get());
  RecordingSound sound;
  sound.Install();
  struct Page {
    std::int32_t no, volume, from;
  };
  // Every page uses a 250 ms fade-in and a 700 ms fade-out, which is why "250 700" and "Stop 700"
  // appear in the expected calls.
  auto make = [](const Page& p) {
    ref_ptr<IKCDBNode> node = CreateCDBNode();
    node->GetOrCreateLong("music/no")->Set(p.no);
    node->GetOrCreateLong("music/volume")->Set(p.volume);
    node->GetOrCreateLong("music/from")->Set(p.from);
    node->GetOrCreateLong("page_setting/music_fade/fadein_time")->Set(250);
    node->GetOrCreateLong("page_setting/music_fade/fadeout_time")->Set(700);
    return node;
  };
  struct Case {
    const char* what;
    bool hasPrevious;
    Page previous, page;
    std::vector<std::string> calls;
  };
  // Sample table: 1 bgm01.wav looping, 2 bgm02.wav once from 1200 ms; 77 is not in it.
  const Case cases[] = {
      {"no previous page and no music stops what plays", false, {}, {0, 0, 0}, {"music.Stop 700"}},
      {"no previous page starts the page's piece", false, {}, {1, 0, 0},
       {"music.Play music/bgm01.wav 1 250 700 0", "music.SetPieceLevel 0"}},
      {"same piece, new volume", true, {3, 0, 0}, {3, -300, 0}, {"music.SetPieceLevel -300"}},
      {"same piece, same volume", true, {3, -300, 0}, {3, -300, 0}, {}},
      {"a number missing from the table stops", true, {1, 0, 0}, {77, 0, 0}, {"music.Stop 700"}},
      {"the table's start position", true, {1, 0, 0}, {2, -500, 0},
       {"music.Play music/bgm02.wav 0 250 700 1200", "music.SetPieceLevel -500"}},
      {"the page's start position wins", true, {1, 0, 0}, {2, -500, 500},
       {"music.Play music/bgm02.wav 0 250 700 500", "music.SetPieceLevel -500"}},
      {"none before, none now", true, {0, 0, 0}, {0, 0, 0}, {}},
      {"a piece to none stops", true, {2, 0, 0}, {0, 0, 0}, {"music.Stop 700"}},
  };
  for (const Case& c : cases) {
    // The recording is cleared per case, so each case is compared only with its own calls.
    sound.Clear();
    // An empty reference passes null as the previous page; the first two cases take this path.
    const ref_ptr<IKCDBNode> previous = c.hasPrevious ? make(c.previous) : ref_ptr<IKCDBNode>();
    EXPECT_EQ(scene_->StartMusic(make(c.page).Get(), previous.Get()), S_OK);
    std::vector<std::string> calls;
    // SetLevel calls are dropped, so only Play, Stop and SetPieceLevel are compared.
    for (const std::string& t : sound.Texts("music."))
      if (t.rfind("music.SetLevel", 0) != 0) calls.push_back(t);
    EXPECT_EQ(calls, c.calls) << c.what;
  }
}

TEST_F(AdvPageDisplay, QuitWhileTheMenuIsOpenLeavesNoMenuAttached) {
  GiveWindows();
  scene_->BeginRun(scenario_.Get());
  ref_ptr<IKCDBNode> menu = CreateCDBNode();
  menu->GetOrCreateLongArray("menu_info/order")->Set(1, 0);
  menu->GetOrCreateLong("menu_item/1/show")->Set(1);
  menu->GetOrCreateString("menu_item/1/text")->Set("ひとつ");
  // The quit comes only once the menu is attached and its effect has finished, so it lands while
  // ShowMenu is waiting for a choice.
  ref_ptr<FrameProbe> quitter(new FrameProbe([this] {
    if (menu_->HasParent() && !menu_->IsEffectRunning())
      if (IKApp* app = KivoAppManager::GetCurrentApp()) app->Quit(0);
  }));
  Root()->AddChild(quitter.Get(), -50);
  bool quit = false;
  try {
    scene_->ShowMenu(menu.Get());
  } catch (const KivoAppQuitException&) {
    quit = true;
  }
  EXPECT_TRUE(quit);
  EXPECT_FALSE(menu_->HasParent());
  EXPECT_FALSE(menu_->GetParent());
  quitter->Detach();
}

TEST_F(AdvPageDisplay, MenuWithoutAnyShownItemDoesNotWaitForEver) {
  GiveWindows();
  scene_->BeginRun(scenario_.Get());
  ref_ptr<IKCDBNode> menu = CreateCDBNode();
  menu->GetOrCreateLongArray("menu_info/order")->Set(1, 0);
  menu->GetOrCreateLong("menu_item/1/show")->Set(0);
  menu->GetOrCreateString("menu_item/1/text")->Set("見えない");
  const int frames = FrameCount();
  // Here the only item has show set to 0. ShowMenu still returns 1 within 100 frames, writes no
  // "result/id" and leaves the menu detached.
  EXPECT_EQ(scene_->ShowMenu(menu.Get()), 1);
  EXPECT_LT(FrameCount() - frames, 100);
  EXPECT_EQ(menu->GetData("result/id"), nullptr);
  EXPECT_FALSE(menu_->HasParent());
}

TEST_F(AdvPageDisplay, SceneWithoutWindowsStillWaitsForClicksAndStopsAtTheMenu) {
  // Enter now and then: the pages that take clicks end by them, the others by their timers.
  RepeatKey(300, 250, 200, 13);
  EXPECT_TRUE(Play("pages"));
  ASSERT_FALSE(scene_->lines.empty());
  // Without a choice window the run ends at the menu with answer 2 and no chosen id, and it logs
  // the matching error checked next.
  EXPECT_EQ(scene_->lines.back(), "menu 2 -1");
  EXPECT_NE(Errors().find("選択肢ウィンドウがありません"), std::string::npos);
  int clicks = 0;
  // Counts transcript lines whose page ended by a click. At least eight pages must have taken one.
  for (const std::string& line : scene_->lines) clicks += line.find(" click ") != std::string::npos;
  EXPECT_GE(clicks, 8);
}
