#pragma once
// SystemCommandCallback: a game command as a request handler. It calls a plain function with the
// invocation's arguments and answers its run result; it holds no scene, so a command left
// registered after its run keeps nothing alive.
#include <cstdint>

#include "adv/scenario/request_handler.h"
#include "engine/runtime/object/ref_count.h"

class SystemCommandCallback final : public KivoRefObject<IKRequestHandler> {
 public:
  using Function = std::int32_t (*)(const char* command, const char* param, IKScenario* scenario);

  explicit SystemCommandCallback(Function function) : function_(function) {}
  ~SystemCommandCallback() override = default;

  std::int32_t Invoke(const char* name, const char* arg, IKScenario* scenario) override {
    return function_ ? function_(name, arg, scenario) : 1;
  }

 private:
  Function function_;
};
