// The gallery run whole on a copy of the sample game, from input scripts: the CG page with its
// viewer and pan, the click that must not reach the return button, the music page, a scene
// replayed through a real game scene, Escape, a quit during the replay, and the pages' effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/data/cdb_values.h"
#include "engine/graphics/image/bg_info.h"
#include "game/shell/frame_helpers.h"
#include "engine/runtime/object/accessors.h"
#include "game/app/game_rules.h"
#include "game/app/game_scene.h"
#include "game/screens/gallery_rules.h"
#include "game/screens/memory_menu.h"
#include "game/shell/screen_mark.h"
#include "platform/clock.h"
#include "tests/support/menu_test.h"

namespace {

// Jobs with this priority are left out of ScreenJobsLeft, because the display's scene fader stays
// under the root between screens and may still be holding a capture after a quit.
constexpr std::int32_t kSceneFaderPriority = 10000;
constexpr char kLayout[] = "pic/parts/memory/memory.lyr";
// The menu music starts with 300 ms fades; after a replay the same piece comes back with 700 ms
// fades, which kReplayMusic matches.
constexpr char kMenuMusic[] = "music.Play music/01_normal_1.wav 1 300 300 0";
constexpr char kReplayMusic[] = "music.Play music/01_normal_1.wav 1 700 700 0";

class MenuGalleryScreenTest : public MenuScreenTest {
 protected:
  // The gallery opened on tab, run until it is left; checks in onFrame see it through menu_.
  ScreenRun RunGallery(std::int32_t tab, const std::string& script, const std::function<void()>& afterOpen = {}) {
    // The menu lives on the stack inside the screen body, and menu_ points at it only while it
    // exists, so onFrame checks must test menu_ for null before using it.
    ScreenRun run = RunScreen(
        [&] {
          MemoryMenu menu(MakeReplayScene);
          menu_ = &menu;
          menu.Open(tab);
          if (afterOpen) afterOpen();
          menu.Run();
          menu_ = nullptr;
        },
        script);
    // Cleared once more after the run, so a later frame callback sees null rather than a pointer
    // to the menu destroyed inside the body.
    menu_ = nullptr;
    return run;
  }

  // Only these CG numbers stay in the table data.
  void KeepCgs(const std::set<std::string>& keep) {
    // Removes every other child of the table's "/cg" node, so the CG page lists and counts only
    // the kept numbers.
    IKCDBNode* cg = scenario_->GetTableCDB()->GetNode("/cg");
    ASSERT_NE(cg, nullptr);
    // Names are gathered during the walk and deleted only after EndChildren, so the child list is
    // not changed under the open cursor.
    std::vector<std::string> drop;
    KivoCDBCursor* it = cg->BeginChildren();
    while (IKCDBNode* child = cg->NextChild(it))
      if (!keep.count(child->GetName())) drop.push_back(child->GetName());
    cg->EndChildren(it);
    for (const std::string& name : drop) cg->DeleteNode(name.c_str());
  }

  // A click on the first grid item: the middle of the first cell of "%list".
  std::string ClickFirstItem() {
    // Reads the "%list" rectangle from the layout and cell 0 of the thumbnail picture, so that
    // GalleryCellSize spaces the first cell as the page does.
    ref_ptr<IKBg> layout = LoadImage(kLayout, 5);
    ref_ptr<IKBg> thumb = LoadImage("pic/parts/memory/thumb.lyr", 5);
    KivoRect list{0, 0, 0, 0}, cell{0, 0, 0, 0};
    EXPECT_GE(GetBgLayerRect(layout.Get(), "%list", 0, &list), 0);
    KivoBgInfo(thumb.Get()).GetCellRect(0, &cell);
    const KivoSize size = GalleryCellSize(list, cell);
    // The pointer leaves first: a press focuses only where the pointer has moved to.
    return "move 5 5\nwait 50\nclick " + std::to_string(list.x0 + size.cx / 2) + " " + std::to_string(list.y0 + size.cy / 2) + "\n";
  }

