/*
 * Runs the gallery screen. Open builds the background, the frame, three tabs, the return button
 * and the three pages, and adds them to the root job under a cross-fade. Run then steps frames
 * until the cancel key or the return button: each frame it may replay an unlocked scene, open the
 * CG viewer for a group with any seen picture, or switch pages by tab. Replay closes the whole
 * screen, plays a label in a fresh scene with a tool menu, and reopens on the same tab. ShowGroup
 * holds input, fades the CG page out, shows each seen picture, lets PanLoop pan it, and then fades
 * the page back in. Each change sits between BeginSceneFade and RunCrossFade.
 */
#include "game/screens/memory_menu.h"

#include <string>

#include "adv/scenario/scenario.h"
#include "adv/scene/scene_closer.h"
#include "engine/data/cdb_values.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/interfaces/input.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/services/counter.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/parts_button.h"
#include "game/shell/screen_mark.h"
#include "game/shell/tool_menu.h"
#include "game/shell/window_guard.h"

namespace {

constexpr char kTabPicture[] = "pic/parts/memory/btn_memories.lyr";
constexpr char kReturnPicture[] = "pic/parts/memory/btn_memory_return.lyr";
// The scenario interpreter's cancel key (Escape, the right button).
constexpr std::int32_t kScenarioCancel = 0x10000020;
// Panning right is triggered by one wheel direction or by either of two key codes.
constexpr std::int32_t kPanRightKeys[] = {KIVO_VK_WHEEL_TOWARDS, 39, 40};
constexpr std::int32_t kPanLeftKeys[] = {KIVO_VK_WHEEL_AWAY, 37, 38};

// Tabs and the return button are all made this way: a part of the picture in a latch button placed
// at the rectangle's corner; Run reads both through their on state.
ref_ptr<KivoBasicButton> LatchButton(IKBg* picture, std::int32_t partsIndex, const KivoRect& at) {
  ref_ptr<SimplePartsButton> parts(new SimplePartsButton(picture, partsIndex, true));
  ref_ptr<KivoBasicButton> button(new KivoBasicButton(parts.Get(), KivoUIButton::kLatch, false));
  button->SetPosition(at.x0, at.y0, 0);
  return button;
}

template <class T>
void Drop(ref_ptr<T>& p) {
  if (p) p->Detach();
  p.Release();
}

bool AnyTriggered(IKInput* input, const std::int32_t (&keys)[3]) {
  for (const std::int32_t k : keys)
    if (input->IsKeyTriggered(k)) return true;
  return false;
}

}  // namespace

MemoryMenu::MemoryMenu(ReplaySceneMaker makeScene) : makeScene_(makeScene) {}

MemoryMenu::~MemoryMenu() {
  // A quit may have left the screen open: nothing of it stays in the tree.
  MemoryMenu::Close();
  // Close does not drop the viewer, so the destructor drops it here.
  Drop(viewer_);
}

CommonWindow* MemoryMenu::Page(std::int32_t i) const {
  switch (i) {
    case 0: return scenePage_.Get();
    case 1: return cgPage_.Get();
    case 2: return musicPage_.Get();
    default: return nullptr;
  }
}

