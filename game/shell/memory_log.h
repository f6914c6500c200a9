#pragma once
// Resident memory against pages shown, for endurance runs without a person: only when the run is
// headless and KIVO_MEMORY_LOG names a file (relative paths from the program's folder). Every
// kPagesPerSample-th page adds a row "pages,resident_kib,clock_ms,cpu_ms,heap_kib" (the program's
// clock, fake in such runs, the processor time used so far, and the bytes of live allocations)
// and the file is replaced whole, so a reader never sees half a row. A player's run never writes
// it.
#include <cstdint>

inline constexpr std::int32_t kPagesPerSample = 100;

// Called once per page the game shows.
void NotePageForMemoryLog();
