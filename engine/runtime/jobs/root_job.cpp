/*
 * Runs one frame of the job tree from its root. RunFrame clears the per-frame lists and walks the
 * tree in pre-order with Collect, which records each job and its flags, sorts drawable jobs into
 * layers and applies each job's queued edits. Depending on the draw target's kind, RunFrame then
 * runs Prepare, RunInput and Draw. Prepare swaps the current and previous rectangle sets and
 * records the changed areas of every drawn sprite. Draw redraws only those rectangles layer by
 * layer and fills the present set. Layer targets rotate through three vectors so that a target is
 * still held for a while after the frame that used it.
 */
#include "engine/runtime/jobs/root_job.h"

#include <utility>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/sprite_effector.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/jobs/callback.h"
#include "engine/runtime/services/output.h"

namespace {

constexpr std::int32_t kCellSize[2] = {16, 32};

IKSprite* AsSprite(IKJob* job) { return static_cast<IKSprite*>(job); }
IKSpriteEffector* AsEffector(IKJob* job) { return static_cast<IKSpriteEffector*>(job); }

}  // namespace

// Capacities are reserved once because the per-frame vectors are only cleared, which keeps their
// capacity, so most frames never reallocate; collect_ is likewise built once and reused by every
// frame's walk.
KivoRootJob::KivoRootJob() {
  drawList_.reserve(100000);
  postList_.reserve(10000);
  allJobs_.reserve(10000);
  ancestors_.reserve(256);
  layers_.reserve(100);
  previousLayers_.reserve(100);
  expiredLayers_.reserve(100);
  base_.SetOwner(this);
  collect_ = KivoCreateCallBack_mv1(this, &KivoRootJob::Collect);
}

// Drawing is switched off and the jobs are detached through two frames; any exception is reported
// and swallowed, since it must not leave the destructor.
KivoRootJob::~KivoRootJob() {
  destroying_ = true;
  try {
    DetachAllJobs();
  } catch (...) {
    SystemError("%s", "KivoRootJob::~KivoRootJob ジョブの切り離し中に例外が発生しました");
  }
}

std::int32_t KivoRootJob::Release() {
  const std::int32_t n = ref_.Release();
  // A hook that takes and drops a reference while the tree is being detached must not delete
  // the root a second time.
  if (n == 0 && !destroying_) {
    destroying_ = true;
    delete this;
  }
  return n;
}

HRESULT KivoRootJob::SetDrawEnabled(bool enabled) {
  drawEnabled_ = enabled;
  return S_OK;
}

// All three sets get the same bounds and cell sizes, so Draw can merge any one of them into
// another.
void KivoRootJob::CreateRectSets(const KivoRect& bounds) {
  for (ref_ptr<KivoMultiRects>* set : {&present_, &current_, &previous_}) {
    *set = ref_ptr<KivoMultiRects>(new KivoMultiRects());
    (*set)->Setup(&bounds, kCellSize);
  }
}

HRESULT KivoRootJob::SetDrawTarget(const std::int32_t* size) {
  if (!size) return E_FAIL;
  target_ = KivoCreate<IKDrawTarget>(kivo_id::CLSID_KivoDrawTarget2D);
  if (!target_) return E_FAIL;  // frames then walk the tree and draw nothing
  target_->SetSize(size);
  target_->GetDirtyRects()->AddRect(nullptr);
  IKBg* image = target_->GetImage();
  // size must hold at least a width and a height; these become the bounds only when the new target
  // has no image.
  CreateRectSets(image ? *image->GetRect() : KivoRect{0, 0, size[0], size[1]});
  return S_OK;
}

HRESULT KivoRootJob::SetDrawTargetObject(IKDrawTarget* target, std::int32_t clearBeforeDraw) {
  // The clear mode is stored even when the same target is passed again.
  clearBeforeDraw_ = clearBeforeDraw;
  if (target == target_.Get()) return S_OK;
  if (target) {
    if (IKMultiRects* dirty = target->GetDirtyRects()) dirty->AddRect(nullptr);
    // A target given before any SetDrawTarget still needs the frame's rectangle sets.
    if (!current_) {
      const std::int32_t* size = target->GetSize();
      IKBg* image = target->GetImage();
      // Only the first target ever given sizes the rectangle sets; later targets reuse them
      // whatever their size.
      CreateRectSets(image ? *image->GetRect() : KivoRect{0, 0, size ? size[0] : 0, size ? size[1] : 0});
    }
  }
  target_.Assign(target);
  return S_OK;
}

