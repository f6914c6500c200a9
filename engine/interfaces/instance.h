#pragma once
// Named-instance containers and the instance manager that drops them at shut-down.
#include "engine/interfaces/unknown.h"

struct IKInstance : IUnknown {
  virtual HRESULT Drop() = 0;
};

struct IKInstanceMng : IUnknown {
  virtual HRESULT Add(IKInstance* container) = 0;
  virtual HRESULT Remove(IKInstance* container) = 0;
  virtual HRESULT ClearAll() = 0;
};