// A tab outside 0 to 2 turns no tab on, so no page is shown, yet currentTab_ still takes that
// value.
void MemoryMenu::Open(std::int32_t tab) {
  IKRootJob* root = GetRootJob();
  background_ = CreateSpriteBg();
  if (background_) {
    ref_ptr<IKBg> picture = LoadImage(kMemoryBackground, 5);
    if (picture) background_->SetImage(picture.Get());
  }
  ref_ptr<IKBg> layout = LoadImage(kMemoryPicture, 5);
  frame_ = CreateSpriteBg();
  if (frame_ && layout) {
    const KivoRect win = LayerRect(layout.Get(), "win", 0);
    frame_->SetImage(layout.Get(), &win);
    frame_->SetPosition(win.x0, win.y0, 0);
  }
  ref_ptr<IKBg> tabPicture = LoadImage(kTabPicture, 5);
  const NavigationLinks search{KIVO_NAV_SEARCH, KIVO_NAV_SEARCH, KIVO_NAV_SEARCH, KIVO_NAV_SEARCH, 0};
  for (std::int32_t i = 0; i < 3; ++i) {
    ref_ptr<KivoBasicButton>& t = tabs_[static_cast<std::size_t>(i)];
    t = LatchButton(tabPicture.Get(), i, LayerRect(layout.Get(), "%btn_common", i));
    t->SetNavigation(&search);
  }
  ref_ptr<IKBg> returnPicture = LoadImage(kReturnPicture, 5);
  return_ = LatchButton(returnPicture.Get(), 0, LayerRect(layout.Get(), "%btn_common", 3));

  scenePage_ = ref_ptr<EventGalleryPage>(new EventGalleryPage());
  scenePage_->Build();
  cgPage_ = ref_ptr<CgGalleryPage>(new CgGalleryPage());
  cgPage_->Build(nullptr);
  musicPage_ = ref_ptr<BgmPage>(new BgmPage());
  musicPage_->Build();

  if (tab >= 0 && tab <= 2) tabs_[static_cast<std::size_t>(tab)]->SetOn(true);
  switchState_ = 0;
  currentTab_ = tab;

  // The fade begins before the new parts enter the root, so RunCrossFade blends from the picture
  // taken here to the built screen.
  BeginSceneFade();
  if (root) {
    if (background_) root->AddChild(background_.Get(), 0);
    if (frame_) root->AddChild(frame_.Get(), 1);
    for (std::int32_t i = 0; i < 3; ++i) {
      CommonWindow* page = Page(i);
      // Every page goes in hidden; the next loop shows only the page whose tab is on.
      root->AddChild(page, kMemoryPagePriority);
      page->SetVisible(0);
    }
    for (std::int32_t i = 0; i < 3; ++i) {
      KivoBasicButton* t = tabs_[static_cast<std::size_t>(i)].Get();
      root->AddChild(t, 2);
      if (t->IsOn()) Page(i)->SetVisible(1);
    }
    root->AddChild(return_.Get(), 2);
  }
  RunCrossFade(kMemoryFadeMs);
}

// Leaves makeScene_, currentTab_ and the viewer as they are, so a later Open can rebuild the
// screen from them.
void MemoryMenu::Close() {
  Drop(return_);
  for (auto& t : tabs_) Drop(t);
  Drop(scenePage_);
  Drop(cgPage_);
  Drop(musicPage_);
  Drop(frame_);
  Drop(background_);
  // These point into pages that were just dropped, so they are cleared with them.
  leaving_ = nullptr;
  entering_ = nullptr;
}

void MemoryMenu::PlayMenuMusic(std::int32_t fadeMs) {
  if (IKMusicMng* music = GetMusicMng()) music->Play(kMemoryMusic, 1, fadeMs, fadeMs, 0);
}

// Tests the pressed bit of the key state, not a trigger, so a cancel key that is still held also
// ends the loop.
bool MemoryMenu::CancelPressed() {
  IKInput* input = GetInput();
  return input && (input->GetKeyState(kScenarioCancel) & KIVO_KEYSTATE_PRESSED);
}

void MemoryMenu::Run() {
  PlayMenuMusic(300);
  MarkScreen("gallery");
  for (;;) {
    // The frame is stepped first, so the tabs, the return button and the grid confirmations
    // reflect this frame's input.
    StepFrame();
    if (CancelPressed() || (return_ && return_->IsOn())) break;

    std::int32_t index = -1;
    if (scenePage_ && scenePage_->GetList()->GetConfirmed(&index)) {
      const EventRecord* record = scenePage_->Record(index);
      // A locked record is ignored, and the frame goes on to the CG page and the tabs.
      if (record && record->unlocked) {
        IKScenario* engine = GetAdvEngine();
        IKCDBNode* tables = engine ? engine->GetTableCDB() : nullptr;
        // For event 12 this reads /event/12/label from the table database, or an empty string when
        // that entry is missing.
        const std::string label =
            CdbString(tables, ("/event/" + std::to_string(record->event) + "/label").c_str(), "");
        // Replay closes and reopens the whole screen, so this frame's remaining checks are skipped
        // with continue.
        Replay(label.c_str(), currentTab_);
        MarkScreen("gallery");
        continue;
      }
    }
    if (cgPage_ && cgPage_->GetList()->GetConfirmed(&index)) {
      const CgGroup* group = cgPage_->Group(index);
      if (group && group->AnySeen()) {
        ShowGroup(*group);
        MarkScreen("gallery");
        continue;
      }
    }
    SwitchTabs();
  }
  // The return button is switched off, then one frame is stepped between two captures, so the
  // second capture is taken with the button drawn off; Close then empties the tree before the
  // cross-fade.
  if (return_) return_->SetOn(false);
  BeginSceneFade();
  StepFrame();
  BeginSceneFade();
  Close();
  RunCrossFade(kMemoryFadeMs);
}

