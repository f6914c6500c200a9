#pragma once
// The interface manager and class factories. One manager per process: the program makes it
// first and releases it last, and each module reaches it through the pointer its entry received.
// Named instances are released (one at a time) before the modules are unloaded.
#include <cstddef>

#include "engine/interfaces/unknown.h"

struct IKIfDebug;

struct IKFactory : IUnknown {
  // A new object of the factory's class with no reference yet (count 0), or null.
  virtual IUnknown* Create() = 0;
};

struct IKInterfaceMng : IUnknown {
  // Holds the factory (a reference added). The first registration of a class id wins: a later
  // factory is taken and released at once, so a new one handed over with no reference of its
  // own is deleted. Null registers nothing. S_OK in every case.
  virtual HRESULT RegisterFactory(const GUID& clsid, IKFactory* factory) = 0;
  // A new object with one reference for the caller. E_FAIL for an unknown class,
  // KIVO_E_NO_OBJECT when its factory made nothing; out is left as it was on failure. A null out
  // makes the object and releases it again.
  virtual HRESULT CreateInstance(const GUID& clsid, IUnknown** out) = 0;
  // Lent without a reference; null for an unknown class.
  virtual IKFactory* GetFactory(const GUID& clsid) = 0;
  // Loads the shared library now and runs its entry with this manager. KIVO_S_ALREADY_LOADED
  // when it is loaded already; KIVO_E_MODULE when it cannot be loaded, has no entry, or its entry
  // fails. Modules stay loaded until the manager goes, newest unloaded first.
  virtual HRESULT LoadModule(const char* path) = 0;
  // Holds the object under the id (a reference added), releasing any object held there before;
  // null removes the entry. S_OK.
  virtual HRESULT SetInstance(const GUID& id, IUnknown* object) = 0;
  // The object with a reference added; E_FAIL, out untouched, when nothing is held under the id.
  virtual HRESULT GetInstance(const GUID& id, IUnknown** out) = 0;
  // A block from the program's heap (never null: throws std::bad_alloc); Free takes it back.
  virtual void* Alloc(std::size_t bytes) = 0;
  virtual void Free(void* block) = 0;
  // Lent without a reference; null when no tracker exists.
  virtual IKIfDebug* GetIfDebug() = 0;
};

// The one export of every module: registers the module's classes on mng. A negative answer
// fails the load.
extern "C" {
typedef HRESULT (*KivoInterfaceInitProcFn)(IKInterfaceMng* mng);
}
