/*
 * Wraps an object pointer and a member-function pointer in a reference-counted callback object.
 * Each Create function builds an adapter whose Invoke passes its arguments on to the member call
 * and returns that call's result. The function container wraps a no-argument adapter behind Call.
 * The suffix gives the shape: v0 and v1 return HRESULT and take no argument or one, and r5 returns
 * R and takes five.
 */
#pragma once
// Adapters that bind an object and a member function behind the callback interfaces, and the body
// holder of a micro-thread. The adapter holds no reference to its object: the owner keeps both.
#include "engine/interfaces/job.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

template <class T>
class KivoClassCallBackProc_mv0 final : public KivoRefObject<IKCallbackProc_v0> {
 public:
  using Method = HRESULT (T::*)();
  KivoClassCallBackProc_mv0(T* object, Method method) : object_(object), method_(method) {}
  HRESULT Invoke() override { return (object_->*method_)(); }

 private:
  // Invoke uses this pointer without checking it, so the object must outlive the adapter's last
  // call.
  T* object_;
  Method method_;
};

template <class T, class A>
class KivoClassCallBackProc_mv1 final : public KivoRefObject<IKCallbackProc_v1<A>> {
 public:
  using Method = HRESULT (T::*)(A);
  KivoClassCallBackProc_mv1(T* object, Method method) : object_(object), method_(method) {}
  HRESULT Invoke(A a) override { return (object_->*method_)(a); }

 private:
  T* object_;
  Method method_;
};

template <class T, class R, class A1, class A2, class A3, class A4, class A5>
class KivoClassCallBackProc_mr5 final : public KivoRefObject<IKCallbackProc_r5<R, A1, A2, A3, A4, A5>> {
 public:
  using Method = R (T::*)(A1, A2, A3, A4, A5);
  KivoClassCallBackProc_mr5(T* object, Method method) : object_(object), method_(method) {}
  R Invoke(A1 a1, A2 a2, A3 a3, A4 a4, A5 a5) override {
    return (object_->*method_)(a1, a2, a3, a4, a5);
  }
  // Of the three adapters, only the five-argument one exposes its bound object.
  T* Object() const { return object_; }

 private:
  T* object_;
  Method method_;
};

template <class T>
ref_ptr<IKCallbackProc_v0> KivoCreateCallBack_mv0(T* object, HRESULT (T::*method)()) {
  return ref_ptr<IKCallbackProc_v0>(new KivoClassCallBackProc_mv0<T>(object, method));
}

template <class T, class A>
ref_ptr<IKCallbackProc_v1<A>> KivoCreateCallBack_mv1(T* object, HRESULT (T::*method)(A)) {
  return ref_ptr<IKCallbackProc_v1<A>>(new KivoClassCallBackProc_mv1<T, A>(object, method));
}

template <class T, class R, class A1, class A2, class A3, class A4, class A5>
ref_ptr<IKCallbackProc_r5<R, A1, A2, A3, A4, A5>> KivoCreateCallBack_mr5(T* object,
                                                                         R (T::*method)(A1, A2, A3, A4, A5)) {
  return ref_ptr<IKCallbackProc_r5<R, A1, A2, A3, A4, A5>>(
      new KivoClassCallBackProc_mr5<T, R, A1, A2, A3, A4, A5>(object, method));
}

class KivoFunctionContainer_v0 final : public KivoRefObject<IKFunctionContainer> {
 public:
  explicit KivoFunctionContainer_v0(ref_ptr<IKCallbackProc_v0> proc) : proc_(proc) {}
  // A container built with an empty proc returns S_OK and does nothing.
  HRESULT Call() override { return proc_ ? proc_->Invoke() : S_OK; }

 private:
  ref_ptr<IKCallbackProc_v0> proc_;
};

template <class T>
ref_ptr<IKFunctionContainer> KivoCreateFunctionContainer_v0(T* object, HRESULT (T::*method)()) {
  // Binds the method and wraps the adapter in one step, so callers need only Call.
  return ref_ptr<IKFunctionContainer>(new KivoFunctionContainer_v0(KivoCreateCallBack_mv0(object, method)));
}
