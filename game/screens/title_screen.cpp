/*
 * Runs the title screen as one blocking call that steps frames itself. Every sprite it puts in the
 * root job goes through TitleJobs, whose destructor takes them out on any exit. The cover, the
 * background with its frame and logo, and six TitleButtons are placed from layers of the title
 * picture; three cross-fades then bring in white, the title and the buttons in that order. The
 * choice loop polls the latch buttons each frame until one yields a nonzero code; the settings
 * button runs its own modal loop in RunSettingsPopup.
 */
#include "game/screens/title_screen.h"

#include <array>
#include <vector>

#include "adv/scenario/scenario.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/image/bg_info.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/sprite_box.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/services/output.h"
#include "game/screens/title_button.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/screen_mark.h"
#include "game/shell/select_window.h"
#include "game/shell/window_guard.h"

namespace {

constexpr char kTitlePicture[] = "pic/parts/title/title.lyr";
constexpr char kFramePicture[] = "pic/parts/title/frame.lyr";
constexpr char kLogoPicture[] = "pic/parts/title/logo_tori.lyr";
constexpr char kBodyPicture[] = "pic/parts/title/btn_base.lyr";
constexpr char kLabelPicture[] = "pic/parts/title/btn.lyr";
constexpr char kTitleMusic[] = "music/BGM01.wav";
constexpr char kClearBits[] = "/torivane/system/clear";

constexpr std::int32_t kButtonCount = 6;
// The settings button's entry in kCodes is never used.
constexpr std::int32_t kSettingsButton = 2;
constexpr std::int32_t kBonusButton = 4;
// Codes by button index; the settings button answers through its pop-up.
constexpr std::array<std::int32_t, kButtonCount> kCodes = {1, 2, 0, 5, 6, 8};

constexpr std::int32_t kToWhiteMs = 600;
constexpr std::int32_t kToTitleMs = 1200;
constexpr std::int32_t kButtonsInMs = 400;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// Every job the screen put into the root job, taken out however the screen is left (the quit
// exception included). Children (frame, logo, labels) leave with their parents.
class TitleJobs final {
 public:
  TitleJobs() = default;
  TitleJobs(const TitleJobs&) = delete;
  TitleJobs& operator=(const TitleJobs&) = delete;
  ~TitleJobs() {
    // Reverse order of adding; jobs already detached, such as the cover, are passed over.
    for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it)
      if (*it && (*it)->HasParent()) (*it)->Detach();
  }
  void Add(IKRootJob* root, IKJob* job, std::int32_t priority) {
    if (!job) return;
    // Holding a reference keeps the job alive until the destructor.
    jobs_.emplace_back(job);
    root->AddChild(job, priority);
  }

 private:
  std::vector<ref_ptr<IKJob>> jobs_;
};

// The left and top of a layer of the title picture; (0, 0) without it.
KivoPoint LayerPosition(KivoBgInfo& info, const char* layer, std::int32_t index) {
  KivoRect r{0, 0, 0, 0};
  // A missing layer or picture gives a negative result and the point (0, 0).
  if (info.GetLayerRect(layer, index, &r) < 0) return KivoPoint{0, 0};
  return KivoPoint{r.x0, r.y0};
}

ref_ptr<IKSpriteBg> PictureSprite(const char* path) {
  ref_ptr<IKSpriteBg> sprite = CreateSpriteBg();
  ref_ptr<IKBg> picture = LoadImage(path, 5);
  if (sprite && picture) sprite->SetImage(picture.Get());
  return sprite;
}

// The clear bits of the global data, made as a Long 0 when absent; 0 without an interpreter.
std::int32_t ClearBits() {
  IKScenario* engine = GetAdvEngine();
  IKCDBNode* global = engine ? engine->GetGlobalCDB() : nullptr;
  IKCDBDataLong* bits = global ? global->GetOrCreateLong(kClearBits) : nullptr;
  return bits ? bits->Get() : 0;
}

// The settings pop-up below and left of the settings button: 3, 4, or 0 for "閉じる" and cancel.
// The button is marked while the pop-up is open and off afterwards.
std::int32_t RunSettingsPopup(IKRootJob* root, TitleButton* button) {
  WindowGuard<SelectWindow> window{ref_ptr<SelectWindow>(new SelectWindow())};
  window->AddItem(3, "環境設定");
  window->AddItem(4, "音量設定");
  window->AddItem(0, "閉じる");
  const float* at = button->GetPosition();
  // A button at x = 600 puts the pop-up at x = 460.
  window->SetPosition(static_cast<std::int32_t>(at[0]) - kTitlePopupLeft, static_cast<std::int32_t>(at[1]), 0);
  root->AddChild(window.Get(), kTitlePopupPriority);
  window->RequestEffect("open");
  while (window->IsEffectRunning()) StepFrame();
  // Marked only once the open effect ends; a marked button's label stops sliding.
  button->SetMark(true);
  while (window->GetResult() == -1 && !window->cancelled) StepFrame();
  const std::int32_t answer = window->cancelled ? 0 : window->GetResult();
  button->SetMark(false);
  window->RequestEffect("close");
  while (window->IsEffectRunning()) StepFrame();
  window->Detach();
  // Turning the latch off stops the choice loop from reopening the pop-up on the next frame.
  button->SetOn(false);
  return answer;
}

}  // namespace

