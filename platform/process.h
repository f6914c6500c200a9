#pragma once
// Process-level services.
#include <cstdint>
#include <string>
#include "platform/export.h"

namespace plat {

// Ends the process at once with the given code (-1 shows as 255), after flushing the debug output.
[[noreturn]] PLAT_API void ExitProcess(int code);

// The folder of the running program (UTF-8, no trailing slash).
PLAT_API std::string ExecutableDir();

// The processor's feature word (EDX of identification function 1). Returns false when the
// processor has no identification instruction (every non-x86 build).
PLAT_API bool CpuFeatureWord(std::uint32_t* edx);

}  // namespace plat
