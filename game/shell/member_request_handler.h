#pragma once
// MemberRequestHandler: a request handler that calls a member function of an object it holds
// (a reference added), so the object lives while the interpreter keeps the handler.
#include <cstdint>

#include "adv/scenario/request_handler.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

template <class T>
class MemberRequestHandler final : public KivoRefObject<IKRequestHandler> {
 public:
  using Method = std::int32_t (T::*)(const char* name, const char* arg, IKScenario* scenario);

  MemberRequestHandler(T* object, Method method) : method_(method) { object_.Assign(object); }
  ~MemberRequestHandler() override = default;

  std::int32_t Invoke(const char* name, const char* arg, IKScenario* scenario) override {
    T* object = object_.Get();
    return object ? (object->*method_)(name, arg, scenario) : 0;
  }

 private:
  ref_ptr<T> object_;
  Method method_;
};

template <class T>
ref_ptr<IKRequestHandler> BindMemberCallback(T* object, typename MemberRequestHandler<T>::Method method) {
  return ref_ptr<IKRequestHandler>(new MemberRequestHandler<T>(object, method));
}