const std::int32_t* KivoRootJob::GetTargetSize() { return target_ ? target_->GetSize() : nullptr; }

IKDrawTarget* KivoRootJob::GetDrawTarget() {
  // Asked from a job's update the frame being collected has only the layers met so far: the
  // screen still shows the last whole frame.
  return shownLayered_ ? shownLayer_.Get() : target_.Get();
}

// This runs at the end of every RunFrame, including the early return, so GetDrawTarget sees only
// complete frames.
void KivoRootJob::KeepShownLayer() {
  shownLayered_ = !layers_.empty();
  shownLayer_.Assign(shownLayered_ ? layers_.back().target.Get() : nullptr);
}

HRESULT KivoRootJob::SetScreenRects(const KivoRect* screen, const KivoRect* view) {
  if (screen) screen_ = *screen;
  if (view) view_ = *view;
  return S_OK;
}

HRESULT KivoRootJob::GetScreenRects(KivoRect* screen, KivoRect* view) {
  if (screen) *screen = screen_;
  if (view) *view = view_;
  return S_OK;
}

HRESULT KivoRootJob::RunFrame() {
  allJobs_.clear();
  drawList_.clear();
  postList_.clear();
  ancestors_.clear();
  // Layer targets stay held until the end of the frame after the one that last used them.
  expiredLayers_.swap(previousLayers_);
  previousLayers_.swap(layers_);
  layers_.clear();
  struct Expire {
    std::vector<Layer>& layers;
    ~Expire() { layers.clear(); }
  } expire{expiredLayers_};

  base_.VisitPreOrder(this, collect_.Get());
  // Without drawing, a target or rectangle sets, input is skipped as well.
  if (!drawEnabled_ || !target_ || !current_) {
    KeepShownLayer();
    return S_OK;
  }

  // A 2D target runs all three steps, a prepare-only target skips drawing, and any other kind gets
  // input only.
  switch (target_->GetKind()) {
    case KIVO_DRAW_TARGET_2D:
      Prepare();
      RunInput();
      Draw();
      break;
    case KIVO_DRAW_TARGET_PREPARE_ONLY:
      Prepare();
      RunInput();
      break;
    default:
      RunInput();
      break;
  }
  KeepShownLayer();
  return S_OK;
}

HRESULT KivoRootJob::Collect(IKJob* job) {
  // Flags are read once per frame: an effector's answer changes with every query.
  const std::uint32_t flags = job->GetFlags();
  IKJob* parent = job->GetParent();
  while (!ancestors_.empty() && ancestors_.back().job != parent) ancestors_.pop_back();
  const bool drawableParent = parent && !ancestors_.empty() && (ancestors_.back().flags & KIVO_JOB_DRAWABLE);
  const Item item{job, flags, drawableParent, parent};
  ancestors_.push_back(item);
  allJobs_.push_back(item);

  // e indexes drawList_; the base layer opens lazily at the first drawable job and draws into the
  // root target.
  if (flags & KIVO_JOB_DRAWABLE) {
    const auto e = static_cast<std::int32_t>(drawList_.size());
    drawList_.push_back(item);
    if (layers_.empty()) layers_.push_back({nullptr, e, e, false, target_});
    // An effector that owns a layer becomes the first entry of its new layer, and that layer draws
    // onto the target of the layer below. Freeze-below marks every earlier layer dirtyAll, so
    // Prepare and Draw skip them.
    if ((flags & KIVO_JOB_OWN_LAYER) && (flags & KIVO_JOB_LAYER)) {
      IKSpriteEffector* effector = AsEffector(job);
      // An effector that opened the base layer itself leaves it empty.
      if (layers_.size() == 1 && layers_[0].first == e) layers_[0].first = layers_[0].last = -1;
      effector->SetParentTarget(layers_.back().target.Get());
      if (flags & KIVO_JOB_FREEZE_BELOW)
        for (Layer& layer : layers_) layer.dirtyAll = true;
      layers_.push_back({job, e, e, false, ref_ptr<IKDrawTarget>(effector->GetLayerTarget())});
    }
    layers_.back().last = e;
  }
  if (flags & KIVO_JOB_POST) postList_.push_back(item);
  return job->ProcessTasks();
}

