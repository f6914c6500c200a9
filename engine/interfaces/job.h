#pragma once
// Jobs: the nodes of the per-frame tree, the callback interfaces the job code calls through, and
// the root job that runs the tree.
//
// Contract
// - Main thread only (a job's micro-thread runs on the main thread too).
// - A parent holds one reference on each child entry, taken when an addition is applied and
//   dropped when the removal is. Parent and root pointers hold none; every job pointer answered
//   here is lent.
// - A tree is running when its root job is set (GetRoot not null). In a running tree AddChild and
//   Detach only queue tasks; the parent applies them in its ProcessTasks, which the root job calls
//   for every job once a frame in pre-order (a job's own queue before its children are walked).
//   Outside a running tree no hook runs: AddChild is applied before it returns, and a Detach at
//   the parent's next ProcessTasks.
// - A child that is not resident and that nothing but its parent's entry holds is an orphan: the
//   parent's next ProcessTasks removes it as if it had been detached.
// - When a subtree joins a running tree its jobs get their root and then OnAttach, parents first.
//   When it leaves, children first (the highest priority first), each job gets OnDetach, a job
//   flagged drawable and drawn gives its screen area back (IKSprite::ReleaseDrawArea(true)), the
//   root's focus, focus scope and focus lock are cleared where they point at it, and its root is
//   cleared. A detached subtree keeps its own shape.
// - Flags say what a job is: KIVO_JOB_DRAWABLE is only set on an IKSprite, KIVO_JOB_POST only on
//   an IKUISprite, and KIVO_JOB_LAYER with KIVO_JOB_OWN_LAYER only on an IKSpriteEffector; the
//   tree and the root job cast by these flags without checking.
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

// Task types of PostTask. Additions and removals are queued; insert and erase act at once.
enum : std::int32_t {
  KIVO_TASK_ADD = 1,        // add a child and attach it
  KIVO_TASK_REMOVE = 2,     // remove a child and detach it
  KIVO_TASK_MOVE_IN = 3,    // add a child that is moving here (root set, no OnAttach)
  KIVO_TASK_MOVE_OUT = 4,   // remove a child that is moving away (area given back, no OnDetach)
  KIVO_TASK_INSERT = 5,     // insert now, taking over a reference moved out by KIVO_TASK_ERASE
  KIVO_TASK_ERASE = 6,      // erase the first entry now, keeping its reference
};

// Job flags, read by the root job once a frame when it collects the job.
enum : std::uint32_t {
  KIVO_JOB_DRAWABLE = 0x1,       // an IKSprite: its drawing record is built every frame
  KIVO_JOB_DRAWN = 0x2,          // with DRAWABLE: dirty areas recorded and the draw pass run
  KIVO_JOB_FREEZE_BELOW = 0x4,   // with an own layer: the layers opened before it are not redrawn
  KIVO_JOB_LAYER = 0x8,          // with OWN_LAYER: an IKSpriteEffector opening a layer
  KIVO_JOB_POST = 0x1000,        // an IKUISprite: takes part in focus and input
  KIVO_JOB_BARRIER = 0x2000,     // on a UI sprite: those collected before it get no hit or focus
  KIVO_JOB_MOUSE_STOP = 0x4000,  // on a UI sprite: a mouse hit on it ends the search with no hit
  KIVO_JOB_OWN_LAYER = 0x100000,
};

// Callbacks bound to an object and a member function. The adapter holds no reference to its
// object: whoever keeps the callback keeps the object alive.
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

// Holds a body to run (a micro-thread's routine); Call runs it now and answers its result.
struct IKFunctionContainer : IUnknown {
  virtual HRESULT Call() = 0;
};