void MemoryMenu::SwitchTabs() {
  std::array<TabStatus, 3> status;
  for (std::size_t i = 0; i < 3; ++i) {
    // If any tab is missing, nothing is scanned.
    if (!tabs_[i]) return;
    status[i] = TabStatus{(tabs_[i]->GetStatus() & KivoUIButton::kPressBegan) != 0, tabs_[i]->IsOn()};
  }
  const TabScan scan = ScanTabs(status, currentTab_);
  for (std::size_t j = 0; j < 3; ++j)
    if (scan.switchOff[j]) tabs_[j]->SetOn(false);
  const bool changed = scan.Changed(currentTab_);
  currentTab_ = scan.current;
  if (!changed) return;
  entering_ = Page(scan.entering);
  leaving_ = Page(scan.leaving);

  IKRootJob* root = GetRootJob();
  // Focus is saved before the switch and restored one frame after the fade.
  ref_ptr<IKJob> focus(root ? root->GetFocus() : nullptr);
  // The tabs stay marked during the cross-fade, so no second press can start a switch in the
  // middle of it.
  for (auto& t : tabs_) t->SetMark(true);
  BeginSceneFade();
  if (entering_) entering_->SetVisible(1);
  if (leaving_) leaving_->SetVisible(0);
  RunCrossFade(kMemoryFadeMs);
  for (auto& t : tabs_) t->SetMark(false);
  StepFrame();
  if (root) root->SetFocus(focus.Get());
  entering_ = nullptr;
  leaving_ = nullptr;
  MarkScreen("gallery");
}

// Holds or releases input on the tabs, the return button and the CG page; HoldMark also keeps the
// page marked on its idle frames.
void MemoryMenu::HoldInput(bool hold) {
  for (auto& t : tabs_)
    if (t) t->SetMark(hold);
  if (return_) return_->SetMark(hold);
  if (cgPage_) cgPage_->HoldMark(hold);
}

void MemoryMenu::ShowGroup(const CgGroup& group) {
  IKRootJob* root = GetRootJob();
  IKScenario* engine = GetAdvEngine();
  IKCDBNode* tables = engine ? engine->GetTableCDB() : nullptr;
  IKInput* input = GetInput();

  HoldInput(true);
  // The viewer appears only after the CG page's close effect has run its course.
  cgPage_->RequestEffect("close");
  while (cgPage_->IsEffectRunning()) StepFrame();

  viewer_ = CreateSpriteBg();
  if (viewer_) {
    viewer_->SetVisible(0);
    if (root) root->AddChild(viewer_.Get(), kMemoryPagePriority);
    // Only seen places are shown, in place order; an unseen place is skipped.
    for (int i = 0; i < CgGroup::kPlaces; ++i) {
      if (!(group.seen & (1u << i))) continue;
      const std::int32_t id = group.numbers[static_cast<std::size_t>(i)];
      const std::string file = CdbString(tables, ("/cg/" + std::to_string(id) + "/filename").c_str(), "");
      BeginSceneFade();
      ref_ptr<IKBg> picture = LoadImage(("pic//" + file).c_str(), 5);
      // A missing picture leaves the viewer empty (0 x 0), not showing the one before.
      viewer_->SetImage(picture.Get());
      if (!picture) viewer_->SetSize(0, 0);
      // The width is read back from the sprite after SetImage, so a missing picture gives width 0
      // and a start x of 400.
      const std::int32_t w = viewer_->GetSize()[0];
      const std::int32_t x = ViewerStartX(w);
      viewer_->SetPosition(x, 0, 0);
      viewer_->SetVisible(1);
      // After the fade, the wait for every key to be released keeps the key that brought up this
      // picture from ending it at once.
      RunCrossFade(kMemoryFadeMs);
      while (input && input->IsAnyKeyPressed()) StepFrame();
      MarkScreen("gallery-viewer");
      PanLoop(w, x);
    }
    BeginSceneFade();
    viewer_->Detach();
    RunCrossFade(kMemoryFadeMs);
  }
  // The page fades back in only after the viewer has left the tree.
  cgPage_->RequestEffect("open");
  while (cgPage_->IsEffectRunning()) StepFrame();
  HoldInput(false);
  viewer_.Release();
}

