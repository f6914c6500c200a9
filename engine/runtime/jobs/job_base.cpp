#include "engine/runtime/jobs/job_base.h"

#include "engine/interfaces/sprite.h"
#include "engine/runtime/jobs/callback.h"
#include "engine/runtime/jobs/micro_thread.h"
#include "engine/runtime/services/output.h"

struct KivoJobEnum {
  const void* owner;  // the children map the handle walks
  bool reverse;
  std::multimap<std::int32_t, IKJob*>::iterator cursor;
};

namespace {

const char kBadHandle[] = "KivoJobBase::列挙ハンドルが異常です";

}  // namespace

KivoJobBase::KivoJobBase() = default;

KivoJobBase::~KivoJobBase() {
  // Children outliving this job must not keep a pointer to it; one that has already been moved
  // to another parent keeps that parent.
  Children kids;
  kids.swap(children_);
  for (auto& [priority, child] : kids) {
    if (child->GetParent() == owner_) {
      child->SetParent(nullptr, 0);
      child->ClearRoot();
    }
    child->Release();
  }
  thread_.Release();
  // A job whose addition is still queued here is free again: its parent pointer must not
  // outlive this job (its Release reports to its parent).
  for (Task& t : additions_)
    if (t.job->GetParent() == owner_) t.job->SetParent(nullptr, 0);
  additions_.clear();
  removals_.clear();
}

void KivoJobBase::SetOwner(IKJob* owner) { owner_ = owner; }
IKRootJob* KivoJobBase::GetRoot() { return root_; }
IKJob* KivoJobBase::GetParent() { return parent_; }
std::int32_t KivoJobBase::GetPriority() { return priority_; }
bool KivoJobBase::HasParent() { return owner_ && owner_->GetParent() != nullptr; }
std::uint32_t KivoJobBase::GetFlags() { return flags_; }

HRESULT KivoJobBase::SetFlags(std::uint32_t flags) {
  flags_ = flags;
  return S_OK;
}

void KivoJobBase::SetResident() { resident_ = true; }
bool KivoJobBase::IsResident() { return resident_; }

HRESULT KivoJobBase::SetParent(IKJob* parent, std::int32_t priority) {
  parent_ = parent;
  priority_ = priority;
  return S_OK;
}

void KivoJobBase::SetRoot(IKRootJob* root) { root_ = root; }
void KivoJobBase::ClearRoot() { root_ = nullptr; }
HRESULT KivoJobBase::OnAttach() { return S_OK; }

void KivoJobBase::OwnerReleased(std::int32_t remaining) {
  if (remaining == 1 && !resident_ && parent_) parent_->NoteChildReleased();
}

bool KivoJobBase::HasChild(IKJob* parent, IKJob* job) {
  KivoJobEnum* h = parent->BeginChildren();
  bool found = false;
  while (IKJob* c = parent->NextChild(h)) {
    if (c == job) {
      found = true;
      break;
    }
  }
  parent->EndChildren(h);
  return found;
}

HRESULT KivoJobBase::AddChild(IKJob* job, std::int32_t priority) {
  if (!job || !owner_ || job == owner_) return E_FAIL;
  const bool running = owner_->GetRoot() != nullptr;
  IKJob* from = job->GetParent();
  if (!from) {
    PostTask(KIVO_TASK_ADD, job, priority);
    job->SetParent(owner_, priority);
    if (!running) ProcessTasks();
    return S_OK;
  }
  // The same parent with the same priority is already where it was asked to be. Another parent
  // is always a move, whatever the priority: a job detached and re-added in one frame is kept.
  if (from == owner_ && priority == job->GetPriority()) return S_OK;

  const ref_ptr<IKJob> keep(job);
  if (!HasChild(from, job)) {
    // Its addition is still pending at the old parent: cancel that and add it here afresh, so
    // the job gets one entry and its attach hook once.
    from->PostTask(KIVO_TASK_MOVE_OUT, job, 0);
    PostTask(KIVO_TASK_ADD, job, priority);
    job->SetParent(owner_, priority);
    if (!running) ProcessTasks();
    return S_OK;
  }
  if (running) {
    from->PostTask(KIVO_TASK_ERASE, job, 0);
    PostTask(KIVO_TASK_INSERT, job, priority);
    job->SetParent(owner_, priority);
  } else {
    from->PostTask(KIVO_TASK_MOVE_OUT, job, 0);
    PostTask(KIVO_TASK_MOVE_IN, job, priority);
    job->SetParent(owner_, priority);
    ProcessTasks();
  }
  return S_OK;
}

