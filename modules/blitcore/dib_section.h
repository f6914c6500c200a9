#pragma once
// Our stand-in for a top-down 32-bit DIB section and the memory device context that has it
// selected: a 64-byte aligned pixel block and two small records, all from the module's allocator.
#include <cstdint>

#include "engine/interfaces/bg.h"

namespace blit {

// Null when the block cannot be allocated. Width and height are at least 1 and already checked.
KivoDibSection* CreateDibSection(std::int32_t width, std::int32_t height);
void DeleteDibSection(KivoDibSection* section);

KivoMemoryDC* CreateMemoryDC(KivoDibSection* selected);
void DeleteMemoryDC(KivoMemoryDC* dc);

}  // namespace blit
