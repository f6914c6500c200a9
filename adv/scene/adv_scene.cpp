// The scene object: open and close, the run's bindings, the text window and choice menu, and the
// operations that later parts of the presenter fill in.
#include "adv/scene/adv_scene.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "adv/scene/scene_command_callback.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"

namespace {

// The system actions BeginRun registers, in registration order.
struct SystemAction {
  const char* name;
  SceneCommandCallback::Action action;
};

const SystemAction kSystemActions[] = {
    {"win_hide", &AdvScene::WinHide},           {"quit", &AdvScene::Quit},
    {"skip_to_menu", &AdvScene::SkipToMenu},    {"autoplay", &AdvScene::AutoPlay},
    {"autoplay_begin", &AdvScene::AutoPlayBegin}, {"autoplay_end", &AdvScene::AutoPlayEnd},
    {"history", &AdvScene::History},            {"mute", &AdvScene::Mute},
};

}  // namespace

AdvScene::AdvScene() = default;

AdvScene::~AdvScene() {
  // The Part's release order: input job, aux, frame, layers, scenario, scene root, then the rest.
  inputJob_.Release();
  auxSprite_.Release();
  frameSprite_.Release();
  layers_.clear();
  scenario_.Release();
  sceneRoot_.Release();
  // A sound job may live on to finish its fade: it must not reach back into this scene.
  for (auto& [id, entry] : effectJobs_)
    if (entry.job) entry.job->Bind(entry.job->Command().c_str(), nullptr);
  effectJobs_.clear();
  voicePlayer_.Release();
}

HRESULT AdvScene::Open() {
  StepFrame();
  IKRootJob* root = GetRootJob();
  if (sceneRoot_) sceneRoot_->Detach();
  sceneRoot_ = ref_ptr<IKSprite>(new KivoSprite());
  if (root) root->AddChild(sceneRoot_.Get(), 0);
  inputJob_ = ref_ptr<AdvInputJob>(new AdvInputJob(this));
  sceneRoot_->AddChild(inputJob_.Get(), 0);
  StepFrame();
  RegisterPlanes();
  open_ = 1;
  return S_OK;
}

HRESULT AdvScene::Close() {
  if (inputJob_) inputJob_->Detach();
  inputJob_.Release();
  open_ = 0;
  UnregisterPlanes();
  if (sceneRoot_) sceneRoot_->Detach();
  return S_OK;
}

bool AdvScene::IsOpen() { return open_ != 0; }

IKSprite* AdvScene::GetRootSprite() { return sceneRoot_.Get(); }

HRESULT AdvScene::BeginRun(IKScenario* scenario) {
  scenario_ = ref_ptr<IKScenario>(scenario);
  voicePlayer_ = ref_ptr<VoicePlayer>(new VoicePlayer(scenario));
  if (!scenario) return S_OK;
  for (const SystemAction& a : kSystemActions) {
    const ref_ptr<IKRequestHandler> callback(new SceneCommandCallback(this, a.action));
    scenario->RegisterSubObject(a.name, callback.Get());
  }
  return S_OK;
}

HRESULT AdvScene::EndRun() {
  // The callbacks hold this scene: left registered, a closed scene would live on and could still
  // be invoked by a later request.
  if (IKScenario* scenario = scenario_.Get())
    for (const SystemAction& a : kSystemActions) scenario->RegisterSubObject(a.name, nullptr);
  voicePlayer_.Release();
  scenario_.Release();
  return S_OK;
}

HRESULT AdvScene::WriteSaveInfo(IKCDBNode*) { return S_OK; }

// The presenter has no command words of its own: the game's scene adds its words here, and any
// other word lets the run go on.
std::int32_t AdvScene::OnScriptCommand(IKCDBNode*) { return 1; }

std::int32_t AdvScene::ApplyPlanes(IKCDBNode* page) { return RebuildPlanes(page, nullptr, 0); }

IAdvTextWindow* AdvScene::GetFrameSprite() { return frameSprite_.Get(); }
IAdvChoiceMenu* AdvScene::GetAuxSprite() { return auxSprite_.Get(); }

HRESULT AdvScene::OnConfigApplied() { return S_OK; }

HRESULT AdvScene::RequestAdvance() {
  advanceRequested_ = 1;
  return S_OK;
}


HRESULT AdvScene::SetFrameSprite(IAdvTextWindow* sprite) {
  if (!sprite) {
    if (frameSprite_) frameSprite_->Detach();
    frameSprite_.Release();
    return S_OK;
  }
  frameSprite_ = ref_ptr<IAdvTextWindow>(sprite);
  if (sceneRoot_) sceneRoot_->AddChild(sprite, 100);
  return S_OK;
}

HRESULT AdvScene::SetAuxSprite(IAdvChoiceMenu* sprite) {
  if (!sprite) {
    if (auxSprite_) auxSprite_->Detach();
    auxSprite_.Release();
    return S_OK;
  }
  auxSprite_ = ref_ptr<IAdvChoiceMenu>(sprite);
  return S_OK;
}

void AdvScene::ReportScriptError(const char* format, ...) {
  // Sized to the message: a report quoting a whole over-long page text keeps all of it.
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::vector<char> text(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  // The formatted text may hold script text: from here on it is plain text, never a format.
  if (IKScenario* scenario = scenario_.Get()) scenario->ReportScriptError(text.data());
}
