#pragma once
// Named-instance containers (the cached accessors of services) and the instance manager that
// drops them at shut-down. Main thread only.
#include "engine/interfaces/unknown.h"

struct IKInstance : IUnknown {
  // Lets go of the cached object; the accessor answers null from then on. S_OK.
  virtual HRESULT Drop() = 0;
};

// Every operation answers S_OK.
struct IKInstanceMng : IUnknown {
  // Holds the container (a reference added) at the end of the list. A container already listed
  // is first removed, and so dropped, as by Remove.
  virtual HRESULT Add(IKInstance* container) = 0;
  // Drops the container now and releases the list's reference; nothing when it is not listed.
  virtual HRESULT Remove(IKInstance* container) = 0;
  // Drops and releases every container, newest first. The manager runs it at shut-down.
  virtual HRESULT ClearAll() = 0;
};