struct IKJob : IUnknown {
  // The root job of the running tree this job is in (the root job answers itself); null outside.
  virtual IKRootJob* GetRoot() = 0;
  // The parent and priority given by the last AddChild, set at once even while the addition is
  // queued; null and 0 for a free job.
  virtual IKJob* GetParent() = 0;
  virtual std::int32_t GetPriority() = 0;
  // Makes job a child of this one; children run in priority order, ties in insertion order.
  // A free job: an addition is queued (see the contract). Already here with that priority:
  // nothing. Another parent or priority: a move, at once in a running tree (the entry and its
  // reference change parent, no hook runs), else a removal queued at the old parent and an
  // addition applied here. A job whose addition is still queued elsewhere is taken out of that
  // queue and added here afresh, so it gets one entry and one OnAttach. E_FAIL for null or this
  // job itself.
  virtual HRESULT AddChild(IKJob* job, std::int32_t priority) = 0;
  // Queues this job's removal at its parent (a queued addition is cancelled instead, and the job
  // is free at once). Outside a running tree this job's own queue is processed now; the parent
  // applies the removal at its next ProcessTasks. S_OK, also without a parent.
  virtual HRESULT Detach() = 0;
  virtual bool HasParent() = 0;
  // Flags are replaced whole; the root job reads them once a frame.
  virtual std::uint32_t GetFlags() = 0;
  virtual HRESULT SetFlags(std::uint32_t flags) = 0;
  // A resident job is never removed as an orphan; there is no way back.
  virtual void SetResident() = 0;
  virtual bool IsResident() = 0;
  // Child enumeration, in priority order or its reverse: Begin allocates a handle, Next answers
  // each child (lent) and then null, End frees the handle. No child may be removed while a handle
  // is open. A null handle, another job's or the other direction's is reported with a box: Next
  // answers null and End frees nothing.
  virtual KivoJobEnum* BeginChildren() = 0;
  virtual IKJob* NextChild(KivoJobEnum* handle) = 0;
  virtual HRESULT EndChildren(KivoJobEnum* handle) = 0;
  virtual KivoJobEnum* BeginChildrenReverse() = 0;
  virtual IKJob* NextChildReverse(KivoJobEnum* handle) = 0;
  virtual HRESULT EndChildrenReverse(KivoJobEnum* handle) = 0;
  // Hooks, called by the tree; their answers are not read. Update runs once a frame at the start
  // of this job's ProcessTasks in a running tree; the plain job's Update resumes its micro-thread
  // (whose routine is ThreadBody; the job detaches itself when it ends) and its OnDetach quits it.
  virtual HRESULT OnAttach() = 0;
  virtual HRESULT Update() = 0;
  virtual HRESULT OnDetach() = 0;
  virtual HRESULT ThreadBody() = 0;
  // The tree's own edit queue (AddChild and Detach use it). The job gets a reference for each
  // queued task. A removal meeting a queued addition of the same job cancels it and leaves the
  // job free (no parent). E_FAIL for a null job; a type outside 1-6 is reported with a box and
  // answers S_OK.
  virtual HRESULT PostTask(std::int32_t type, IKJob* job, std::int32_t priority) = 0;
  // In a running tree calls Update first. Then removes the children whose removal is queued and
  // the orphans, and adds the queued additions in the order they came (attaching their subtrees
  // in a running tree), repeating until nothing is queued, so edits posted by the hooks are
  // applied in the same call. S_OK.
  virtual HRESULT ProcessTasks() = 0;
  // Bookkeeping for the tree code only: they change the pointers, not the children's entries.
  // The root job's SetParent answers E_FAIL and its root setters do nothing.
  virtual HRESULT SetParent(IKJob* parent, std::int32_t priority) = 0;
  virtual void SetRoot(IKRootJob* root) = 0;
  virtual void ClearRoot() = 0;
  // Called by a child's Release when its count falls to one: the entry here may be all that still
  // holds it. Until some child does, ProcessTasks need not look through the children for orphans,
  // which keeps building a long child list outside a running tree linear.
  virtual void NoteChildReleased() = 0;

 protected:
  ~IKJob() = default;
};

