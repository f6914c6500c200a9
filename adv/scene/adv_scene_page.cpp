// Page display: the effect lines, the planes with their transition, music and voices, the text,
// then the wait frame by frame until a click, a request, skipping or the automatic timer ends the
// page. Also the text window's fades and the page's music.
#include <algorithm>
#include <cmath>
#include <string>

#include "adv/scene/adv_scene.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "game/shell/frame_helpers.h"

namespace {

constexpr std::int32_t kDynamicFadeMs = 700;
constexpr std::int32_t kWindowFadeMs = 700;
constexpr std::int32_t kVoiceStopFadeMs = 300;
constexpr std::int32_t kWindowPriority = 100;
// Above the scene fader's effector (10000), so the window stays over a running transition.
constexpr std::int32_t kLiftedWindowPriority = 10001;

// Logical keys that end a page whose text is complete.
constexpr std::int32_t kPageKeys[] = {0x10000010, 0x10000012, 0x10000018};

IKSceneFader* Fader() {
  IKDisplay* display = GetDisplay();
  return display ? display->GetSceneFader() : nullptr;
}

bool FaderBusy() {
  IKSceneFader* fader = Fader();
  return fader && fader->IsBusy();
}

std::string StringOf(IKCDBNode* node, const char* path) { return CdbString(node, path, ""); }

// The share t/ms of the way through a fade, t clamped to 0..ms.
double Progress(std::int32_t t, std::int32_t ms) { return static_cast<double>(std::clamp(t, 0, ms)) / ms; }

std::uint8_t OpacityOf(double v) { return static_cast<std::uint8_t>(std::clamp(std::trunc(255.0 * v), 0.0, 255.0)); }

}  // namespace

std::int32_t AdvScene::ShowPage() {
  ref_ptr<IKScenario> scenario = scenario_;
  if (!scenario) {
    ReportError("%s", "AdvScene::ShowPage: 実行中のシナリオがありません");
    return 2;
  }
  lastPageEnd_ = PageEnd::kNone;
  SetPageEndMode(scenario->GetPageNode());
  RunEffectLines(scenario->GetPageNode());
  // The effect lines may have changed the page settings; a request later in the wait may replace
  // the nodes, so both are held for the call.
  const ref_ptr<IKCDBNode> page(scenario->GetPageNode());
  const ref_ptr<IKCDBNode> previous(scenario->GetPrevPageNode());
  SetPageEndMode(page.Get());

  const std::string text = StringOf(page.Get(), "text/text");
  if (!text.empty()) scenario->AddHistory(page.Get(), endMode_.closesHistoryEntry != 0);
  const bool hide = CdbLong(page.Get(), "page_setting/window/hide") != 0;

  // A quit passing through leaves no window above the fader.
  struct LiftGuard {
    AdvScene* scene;
    ~LiftGuard() { scene->LowerWindow(); }
  } liftGuard{this};

  if (endMode_.interruptible && scenario->GetSkipMode() >= 2) {
    RebuildPlanes(page.Get(), previous.Get(), 0);
    SetWindowHidden(hide, 0);
  } else if (CdbLong(page.Get(), "page_setting/scene_fade/dynamic") != 0) {
    RebuildPlanes(page.Get(), previous.Get(), kDynamicFadeMs);
    SetWindowHidden(hide, kDynamicFadeMs);
  } else {
    std::int32_t mask = ComputePlaneChanges(page.Get(), previous.Get());
    if (mask != 0) {
      if (CdbLong(page.Get(), "page_setting/scene_fade/nonwait") != 0) {
        SetWindowHidden(hide, kWindowFadeMs);
        IKRootJob* root = GetRootJob();
        IAdvTextWindow* window = GetFrameSprite();
        if (root && window) {
          windowLifted_ = true;
          root->AddChild(window, kLiftedWindowPriority);
        }
        StepFrame();
        BeginSceneFade();
        StepFrame();
        RebuildPlanes(page.Get(), previous.Get(), 0);
        StepFrame();
        mask = kPlaneCg;
      } else {
        BeginSceneFade();
        StepFrame();
        RebuildPlanes(page.Get(), previous.Get(), 0);
        SetWindowHidden(hide, 0);
        StepFrame();
      }
      StartSceneFade(page.Get(), mask);
    }
    StepFrame();
  }

  StartMusic(page.Get(), previous.Get());

  const std::string voice = StringOf(page.Get(), "text/voice");
  const std::int32_t skip = EffectiveSkipLevel();
  if ((endMode_.closesHistoryEntry || skip < 2) && skip < 3 && !voice.empty() && voicePlayer_) {
    voicePlayer_->Play(voice.c_str(), StringOf(page.Get(), "text/true_name").c_str(),
                       CdbLong(page.Get(), "page_setting/voice_setting/volume"));
    voicePlayer_->Start();
  }

  pageClock_.Set(0, 1);

  if (!text.empty()) {
    SetWindowHidden(false, kWindowFadeMs);
    if (ref_ptr<IAdvTextWindow> window = ref_ptr<IAdvTextWindow>(GetFrameSprite())) {
      // Plain text: a "%" in a name or a page is a character, never a format.
      window->SetName(StringOf(page.Get(), "text/name").c_str(), StringOf(page.Get(), "text/true_name").c_str());
      window->SetText(text.c_str());
      window->RequestEffect("text_effect");
      IKCDBNode* config = scenario->GetGlobalCDB();
      if (endMode_.interruptible && StringOf(config, "config/screen/text_speed") == "high") window->SkipEffect();
    }
    if (endMode_.automatic) endMode_.automaticWait = GetAutoPlayWait(text.c_str());
  }

  PageEnd how = PageEnd::kNone;
  const std::int32_t result = WaitForPage(text, &how);
  lastPageEnd_ = how;
  OnPageWaitEnded(how);
  EndPage();
  return result;
}