// Eases the viewer from base t toward goal g over kPanMs. A pan key moves the goal one step and
// restarts the ease. Any other pressed key, or no input at all, returns so that the next picture
// can show.
void MemoryMenu::PanLoop(std::int32_t width, std::int32_t x) {
  IKInput* input = GetInput();
  std::int32_t t = x, g = x;
  KivoTimeCounter clock;
  clock.Set(0, 0);
  for (;;) {
    PanKey key = PanKey::kNone;
    if (input && AnyTriggered(input, kPanRightKeys))
      key = PanKey::kRight;
    else if (input && AnyTriggered(input, kPanLeftKeys))
      key = PanKey::kLeft;
    if (key != PanKey::kNone) {
      // A pan key in the middle of an ease first fixes t at the eased position: with t 0, g -80
      // and 150 ms in, t becomes -60, and the goal then steps on from -80.
      if (clock.GetState() != 0) t = InterpolateWithCurve(QuadraticEaseOut, kPanMs, clock.Get(), t, g);
      g = PanGoal(g, width, key);
      clock.Set(0, 1);
    } else if (!input || input->IsAnyKeyPressed()) {
      return;
    }
    if (clock.GetState() != 0) {
      const std::int32_t elapsed = clock.Get();
      viewer_->SetPosition(InterpolateWithCurve(QuadraticEaseOut, kPanMs, elapsed, t, g), 0, 0);
      // At 300 ms the ease lands on g; the clock is stopped and g becomes the new base.
      if (elapsed >= kPanMs) {
        clock.Set(0, 0);
        t = g;
      }
    }
    StepFrame();
  }
}

// Closes the screen and stops the music under one fade, runs the label in a fresh scene with a
// tool menu above it, then reopens on the given tab and restarts the menu music.
void MemoryMenu::Replay(const char* label, std::int32_t tab) {
  BeginSceneFade();
  Close();
  if (IKMusicMng* music = GetMusicMng(); music && music->IsPlaying()) music->Stop(kMemoryFadeMs);
  RunCrossFade(kMemoryFadeMs);
  {
    // With no maker, or when it gives no scene, nothing is played and the screen simply reopens.
    ref_ptr<AdvScene> scene = makeScene_ ? makeScene_() : ref_ptr<AdvScene>();
    if (scene) {
      SceneCloser closer(scene.Get());
      scene->Open();
      WindowGuard<ToolMenu> menu{ref_ptr<ToolMenu>(new ToolMenu(true))};
      if (IKRootJob* root = GetRootJob()) root->AddChild(menu.Get(), kMemoryToolMenuPriority);
      if (IKScenario* engine = GetAdvEngine()) {
        engine->Reset(nullptr);
        engine->RunLabel(scene.Get(), label, false);
      }
      menu->Detach();
      scene->Close();
    }
    BeginSceneFade();
    Open(tab);
    // One frame is stepped after Open, so the rebuilt screen is drawn before the cross-fade blends
    // to it.
    StepFrame();
    RunCrossFade(kMemoryFadeMs);
    PlayMenuMusic(kMemoryFadeMs);
  }
}
