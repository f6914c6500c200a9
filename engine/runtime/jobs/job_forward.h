#pragma once
// The tree operations every job class hands to its embedded job base, written once for the plain
// job, the root job and the sprite classes. Derived supplies JobBase(); each class keeps its own
// GetRoot, hooks and parent/root setters, where they differ.
#include "engine/interfaces/job.h"
#include "engine/runtime/jobs/job_base.h"

template <class I, class Derived>
class KivoJobTreeForward : public I {
 public:
  IKJob* GetParent() override { return B().GetParent(); }
  std::int32_t GetPriority() override { return B().GetPriority(); }
  HRESULT AddChild(IKJob* job, std::int32_t priority) override { return B().AddChild(job, priority); }
  HRESULT Detach() override { return B().Detach(); }
  bool HasParent() override { return B().HasParent(); }
  std::uint32_t GetFlags() override { return B().GetFlags(); }
  HRESULT SetFlags(std::uint32_t flags) override { return B().SetFlags(flags); }
  void SetResident() override { B().SetResident(); }
  bool IsResident() override { return B().IsResident(); }
  KivoJobEnum* BeginChildren() override { return B().BeginChildren(); }
  IKJob* NextChild(KivoJobEnum* h) override { return B().NextChild(h); }
  HRESULT EndChildren(KivoJobEnum* h) override { return B().EndChildren(h); }
  KivoJobEnum* BeginChildrenReverse() override { return B().BeginChildrenReverse(); }
  IKJob* NextChildReverse(KivoJobEnum* h) override { return B().NextChildReverse(h); }
  HRESULT EndChildrenReverse(KivoJobEnum* h) override { return B().EndChildrenReverse(h); }
  HRESULT PostTask(std::int32_t type, IKJob* job, std::int32_t priority) override {
    return B().PostTask(type, job, priority);
  }
  HRESULT ProcessTasks() override { return B().ProcessTasks(); }
  void NoteChildReleased() override { B().NoteChildReleased(); }

 private:
  KivoJobBase& B() { return static_cast<Derived*>(this)->JobBase(); }
};
