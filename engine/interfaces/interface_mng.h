#pragma once
// The interface manager and class factories.
#include <cstddef>

#include "engine/interfaces/unknown.h"

struct IKIfDebug;

struct IKFactory : IUnknown {
  // A new object of the factory's class with no reference yet (count 0), or null.
  virtual IUnknown* Create() = 0;
};

struct IKInterfaceMng : IUnknown {
  virtual HRESULT RegisterFactory(const GUID& clsid, IKFactory* factory) = 0;
  virtual HRESULT CreateInstance(const GUID& clsid, IUnknown** out) = 0;
  // Lent without a reference.
  virtual IKFactory* GetFactory(const GUID& clsid) = 0;
  virtual HRESULT LoadModule(const char* path) = 0;
  virtual HRESULT SetInstance(const GUID& id, IUnknown* object) = 0;
  virtual HRESULT GetInstance(const GUID& id, IUnknown** out) = 0;
  virtual void* Alloc(std::size_t bytes) = 0;
  virtual void Free(void* block) = 0;
  // Lent without a reference; null when no tracker exists.
  virtual IKIfDebug* GetIfDebug() = 0;
};

// The one export of every module.
extern "C" {
typedef HRESULT (*KivoInterfaceInitProcFn)(IKInterfaceMng* mng);
}
