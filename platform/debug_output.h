#pragma once
// Debug output: the engine's diagnostic stream. Text comes in as Shift-JIS (CP932) and leaves as
// UTF-8 on stderr, or in the file named by KIVO_DEBUG_LOG. Thread-safe; lines are never interleaved.
#include <functional>
#include <string>
#include "platform/export.h"

namespace plat {

// Writes text as it is (no line feed added).
PLAT_API void DebugWrite(const char* cp932);

// Flushes whatever the sink has buffered (called before the process ends abruptly).
PLAT_API void DebugFlush();

// Tests capture the engine's output here: while set, each write is handed over in CP932 as
// well as written out. Pass an empty function to stop.
using DebugCapture = std::function<void(const std::string& cp932)>;
PLAT_API void SetDebugCapture(DebugCapture capture);

}  // namespace plat
