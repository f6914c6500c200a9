#pragma once
// KivoJob: the plain job, an IKJob over an embedded job base. Subclasses override OnAttach,
// Update, OnDetach and ThreadBody; by default Update runs the job's micro-thread and OnDetach
// quits it.
#include "engine/interfaces/job.h"
#include "engine/runtime/jobs/job_base.h"
#include "engine/runtime/ref_count.h"

class KivoJob : public IKJob {
 public:
  KivoJob();
  virtual ~KivoJob();

  HRESULT QueryInterface(const GUID&, void**) override { return E_FAIL; }
  std::int32_t AddRef() override { return ref_.AddRef(); }
  std::int32_t Release() override;

  IKRootJob* GetRoot() override { return base_.GetRoot(); }
  IKJob* GetParent() override { return base_.GetParent(); }
  std::int32_t GetPriority() override { return base_.GetPriority(); }
  HRESULT AddChild(IKJob* job, std::int32_t priority) override { return base_.AddChild(job, priority); }
  HRESULT Detach() override { return base_.Detach(); }
  bool HasParent() override { return base_.HasParent(); }
  std::uint32_t GetFlags() override { return base_.GetFlags(); }
  HRESULT SetFlags(std::uint32_t flags) override { return base_.SetFlags(flags); }
  void SetResident() override { base_.SetResident(); }
  bool IsResident() override { return base_.IsResident(); }
  KivoJobEnum* BeginChildren() override { return base_.BeginChildren(); }
  IKJob* NextChild(KivoJobEnum* h) override { return base_.NextChild(h); }
  HRESULT EndChildren(KivoJobEnum* h) override { return base_.EndChildren(h); }
  KivoJobEnum* BeginChildrenReverse() override { return base_.BeginChildrenReverse(); }
  IKJob* NextChildReverse(KivoJobEnum* h) override { return base_.NextChildReverse(h); }
  HRESULT EndChildrenReverse(KivoJobEnum* h) override { return base_.EndChildrenReverse(h); }
  HRESULT OnAttach() override { return base_.OnAttach(); }
  HRESULT Update() override { return base_.ResumeThread(); }
  HRESULT OnDetach() override { return base_.QuitThread(); }
  HRESULT ThreadBody() override { return S_OK; }
  HRESULT PostTask(std::int32_t type, IKJob* job, std::int32_t priority) override {
    return base_.PostTask(type, job, priority);
  }
  HRESULT ProcessTasks() override { return base_.ProcessTasks(); }
  HRESULT SetParent(IKJob* parent, std::int32_t priority) override { return base_.SetParent(parent, priority); }
  void SetRoot(IKRootJob* root) override { base_.SetRoot(root); }
  void ClearRoot() override { base_.ClearRoot(); }

  KivoJobBase& Base() { return base_; }

 protected:
  KivoRefCount ref_;
  KivoJobBase base_;
};