HRESULT KivoJobBase::Detach() {
  if (!owner_) return S_OK;
  if (IKJob* parent = owner_->GetParent()) parent->PostTask(KIVO_TASK_REMOVE, owner_, 0);
  // Outside a running tree the parent applies the removal at its own next processing.
  if (!owner_->GetRoot()) ProcessTasks();
  return S_OK;
}

HRESULT KivoJobBase::PostTask(std::int32_t type, IKJob* job, std::int32_t priority) {
  if (type < KIVO_TASK_ADD || type > KIVO_TASK_ERASE) {
    SystemError("%s", "不正なタスクです");
    return E_FAIL;
  }
  if (!job) return E_FAIL;
  const ref_ptr<IKJob> keep(job);
  switch (type) {
    case KIVO_TASK_ADD:
    case KIVO_TASK_MOVE_IN:
      additions_.push_back(Task{type, ref_ptr<IKJob>(job), priority});
      break;
    case KIVO_TASK_REMOVE:
    case KIVO_TASK_MOVE_OUT: {
      bool cancelled = false;
      for (auto it = additions_.begin(); it != additions_.end();) {
        if (it->job.Get() == job) {
          it = additions_.erase(it);
          cancelled = true;
        } else {
          ++it;
        }
      }
      if (cancelled) {
        // An addition taken back leaves no trace: the job is free again.
        if (job->GetParent() == owner_) job->SetParent(nullptr, 0);
        break;
      }
      removals_.insert_or_assign(job, Task{type, ref_ptr<IKJob>(job), priority});
      break;
    }
    case KIVO_TASK_INSERT:
      children_.emplace(priority, job);  // takes over the reference moved out by an erase
      orphanCheck_ = true;  // that reference may be its only one
      break;
    case KIVO_TASK_ERASE:
      for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->second == job) {
          children_.erase(it);  // the reference travels with the job
          break;
        }
      }
      break;
  }
  return S_OK;
}

void KivoJobBase::DropChild(Children::iterator it, std::int32_t type) {
  IKJob* child = it->second;
  children_.erase(it);
  if (owner_->GetRoot()) {
    auto visitor = type == KIVO_TASK_MOVE_OUT ? KivoCreateCallBack_mv1(this, &KivoJobBase::VisitMoveOut)
                                              : KivoCreateCallBack_mv1(this, &KivoJobBase::VisitDetach);
    VisitPostOrder(child, visitor.GetPointer());
  }
  // A job already moved on to another parent keeps it.
  if (child->GetParent() == owner_) child->SetParent(nullptr, 0);
  child->Release();
}

HRESULT KivoJobBase::ProcessTasks() {
  if (!owner_) return E_FAIL;
  if (owner_->GetRoot()) owner_->Update();
  // At least one pass: orphans are dropped even when nothing is queued.
  do {
    std::map<IKJob*, Task> removals;
    removals.swap(removals_);
    // Only a queued removal or a child's count falling to its entry's can drop a child: without
    // either the walk would find nothing, and skipping it keeps a long run of additions linear.
    const bool walk = !removals.empty() || orphanCheck_;
    orphanCheck_ = false;
    for (auto it = walk ? children_.begin() : children_.end(); it != children_.end();) {
      ++childVisits_;
      IKJob* child = it->second;
      std::int32_t drop = 0;
      if (!child->IsResident()) {
        child->AddRef();
        if (child->Release() == 1) drop = KIVO_TASK_REMOVE;  // only this entry holds it
      }
      if (auto r = removals.find(child); r != removals.end()) {
        drop = r->second.type;
        removals.erase(r);
      }
      if (!drop) {
        ++it;
        continue;
      }
      auto next = std::next(it);
      DropChild(it, drop);
      it = next;
    }
    if (!additions_.empty()) {
      std::deque<Task> additions;
      additions.swap(additions_);
      for (Task& t : additions) {
        if (t.type != KIVO_TASK_ADD && t.type != KIVO_TASK_MOVE_IN) continue;
        IKJob* job = t.job.Get();
        job->AddRef();  // held by the new children entry
        job->SetParent(owner_, t.priority);
        children_.emplace(t.priority, job);
        if (owner_->GetRoot()) {
          auto visitor = t.type == KIVO_TASK_ADD ? KivoCreateCallBack_mv1(this, &KivoJobBase::VisitAttach)
                                                 : KivoCreateCallBack_mv1(this, &KivoJobBase::VisitMoveIn);
          VisitPreOrder(job, visitor.GetPointer());
        }
      }
    }
    // Removal entries left over named jobs that are not children: discarded with the local map.
  } while (!additions_.empty() || !removals_.empty());
  return S_OK;
}

