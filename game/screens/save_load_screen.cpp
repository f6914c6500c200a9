/*
 * Runs the save and load screen as a modal loop on the main thread. All sprites hang below one
 * background sprite, which a guard detaches on every way out, the quit exception included. Each
 * page gets its own SaveSlotList. Each frame the loop does four things in turn: it refreshes the
 * info panel from the list's focused record, acts on a confirmed slot after a yes or no question,
 * switches pages when another page's toggle is on, and stops on the close button. Leaving fades
 * the screen out and saves the global data.
 */
#include "game/screens/save_load_screen.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "adv/scenario/scenario.h"
#include "engine/data/open_file_stream.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/image/bg_info.h"
#include "engine/graphics/widgets/basic_slider.h"
#include "engine/interfaces/input.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/services/output.h"
#include "game/screens/save_info_panel.h"
#include "game/screens/save_slot_list.h"
#include "game/shell/common_button.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/parts_button.h"
#include "game/shell/screen_mark.h"
#include "game/shell/yes_no_dialog.h"

namespace {

constexpr std::int32_t kImageMode = 5;
constexpr char kScreenPicture[] = "pic/parts/save/save.lyr";
constexpr char kSaveTitlePicture[] = "pic/parts/save/ttl_save.lyr";
constexpr char kLoadTitlePicture[] = "pic/parts/save/ttl_load.lyr";
constexpr char kClosePicture[] = "pic/parts/save/btn_close.lyr";
constexpr char kPagePicture[] = "pic/parts/save/btn_page.lyr";
constexpr char kBarPicture[] = "pic/parts/save/scr_bar.lyr";
constexpr char kKnobPicture[] = "pic/parts/save/scr_pick.lyr";
constexpr char kUpPicture[] = "pic/parts/save/scr_up.lyr";
constexpr char kDownPicture[] = "pic/parts/save/scr_down.lyr";
constexpr char kSlotFormat[] = "save/data%03d.sav";
constexpr char kHistoryGroup[] = "history";
constexpr char kAutosaveGroup[] = "autosave";
constexpr char kAskOverwrite[] = "上書きセーブしてもよろしいですか？";
constexpr char kAskSave[] = "セーブしてもよろしいですか？";
constexpr char kAskLoad[] = "ロードしてもよろしいですか？";

constexpr std::int32_t kSaveMode = 0;
constexpr std::int32_t kLoadMode = 1;
constexpr std::int32_t kNumberedPages = 5;
constexpr std::int32_t kAllPages = 7;
constexpr std::int32_t kHistoryPage = 5;
constexpr std::int32_t kSlotsPerPage = 10;
constexpr std::int32_t kBackgroundPriority = 1000;
constexpr std::int32_t kSliderPriority = 1;
constexpr std::int32_t kQuestionPriority = 100000;
constexpr std::int32_t kFocusMargin = 14;
constexpr std::int32_t kScrollRows = 3;
constexpr std::int32_t kPageFadeMs = 200;
constexpr std::int32_t kLeaveFadeMs = 400;

// Only the list exists on save pages and numbered load pages; the slider and the scroll buttons
// are made only for load mode's group pages, 5 and 6.
struct SaveScreenPage {
  ref_ptr<KivoBasicSlider> slider;
  ref_ptr<CommonButton> up, down;
  ref_ptr<SaveSlotList> list;
};

// Takes the screen out of the tree however the function is left, the quit included; everything
// else hangs below the background.
class BackgroundGuard final {
 public:
  explicit BackgroundGuard(IKSpriteBg* background) : background_(background) {}
  BackgroundGuard(const BackgroundGuard&) = delete;
  BackgroundGuard& operator=(const BackgroundGuard&) = delete;
  // Detaches only when still attached: after the normal exit the background is already out, and
  // during a quit it takes the whole screen out of the tree.
  ~BackgroundGuard() {
    if (background_ && background_->HasParent()) background_->Detach();
  }

