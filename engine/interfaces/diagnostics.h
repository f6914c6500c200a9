#pragma once
// The output handler behind the error functions, and the live-object tracker.
#include <cstdint>

#include "engine/interfaces/unknown.h"

// Callable from any thread: each call holds the handler's lock. Null texts count as empty.
struct IKOutputHandler : IUnknown {
  // Writes the message and a line feed to the debug output.
  virtual void Output(const char* message) = 0;
  // Writes "[title]:message" to the debug output, then shows a message box and returns when it
  // is closed (headless runs answer it at once).
  virtual void ErrorBox(const char* title, const char* message) = 0;
  // Writes "[tag]:message" to the debug output only.
  virtual void OutputTagged(const char* tag, const char* message) = 0;
};

// Tracker ids are the addresses of tracked counts.
using KivoTrackId = std::uintptr_t;

// Told by every tracked count at its first reference and its last release. Both answer the live
// count after the call; an id created twice, or released without being live, is reported with a
// box. Objects still live when the tracker goes are listed and shown in a box.
struct IKIfDebug : IUnknown {
  virtual std::int32_t OnCreate(KivoTrackId id) = 0;
  virtual std::int32_t OnRelease(KivoTrackId id) = 0;
  // Zero-terminated list of ids (copied); null empties the watched set. S_OK.
  virtual HRESULT SetBreakpoints(const KivoTrackId* ids) = 0;
};
