#pragma once
// A byte block created by class id and passed between modules.
#include <cstdint>

#include "engine/interfaces/unknown.h"

struct IKBuffer : IUnknown {
  virtual HRESULT Alloc(std::uint32_t size) = 0;
  virtual HRESULT Resize(std::uint32_t size) = 0;
  virtual HRESULT Free() = 0;
  virtual void* GetData() = 0;
  virtual std::uint32_t GetSize() = 0;
};