 private:
  ref_ptr<IKSpriteBg> background_;
};

void PlaceAt(IKSprite* sprite, const KivoRect& r) {
  if (sprite) sprite->SetPosition(r.x0, r.y0, 0);
}

void PlaceAndSize(IKSprite* sprite, const KivoRect& r) {
  if (!sprite) return;
  sprite->SetSize(r.x1 - r.x0, r.y1 - r.y0);
  sprite->SetPosition(r.x0, r.y0, 0);
}

// Page k covers the files numbered k*10+1 through k*10+10; page 2, for example, yields
// "save/data021.sav" to "save/data030.sav".
std::vector<std::string> PageFiles(std::int32_t page) {
  std::vector<std::string> names;
  for (std::int32_t i = 1; i <= kSlotsPerPage; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, kSlotFormat, kSlotsPerPage * page + i);
    names.emplace_back(name);
  }
  return names;
}

ref_ptr<CommonButton> Button(IKBg* picture, std::int32_t parts, std::int32_t type) {
  return ref_ptr<CommonButton>(new CommonButton(picture, parts, type, true));
}

void ShowPage(SaveScreenPage& page, bool shown) {
  for (IKSprite* s : {static_cast<IKSprite*>(page.list.Get()), static_cast<IKSprite*>(page.slider.Get()),
                      static_cast<IKSprite*>(page.up.Get()), static_cast<IKSprite*>(page.down.Get())})
    if (s) s->SetVisible(shown ? 1 : 0);
}

// Reacts to the cancel key's release, not its press, and never while a focus lock is held.
bool CancelReleased(IKRootJob* root) {
  if (root->GetFocusLock()) return false;
  IKInput* input = GetInput();
  return input && (input->GetKeyState(kScenarioCancelKey) & KIVO_KEYSTATE_RELEASED) != 0;
}

}  // namespace

