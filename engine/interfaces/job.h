#pragma once
// Jobs: the nodes of the per-frame tree, the callback interfaces the job code calls through, and
// the root job that runs the tree. Operations are in table order.
#include <cstdint>

#include "engine/interfaces/unknown.h"

struct IKJob;
struct IKRootJob;
struct IKDrawTarget;
struct IKMultiRects;
struct IKInput;
struct IKMouse;
struct KivoRect;
// Opaque child-enumeration handle; only the job that made it reads it.
struct KivoJobEnum;

// Task types of PostTask.
enum : std::int32_t {
  KIVO_TASK_ADD = 1,        // add a child and attach it
  KIVO_TASK_REMOVE = 2,     // remove a child and detach it
  KIVO_TASK_MOVE_IN = 3,    // add a child that is moving here
  KIVO_TASK_MOVE_OUT = 4,   // remove a child that is moving away
  KIVO_TASK_INSERT = 5,     // insert now, taking over a reference moved out by KIVO_TASK_ERASE
  KIVO_TASK_ERASE = 6,      // erase the first entry now, keeping its reference
};

// Job flags read by the root job.
enum : std::uint32_t {
  KIVO_JOB_DRAWABLE = 0x1,
  KIVO_JOB_DRAWN = 0x2,
  KIVO_JOB_FREEZE_BELOW = 0x4,
  KIVO_JOB_LAYER = 0x8,
  KIVO_JOB_POST = 0x1000,
  KIVO_JOB_BARRIER = 0x2000,
  KIVO_JOB_MOUSE_STOP = 0x4000,
  KIVO_JOB_OWN_LAYER = 0x100000,
};

struct IKCallbackProc_v0 : IUnknown {
  virtual HRESULT Invoke() = 0;
};

template <class A>
struct IKCallbackProc_v1 : IUnknown {
  virtual HRESULT Invoke(A a) = 0;
};

template <class R, class A1, class A2, class A3, class A4, class A5>
struct IKCallbackProc_r5 : IUnknown {
  virtual R Invoke(A1 a1, A2 a2, A3 a3, A4 a4, A5 a5) = 0;
};

// Holds a body to run (a micro-thread's routine).
struct IKFunctionContainer : IUnknown {
  virtual HRESULT Call() = 0;
};

struct IKJob : IUnknown {
  virtual IKRootJob* GetRoot() = 0;
  virtual IKJob* GetParent() = 0;
  virtual std::int32_t GetPriority() = 0;
  virtual HRESULT AddChild(IKJob* job, std::int32_t priority) = 0;
  virtual HRESULT Detach() = 0;
  virtual bool HasParent() = 0;
  virtual std::uint32_t GetFlags() = 0;
  virtual HRESULT SetFlags(std::uint32_t flags) = 0;
  virtual void SetResident() = 0;
  virtual bool IsResident() = 0;
  virtual KivoJobEnum* BeginChildren() = 0;
  virtual IKJob* NextChild(KivoJobEnum* handle) = 0;
  virtual HRESULT EndChildren(KivoJobEnum* handle) = 0;
  virtual KivoJobEnum* BeginChildrenReverse() = 0;
  virtual IKJob* NextChildReverse(KivoJobEnum* handle) = 0;
  virtual HRESULT EndChildrenReverse(KivoJobEnum* handle) = 0;
  virtual HRESULT OnAttach() = 0;
  virtual HRESULT Update() = 0;
  virtual HRESULT OnDetach() = 0;
  virtual HRESULT ThreadBody() = 0;
  virtual HRESULT PostTask(std::int32_t type, IKJob* job, std::int32_t priority) = 0;
  virtual HRESULT ProcessTasks() = 0;
  virtual HRESULT SetParent(IKJob* parent, std::int32_t priority) = 0;
  virtual void SetRoot(IKRootJob* root) = 0;
  virtual void ClearRoot() = 0;

 protected:
  ~IKJob() = default;
};

struct IKRootJob : IKJob {
  virtual HRESULT SetDrawEnabled(bool enabled) = 0;
  virtual bool IsDrawEnabled() = 0;
  virtual HRESULT RunFrame() = 0;
  virtual HRESULT SetDrawTarget(const std::int32_t* size) = 0;
  virtual const std::int32_t* GetTargetSize() = 0;
  virtual IKDrawTarget* GetDrawTarget() = 0;
  virtual IKMultiRects* GetPresentRects() = 0;
  virtual HRESULT SetMouseInput(IKMouse* mouse, IKInput* input) = 0;
  virtual HRESULT GetMouseInput(IKMouse** mouse, IKInput** input) = 0;
  virtual HRESULT DetachAllJobs() = 0;
  virtual HRESULT SetScreenRects(const KivoRect* screen, const KivoRect* view) = 0;
  virtual HRESULT GetScreenRects(KivoRect* screen, KivoRect* view) = 0;
  virtual IKJob* GetFocus() = 0;
  virtual HRESULT SetFocus(IKJob* job) = 0;
  virtual HRESULT SetFocusScope(IKJob* job) = 0;
  virtual IKJob* GetFocusScope() = 0;
  virtual HRESULT SetFocusLock(IKJob* job) = 0;
  virtual IKJob* GetFocusLock() = 0;
  virtual ~IKRootJob() = default;
  virtual HRESULT SetDrawTargetObject(IKDrawTarget* target, std::int32_t clearBeforeDraw) = 0;
  virtual IKDrawTarget* GetRootDrawTarget() = 0;
};
