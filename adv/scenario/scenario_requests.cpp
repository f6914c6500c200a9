// Requests: the game or the view asks a running scenario to hand control to a registered
// handler ("quit", "history", ...). One request waits at a time; it runs when the outermost run
// polls ProcessRequest, and requests arriving meanwhile wait until it is over.
#include <string>

#include "adv/scenario/kivo_scenario.h"

HRESULT KivoScenario::SetRequestsEnabled(bool enabled) {
  requestsEnabled_ = enabled;
  return S_OK;
}

HRESULT KivoScenario::SetRequestLocked(const char* name, bool locked) {
  auto it = subObjects_.find(name ? name : "");
  if (it == subObjects_.end()) return E_FAIL;
  it->second.locked = locked;
  return S_OK;
}

bool KivoScenario::IsRequestLocked(const char* name) {
  auto it = subObjects_.find(name ? name : "");
  return it != subObjects_.end() && it->second.locked;
}

HRESULT KivoScenario::Request(const char* name, const char* arg) {
  if (!name) {
    SystemError("%s", "KivoScenario::Request: 名前がありません");
    return S_OK;
  }
  if (!requestsEnabled_ || IsRequestLocked(name)) return S_OK;
  pendingName_ = name;
  pendingArg_ = arg ? arg : "";
  return S_OK;
}

const char* KivoScenario::GetPendingRequest() {
  if (pendingName_.empty() || IsRequestRunning()) return nullptr;
  return pendingName_.c_str();
}

HRESULT KivoScenario::ClearPendingRequest() {
  pendingName_.clear();
  pendingArg_.clear();
  return S_OK;
}

std::int32_t KivoScenario::ProcessRequest() {
  if (snapshot_.thumbnailPending) CaptureThumbnail();
  if (runDepth_ != 1 || !GetPendingRequest()) return 1;

  runningName_.swap(pendingName_);
  runningArg_.swap(pendingArg_);
  ClearPendingRequest();
  // The running request ends however the handler leaves (the quit exception passes here).
  struct RunningScope {
    KivoScenario* self;
    ~RunningScope() {
      self->runningName_.clear();
      self->runningArg_.clear();
    }
  } running{this};

  auto it = subObjects_.find(runningName_);
  if (it == subObjects_.end()) return 0;
  // Held for the call: the handler may unregister itself.
  ref_ptr<IKRequestHandler> handler = it->second.handler;
  IKRequestHandler* h = handler.GetPointer();
  if (!h) return 0;
  // Copies: the handler may start another request, which must not change the texts it got.
  const std::string name = runningName_;
  const std::string arg = runningArg_;
  return h->Invoke(name.c_str(), arg.c_str(), this);
}