bool OpenSaveLoadScreen(std::int32_t mode) {
  IKRootJob* root = GetRootJob();
  IKScenario* engine = GetAdvEngine();
  // Returns true, as for a plain exit, so the caller does not restart the run from a pending load.
  if (!root || !engine) {
    ReportError("%s", "OpenSaveLoadScreen: ルートジョブかシナリオがありません");
    return true;
  }
  // Load mode has 7 pages and save mode 5; the loops below touch only the first pageCount entries
  // of the arrays.
  const std::int32_t pageCount = mode == kLoadMode ? kAllPages : kNumberedPages;

  ref_ptr<IKBg> screen = LoadImage(kScreenPicture, kImageMode);
  KivoBgInfo info(screen.Get());
  ref_ptr<IKSpriteBg> background = CreateSpriteBg();
  if (!background) return true;
  if (screen) background->SetImage(screen.Get());
  // From here on, anything added to the background leaves the tree with it.
  BackgroundGuard guard(background.Get());

  ref_ptr<IKSpriteBg> title;
  if (mode == kSaveMode || mode == kLoadMode) {
    title = CreateSpriteBg();
    ref_ptr<IKBg> picture = LoadImage(mode == kSaveMode ? kSaveTitlePicture : kLoadTitlePicture, kImageMode);
    if (title) {
      if (picture) title->SetImage(picture.Get());
      PlaceAt(title.Get(), LayerRect(info, mode == kSaveMode ? "%ttl_save" : "%ttl_load", 0));
      background->AddChild(title.Get(), 0);
    }
  }

  ref_ptr<IKBg> closePicture = LoadImage(kClosePicture, kImageMode);
  ref_ptr<CommonButton> close = Button(closePicture.Get(), 0, KivoUIButton::kMomentary);
  PlaceAt(close.Get(), LayerRect(info, "%close", 0));
  background->AddChild(close.Get(), 0);

  ref_ptr<IKBg> pagePicture = LoadImage(kPagePicture, kImageMode);
  std::array<ref_ptr<CommonButton>, kAllPages> pageButtons;
  for (std::int32_t k = 0; k < pageCount; ++k) {
    // Button k uses frame k of the page picture; as a toggle it stays on until the loop turns it
    // off.
    pageButtons[k] = Button(pagePicture.Get(), k, KivoUIButton::kToggle);
    PlaceAt(pageButtons[k].Get(), LayerRect(info, "%page", k));
    background->AddChild(pageButtons[k].Get(), 0);
  }

  const KivoRect listRect = LayerRect(info, "%list", 0);
  const NavigationLinks listLinks{KIVO_NAV_SEARCH, KIVO_NAV_SEARCH_DOWN, 0, 0, 0};
  const NavigationLinks noLinks{0, 0, 0, 0, 0};
  std::array<SaveScreenPage, kAllPages> pages;
  for (std::int32_t k = 0; k < pageCount; ++k) {
    SaveScreenPage& page = pages[k];
    // The five numbered pages read fixed file names; page 5 lists the "history" group and page 6
    // the "autosave" group.
    if (k < kNumberedPages)
      page.list = SaveSlotList::LoadPage(PageFiles(k), k);
    else
      page.list = SaveSlotList::LoadGroup(k == kHistoryPage ? kHistoryGroup : kAutosaveGroup);
    PlaceAndSize(page.list.Get(), listRect);
    page.list->SetSaveMode(mode == kSaveMode);
    page.list->SetFocusMargin(kFocusMargin);
    // Only the group pages get the second scroll axis, since a numbered page always has exactly
    // ten slots.
    page.list->SetScrollAxes(false, k >= kNumberedPages);
    page.list->SetNavigation(&listLinks);
    page.list->SetVisible(0);
    background->AddChild(page.list.Get(), 0);
    // Save mode and numbered pages stop here, with no slider and no scroll buttons.
    if (mode != kLoadMode || k < kNumberedPages) continue;

    ref_ptr<IKBg> bar = LoadImage(kBarPicture, kImageMode);
    ref_ptr<IKBg> knob = LoadImage(kKnobPicture, kImageMode);
    ref_ptr<PartsButton> barParts(new PartsButton(bar.Get(), 0, FrameTable{0, 0, 0, 0, -1, -1}, true));
    ref_ptr<SimplePartsButton> knobParts(new SimplePartsButton(knob.Get(), 0, true));
    page.slider = ref_ptr<KivoBasicSlider>(new KivoBasicSlider(barParts.Get(), knobParts.Get(), false));
    PlaceAndSize(page.slider.Get(), LayerRect(info, "%scroll", 0));
    page.slider->SetRangeYFloat(100.0f, 0.0f, 0.0f);
    page.slider->SetVisible(0);
    background->AddChild(page.slider.Get(), kSliderPriority);
    // Couples the slider to the list, so each follows the other's scrolling.
    page.list->AddSlider(page.slider.Get(), true);

    ref_ptr<IKBg> upPicture = LoadImage(kUpPicture, kImageMode);
    ref_ptr<IKBg> downPicture = LoadImage(kDownPicture, kImageMode);
    page.up = Button(upPicture.Get(), 0, KivoUIButton::kMomentary);
    page.down = Button(downPicture.Get(), 0, KivoUIButton::kMomentary);
    const struct {
      KivoBasicButton* button;
      const char* layer;
      std::int32_t rows;
    } scrollers[] = {{page.up.Get(), "%up", -kScrollRows}, {page.down.Get(), "%down", kScrollRows}};
    for (const auto& s : scrollers) {
      PlaceAt(s.button, LayerRect(info, s.layer, 0));
      page.list->AddScrollButton(s.button, s.rows, 0, 0);
      s.button->SetNavigation(&noLinks);
      s.button->SetVisible(0);
      background->AddChild(s.button, 0);
    }
    // The slider's first link leads to the page button just before this page's: page 6's slider
    // links to button 5.
    const NavigationLinks sliderLinks{NavigationLinks::Link(pageButtons[k - 1].Get()), KIVO_NAV_SEARCH, 0, 0, 0};
    page.slider->SetNavigation(&sliderLinks);
  }

  // The panel is created now but attached only once a focused record first appears.
  ref_ptr<SaveInfoPanel> panel(new SaveInfoPanel(screen.Get()));

  // Everything changed between BeginSceneFade and RunCrossFade appears as one 200 ms cross fade;
  // the StepFrame lets the background enter the tree before page 0 is shown.
  BeginSceneFade();
  root->AddChild(background.Get(), kBackgroundPriority);
  StepFrame();
  std::int32_t current = 0;
  pages[0].list->ApplyDataIndex();
  pages[0].list->FocusNewest();
  ShowPage(pages[0], true);
  pageButtons[0]->SetOn(true);
  RunCrossFade(kPageFadeMs);

  MarkScreen(mode == kSaveMode ? kSaveScreenMark : kLoadScreenMark);
  bool result = true;
  bool historySaved = false;
  // The panel is redrawn when the focus moves or when the record's read count changes. After a
  // save, reads goes from 1 to 2 once the file is read again, and the panel redraws then.
  const SaveDataRecord* shown = nullptr;
  std::uint32_t shownReads = 0;
  for (;;) {
    bool handled = false;
    SaveSlotList* list = pages[current].list.Get();

    // The panel follows the focus, and a record read again after a save.
    SaveDataRecord* focused = list->GetFocusedRecord();
    if (focused && (focused != shown || focused->reads != shownReads)) {
      if (!panel->HasParent()) background->AddChild(panel.Get(), 0);
      // A record whose file was not read hides the panel through a null node.
      panel->Show(focused->exists ? focused->info.Get() : nullptr, focused->slotNumber,
                  focused->thumbnail.Get());
      shown = focused;
      shownReads = focused->reads;
    }

    if (SaveDataRecord* confirmed = list->GetConfirmedRecord()) {
      // Opening the stream is how the code tests whether the slot's file exists.
      ref_ptr<IKStream> stream = OpenFileStream(confirmed->fileName.c_str());
      bool leave = false;
      if (mode == kSaveMode) {
        // In save mode the stream only chooses the question; it is released before SaveFile writes
        // the same file.
        const bool there = static_cast<bool>(stream);
        stream.Release();
        if (ConfirmYesNo(there ? kAskOverwrite : kAskSave, 0, kQuestionPriority, nullptr) &&
            SUCCEEDED(engine->SaveFile(confirmed->fileName.c_str(), nullptr))) {
          // The "history" group gets one save per visit, after the first save that succeeds; later
          // saves in the same visit skip it.
          if (!historySaved) {
            engine->SaveToGroup(kHistoryGroup);
            historySaved = true;
          }
          // Marks the record as saved into, which the record type documents as a request to read
          // it again.
          confirmed->saved = true;
        }
      } else if (stream && confirmed->exists) {
        // Only a file whose preview was read is ever loaded.
        if (ConfirmYesNo(kAskLoad, 0, kQuestionPriority, nullptr)) {
          // The interpreter takes the stream as its pending load, and false tells the caller to
          // restart the run. The break skips SetConfirmed and the release, and the local still
          // holds the stream until the function returns.
          engine->SetPendingLoad(stream.Get());
          result = false;
          leave = true;
        }
      }
      if (leave) break;
      // Clears the confirmation whatever the answer was, so the same slot is not handled again
      // next frame.
      list->SetConfirmed(-1);
      stream.Release();
      handled = true;
    }

    for (std::int32_t k = 0; k < pageCount; ++k) {
      // The first other page whose toggle is on wins; turning the old one off keeps a single
      // toggle on at a time.
      if (k == current || !pageButtons[k]->IsOn()) continue;
      BeginSceneFade();
      ShowPage(pages[current], false);
      pageButtons[current]->SetOn(false);
      current = k;
      pages[k].list->ApplyDataIndex();
      pages[k].list->FocusNewest();
      ShowPage(pages[k], true);
      pageButtons[k]->SetOn(true);
      RunCrossFade(kPageFadeMs);
      handled = true;
      break;
    }

    // A cancel release only sets the close button, so the loop leaves on the next pass, after one
    // more frame.
    if (close->IsOn()) break;
    if (CancelReleased(root)) close->SetOn(true);
    StepFrame();
    // Focus goes back to the list after a dialog or a page change, once the frame has run.
    if (handled) pages[current].list->SetFocus();
  }

  BeginSceneFade();
  // Detached by hand inside the fade; the guard then finds it out of the tree and does nothing.
  background->Detach();
  RunCrossFade(kLeaveFadeMs);
  // Runs on every normal exit, whether the player closed the screen or chose a load.
  engine->SaveGlobalData();
  return result;
}
