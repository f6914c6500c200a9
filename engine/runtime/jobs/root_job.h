#pragma once
// KivoRootJob: the top of the job tree and the per-frame scheduler and compositor. Each frame it
// walks the tree (every job's queued edits and Update), sorts the drawable jobs into layers, works
// out the changed rectangles, hands mouse and keys to the interface jobs and redraws only what
// changed into the draw targets. Jobs flagged drawable are sprites, jobs in the post list
// (flag 0x1000) are UI sprites, and jobs that open a layer are effectors.
#include <cstdint>
#include <vector>

#include "engine/runtime/jobs/root_job_graphics.h"
#include "engine/interfaces/draw_target.h"
#include "engine/interfaces/input.h"
#include "engine/interfaces/job.h"
#include "engine/interfaces/ui_sprite.h"
#include "engine/runtime/jobs/job_base.h"
#include "engine/runtime/jobs/job_forward.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoRootJob final : public KivoJobTreeForward<IKRootJob, KivoRootJob> {
 public:
  KivoRootJob();
  ~KivoRootJob() override;

  HRESULT QueryInterface(const GUID&, void**) override { return E_FAIL; }
  std::int32_t AddRef() override { return ref_.AddRef(); }
  std::int32_t Release() override;

  IKRootJob* GetRoot() override { return this; }
  HRESULT OnAttach() override { return S_OK; }
  HRESULT Update() override { return S_OK; }
  HRESULT OnDetach() override { return S_OK; }
  HRESULT ThreadBody() override { return S_OK; }
  HRESULT SetParent(IKJob*, std::int32_t) override { return E_FAIL; }  // the root never has a parent
  void SetRoot(IKRootJob*) override {}
  void ClearRoot() override {}
  KivoJobBase& JobBase() { return base_; }

  HRESULT SetDrawEnabled(bool enabled) override;
  bool IsDrawEnabled() override { return drawEnabled_; }
  HRESULT RunFrame() override;
  HRESULT SetDrawTarget(const std::int32_t* size) override;
  const std::int32_t* GetTargetSize() override;
  IKDrawTarget* GetDrawTarget() override;
  IKMultiRects* GetPresentRects() override { return present_.Get(); }
  HRESULT SetMouseInput(IKMouse* mouse, IKInput* input) override;
  HRESULT GetMouseInput(IKMouse** mouse, IKInput** input) override;
  HRESULT DetachAllJobs() override;
  HRESULT SetScreenRects(const KivoRect* screen, const KivoRect* view) override;
  HRESULT GetScreenRects(KivoRect* screen, KivoRect* view) override;
  IKJob* GetFocus() override { return focus_; }
  HRESULT SetFocus(IKJob* job) override;
  HRESULT SetFocusScope(IKJob* job) override;
  IKJob* GetFocusScope() override { return scope_; }
  HRESULT SetFocusLock(IKJob* job) override;
  IKJob* GetFocusLock() override { return lock_; }
  HRESULT SetDrawTargetObject(IKDrawTarget* target, std::int32_t clearBeforeDraw) override;
  IKDrawTarget* GetRootDrawTarget() override { return target_.Get(); }

 private:
  struct Item {
    IKJob* job;
    std::uint32_t flags;        // as read once at collection
    bool drawableParent;        // the parent was collected as drawable in this frame
    IKJob* parent;              // the parent at collection
  };
  // A run of the draw list drawn into one target. Indices, not pointers: the list may grow.
  struct Layer {
    IKJob* owner;  // null for the base layer
    std::int32_t first, last;  // -1 when empty
    bool dirtyAll;
    ref_ptr<IKDrawTarget> target;
  };

  HRESULT Collect(IKJob* job);
  void Prepare();
  void Draw();
  void CreateRectSets(const KivoRect& bounds);

  // Focus and input (root_job_input.cpp).
  void RunInput();
  bool MapMouse(std::int32_t* out);
  bool InScope(IKJob* job);
  IKJob* ChooseFirstFocus();
  void KeepShownLayer();
  IKJob* Search(int direction);
  IKJob* FollowLink(std::intptr_t link, int code);

  KivoRefCount ref_;
  bool destroying_ = false;
  std::vector<Item> drawList_, postList_, allJobs_;
  std::vector<Item> ancestors_;  // the collection's current chain of ancestors
  std::vector<Layer> layers_, previousLayers_, expiredLayers_;
  ref_ptr<KivoMultiRects> present_, current_, previous_;
  bool drawEnabled_ = true;
  KivoJobBase base_;
  ref_ptr<IKCallbackProc_v1<IKJob*>> collect_;
  ref_ptr<IKDrawTarget> target_;
  // What the latest whole frame showed: its last layer's target when a job opened a layer, else
  // the root's own target (even one set since).
  ref_ptr<IKDrawTarget> shownLayer_;
  bool shownLayered_ = false;
  ref_ptr<IKInput> input_;
  ref_ptr<IKMouse> mouse_;
  IKJob* focus_ = nullptr;
  IKJob* scope_ = nullptr;
  IKJob* lock_ = nullptr;
  std::int32_t clearBeforeDraw_ = 1;
  KivoRect screen_ = {0, 0, 0, 0};
  KivoRect view_ = {0, 0, 0, 0};
};