// The top of the tree, and the frame: collection, preparation, input and drawing. Every pointer
// it answers is lent unless said otherwise.
struct IKRootJob : IKJob {
  // With drawing off RunFrame only walks the tree (queues and Update), without input or drawing.
  virtual HRESULT SetDrawEnabled(bool enabled) = 0;
  virtual bool IsDrawEnabled() = 0;
  // One frame, now: collects the tree in pre-order (each job's flags read once, then its
  // ProcessTasks), then, when drawing is on and a target is set, by the target's kind: prepares
  // the drawing records and dirty rectangles, runs focus and input (IKUISprite::UpdateInput for
  // every UI sprite, topmost first), and draws what changed. S_OK.
  virtual HRESULT RunFrame() = 0;
  // A new 2D draw target of size (two ints) made by class id, marked dirty whole, with fresh
  // rectangle sets; the old target goes. E_FAIL for null, or when the target class is missing
  // (frames then draw nothing).
  virtual HRESULT SetDrawTarget(const std::int32_t* size) = 0;
  virtual const std::int32_t* GetTargetSize() = 0;  // the target's two ints; null without one
  // The target of the last layer of the latest whole frame (an effector's own while one is
  // open), else the root's; asked during a frame, still the frame before's. A layer's target
  // stays held until the end of the frame after the one that last used it.
  virtual IKDrawTarget* GetDrawTarget() = 0;
  // What changed in this frame and the one before: the areas the window must copy.
  virtual IKMultiRects* GetPresentRects() = 0;
  // Holds both (a reference each; null lets go). The mouse feeds hits and focus, the keyboard
  // navigation. Get hands each out with a reference added; an output stays as it was when
  // nothing is held.
  virtual HRESULT SetMouseInput(IKMouse* mouse, IKInput* input) = 0;
  virtual HRESULT GetMouseInput(IKMouse** mouse, IKInput** input) = 0;
  // Runs a frame without drawing, detaches every child and runs another, in which their
  // OnDetach hooks run. Drawing is switched back as it was.
  virtual HRESULT DetachAllJobs() = 0;
  // The screen rectangle mouse positions come in (the client area) and the view of the back
  // buffer it shows; a null argument leaves that one as it is. The mouse is mapped only while
  // both are non-empty and it lies inside the screen rectangle.
  virtual HRESULT SetScreenRects(const KivoRect* screen, const KivoRect* view) = 0;
  virtual HRESULT GetScreenRects(KivoRect* screen, KivoRect* view) = 0;
  // Focus, at once: OnFocusLost on the old job, then OnFocusGained on the new. Null clears it.
  // Ignored (S_OK) while a lock is set. E_FAIL for a job outside this tree, one whose drawing
  // record is hidden, marked or disabled, or one outside the focus scope. Only UI sprites.
  virtual IKJob* GetFocus() = 0;
  virtual HRESULT SetFocus(IKJob* job) = 0;
  // Confines focus and input to job's subtree; a focus outside it is cleared. Null lifts it.
  virtual HRESULT SetFocusScope(IKJob* job) = 0;
  virtual IKJob* GetFocusScope() = 0;
  // Pins the focus on job, giving it the focus first; E_FAIL when it cannot take it or another
  // lock is set. Null lifts the lock.
  virtual HRESULT SetFocusLock(IKJob* job) = 0;
  virtual IKJob* GetFocusLock() = 0;
  virtual ~IKRootJob() = default;
  // Uses target (a reference held) in place of the root's own and marks it dirty whole; null
  // leaves no target. clearBeforeDraw 0 leaves the base layer's old pixels under the dirty
  // rectangles instead of clearing them. S_OK.
  virtual HRESULT SetDrawTargetObject(IKDrawTarget* target, std::int32_t clearBeforeDraw) = 0;
  // The root's own target, whatever layers the frame opened.
  virtual IKDrawTarget* GetRootDrawTarget() = 0;
};
