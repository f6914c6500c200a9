#pragma once
// A request handler: the object a view or the game registers with the scenario's
// RegisterSubObject, run by ProcessRequest while a scenario run waits.
//
// Contract
// - Program-only, main thread only. The scenario holds each handler by a reference and keeps it
//   alive for the whole of a call, even when the handler unregisters itself meanwhile.
// - Invoke answers a run result: 1 go on, 2 stop the run. The texts are lent for the call.
#include <cstdint>

#include "engine/interfaces/unknown.h"

struct IKScenario;

struct IKRequestHandler : IUnknown {
  virtual std::int32_t Invoke(const char* name, const char* arg, IKScenario* scenario) = 0;

 protected:
  ~IKRequestHandler() = default;
};
