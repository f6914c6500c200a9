/*
 * Test helpers for job-tree tests. RecJob records its name in a shared Log on attach and detach,
 * counts its updates and offers a hook run on attach. FakeRoot stands in for the root job: it
 * forwards child, flag and task-queue calls to an embedded KivoJobBase and keeps focus state in
 * public fields. A test builds a FakeRoot on its stack, adds RecJobs, and calls RunFrame to
 * process posted tasks. Destroying the root detaches every child still attached.
 */
#pragma once
// Jobs that record their hooks, and a small root job that runs frames the way the real one walks
// the tree (pre-order, each job's task processing before its children) and keeps focus pointers.
#include <string>
#include <vector>

#include "engine/interfaces/job.h"
#include "engine/runtime/jobs/callback.h"
#include "engine/runtime/jobs/job.h"
#include "engine/runtime/jobs/job_base.h"
#include "tests/support/engine_test.h"

using Log = std::vector<std::string>;

class RecJob : public KivoJob {
 public:
  RecJob(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
  // The log entry is written before the hook runs, so anything the hook causes is logged after the
  // attach.
  HRESULT OnAttach() override {
    log_->push_back("attach:" + name_);
    if (onAttach) onAttach(this);
    return S_OK;
  }
  HRESULT OnDetach() override {
    log_->push_back("detach:" + name_);
    // Logs, then keeps KivoJob's own detach behaviour and result.
    return KivoJob::OnDetach();
  }
  HRESULT Update() override {
    ++updates;
    // Counts the call, then keeps KivoJob's update behaviour and result.
    return KivoJob::Update();
  }
  const std::string& Name() const { return name_; }
  // Exposes the inherited reference count, so tests can check who still holds the job.
  std::int32_t RefCount() const { return ref_.Get(); }

  int updates = 0;
  // A plain function pointer: null means no hook; the hook receives the job being attached.
  void (*onAttach)(RecJob*) = nullptr;
  IKJob* other = nullptr;  // free use by hooks

 private:
  std::string name_;
  Log* log_;
};

class FakeRoot final : public IKRootJob {
 public:
  // base_ is given this root as its owner before any child can be added.
  FakeRoot() { base_.SetOwner(this); }

  HRESULT QueryInterface(const GUID&, void**) override { return E_FAIL; }
  // count_ starts at 1 and is never checked, so AddRef and Release only move a number and never
  // delete the root.
  std::int32_t AddRef() override { return ++count_; }
  std::int32_t Release() override { return --count_; }  // lives on the test's stack

  IKRootJob* GetRoot() override { return this; }
  IKJob* GetParent() override { return nullptr; }
  std::int32_t GetPriority() override { return 0; }
  HRESULT AddChild(IKJob* job, std::int32_t priority) override { return base_.AddChild(job, priority); }
  HRESULT Detach() override { return S_OK; }
  bool HasParent() override { return false; }
  std::uint32_t GetFlags() override { return base_.GetFlags(); }
  HRESULT SetFlags(std::uint32_t f) override { return base_.SetFlags(f); }
  void SetResident() override {}
  bool IsResident() override { return true; }
  KivoJobEnum* BeginChildren() override { return base_.BeginChildren(); }
  IKJob* NextChild(KivoJobEnum* h) override { return base_.NextChild(h); }
  HRESULT EndChildren(KivoJobEnum* h) override { return base_.EndChildren(h); }
  KivoJobEnum* BeginChildrenReverse() override { return base_.BeginChildrenReverse(); }
  IKJob* NextChildReverse(KivoJobEnum* h) override { return base_.NextChildReverse(h); }
  HRESULT EndChildrenReverse(KivoJobEnum* h) override { return base_.EndChildrenReverse(h); }
  HRESULT OnAttach() override { return S_OK; }
  HRESULT Update() override { return S_OK; }
  HRESULT OnDetach() override { return S_OK; }
  HRESULT ThreadBody() override { return S_OK; }
  HRESULT PostTask(std::int32_t t, IKJob* j, std::int32_t p) override { return base_.PostTask(t, j, p); }
  HRESULT ProcessTasks() override { return base_.ProcessTasks(); }
  void NoteChildReleased() override { base_.NoteChildReleased(); }
  HRESULT SetParent(IKJob*, std::int32_t) override { return E_FAIL; }
  void SetRoot(IKRootJob*) override {}
  void ClearRoot() override {}

  HRESULT SetDrawEnabled(bool) override { return S_OK; }
  bool IsDrawEnabled() override { return false; }
  // Walks the tree pre-order through base_, calling Collect on each job, so every job processes
  // its posted tasks once per frame.
  HRESULT RunFrame() override {
    auto visit = KivoCreateCallBack_mv1(this, &FakeRoot::Collect);
    return base_.VisitPreOrder(this, visit.GetPointer());
  }
  HRESULT SetDrawTarget(const std::int32_t*) override { return S_OK; }
  const std::int32_t* GetTargetSize() override { return nullptr; }
  IKDrawTarget* GetDrawTarget() override { return nullptr; }
  IKMultiRects* GetPresentRects() override { return nullptr; }
  HRESULT SetMouseInput(IKMouse*, IKInput*) override { return S_OK; }
  HRESULT GetMouseInput(IKMouse**, IKInput**) override { return S_OK; }
  // One frame first handles pending tasks. The children are then copied out before any Detach, so
  // the walk does not run over a list that is changing. A final frame processes whatever the
  // detaches posted.
  HRESULT DetachAllJobs() override {
    RunFrame();
    std::vector<IKJob*> kids;
    KivoJobEnum* h = BeginChildren();
    while (IKJob* j = NextChild(h)) kids.push_back(j);
    EndChildren(h);
    for (IKJob* j : kids) j->Detach();
    return RunFrame();
  }
  HRESULT SetScreenRects(const KivoRect*, const KivoRect*) override { return S_OK; }
  HRESULT GetScreenRects(KivoRect*, KivoRect*) override { return S_OK; }
  IKJob* GetFocus() override { return focus; }
  HRESULT SetFocus(IKJob* j) override {
    // While a focus lock is set, focus requests are ignored.
    if (!lock) focus = j;
    return S_OK;
  }
  HRESULT SetFocusScope(IKJob* j) override {
    scope = j;
    return S_OK;
  }
  IKJob* GetFocusScope() override { return scope; }
  HRESULT SetFocusLock(IKJob* j) override {
    lock = j;
    return S_OK;
  }
  IKJob* GetFocusLock() override { return lock; }
  // Detaches any children still attached, so they get OnDetach before base_ is destroyed.
  ~FakeRoot() override { DetachAllJobs(); }
  HRESULT SetDrawTargetObject(IKDrawTarget*, std::int32_t) override { return S_OK; }
  IKDrawTarget* GetRootDrawTarget() override { return nullptr; }

  IKJob* focus = nullptr;
  IKJob* scope = nullptr;
  IKJob* lock = nullptr;

 private:
  HRESULT Collect(IKJob* job) { return job->ProcessTasks(); }

  std::int32_t count_ = 1;
  // Holds the root's children and task queue; every child, flag and task call goes through it.
  KivoJobBase base_;
};

// Children of a job in forward or reverse order, as names.
std::vector<std::string> ChildNames(IKJob* job, bool reverse = false);
