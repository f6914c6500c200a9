#pragma once
// A byte block created by class id and passed between modules. The operations answer S_OK; a
// block that cannot be allocated throws std::bad_alloc.
#include <cstdint>

#include "engine/interfaces/unknown.h"

struct IKBuffer : IUnknown {
  // Replaces the contents with size bytes of undefined value (0 bytes still gives a block).
  virtual HRESULT Alloc(std::uint32_t size) = 0;
  // A new block of size bytes keeping the old prefix; the bytes past it are undefined.
  virtual HRESULT Resize(std::uint32_t size) = 0;
  virtual HRESULT Free() = 0;
  // Lent: valid until the next Alloc, Resize or Free. Null before Alloc and after Free.
  virtual void* GetData() = 0;
  virtual std::uint32_t GetSize() = 0;
};
