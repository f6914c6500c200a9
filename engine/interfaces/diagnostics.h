#pragma once
// The output handler behind the error functions, and the live-object tracker.
#include <cstdint>

#include "engine/interfaces/unknown.h"

struct IKOutputHandler : IUnknown {
  // Writes the message and a line feed to the debug output.
  virtual void Output(const char* message) = 0;
  // Writes "[title]:message" to the debug output, then shows a message box.
  virtual void ErrorBox(const char* title, const char* message) = 0;
  // Writes "[tag]:message" to the debug output only.
  virtual void OutputTagged(const char* tag, const char* message) = 0;
};

// Tracker ids are the addresses of tracked counts.
using KivoTrackId = std::uintptr_t;

struct IKIfDebug : IUnknown {
  virtual std::int32_t OnCreate(KivoTrackId id) = 0;
  virtual std::int32_t OnRelease(KivoTrackId id) = 0;
  // Zero-terminated list of ids; null empties the watched set.
  virtual HRESULT SetBreakpoints(const KivoTrackId* ids) = 0;
};
