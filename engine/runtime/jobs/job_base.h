#pragma once
// KivoJobBase: the job-tree node every job and sprite embeds. Children are kept in priority order
// (ties in insertion order) and own a reference each. Edits of the tree are queued as tasks and
// applied by ProcessTasks, so jobs may add and remove children while the tree is being walked.
#include <cstdint>
#include <deque>
#include <map>

#include "engine/interfaces/job.h"
#include "engine/runtime/jobs/micro_thread.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoJobBase {
 public:
  KivoJobBase();
  KivoJobBase(const KivoJobBase&) = delete;
  KivoJobBase& operator=(const KivoJobBase&) = delete;
  virtual ~KivoJobBase();

  virtual void SetOwner(IKJob* owner);
  virtual IKRootJob* GetRoot();
  virtual IKJob* GetParent();
  virtual std::int32_t GetPriority();
  virtual HRESULT AddChild(IKJob* job, std::int32_t priority);
  virtual HRESULT Detach();
  virtual bool HasParent();
  virtual std::uint32_t GetFlags();
  virtual HRESULT SetFlags(std::uint32_t flags);
  virtual void SetResident();
  virtual bool IsResident();
  virtual KivoJobEnum* BeginChildren();
  virtual IKJob* NextChild(KivoJobEnum* handle);
  virtual HRESULT EndChildren(KivoJobEnum* handle);
  virtual KivoJobEnum* BeginChildrenReverse();
  virtual IKJob* NextChildReverse(KivoJobEnum* handle);
  virtual HRESULT EndChildrenReverse(KivoJobEnum* handle);
  virtual HRESULT StartThread(std::uint32_t stackSize);
  virtual HRESULT Yield();
  virtual HRESULT OnAttach();
  virtual HRESULT ResumeThread();
  virtual HRESULT QuitThread();
  virtual HRESULT PostTask(std::int32_t type, IKJob* job, std::int32_t priority);
  virtual HRESULT ProcessTasks();
  virtual HRESULT SetParent(IKJob* parent, std::int32_t priority);
  virtual void SetRoot(IKRootJob* root);
  virtual void ClearRoot();
  virtual HRESULT VisitPreOrder(IKJob* job, IKCallbackProc_v1<IKJob*>* callback);
  virtual HRESULT VisitPostOrder(IKJob* job, IKCallbackProc_v1<IKJob*>* callback);

  KivoMicroThread* GetMicroThread() { return thread_.Get(); }

  // A child's count fell to one (IKJob::NoteChildReleased): the next walk looks for orphans.
  void NoteChildReleased() { orphanCheck_ = true; }
  // The owner's Release calls this with the count it answers, so that the parent learns when
  // its entry may be all that holds the owner.
  void OwnerReleased(std::int32_t remaining);
  // Children looked at by ProcessTasks' walks since construction, for tests of its cost.
  std::uint64_t ChildVisits() const { return childVisits_; }

 private:
  struct Task {
    std::int32_t type;
    ref_ptr<IKJob> job;
    std::int32_t priority;
  };

  using Children = std::multimap<std::int32_t, IKJob*>;

  static bool HasChild(IKJob* parent, IKJob* job);
  void DropChild(Children::iterator it, std::int32_t type);
  HRESULT VisitAttach(IKJob* job);
  HRESULT VisitMoveIn(IKJob* job);
  HRESULT VisitDetach(IKJob* job);
  HRESULT VisitMoveOut(IKJob* job);

  IKJob* owner_ = nullptr;
  Children children_;
  std::deque<Task> additions_;
  std::map<IKJob*, Task> removals_;
  IKJob* parent_ = nullptr;
  IKRootJob* root_ = nullptr;
  std::int32_t priority_ = 0;
  bool resident_ = false;
  std::uint32_t flags_ = 0;
  bool orphanCheck_ = false;  // a child may have become an orphan since the last walk
  std::uint64_t childVisits_ = 0;
  ref_ptr<KivoMicroThread> thread_;
};
