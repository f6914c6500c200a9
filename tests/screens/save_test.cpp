/*
 * Implements the save-screen fixture on top of the menu kit. SetUp pins TZ to UTC before the base
 * fixture starts, and TearDown restores it after the base has been torn down, so saved file dates
 * format the same on any host. SaveAt and RunFromPage drive the real scenario interpreter through
 * RunScreen, with per-frame work done in the onFrame hook. Walk collects each job's children
 * before recursing, and the header's Find and FindAll are built on it. AnswerQuestions and
 * SinceMark keep state in members across frames, so they must be called once on every frame from
 * onFrame.
 */
#include "tests/screens/save_test.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "adv/scenario/scenario.h"
#include "engine/data/cdb_values.h"
#include "engine/graphics/image/bg_info.h"
#include "engine/runtime/app/app_manager.h"
#include "game/app/game_scene.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/screen_mark.h"
#include "game/shell/yes_no_dialog.h"
#include "platform/event_injection.h"

namespace fs = std::filesystem;

// The previous TZ is remembered, including whether it was set at all, so TearDown can restore
// exactly that. tzset makes the C library reread the variable, and the base SetUp runs only
// afterwards, so the base fixture already starts under UTC.
void SaveScreenTest::SetUp() {
  const char* tz = std::getenv("TZ");
  hadTz_ = tz != nullptr;
  if (tz) savedTz_ = tz;
  setenv("TZ", "UTC", 1);
  tzset();
  MenuScreenTest::SetUp();
}

