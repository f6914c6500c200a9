#pragma once
// EfSceneFaderPlugin: the scene fader's effector plug-in. It takes the picture of the old scene,
// shows it while the caller rebuilds the scene, and then steps a transition through its protocol
// frame by frame:
//   step 0 (first update after Start): transition Begin, timer restarted; this frame's Prepare
//          lifts the freeze;
//   step 1: Update with the time so far; the snapshot is still drawn;
//   step 2: SetSecondImage with the new scene drawn last frame, the snapshot let go, timer
//          restarted, Update; from here the transition draws;
//   step 3: timer restarted once more (a slow SetSecondImage does not eat into the fade), Update;
//   later:  Update with min(duration, elapsed) until elapsed reaches the duration, when Update
//           answers false and the effector leaves the tree.
// Prepare advances the step even in frozen frames and frames without dirty rectangles (the root
// job always calls it), so the machine never stalls.
#include <cstdint>
#include <utility>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/fader_plugin.h"
#include "engine/interfaces/sprite_effector.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"
#include "engine/runtime/services/counter.h"

class EfSceneFaderPlugin final : public KivoRefObject<IKEffectorPlugin> {
 public:
  EfSceneFaderPlugin() = default;
  ~EfSceneFaderPlugin() override = default;

  std::uint32_t GetFlags() override;
  HRESULT Attach(IKSpriteEffector* effector) override;
  HRESULT Detach() override;
  bool Update(IKBg* image) override;
  HRESULT Prepare() override;
  HRESULT Draw(IKBg* target, const KivoRect* clip, IKBg* image) override;

  // From the fader's Start: holds the transition, takes the duration, step 0.
  void SetTransition(IKFaderPlugin* transition, std::int32_t duration);
  std::int32_t Step() const { return step_; }
  IKBg* Snapshot() { return snapshot_.Get(); }
  // A picture whose buffer the next snapshot fills instead of a new one; the fader passes it from
  // one transition to the next once the earlier one has ended.
  void SetSpareSnapshot(IKBg* picture) { spare_.Assign(picture); }
  ref_ptr<IKBg> TakeSpareSnapshot() { return std::move(spare_); }

 private:
  void MakeSnapshot();
  void LetSnapshotGo();

  ref_ptr<IKFaderPlugin> transition_;
  IKSpriteEffector* effector_ = nullptr;
  IKBg* lastImage_ = nullptr;
  ref_ptr<IKBg> snapshot_;
  ref_ptr<IKBg> spare_;
  KivoTimeCounter timer_;
  std::int32_t duration_ = 0;
  std::int32_t step_ = 0;
  std::int32_t prepareCount_ = 0;
};