HRESULT KivoJobBase::VisitAttach(IKJob* job) {
  job->SetRoot(owner_->GetRoot());
  return job->OnAttach();
}

HRESULT KivoJobBase::VisitMoveIn(IKJob* job) {
  job->SetRoot(owner_->GetRoot());
  return S_OK;
}

HRESULT KivoJobBase::VisitDetach(IKJob* job) {
  job->OnDetach();
  if ((job->GetFlags() & (KIVO_JOB_DRAWABLE | KIVO_JOB_DRAWN)) == (KIVO_JOB_DRAWABLE | KIVO_JOB_DRAWN))
    static_cast<IKSprite*>(job)->ReleaseDrawArea(true);
  // No pointer of the root job to a job that leaves the tree may survive.
  if (IKRootJob* root = job->GetRoot()) {
    if (root->GetFocusLock() == job) root->SetFocusLock(nullptr);
    if (root->GetFocus() == job) root->SetFocus(nullptr);
    if (root->GetFocusScope() == job) root->SetFocusScope(nullptr);
  }
  job->ClearRoot();
  return S_OK;
}

HRESULT KivoJobBase::VisitMoveOut(IKJob* job) {
  if ((job->GetFlags() & (KIVO_JOB_DRAWABLE | KIVO_JOB_DRAWN)) == (KIVO_JOB_DRAWABLE | KIVO_JOB_DRAWN))
    static_cast<IKSprite*>(job)->ReleaseDrawArea(false);
  job->ClearRoot();
  return S_OK;
}

HRESULT KivoJobBase::VisitPreOrder(IKJob* job, IKCallbackProc_v1<IKJob*>* callback) {
  callback->Invoke(job);
  KivoJobEnum* h = job->BeginChildren();
  while (IKJob* child = job->NextChild(h)) VisitPreOrder(child, callback);
  return job->EndChildren(h);
}

HRESULT KivoJobBase::VisitPostOrder(IKJob* job, IKCallbackProc_v1<IKJob*>* callback) {
  KivoJobEnum* h = job->BeginChildrenReverse();
  while (IKJob* child = job->NextChildReverse(h)) VisitPostOrder(child, callback);
  job->EndChildrenReverse(h);
  return callback->Invoke(job);
}

KivoJobEnum* KivoJobBase::BeginChildren() { return new KivoJobEnum{&children_, false, children_.begin()}; }

IKJob* KivoJobBase::NextChild(KivoJobEnum* h) {
  if (!h || h->reverse || h->owner != &children_) {
    SystemError("%s", kBadHandle);
    return nullptr;
  }
  if (h->cursor == children_.end()) return nullptr;
  return (h->cursor++)->second;
}

HRESULT KivoJobBase::EndChildren(KivoJobEnum* h) {
  if (!h || h->reverse || h->owner != &children_) {
    SystemError("%s", kBadHandle);
    return E_FAIL;
  }
  delete h;
  return S_OK;
}

KivoJobEnum* KivoJobBase::BeginChildrenReverse() { return new KivoJobEnum{&children_, true, children_.end()}; }

IKJob* KivoJobBase::NextChildReverse(KivoJobEnum* h) {
  if (!h || !h->reverse || h->owner != &children_) {
    SystemError("%s", kBadHandle);
    return nullptr;
  }
  if (h->cursor == children_.begin()) return nullptr;
  return (--h->cursor)->second;
}

HRESULT KivoJobBase::EndChildrenReverse(KivoJobEnum* h) {
  if (!h || !h->reverse || h->owner != &children_) {
    SystemError("%s", kBadHandle);
    return E_FAIL;
  }
  delete h;
  return S_OK;
}

HRESULT KivoJobBase::StartThread(std::uint32_t stackSize) {
  // Always a new micro-thread: a quit one stays quit.
  thread_ = ref_ptr<KivoMicroThread>(new KivoMicroThread(KivoMicroThread::kDefaultStackSize));
  if (owner_) {
    ref_ptr<IKFunctionContainer> body = KivoCreateFunctionContainer_v0(owner_, &IKJob::ThreadBody);
    thread_->Reset(body.GetPointer(), stackSize);
  }
  return S_OK;
}

HRESULT KivoJobBase::Yield() {
  if (KivoMicroThread* t = thread_.Get()) t->Yield();
  return S_OK;
}

HRESULT KivoJobBase::ResumeThread() {
  KivoMicroThread* t = thread_.Get();
  if (!t) return S_OK;
  if (!t->Resume() && owner_) owner_->Detach();
  return S_OK;
}

HRESULT KivoJobBase::QuitThread() {
  if (KivoMicroThread* t = thread_.Get()) t->Quit();
  return S_OK;
}
