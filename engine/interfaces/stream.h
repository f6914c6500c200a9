#pragma once
// The one byte-stream interface: files, memory, archive members and sealed blocks.
// There is no error code: a short count is the only sign of an end or a failure. Positions and
// sizes are unsigned 32-bit. Seek's result carries no success or failure; use Tell.
// A stream has one position shared by all its users; every operation acts now.
#include <cstdint>

#include "engine/interfaces/unknown.h"

struct IKStream : IUnknown {
  // Bytes moved, from the position on; the position advances by as many. Archive members are
  // read-only: they write nothing.
  virtual std::uint32_t Read(void* dst, std::uint32_t count) = 0;
  virtual std::uint32_t Write(const void* src, std::uint32_t count) = 0;
  // Absolute position from the start. File streams return the new position, others 0.
  virtual std::uint32_t Seek(std::uint32_t position) = 0;
  virtual std::uint32_t GetSize() = 0;
  virtual std::uint32_t Tell() = 0;
};