std::int32_t AdvScene::WaitForPage(const std::string& text, PageEnd* how) {
  IKScenario* scenario = scenario_.Get();
  for (;;) {
    advanceRequested_ = 0;
    StepFrame();
    // The interpreter may have been let go by a request run in the last pass.
    scenario = scenario_.Get();
    if (!scenario) {
      *how = PageEnd::kRequest;
      return 2;
    }
    const ref_ptr<IAdvTextWindow> window(GetFrameSprite());
    const bool idle = !AnyLayerBusy() && !FaderBusy();
    if (endMode_.interruptible && scenario->GetSkipMode() > 0 && window) window->SkipEffect();
    if (text.empty()) {
      if (idle) {
        *how = PageEnd::kEmpty;
        return 1;
      }
      continue;
    }
    // The pass that hurries the reveal does not also end the page: the reveal finishes at the
    // window's next update, and by then this frame's press is gone.
    if (window && window->IsEffectRunning()) {
      if (EffectiveSkipLevel() > 0) window->SkipEffect();
      continue;
    }
    if (endMode_.acceptsClicks) {
      if (scenario->GetPendingRequest()) {
        if (window) window->SetWaitMark(false);
        LowerWindow();
      }
      if (scenario->ProcessRequest() == 2) {
        *how = PageEnd::kRequest;
        return 2;
      }
      if (window) window->SetWaitMark(true);
      if (advanceRequested_) {
        *how = PageEnd::kAdvance;
        return 1;
      }
      IKRootJob* root = GetRootJob();
      IKInput* input = GetInput();
      if (input && !(root && root->GetFocus())) {
        for (std::int32_t key : kPageKeys) {
          if (input->GetKeyState(key) & KIVO_KEYSTATE_PRESSED) {
            *how = PageEnd::kClick;
            return 1;
          }
        }
      }
    }
    if (EffectiveSkipLevel() >= (endMode_.closesHistoryEntry ? 3 : 2)) {
      *how = PageEnd::kSkip;
      return 1;
    }
    if (advanceRequested_) {
      *how = PageEnd::kAdvance;
      return 1;
    }
    if (endMode_.automaticWait == 0) continue;
    if ((voicePlayer_ && voicePlayer_->IsPlaying()) || !idle) continue;
    if (pageClock_.Get() > endMode_.automaticWait) {
      *how = PageEnd::kAuto;
      return 1;
    }
  }
}