std::int32_t RunTitleScreen(std::int32_t /*previousCode*/) {
  IKRootJob* root = GetRootJob();
  if (!root) {
    // 8 is the quit code, so the caller leaves as if the player quit.
    ReportError("%s", "RunTitleScreen: ルートジョブがありません");
    return 8;
  }
  if (IKMusicMng* music = GetMusicMng()) music->Play(kTitleMusic, 1, 0, 0, 0);
  BeginSceneFade();

  ref_ptr<IKBg> title = LoadImage(kTitlePicture, 5);
  KivoBgInfo info(title.Get());
  TitleJobs jobs;

  ref_ptr<IKSpriteBox> cover = KivoCreate<IKSpriteBox>(kivo_id::CLSID_KivoSpriteBox);
  if (cover) {
    cover->SetColor(kWhite);
    // A white box 800 by 600 for the first cross-fade.
    cover->SetSize(800, 600);
  }
  jobs.Add(root, cover.Get(), kTitleCoverPriority);
  ref_ptr<IKSpriteBg> background = CreateSpriteBg();
  // The tree drops a child that nothing else holds: the screen holds frame and logo.
  std::vector<ref_ptr<IKSpriteBg>> decorations;
  if (background) {
    if (title) background->SetImage(title.Get());
    // Hidden until the fade to white is done.
    background->SetVisible(0);
    jobs.Add(root, background.Get(), kTitleBackgroundPriority);
    const struct {
      const char* path;
      const char* layer;
    } pictures[] = {{kFramePicture, "%frame"}, {kLogoPicture, "%logo"}};
    for (const auto& d : pictures) {
      ref_ptr<IKSpriteBg> sprite = PictureSprite(d.path);
      if (!sprite) continue;
      const KivoPoint p = LayerPosition(info, d.layer, 0);
      sprite->SetPosition(p.x, p.y, 0);
      background->AddChild(sprite.Get(), 0);
      decorations.push_back(sprite);
    }
  }

  ref_ptr<IKBg> bodies = LoadImage(kBodyPicture, 5);
  ref_ptr<IKBg> labels = LoadImage(kLabelPicture, 5);
  std::array<ref_ptr<TitleButton>, kButtonCount> buttons;
  for (std::int32_t i = 0; i < kButtonCount; ++i) {
    ref_ptr<TitleButton> button(new TitleButton(i, bodies.Get(), labels.Get()));
    jobs.Add(root, button.Get(), kTitleButtonPriority);
    button->SetVisible(0);
    const KivoPoint p = LayerPosition(info, "%btn", i);
    button->SetPosition(p.x, p.y, 0);
    buttons[static_cast<std::size_t>(i)] = button;
  }
  // Button 4 answers code 6, the bonus scenarios.
  if (ClearBits() == 0) buttons[kBonusButton]->Enable(false);

  // Each fade is begun before the changes the following RunCrossFade then shows: cover in, then
  // cover out and title in, then buttons in.
  RunCrossFade(kToWhiteMs);
  BeginSceneFade();
  if (cover) cover->Detach();
  if (background) background->SetVisible(1);
  RunCrossFade(kToTitleMs);
  BeginSceneFade();
  // Every direction is set to KIVO_NAV_SEARCH.
  const NavigationLinks search{KIVO_NAV_SEARCH, KIVO_NAV_SEARCH, KIVO_NAV_SEARCH, KIVO_NAV_SEARCH, 0};
  for (const auto& button : buttons) {
    button->SetVisible(1);
    button->SetNavigation(&search);
  }
  RunCrossFade(kButtonsInMs);

  MarkScreen("title");
  std::int32_t code = 0;
  // A pop-up closed with "閉じる" or cancel returns 0, so the loop goes on. Each frame every button
  // is checked, so when two are on together the higher index gives the code.
  while (code == 0) {
    for (std::int32_t i = 0; i < kButtonCount; ++i) {
      TitleButton* button = buttons[static_cast<std::size_t>(i)].Get();
      if (!button->IsOn()) continue;
      code = i == kSettingsButton ? RunSettingsPopup(root, button) : kCodes[static_cast<std::size_t>(i)];
    }
    StepFrame();
  }
  // The title picture is left captured for the next screen to fade from.
  BeginSceneFade();
  return code;
}
