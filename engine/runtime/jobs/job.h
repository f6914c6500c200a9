#pragma once
// KivoJob: the plain job, an IKJob over an embedded job base. Subclasses override OnAttach,
// Update, OnDetach and ThreadBody; by default Update runs the job's micro-thread and OnDetach
// quits it.
#include "engine/interfaces/job.h"
#include "engine/runtime/jobs/job_base.h"
#include "engine/runtime/jobs/job_forward.h"
#include "engine/runtime/object/ref_count.h"

class KivoJob : public KivoJobTreeForward<IKJob, KivoJob> {
 public:
  KivoJob();
  virtual ~KivoJob();

  HRESULT QueryInterface(const GUID&, void**) override { return E_FAIL; }
  std::int32_t AddRef() override { return ref_.AddRef(); }
  std::int32_t Release() override;

  IKRootJob* GetRoot() override { return base_.GetRoot(); }
  HRESULT OnAttach() override { return base_.OnAttach(); }
  HRESULT Update() override { return base_.ResumeThread(); }
  HRESULT OnDetach() override { return base_.QuitThread(); }
  HRESULT ThreadBody() override { return S_OK; }
  HRESULT SetParent(IKJob* parent, std::int32_t priority) override { return base_.SetParent(parent, priority); }
  void SetRoot(IKRootJob* root) override { base_.SetRoot(root); }
  void ClearRoot() override { base_.ClearRoot(); }

  KivoJobBase& Base() { return base_; }
  KivoJobBase& JobBase() { return base_; }

 protected:
  KivoRefCount ref_;
  KivoJobBase base_;
};
