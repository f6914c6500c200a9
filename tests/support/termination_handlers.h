#pragma once
// Ctrl+C and a polite kill taken as the program takes them (noted for the pump), for the length of
// a test; the handlers before and any request left over are put back on leaving.
#include <signal.h>

#include "platform/process.h"

class TerminationHandlers final {
 public:
  TerminationHandlers() {
    sigaction(SIGINT, nullptr, &oldInt_);
    sigaction(SIGTERM, nullptr, &oldTerm_);
    plat::InstallTerminationHandlers();
  }
  ~TerminationHandlers() {
    plat::TakeTerminationRequest();
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
  }
  TerminationHandlers(const TerminationHandlers&) = delete;
  TerminationHandlers& operator=(const TerminationHandlers&) = delete;

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};
