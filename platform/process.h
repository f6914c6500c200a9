#pragma once
// Process-level services.
#include <cstddef>
#include <cstdint>
#include <string>
#include "platform/export.h"

namespace plat {

// Ends the process at once with the given code (-1 shows as 255), after flushing the debug output.
[[noreturn]] PLAT_API void ExitProcess(int code);

// The folder of the running program (UTF-8, no trailing slash).
PLAT_API std::string ExecutableDir();

// Makes the program's own folder the working folder. False when it cannot.
PLAT_API bool ChangeToExecutableDir();

// SIGINT and SIGTERM no longer end the process at once: they are noted, and the message pump turns
// the first one into WM_QUIT, so the program closes as when its window is closed.
PLAT_API void InstallTerminationHandlers();
// True once such a signal arrived; the pump clears it when it posts the quit.
PLAT_API bool TakeTerminationRequest();
// The same, leaving the request for the pump: a modal wait (a box) ends on it and lets the pump
// close the program after it.
PLAT_API bool TerminationRequested();

// An environment variable's value; empty when it is not set.
PLAT_API std::string GetEnvironment(const char* name);
// Sets (or, with a null value, removes) an environment variable of this process; tests point
// per-user folders at temporary ones with it. False for a bad name.
PLAT_API bool SetEnvironment(const char* name, const char* value);

// The processor's feature word (EDX of identification function 1). Returns false when the
// processor has no identification instruction (every non-x86 build).
PLAT_API bool CpuFeatureWord(std::uint32_t* edx);

// True when the processor has AVX2 and the system saves its registers (OSXSAVE with the SSE and
// AVX state enabled in XCR0). False on every non-x86 build.
PLAT_API bool CpuHasAvx2();

// True when CpuHasAvx2 holds, the processor has AVX-512 F and BW, and the system saves the opmask
// and the full ZMM registers (XCR0 bits 5 to 7). False on every non-x86 build.
PLAT_API bool CpuHasAvx512();

// The process's resident memory in bytes (the second field of /proc/self/statm times the page
// size); 0 when it cannot be read.
PLAT_API std::uint64_t ResidentBytes();

// The bytes the C library's allocator holds for live allocations (heap and mapped blocks); freed
// blocks it keeps for reuse are not counted. 0 where the library cannot tell.
PLAT_API std::uint64_t HeapInUseBytes();

// The processor time this process has used (all threads, user and system), in microseconds.
PLAT_API std::uint64_t ProcessCpuMicros();

// Blocks of at least `bytes` (pictures, decoded sounds) get pages of their own from the system and
// give them back when freed, instead of staying in the heap where a freed block below a live one
// stays resident. Does nothing where the C library has no such setting.
PLAT_API void MapLargeBlocks(std::size_t bytes);

}  // namespace plat