// onFrame is cleared first so that no test's hook runs during the base teardown. TZ is restored
// last, and it is unset if it was absent before; tzset applies the change.
void SaveScreenTest::TearDown() {
  onFrame = nullptr;
  MenuScreenTest::TearDown();
  if (hadTz_)
    setenv("TZ", savedTz_.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// Depth-first preorder: a parent is visited before its children. The children are copied out
// between BeginChildren and EndChildren, so the enumerator is closed before any visit or recursion
// runs. Each child is then walked in the order NextChild gave it, and Find's "first in tree order"
// depends on this order.
void SaveScreenTest::Walk(IKJob* job, const std::function<void(IKJob*)>& visit) {
  if (!job) return;
  visit(job);
  KivoJobEnum* it = job->BeginChildren();
  std::vector<IKJob*> children;
  while (IKJob* child = job->NextChild(it)) children.push_back(child);
  job->EndChildren(it);
  for (IKJob* child : children) Walk(child, visit);
}

// The ref_ptr keeps the scene alive for the whole run. settled counts only the frames on which the
// page text contains marker, and it is not reset if another page comes in between. The save
// therefore happens on the 150th such frame. If the marker never appears, the 3000-frame limit
// ends the run, and the final EXPECT reports this together with the run's error.
void SaveScreenTest::SaveAt(const char* label, const char* marker, const std::vector<std::string>& paths,
                            const std::vector<const char*>& groups, const std::function<void()>& beforeSave) {
  ref_ptr<GameScene> scene(new GameScene(0));
  int settled = 0;
  bool saved = false;
  // saved stops the hook from doing anything again after Quit, because more frames can still run
  // before RunScreen returns.
  onFrame = [&](int) {
    if (saved) return;
    const char* text = CdbString(scenario_->GetPageNode(), "text/text", "");
    if (!std::strstr(text, marker)) return;
    // The page's fades and reveal are over well before this.
    if (++settled < 150) return;
    // beforeSave runs after the page has settled but before any write, so each save records
    // whatever it changes.
    if (beforeSave) beforeSave();
    // A failure on one path or group is reported with its name and does not stop the other saves.
    for (const std::string& path : paths) EXPECT_EQ(scenario_->SaveFile(path.c_str(), nullptr), S_OK) << path;
    for (const char* group : groups) EXPECT_EQ(scenario_->SaveToGroup(group), S_OK) << group;
    saved = true;
    KivoAppManager::GetCurrentApp()->Quit(0);
  };
  const ScreenRun run = RunScreen(
      [&] {
        scenario_->Reset(label);
        scene->Open();
        scenario_->Play(scene.Get());
      },
      "", 3000);
  // The hook refers to locals of this call, so it is cleared before they go out of scope. The
  // scene is closed only if the run left it open.
  onFrame = nullptr;
  if (scene->IsOpen()) scene->Close();
  FinishPendingFade();
  // Back to a state with no page, as at the title.
  if (resetAfterSave_) scenario_->Reset(nullptr);
  EXPECT_TRUE(saved) << "no page with its marker within the run of " << label << " (" << run.error << ")";
}

// Builds a UTC calendar time (tm_year counts from 1900) and converts it with timegm, which ignores
// TZ. The month argument is 1-based and is shifted to tm's 0-based field. The access and
// modification times are both set, with zero nanoseconds. If utimensat fails, the fatal assertion
// returns only from this helper.
void SaveScreenTest::SetTime(const std::string& path, int month, int day, int hour, int minute) {
  tm t{};
  t.tm_year = 105;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  const time_t when = timegm(&t);
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Names are relative to the working directory and sorted as strings, so creation order is
// recovered only as far as the names sort that way. If savestream is missing, directory_iterator
// throws.
std::vector<std::string> SaveScreenTest::StreamFiles() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator("savestream")) names.push_back("savestream/" + e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The first visible list in tree order wins, and any later visible list is ignored.
SaveSlotList* SaveScreenTest::ShownList() {
  for (SaveSlotList* list : FindAll<SaveSlotList>())
    if (list->IsVisible()) return list;
  return nullptr;
}

// The %list layer gives the top-left of the first cell, and %grid gives one cell's size. Slots lie
// two to a row: i % 2 picks the column and i / 2 the row. For example, with a 200 by 60 cell, slot
// 3 is at column 1, row 1, and its centre is (list.x0 + 200 + 96, list.y0 + 60 + 28).
KivoPoint SaveScreenTest::SlotCentre(int i) {
  ref_ptr<IKBg> screen = LoadImage("pic/parts/save/save.lyr", 5);
  KivoRect list{0, 0, 0, 0}, grid{0, 0, 0, 0};
  EXPECT_GE(GetBgLayerRect(screen.Get(), "%list", 0, &list), 0);
  EXPECT_GE(GetBgLayerRect(screen.Get(), "%grid", 0, &grid), 0);
  const int cw = grid.x1 - grid.x0, ch = grid.y1 - grid.y0;
  // A slot is its cell less 8 by 3 pixels, from the cell's corner.
  return KivoPoint{list.x0 + (i % 2) * cw + (cw - 8) / 2, list.y0 + (i / 2) * ch + (ch - 3) / 2};
}

// Records the frame on which each new mark number is first seen and measures from it; mark number
// 0 means no mark yet. For example, a mark first seen at frame 40 gives 0 at frame 40 and 5 at
// frame 45. A newer mark restarts the count.
int SaveScreenTest::SinceMark(int frame) {
  const ScreenMark mark = LatestScreenMark();
  if (mark.number == 0) return -1;
  if (mark.number != markNumber_) {
    markNumber_ = mark.number;
    markFrame_ = frame;
  }
  return frame - markFrame_;
}

// The caller owns the scene and may reuse it. Unlike SaveAt, the interpreter is not reset after
// the run.
ScreenRun SaveScreenTest::RunFromPage(GameScene* scene, const char* page, const std::string& script, int maxFrames) {
  const ScreenRun run = RunScreen(
      [&] {
        scenario_->Reset(page);
        scene->Open();
        scenario_->Play(scene);
      },
      script, maxFrames);
  if (scene->IsOpen()) scene->Close();
  return run;
}

// Because of the short-circuit, only frames showing pageText advance the counter. The request is
// posted on exactly the 120th such frame. The counter then keeps climbing past 120, so the
// function returns true only once.
bool SaveScreenTest::RequestSaveOnPage(const char* pageText, int* settled) {
  if (!std::strstr(CdbString(scenario_->GetPageNode(), "text/text", ""), pageText) || ++*settled != 120) return false;
  scenario_->Request("save", "");
  return true;
}

// Each newly appearing dialog counts as one question. On any frame with no dialog, questionSeen_
// goes back to -1, so the next dialog takes the next queued answer. n counts the frames since the
// current dialog appeared.
void SaveScreenTest::AnswerQuestions(int frame) {
  YesNoDialog* dialog = Find<YesNoDialog>();
  if (!dialog) {
    questionSeen_ = -1;
    return;
  }
  if (questionSeen_ < 0) {
    questionSeen_ = frame;
    questions_.push_back(dialog->Question());
    answer_ = answers_.empty() ? Answer::kNone : answers_.front();
    if (!answers_.empty()) answers_.pop_front();
  }
  const int n = frame - questionSeen_;
  // Yes is a mouse click timed from the dialog's appearance: a move to (1,1) at frame 26, a move
  // to the button's centre at 30, a press at 32 and a release at 33. If the dialog has no yes
  // button, nothing is injected.
  if (answer_ == Answer::kYes && dialog->YesButton()) {
    if (n == 26) plat::InjectMouseMove(1, 1);
    if (n == 30) {
      // The button's centre on the screen: its place within the dialog's.
      const float* d = dialog->GetPosition();
      const float* b = dialog->YesButton()->GetPosition();
      const std::int32_t* s = dialog->YesButton()->GetSize();
      plat::InjectMouseMove(static_cast<int>(d[0] + b[0]) + s[0] / 2, static_cast<int>(d[1] + b[1]) + s[1] / 2);
    }
    if (n == 32) plat::InjectButton(0, true);
    if (n == 33) plat::InjectButton(0, false);
  } else if (answer_ == Answer::kNo) {
    // No is key 27 pressed at frame 30 and released at 32. kNone injects nothing and leaves the
    // dialog open.
    if (n == 30) plat::InjectKey(27, true);
    if (n == 32) plat::InjectKey(27, false);
  }
}
