#include "modules/winpresent/scene_fader_plugin.h"

#include <algorithm>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

namespace {
constexpr std::uint32_t kFlagsWithoutTransition =
    KIVO_EFFECT_FIRST_WHOLE | KIVO_EFFECT_ADD_PARENT | KIVO_EFFECT_KEEP_DIRTY | KIVO_EFFECT_DRAWN;
}  // namespace

std::uint32_t EfSceneFaderPlugin::GetFlags() {
  return transition_ ? transition_.Get()->GetFlags() : kFlagsWithoutTransition;
}

HRESULT EfSceneFaderPlugin::Attach(IKSpriteEffector* effector) {
  effector_ = effector;
  prepareCount_ = 0;
  if (effector_) {
    effector_->SetOwnLayer(true);
    effector_->SetFreeze(true);
  }
  return S_OK;
}

HRESULT EfSceneFaderPlugin::Detach() {
  if (transition_) transition_->End();
  if (effector_) {
    effector_->SetFreeze(false);
    effector_->SetOwnLayer(false);
  }
  LetSnapshotGo();
  return S_OK;
}

void EfSceneFaderPlugin::SetTransition(IKFaderPlugin* transition, std::int32_t duration) {
  transition_.Assign(transition);
  duration_ = duration;
  step_ = 0;
}

void EfSceneFaderPlugin::MakeSnapshot() {
  // Without a picture beneath (a target that could not be made) the snapshot stays empty: a new
  // one, never the spare with an earlier scene in it.
  if (spare_ && lastImage_)
    snapshot_ = std::move(spare_);
  else
    snapshot_ = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  if (snapshot_ && lastImage_) snapshot_->CopyFrom(lastImage_);
}

void EfSceneFaderPlugin::LetSnapshotGo() {
  // The transition may hold it until it ends; the spare is only filled again by a later one.
  if (snapshot_ && snapshot_->GetPixels())
    spare_ = std::move(snapshot_);
  else
    snapshot_.Release();
}

bool EfSceneFaderPlugin::Update(IKBg* image) {
  lastImage_ = image;
  if (!transition_) return true;
  IKFaderPlugin* transition = transition_.Get();
  switch (step_) {
    case 0:
      if (!snapshot_) MakeSnapshot();
      transition->Begin(duration_, snapshot_.Get());
      timer_.Set(0, 0);
      return true;
    case 2:
      transition->SetSecondImage(duration_, snapshot_.Get(), image);
      LetSnapshotGo();
      timer_.Set(0, 0);
      break;
    case 3:
      timer_.Set(0, 0);
      break;
    default:
      break;
  }
  // The duration is never negative (the fader clamps it), so the comparison stays in range.
  const auto elapsed = static_cast<std::uint32_t>(timer_.Get());
  const auto t = static_cast<std::int32_t>(std::min(static_cast<std::uint32_t>(duration_), elapsed));
  transition->Update(duration_, t, image);
  return t < duration_;
}

HRESULT EfSceneFaderPlugin::Prepare() {
  if (prepareCount_ == 0) MakeSnapshot();
  ++prepareCount_;
  if (transition_) {
    if (step_ == 0 && effector_) effector_->SetFreeze(false);
    ++step_;
  }
  return S_OK;
}

HRESULT EfSceneFaderPlugin::Draw(IKBg* target, const KivoRect* clip, IKBg* image) {
  if (!target) return S_OK;
  if (transition_ && step_ > 2) return transition_->Draw(target, clip, image);
  if (!snapshot_ || !snapshot_->GetPixels()) return S_OK;
  return target->Blt(snapshot_.Get(), 0, 0, 255, nullptr, nullptr, clip);
}
