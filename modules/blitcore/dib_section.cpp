/*
 * Allocates a pixel block with 64-byte aligned rows of 4-byte pixels, plus the records that
 * describe it.
 */
#include "modules/blitcore/dib_section.h"

#include <new>

namespace blit {

namespace {
constexpr std::uintptr_t kAlign = 64;
}

KivoDibSection* CreateDibSection(std::int32_t width, std::int32_t height) {
  // kAlign - 1 spare bytes leave room to round bits up without running past the block.
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 + kAlign - 1;
  auto* section = new (std::nothrow) KivoDibSection{};
  if (!section) return nullptr;
  void* block = ::operator new(bytes, std::nothrow);
  if (!block) {
    delete section;
    return nullptr;
  }
  section->block = block;
  // Rounds up to the next multiple of 64. Example: a block at 0x1010 gives bits at 0x1040.
  section->bits = reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(block) + kAlign - 1) & ~(kAlign - 1));
  section->width = width;
  section->height = height;
  section->pitch = width * 4;
  return section;
}

void DeleteDibSection(KivoDibSection* section) {
  if (!section) return;
  ::operator delete(section->block);
  delete section;
}

KivoMemoryDC* CreateMemoryDC(KivoDibSection* selected) { return new (std::nothrow) KivoMemoryDC{selected}; }

void DeleteMemoryDC(KivoMemoryDC* dc) { delete dc; }

}  // namespace blit
