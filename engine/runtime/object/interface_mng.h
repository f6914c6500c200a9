#pragma once
// The process-wide interface manager: class factories, named instances, loaded modules and the
// resource tracker. The program makes it first (EngineScope) and releases it last; a module sees
// the program's manager through the pointer its entry function received.
#include <list>
#include <map>
#include <string>

#include "engine/interfaces/interface_mng.h"
#include "engine/runtime/object/guid.h"
#include "engine/runtime/object/kivo_object.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"
#include "platform/window_types.h"

struct IKIfDebug;

// Registers the program's own engine classes on a new manager.
using EngineClassRegistrar = HRESULT (*)(IKInterfaceMng* mng);

// The manager of this binary: the program's own, or in a module the one its entry received.
IKInterfaceMng* GetInterfaceMng();
// Called by a module's entry function to adopt the program's manager.
void SetModuleInterfaceMng(IKInterfaceMng* mng);

HRESULT CreateGlobalInterfaceMng(EngineClassRegistrar registrar = nullptr);
HRESULT KivoCreateInstance(const GUID& clsid, IUnknown** out);
HRESULT LoadModulesMatching(const char* pattern);

// Creates an object by class id into a smart pointer (empty when creation failed).
template <class I>
ref_ptr<I> KivoCreate(const GUID& clsid) {
  ref_ptr<I> p;
  if (IKInterfaceMng* mng = GetInterfaceMng()) mng->CreateInstance(clsid, p.ReceivePointer());
  return p;
}

class KivoInterfaceMngClass final : public KivoPlainRefObject<IKInterfaceMng> {
 public:
  class KivoModule : public KivoObject {
   public:
    ~KivoModule() override;
    virtual HMODULE GetHandle() { return handle_; }
    HRESULT Load(const char* path);
    HRESULT Unload();

   private:
    std::string path_;
    std::int32_t loadCount_ = 0;
    HMODULE handle_ = nullptr;
  };

  KivoInterfaceMngClass();
  ~KivoInterfaceMngClass() override;

  HRESULT RegisterFactory(const GUID& clsid, IKFactory* factory) override;
  HRESULT CreateInstance(const GUID& clsid, IUnknown** out) override;
  IKFactory* GetFactory(const GUID& clsid) override;
  HRESULT LoadModule(const char* path) override;
  HRESULT SetInstance(const GUID& id, IUnknown* object) override;
  HRESULT GetInstance(const GUID& id, IUnknown** out) override;
  void* Alloc(std::size_t bytes) override;
  void Free(void* block) override;
  IKIfDebug* GetIfDebug() override;

  HRESULT RegisterCoreClasses(EngineClassRegistrar registrar);
  static HRESULT ReleaseGlobal();

 private:
  bool IsRoot() const { return root_ == this; }

  std::map<KivoGUID, ref_ptr<IKFactory>> classes_;
  std::list<ref_ptr<KivoModule>> modules_;
  std::map<KivoGUID, ref_ptr<IUnknown>> instances_;
  ref_ptr<IKIfDebug> tracker_;
  KivoInterfaceMngClass* root_ = nullptr;
};

// Keeps the process-wide manager for the life of the scope.
class EngineScope : public KivoObject {
 public:
  explicit EngineScope(EngineClassRegistrar registrar = nullptr);
  ~EngineScope() override;
  EngineScope(const EngineScope&) = delete;
  EngineScope& operator=(const EngineScope&) = delete;
};

// The factory of class T: Create makes T by default construction, with no reference yet.
template <class T>
class KivoFactory final : public KivoPlainRefObject<IKFactory> {
 public:
  IUnknown* Create() override { return static_cast<IUnknown*>(new T()); }
  virtual IUnknown* CreateAgain() { return Create(); }
};

template <class T>
HRESULT KivoRegisterClass(IKInterfaceMng* mng, const GUID& clsid) {
  return mng->RegisterFactory(clsid, new KivoFactory<T>());
}