void AdvScene::EndPage() {
  const ref_ptr<IAdvTextWindow> window(GetFrameSprite());
  if (window) window->SetWaitMark(false);
  if (FaderBusy()) {
    // A transition started without waiting ends with its page.
    StepFrame();
    if (IKSceneFader* fader = Fader()) fader->Stop();
    StepFrame();
  }
  if (window) window->SkipEffect();
  FinishLayerTransitions();
  StepFrame();
  if (voicePlayer_) voicePlayer_->StopAll(kVoiceStopFadeMs);
  // A page that leaves its history entry open leaves its text for the next page.
  if (endMode_.closesHistoryEntry) {
    if (const ref_ptr<IAdvTextWindow> w(GetFrameSprite()); w) w->Clear();
  }
  LowerWindow();
  StepFrame();
}

void AdvScene::LowerWindow() {
  if (!windowLifted_) return;
  windowLifted_ = false;
  IAdvTextWindow* window = GetFrameSprite();
  if (window && sceneRoot_) sceneRoot_->AddChild(window, kWindowPriority);
}

void AdvScene::SetWindowHidden(bool hide, std::int32_t ms) {
  const ref_ptr<IAdvTextWindow> window(GetFrameSprite());
  if (!window) return;
  KivoTimeCounter clock;
  if (hide) {
    if (!window->IsVisible()) return;
    if (ms > 0) {
      StepFrame();
      clock.Set(0, 1);
      for (std::int32_t t; (t = clock.Get()) < ms;) {
        const double v = 1.0 - Progress(t, ms);
        window->SetVisible(1);
        window->SetOpacity(OpacityOf(v * v));
        StepFrame();
      }
      window->SetOpacity(0);
      StepFrame();
    }
    window->SetVisible(0);
    return;
  }
  if (window->IsVisible()) return;
  if (ms > 0) {
    StepFrame();
    clock.Set(0, 1);
    for (std::int32_t t; (t = clock.Get()) < ms;) {
      const double v = 1.0 - Progress(t, ms);
      window->SetVisible(1);
      window->SetOpacity(OpacityOf(1.0 - v * v));
      StepFrame();
    }
    StepFrame();
  }
  window->SetVisible(1);
  window->SetOpacity(255);
}

HRESULT AdvScene::StartMusic(IKCDBNode* page, IKCDBNode* previous) {
  IKMusicMng* music = GetMusicMng();
  const std::int32_t no = CdbLong(page, "music/no");
  // No previous page counts as a piece that must be stopped.
  const std::int32_t previousNo = previous ? CdbLong(previous, "music/no") : -1;
  const std::int32_t fadeOut = CdbLong(page, "page_setting/music_fade/fadeout_time");
  if (no != 0 && no == previousNo) {
    const std::int32_t volume = CdbLong(page, "music/volume");
    if (previous && volume != CdbLong(previous, "music/volume") && music) music->SetPieceLevel(volume);
    return S_OK;
  }
  if (no != 0) {
    IKCDBNode* table = scenario_ ? scenario_->GetTableCDB() : nullptr;
    char path[48];
    std::snprintf(path, sizeof path, "music/%d", no);
    if (IKCDBNode* entry = table ? table->GetNode(path) : nullptr) {
      if (music) {
        const std::string file = std::string("music/") + CdbString(entry, "filename", "");
        std::int32_t from = CdbLong(page, "music/from");
        if (from == 0) from = CdbLong(entry, "start_pos");
        music->Play(file.c_str(), CdbLong(entry, "loop") != 0 ? 1 : 0,
                    CdbLong(page, "page_setting/music_fade/fadein_time"), fadeOut, from);
        music->SetPieceLevel(CdbLong(page, "music/volume"));
      }
      return S_OK;
    }
  } else if (previousNo == 0) {
    return S_OK;
  }
  if (music) music->Stop(fadeOut);
  return S_OK;
}