  // Jobs under the root that were not there when the test began (the start-up's own stay, and so
  // does the display's scene fader, which a quit may leave holding a capture).
  int ScreenJobsLeft() {
    // Counts root jobs that were not recorded in SetUp, skipping the scene fader by its priority;
    // zero means the screen removed all its sprites.
    int n = 0;
    for (IKJob* job : RootJobs()) n += !before_.count(job) && job->GetPriority() != kSceneFaderPriority;
    return n;
  }
  void SetUp() override {
    MenuScreenTest::SetUp();
    if (HasFatalFailure()) return;
    // Records the jobs present after the base set-up, so that ScreenJobsLeft counts only what a
    // screen adds.
    for (IKJob* job : RootJobs()) before_.insert(job);
  }

  // Clicks through the replayed scene: below the gallery's frame, so that those left over when the
  // gallery is back reach nothing.
  static std::string ReplayClicks() {
    // Twelve clicks a second apart after a 2 s wait, at y 595 so that any left over after the
    // gallery returns fall outside its frame.
    std::string s = "wait 2000\n";
    for (int i = 0; i < 12; ++i) s += "click 400 595\nwait 1000\n";
    return s;
  }

  // Points at the running MemoryMenu only during RunGallery's body, or the body of a test that
  // sets it itself.
  MemoryMenu* menu_ = nullptr;
  std::set<IKJob*> before_;
};

TEST_F(MenuGalleryScreenTest, CgPageViewerPansAndAClickAtTheReturnButtonOnlyAdvances) {
  // Keeps three numbers, 261 and 263 in group 26 and 270 in group 27, and marks only 263 seen: 1
  // seen of 3 gives 33 percent, and only group 26 is listed.
  KeepCgs({"261", "263", "270"});
  Global()->GetOrCreateLong("/cg/263")->Set(1);
  std::uint32_t percent = 0;
  std::int32_t listed = -1;
  // What the frames saw of the viewer and the buttons.
  std::vector<std::pair<std::uint32_t, std::int32_t>> xs;  // (time, x) while the viewer is up
  std::int32_t viewerWidth = 0;
  bool returnOn = false, tabsMoved = false;
  // Runs on every frame and records whether the return button or another tab ever came on, and the
  // viewer's width and x with the time while the viewer is visible.
  onFrame = [&](int) {
    if (!menu_) return;
    if (menu_->ReturnButton() && menu_->ReturnButton()->IsOn()) returnOn = true;
    if (menu_->Tab(0) && (menu_->Tab(0)->IsOn() || menu_->Tab(2)->IsOn())) tabsMoved = true;
    if (IKSpriteBg* viewer = menu_->Viewer(); viewer && viewer->IsVisible()) {
      viewerWidth = viewer->GetSize()[0];
      xs.emplace_back(plat::TimeMs(), static_cast<std::int32_t>(viewer->GetPosition()[0]));
    }
  };
  // The wheel step pans the 1600 px picture one step right, and the click at the return button's
  // place then closes the viewer, which must not also press the button underneath.
  const std::string script = "move 5 5\nscreen gallery\nwait 100\nshot gallery_cg\n" + ClickFirstItem() +
                             "screen gallery-viewer\nwheel -1\nwait 400\nshot gallery_viewer_pan\n"
                             "click-layer pic/parts/memory/memory.lyr %btn_common 3\n"
                             "screen gallery\nwait 100\nkey escape\n";
  // Read just after Open and before Run, while the page holds its first counts.
  const ScreenRun run = RunGallery(1, script, [&] {
    percent = menu_->CgPage()->GetPercent();
    listed = menu_->CgPage()->GetList()->GetCount();
  });
  onFrame = nullptr;
  EXPECT_EQ(run.error, "");
  EXPECT_FALSE(run.quit);
  EXPECT_EQ(percent, 33u);
  EXPECT_EQ(listed, 1) << "{261, 263} listed, {270} not";
  EXPECT_EQ(viewerWidth, 1600);
  ASSERT_FALSE(xs.empty());
  EXPECT_EQ(xs.front().second, -400);
  // One wheel step: from -400 to -480 within 300 ms of the first move, never past it.
  std::uint32_t began = 0, reached = 0;
  // Every x must stay within the one step from -400 to -480; began is the first frame that moved
  // off -400 and reached the first at -480, which must lie at most 300 ms apart.
  for (const auto& [t, x] : xs) {
    EXPECT_GE(x, -480);
    EXPECT_LE(x, -400);
    if (x != -400 && began == 0) began = t;
    if (x == -480 && reached == 0) reached = t;
  }
  ASSERT_NE(began, 0u);
  ASSERT_NE(reached, 0u);
  EXPECT_LE(reached - began, 300u);
  EXPECT_FALSE(returnOn) << "the click meant for the viewer latched the return button";
  EXPECT_FALSE(tabsMoved);
  ExpectPng(ShotPath("gallery_cg"), "screens/gallery_cg");
  ExpectPng(ShotPath("gallery_viewer_pan"), "screens/gallery_viewer_pan");

  // Escape left; the music was started once and goes on.
  EXPECT_EQ(sound_.Texts("music.Play"), std::vector<std::string>{kMenuMusic});
  EXPECT_TRUE(sound_.Texts("music.Stop").empty());
  ASSERT_NE(GetMusicMng(), nullptr);
  EXPECT_TRUE(GetMusicMng()->IsPlaying());
  FinishPendingFade();
  // One more frame after the fade so the removal of the gallery's jobs has taken effect before
  // they are counted.
  Frame();
  EXPECT_EQ(ScreenJobsLeft(), 0) << "no sprite of the gallery is left in the tree";
}

TEST_F(MenuGalleryScreenTest, ViewerShowsEachSeenVariantInTurnCentredAndANarrowOneJumpsToItsEnd) {
  // Groups 26 and 27 are kept; 270 and 272 are pointed at the narrow pictures written here, and
  // both are marked seen.
  KeepCgs({"261", "263", "270", "272"});
  // Every event picture of the sample covers the screen: two narrow ones made here.
  for (const int w : {600, 640}) {
    const std::string file = "cg/narrow" + std::to_string(w) + ".lyr";
    // Written 600 px tall, so only the width differs from the sample's full-screen pictures.
    WriteLyr((DataFolder("archive/pic") / file).string(), std::vector<std::uint32_t>(w * 600, 0xFF405878), w, 600, "");
    scenario_->GetTableCDB()->GetOrCreateString(("/cg/" + std::to_string(w == 600 ? 270 : 272) + "/filename").c_str())->Set(file.c_str());
  }
  Global()->GetOrCreateLong("/cg/270")->Set(1);
  Global()->GetOrCreateLong("/cg/272")->Set(1);
  std::vector<std::pair<std::int32_t, std::int32_t>> shown;  // (width, x) at each "gallery-viewer" mark
  std::int32_t lastX = 0;
  // Only a change of the mark's number counts as a new mark, so each "gallery-viewer" mark adds
  // one entry however many frames it stays the latest.
  std::uint64_t lastMark = LatestScreenMark().number;
  bool returnOn = false;
  onFrame = [&](int) {
    if (!menu_) return;
    if (menu_->ReturnButton() && menu_->ReturnButton()->IsOn()) returnOn = true;
    IKSpriteBg* viewer = menu_->Viewer();
    const ScreenMark mark = LatestScreenMark();
    if (mark.number != lastMark && mark.name == "gallery-viewer" && viewer)
      shown.emplace_back(viewer->GetSize()[0], static_cast<std::int32_t>(viewer->GetPosition()[0]));
    if (viewer) lastX = static_cast<std::int32_t>(viewer->GetPosition()[0]);
    lastMark = mark.number;
  };
  // In the viewer, a click at the return button's place moves on to the next seen variant, and
  // after the last one it goes back to the gallery.
  const std::string next = "wait 100\nclick-layer pic/parts/memory/memory.lyr %btn_common 3\n";
  const ScreenRun run = RunGallery(1, "screen gallery\n" + ClickFirstItem() + "screen gallery-viewer\n" + next +
                                          "screen gallery-viewer\nkey right\nwait 400\n" + next +
                                          "screen gallery\nkey escape\n");
  onFrame = nullptr;
  EXPECT_EQ(run.error, "");
  // 270 (600 px) then 272 (640 px), each centred.
  EXPECT_EQ(shown, (std::vector<std::pair<std::int32_t, std::int32_t>>{{600, 100}, {640, 80}}));
  // A picture narrower than 800 px has no steps, so the right key sends its goal straight to 800 -
  // 640 = 160.
  EXPECT_EQ(lastX, 160) << "the right key moves a narrow picture straight to 800 - 640";
  EXPECT_FALSE(returnOn) << "the clicks meant for the viewer latched the return button";
  FinishPendingFade();
}

TEST_F(MenuGalleryScreenTest, MusicPageStartsNothingAndPlaysTheClickedTitle) {
  // Title i's click point, from the pictures: the middle of its title image.
  ref_ptr<IKBg> layout = LoadImage(kLayout, 5);
  ref_ptr<IKBg> titles = LoadImage(kBgmPicture, 5);
  KivoRect bgm{0, 0, 0, 0}, text{0, 0, 0, 0};
  ASSERT_GE(GetBgLayerRect(layout.Get(), "%bgm", 0, &bgm), 0);
  ASSERT_GE(GetBgLayerRect(titles.Get(), "%text", 0, &text), 0);
  // A title button is the "%text" rectangle of the title picture grown by 8 in each direction; the
  // click lands in its middle, at the y that BgmButtonY gives for index i.
  const std::int32_t w = text.x1 - text.x0 + 8, h = text.y1 - text.y0 + 8;
  auto click = [&](std::int32_t i) {
    return "click " + std::to_string(bgm.x0 + w / 2) + " " +
           std::to_string(BgmButtonY(bgm.y0, bgm.y1 - bgm.y0, h, i) + h / 2) + "\nwait 300\n";
  };
  std::vector<std::string> playsAtOpen;
  bool title1OnAtOpen = false, placed = true, bothOn = false;
  std::int32_t current = -1;
  // Records the current title on every frame and whether titles 1 and 11 were ever on together,
  // the overlap expected during a switch.
  onFrame = [&](int) {
    if (!menu_ || !menu_->MusicPage()) return;
    BgmPage* page = menu_->MusicPage();
    current = page->Current();
    if (page->Button(1)->IsOn() && page->Button(11)->IsOn()) bothOn = true;
  };
  const ScreenRun run = RunScreen(
      [&] {
        MemoryMenu menu(MakeReplayScene);
        menu_ = &menu;
        menu.Open(2);
        BgmPage* page = menu.MusicPage();
        // Taken right after Open and before Run, so any play made while the page opens would show
        // here.
        playsAtOpen = sound_.Texts("music.Play");
        title1OnAtOpen = page->Button(1)->IsOn() && page->Current() == 1;
        // Each title button must sit at the left edge of "%bgm", at its BgmButtonY place, with the
        // grown size.
        for (std::int32_t i = 0; i < kBgmTitles; ++i) {
          const float* p = page->Button(i)->GetPosition();
          placed = placed && p[0] == bgm.x0 && p[1] == BgmButtonY(bgm.y0, bgm.y1 - bgm.y0, h, i) &&
                   page->Button(i)->GetSize()[0] == w && page->Button(i)->GetSize()[1] == h;
        }
        menu.Run();
        menu_ = nullptr;
      },
      // Title 12 on; title 12 off (the current one); on again; then title 10, whose piece the
      // table lacks.
      "screen gallery\nwait 100\n" + click(11) + "shot gallery_music\n" + click(11) + click(11) + click(9) + "key escape\n");
  onFrame = nullptr;
  EXPECT_EQ(run.error, "");
  EXPECT_TRUE(playsAtOpen.empty()) << "the page plays nothing when it opens";
  EXPECT_TRUE(title1OnAtOpen);
  EXPECT_TRUE(placed) << "titles at the left of \"%bgm\", spread down it, sized by \"%text\" + 8";
  EXPECT_TRUE(bothOn) << "the old title goes off on the frame after the new one came on";
  // The last click was on index 9, title 10, which stays current even though its piece has no file
  // name in the table.
  EXPECT_EQ(current, 9);
  // Title 12 plays piece 90 once; clicking it off and on again adds no play and no stop; title 10
  // plays with an empty name.
  EXPECT_EQ(sound_.Texts("music.Play"),
            (std::vector<std::string>{kMenuMusic, "music.Play music//BGM01.wav 1 0 0 0", "music.Play music// 0 0 0 0"}))
      << "title 12 plays piece 90 once; turning it off and on again neither stops nor restarts it";
  EXPECT_TRUE(sound_.Texts("music.Stop").empty());
  ExpectPng(ShotPath("gallery_music"), "screens/gallery_music");
  FinishPendingFade();
}

TEST_F(MenuGalleryScreenTest, ReplayRunsTheSceneAndComesBackOnTheSameTab) {
  // Marks the label read so that the scene page lists a scene for the first item; /cg/511 starts
  // at 0 so the replay's own CG can be seen.
  Global()->GetOrCreateLong("labels/ravela01")->Set(1);
  ASSERT_EQ(CdbLong(Global(), "/cg/511", 0), 0);
  std::int32_t tabAfter = -1;
  bool sceneSeen = false;
  onFrame = [&](int) {
    // The replayed scene is recognized by its tool menu's priority among the root jobs.
    for (IKJob* job : RootJobs())
      if (job->GetPriority() == kMemoryToolMenuPriority) sceneSeen = true;
  };
  const ScreenRun run = RunScreen(
      [&] {
        MemoryMenu menu(MakeReplayScene);
        menu_ = &menu;
        menu.Open(0);
        menu.Run();
        // Read after Run returns, so it shows the tab the gallery came back on after the replay.
        tabAfter = menu.CurrentTab();
        menu_ = nullptr;
      },
      "screen gallery\nwait 100\n" + ClickFirstItem() +
          ReplayClicks() +
          "screen gallery\nwait 100\nkey escape\n",
      40000);
  onFrame = nullptr;
  EXPECT_EQ(run.error, "");
  EXPECT_FALSE(run.quit);
  EXPECT_TRUE(sceneSeen) << "the replay ran under its tool menu";
  EXPECT_EQ(tabAfter, 0);
  EXPECT_NE(CdbLong(Global(), "/cg/511", 0), 0) << "the replayed page showed its event CG";
  const std::vector<std::string> plays = sound_.Texts("music.Play");
  EXPECT_NE(std::find(plays.begin(), plays.end(), kReplayMusic), plays.end());
  // The last play must be the menu music's return with 700 ms fades, not a later restart with 300
  // ms fades.
  EXPECT_EQ(plays.back(), kReplayMusic) << "the menu music again after the replay, with 700 ms fades";
  FinishPendingFade();
  Frame();
  EXPECT_EQ(ScreenJobsLeft(), 0);
}

TEST_F(MenuGalleryScreenTest, AQuitDuringTheReplayPassesOutWithTheTreeClean) {
  Global()->GetOrCreateLong("labels/ravela01")->Set(1);
  // The window closes three seconds into the replay: RunScreen reports a quit, and after one more
  // frame no gallery job or tool menu may remain.
  const ScreenRun run = RunGallery(0, "screen gallery\nwait 100\n" + ClickFirstItem() + "wait 3000\nclose\n");
  EXPECT_EQ(run.error, "");
  EXPECT_TRUE(run.quit);
  Frame();
  EXPECT_EQ(ScreenJobsLeft(), 0);
  for (IKJob* job : RootJobs()) EXPECT_NE(job->GetPriority(), kMemoryToolMenuPriority) << "the tool menu is gone";
}

TEST_F(MenuGalleryScreenTest, TitleCodeFiveResetsTheInterpreterAndOpensTheCgPage) {
  // A flag in the local data that only a reset of the interpreter removes; CdbLong then returns
  // its default of -1.
  scenario_->GetLocalCDB()->GetOrCreateLong("flags/left_over")->Set(7);
  bool cgShown = false, sceneHidden = false;
  // Records that a CG page was shown and a scene page hidden at some frame, so title code 5 opens
  // on the CG tab.
  onFrame = [&](int) {
    for (IKJob* job : RootJobs()) {
      if (auto* page = dynamic_cast<CgGalleryPage*>(job); page && page->IsVisible()) cgShown = true;
      if (auto* page = dynamic_cast<EventGalleryPage*>(job); page && !page->IsVisible()) sceneHidden = true;
    }
  };
  bool goOn = false;
  // Starts the fade with a captured picture, as the title leaves one, before the title code runs
  // the gallery.
  BeginSceneFade();  // the title leaves its picture captured
  const ScreenRun run = RunScreen([&] { goOn = gameApp_->RunTitleCode(kTitleMemory); }, "screen gallery\nkey escape\n");
  onFrame = nullptr;
  EXPECT_EQ(run.error, "");
  EXPECT_TRUE(goOn);
  EXPECT_TRUE(cgShown);
  EXPECT_TRUE(sceneHidden);
  EXPECT_EQ(CdbLong(scenario_->GetLocalCDB(), "flags/left_over", -1), -1) << "the interpreter was reset";
  EXPECT_EQ(sound_.Texts("music.Play"), std::vector<std::string>{kMenuMusic});
  FinishPendingFade();
  Frame();
  EXPECT_EQ(ScreenJobsLeft(), 0);
}

TEST_F(MenuGalleryScreenTest, ATabSwitchesPagesAndTheCurrentTabChangesNothing) {
  struct Seen {
    std::int32_t tab;
    bool tabsOn[3];
    bool pages[3];  // visible
    bool marked;
  };
  std::vector<Seen> atMarks;
  std::uint64_t lastMark = LatestScreenMark().number;
  // At each new "gallery" mark, records the current tab, which tabs are on, whether any tab is
  // marked, and which of the three pages is visible.
  onFrame = [&](int) {
    const ScreenMark mark = LatestScreenMark();
    if (menu_ && mark.number != lastMark && mark.name == "gallery") {
      Seen s{menu_->CurrentTab(), {}, {}, false};
      for (std::int32_t i = 0; i < 3; ++i) {
        s.tabsOn[i] = menu_->Tab(i)->IsOn();
        s.marked = s.marked || menu_->Tab(i)->GetMark();
      }
      s.pages[0] = menu_->ScenePage()->IsVisible();
      s.pages[1] = menu_->CgPage()->IsVisible();
      s.pages[2] = menu_->MusicPage()->IsVisible();
      atMarks.push_back(s);
    }
    lastMark = mark.number;
  };
  const std::string tab = "click-layer pic/parts/memory/memory.lyr %btn_common ";
  // Opening on tab 1 gives the first mark; tab 2 gives the second; clicking tab 2 again makes no
  // change and no mark; tab 0 gives the third, so exactly three.
  const ScreenRun run = RunGallery(1, "move 5 5\nscreen gallery\n" + tab + "2\nscreen gallery\nwait 100\n" + tab +
                                          "2\nwait 1000\n" + tab + "0\nscreen gallery\nkey escape\n");
  onFrame = nullptr;
  EXPECT_EQ(run.error, "");
  ASSERT_EQ(atMarks.size(), 3u) << "clicking the current tab again makes no change";
  EXPECT_EQ(atMarks[1].tab, 2);
  EXPECT_TRUE(atMarks[1].tabsOn[2]);
  EXPECT_FALSE(atMarks[1].tabsOn[1]) << "the old tab is switched off";
  EXPECT_TRUE(atMarks[1].pages[2]);
  EXPECT_FALSE(atMarks[1].pages[1]);
  EXPECT_FALSE(atMarks[1].marked) << "the tabs are unmarked after the change";
  EXPECT_EQ(atMarks[2].tab, 0);
  EXPECT_TRUE(atMarks[2].pages[0]);
  EXPECT_FALSE(atMarks[2].pages[2]);
  EXPECT_FALSE(atMarks[2].tabsOn[2]);
  FinishPendingFade();
}

TEST_F(MenuGalleryScreenTest, BadTableEntriesLeaveGroupsOutAndAMissingPictureShowsNothing) {
  KeepCgs({"261", "263", "270", "272"});
  IKCDBNode* tables = scenario_->GetTableCDB();
  Global()->GetOrCreateLong("/cg/263")->Set(1);
  // 263 stays seen but points at a file that does not exist, so opening it shows an empty viewer
  // of width 0.
  tables->GetOrCreateString("/cg/263/filename")->Set("cg/none.lyr");
  Global()->GetOrCreateLong("/cg/272")->Set(1);
  // Group 27 has 272 seen, but its first number 270 has an empty thumbnail text, which leaves the
  // whole group out of the list.
  tables->GetOrCreateString("/cg/270/thumbnail")->Set("");  // the group's first number has no thumbnail
  std::int32_t listed = -1, scenes = -1;
  std::uint32_t scenePercent = 99;
  std::vector<std::int32_t> widths;
  std::uint64_t lastMark = LatestScreenMark().number;
  onFrame = [&](int) {
    const ScreenMark mark = LatestScreenMark();
    if (menu_ && mark.number != lastMark && mark.name == "gallery-viewer" && menu_->Viewer())
      widths.push_back(menu_->Viewer()->GetSize()[0]);
    lastMark = mark.number;
  };
  const ScreenRun run = RunGallery(1,
                                   "screen gallery\n" + ClickFirstItem() +
                                       "screen gallery-viewer\nwait 100\nclick 400 300\nscreen gallery\nkey escape\n",
                                   [&] {
                                     // With no label read, the scene page lists nothing and its
                                     // percentage stays 0.
                                     listed = menu_->CgPage()->GetList()->GetCount();
                                     scenes = menu_->ScenePage()->GetList()->GetCount();
                                     scenePercent = menu_->ScenePage()->GetPercent();
                                   });
  onFrame = nullptr;
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(listed, 1) << "{270, 272} seen but without a thumbnail text: left out";
  EXPECT_EQ(widths, std::vector<std::int32_t>{0}) << "the missing picture leaves the viewer empty";
  EXPECT_EQ(scenes, 0);
  EXPECT_EQ(scenePercent, 0u) << "no scene read";
  FinishPendingFade();
}

class MenuGalleryPagesTest : public MenuScreenTest {};

TEST_F(MenuGalleryPagesTest, OpenTakes300MsAndCloseEndsAfter600) {
  // Updates are given the milliseconds since the effect was requested: "open" eases opacity from 0
  // to 255 over 300 ms and is still running at 299.
  ref_ptr<EventGalleryPage> page(new EventGalleryPage());
  page->RequestEffect("open");
  page->UpdateEffect(0);
  EXPECT_EQ(page->GetOpacity(), 0);
  page->UpdateEffect(150);
  EXPECT_EQ(page->GetOpacity(), EaseByte(1, 300, 150, 0, 255));
  page->UpdateEffect(299);
  EXPECT_TRUE(page->IsEffectRunning());
  page->UpdateEffect(300);
  EXPECT_FALSE(page->IsEffectRunning());
  EXPECT_EQ(page->GetOpacity(), 255);

  // "close" holds full opacity for 200 ms, eases to 0 from 200 to 600 ms, and sets the mark while
  // it runs.
  page->RequestEffect("close");
  page->UpdateEffect(199);
  EXPECT_EQ(page->GetOpacity(), 255) << "held for 200 ms";
  EXPECT_TRUE(page->GetMark());
  page->UpdateEffect(400);
  EXPECT_EQ(page->GetOpacity(), EaseByte(1, 400, 200, 255, 0));
  page->UpdateEffect(599);
  EXPECT_TRUE(page->IsEffectRunning());
  page->UpdateEffect(600);
  EXPECT_FALSE(page->IsEffectRunning());
  EXPECT_EQ(page->GetOpacity(), 0);
  // An idle update clears the mark, unless HoldMark(true) keeps it across idle frames.
  page->UpdateEffect(0);
  EXPECT_FALSE(page->GetMark()) << "an idle frame clears the mark";
  page->HoldMark(true);
  page->UpdateEffect(0);
  EXPECT_TRUE(page->GetMark()) << "unless the screen holds it";

  // The music page's close also ends at 600 ms with opacity 0.
  ref_ptr<BgmPage> music(new BgmPage());
  music->RequestEffect("close");
  music->UpdateEffect(599);
  EXPECT_TRUE(music->IsEffectRunning());
  music->UpdateEffect(600);
  EXPECT_FALSE(music->IsEffectRunning());
  EXPECT_EQ(music->GetOpacity(), 0);
}

}  // namespace
