#pragma once
// MemoryMenu: the gallery screen (title code 5). A background, the "win" frame of "memory.lyr",
// three latch tabs (scenes, CG, music), a return button and the three pages. From the scene page
// the player replays a scene in a fresh game scene; from the CG page a group is shown full screen,
// one seen variant after the other, a picture wider than the screen panning with the wheel and the
// arrow keys (300 ms quadratic ease-out, a twentieth of its width a step).
//
// Contract
// - Main thread only; every operation steps frames, so the application's quit exception may pass
//   through. A quit inside a replay leaves with the screen already closed; a quit elsewhere leaves
//   the sprites to the destructor (or Close), which takes them out of the tree.
// - Open(tab) takes tab 0, 1 or 2; Run loops until the cancel key (its pressed bit) or the return
//   button; leaving closes the screen with a 700 ms cross fade and leaves the music playing.
// - While the viewer is up the tabs, the return button and the CG page are marked, so a click that
//   is meant for the next picture reaches none of them.
// - Each input loop start calls MarkScreen: "gallery" for the pages (again after a replay, a tab
//   change and the viewer), "gallery-viewer" for each picture of the viewer.
//
// The game scene class lives above the screens: the caller hands in what makes one (the game's
// scene in replay mode). ExtraMenu derives from this class and uses its background, frame, return
// button and Replay.
#include <array>
#include <cstdint>

#include "adv/scene/adv_scene.h"
#include "engine/graphics/widgets/basic_button.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/screens/bgm_page.h"
#include "game/screens/cg_gallery_page.h"
#include "game/screens/event_gallery_page.h"
#include "game/screens/gallery_rules.h"

inline constexpr char kMemoryBackground[] = "pic/bg/bg07a.lyr";
inline constexpr char kMemoryMusic[] = "music/01_normal_1.wav";
inline constexpr std::int32_t kMemoryFadeMs = 700;
inline constexpr std::int32_t kMemoryPagePriority = 100;
inline constexpr std::int32_t kMemoryToolMenuPriority = 20000;

// Makes the scene a replay runs in; null makes replays do nothing.
using ReplaySceneMaker = ref_ptr<AdvScene> (*)();

class MemoryMenu {
 public:
  explicit MemoryMenu(ReplaySceneMaker makeScene);
  virtual ~MemoryMenu();
  MemoryMenu(const MemoryMenu&) = delete;
  MemoryMenu& operator=(const MemoryMenu&) = delete;

  virtual void Open(std::int32_t tab);
  virtual void Run();
  // Detaches and lets go of the return button, the tabs, the scene, CG and music pages, the frame
  // and the background, in that order. The object can be opened again.
  virtual void Close();

  // Read-outs for tests.
  KivoBasicButton* Tab(std::int32_t i) const {
    return i >= 0 && i < 3 ? tabs_[static_cast<std::size_t>(i)].Get() : nullptr;
  }
  KivoBasicButton* ReturnButton() const { return return_.Get(); }
  EventGalleryPage* ScenePage() const { return scenePage_.Get(); }
  CgGalleryPage* CgPage() const { return cgPage_.Get(); }
  BgmPage* MusicPage() const { return musicPage_.Get(); }
  IKSpriteBg* Viewer() const { return viewer_.Get(); }
  std::int32_t CurrentTab() const { return currentTab_; }

 protected:
  // The recollection of label: the screen closes (Close) and the music fades out; the label runs
  // in a new scene under a recollection tool menu after an interpreter reset; the screen opens
  // again on tab (Open) and the music starts again with 700 ms fades.
  void Replay(const char* label, std::int32_t tab);
  // The menu music, looping, from its start.
  static void PlayMenuMusic(std::int32_t fadeMs);
  // The cancel key's pressed bit this frame.
  static bool CancelPressed();

  ref_ptr<IKSpriteBg> background_;
  ref_ptr<IKSpriteBg> frame_;
  std::array<ref_ptr<KivoBasicButton>, 3> tabs_;
  ref_ptr<KivoBasicButton> return_;
  ref_ptr<EventGalleryPage> scenePage_;
  ref_ptr<CgGalleryPage> cgPage_;
  ref_ptr<BgmPage> musicPage_;
  CommonWindow* leaving_ = nullptr;
  CommonWindow* entering_ = nullptr;
  std::int32_t switchState_ = 0;
  std::int32_t currentTab_ = 0;

 private:
  CommonWindow* Page(std::int32_t i) const;
  void SwitchTabs();
  void ShowGroup(const CgGroup& group);
  // One picture of the viewer until a key other than a pan key is pressed.
  void PanLoop(std::int32_t width, std::int32_t x);
  // Marks (or unmarks) what must not take the viewer's clicks.
  void HoldInput(bool hold);

  ReplaySceneMaker makeScene_;
  ref_ptr<IKSpriteBg> viewer_;
};