// The swap keeps last frame's changes in previous_, which Draw adds to the present set.
void KivoRootJob::Prepare() {
  ref_ptr<KivoMultiRects> swap = current_;
  current_ = previous_;
  previous_ = swap;
  current_->Clear();

  for (std::size_t i = 0; i < layers_.size(); ++i) {
    Layer& layer = layers_[i];
    if (layer.dirtyAll) continue;
    // Only the base layer has a null owner, and it can only be at index 0, so i - 1 is valid here.
    if (layer.owner) {
      const Layer& below = layers_[i - 1];
      IKMultiRects* belowDirty = below.dirtyAll || !below.target ? nullptr : below.target.Get()->GetDirtyRects();
      AsEffector(layer.owner)->PrepareLayer(belowDirty);
    }
    if (layer.first < 0) continue;
    for (std::int32_t e = layer.first; e <= layer.last; ++e) {
      const Item& item = drawList_[e];
      IKSprite* sprite = AsSprite(item.job);
      // A job moved to another parent during the walk is judged by its new parent.
      IKJob* parent = item.job->GetParent();
      const bool drawableParent =
          parent == item.parent ? item.drawableParent : parent && (parent->GetFlags() & KIVO_JOB_DRAWABLE);
      const SpriteDrawState* parentState = drawableParent ? AsSprite(parent)->GetDrawState() : nullptr;
      if (!sprite->UpdateDrawState(parentState, layer.target.Get()) || !(item.flags & KIVO_JOB_DRAWN)) continue;
      // The new and the previous draw states are both recorded, so the old position is repainted
      // as well as the new one.
      for (const SpriteDrawState* state : {sprite->GetDrawState(), sprite->GetPreviousDrawState()}) {
        if (!state->drawTarget) continue;
        if (IKMultiRects* dirty = state->drawTarget->GetDirtyRects()) dirty->AddRecord(state);
      }
    }
  }
}

void KivoRootJob::Draw() {
  // With no drawable job, no layer exists and the root target's own dirty rectangles stand in for
  // the frame.
  if (layers_.empty()) {
    IKMultiRects* dirty = target_->GetDirtyRects();
    const std::int32_t n = dirty->GetCount();
    if (n > 0) {
      const KivoRect* rects = dirty->GetRects();
      if (clearBeforeDraw_)
        for (std::int32_t r = 0; r < n; ++r) target_->Clear(&rects[r]);
      current_->AddRects(dirty);
    }
  }

  for (std::size_t i = 0; i < layers_.size(); ++i) {
    Layer& layer = layers_[i];
    IKDrawTarget* target = layer.target.Get();
    IKMultiRects* dirty = target ? target->GetDirtyRects() : nullptr;
    const std::int32_t n = dirty ? dirty->GetCount() : 0;
    // A target without a back buffer (its image could not be made) is never drawn into.
    IKBg* image = target ? target->GetImage() : nullptr;
    const bool draw = n > 0 && !layer.dirtyAll && image;
    const KivoRect* rects = draw ? dirty->GetRects() : nullptr;
    if (draw && !layer.owner && clearBeforeDraw_)
      for (std::int32_t r = 0; r < n; ++r) target->Clear(&rects[r]);
    if (layer.first >= 0) {
      for (std::int32_t e = layer.first; e <= layer.last; ++e) {
        if (!(drawList_[e].flags & KIVO_JOB_DRAWN)) continue;
        IKSprite* sprite = AsSprite(drawList_[e].job);
        // PrepareDraw and FinishDraw run for every drawn sprite, even when nothing is to be
        // painted, so each sprite's draw cycle is completed.
        sprite->PrepareDraw();
        if (draw) {
          const SpriteDrawState* state = sprite->GetDrawState();
          if (state->visible)
            for (std::int32_t r = 0; r < n; ++r) sprite->Draw(image, state, &rects[r]);
        }
        sprite->FinishDraw();
      }
    }
    if (!draw) continue;
    // Only the topmost layer's rectangles count as screen changes. An effector layer hands its
    // rectangles over through FinishLayer, while the base layer's are cleared here.
    if (i + 1 == layers_.size()) current_->AddRects(dirty);
    if (layer.owner)
      AsEffector(layer.owner)->FinishLayer();
    else
      dirty->Clear();
  }

  // The window copies what changed in this frame and in the last one.
  present_->Clear();
  present_->AddRects(current_.Get());
  present_->AddRects(previous_.Get());
}

HRESULT KivoRootJob::DetachAllJobs() {
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{drawEnabled_, drawEnabled_};
  drawEnabled_ = false;
  RunFrame();
  std::vector<IKJob*> children;
  KivoJobEnum* h = base_.BeginChildren();
  while (IKJob* child = base_.NextChild(h)) children.push_back(child);
  base_.EndChildren(h);
  for (IKJob* child : children) child->Detach();
  return RunFrame();
}
