/*
 * Runs the process's interface manager: a manager pointer per binary, plus the root manager's
 * factory table, named-instance table, module list and tracker, with every non-root manager
 * forwarding each call to the root. CreateGlobalInterfaceMng or EngineScope makes the root,
 * registers the core and registrar classes and fills the instance-manager, tracker and
 * output-handler slots. ReleaseGlobal drops the creation reference, and the destructor tears down
 * in a fixed order. LoadModule loads a library, calls its exported entry with the manager and
 * keeps it until teardown.
 */
#include "engine/runtime/object/interface_mng.h"

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/interfaces/diagnostics.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/instance_mng.h"
#include "engine/runtime/services/output.h"
#include "platform/sjis.h"
#include "platform/module_loader.h"

namespace {

// One per binary (hidden visibility): the program's own manager, or the one a module received.
IKInterfaceMng* g_mng = nullptr;

}  // namespace

IKInterfaceMng* GetInterfaceMng() { return g_mng; }
void SetModuleInterfaceMng(IKInterfaceMng* mng) { g_mng = mng; }

// Fails with E_FAIL when this binary already has a manager; otherwise the new manager holds one
// reference, which ReleaseGlobal gives back.
HRESULT CreateGlobalInterfaceMng(EngineClassRegistrar registrar) {
  if (g_mng) return E_FAIL;
  auto* mng = new KivoInterfaceMngClass();
  mng->AddRef();
  g_mng = mng;
  const HRESULT hr = mng->RegisterCoreClasses(registrar);
  return hr < 0 ? hr : S_OK;
}

HRESULT KivoInterfaceMngClass::ReleaseGlobal() {
  if (IKInterfaceMng* mng = g_mng) {
    mng->Release();  // teardown runs in the destructor, while GetInterfaceMng still answers
    g_mng = nullptr;
  }
  return S_OK;
}

HRESULT KivoCreateInstance(const GUID& clsid, IUnknown** out) {
  IKInterfaceMng* mng = GetInterfaceMng();
  return mng ? mng->CreateInstance(clsid, out) : E_FAIL;
}

// The constructor discards CreateGlobalInterfaceMng's result, and the destructor calls
// ReleaseGlobal either way.
EngineScope::EngineScope(EngineClassRegistrar registrar) { CreateGlobalInterfaceMng(registrar); }
EngineScope::~EngineScope() { KivoInterfaceMngClass::ReleaseGlobal(); }

// ---- modules ----

KivoInterfaceMngClass::KivoModule::~KivoModule() {
  while (loadCount_ > 0) Unload();
}

// A module already loaded returns S_OK without loading again, so loadCount_ never passes 1 and one
// Unload frees the library; path_ and handle_ change only on success.
HRESULT KivoInterfaceMngClass::KivoModule::Load(const char* path) {
  if (loadCount_ > 0) return S_OK;
  HMODULE h = plat::LoadLibrary(path);
  if (!h) return KIVO_E_MODULE;
  path_ = path;
  handle_ = h;
  ++loadCount_;
  return S_OK;
}

HRESULT KivoInterfaceMngClass::KivoModule::Unload() {
  if (loadCount_ > 0 && --loadCount_ == 0) {
    plat::FreeLibrary(handle_);
    handle_ = nullptr;
  }
  return S_OK;
}

// A handle already on the list means the platform returned a loaded library. New modules go to the
// front, so the destructor pops the most recently loaded first.
HRESULT KivoInterfaceMngClass::LoadModule(const char* path) {
  if (!IsRoot()) return root_->LoadModule(path);
  ref_ptr<KivoModule> module(new KivoModule());
  const HRESULT hr = module->Load(path);
  if (hr < 0) return hr;
  for (auto& listed : modules_) {
    if (listed->GetHandle() == module->GetHandle()) return KIVO_S_ALREADY_LOADED;  // module's release undoes the load
  }
  // The symbol name is the one KIVO_MODULE_ENTRY exports; a negative result from the entry rejects
  // the module.
  auto entry = reinterpret_cast<KivoInterfaceInitProcFn>(plat::GetProcAddress(module->GetHandle(), "KivoInterfaceInitProc"));
  if (!entry) return KIVO_E_MODULE;
  if (entry(this) < 0) return KIVO_E_MODULE;
  modules_.push_front(module);
  return S_OK;
}

// Returns S_OK when at least one matching file loads with a non-negative result, and E_FAIL for no
// manager, a null pattern, no matches or no successful load.
HRESULT LoadModulesMatching(const char* pattern) {
  IKInterfaceMng* mng = GetInterfaceMng();
  if (!mng || !pattern) return E_FAIL;
  const std::vector<std::string> names = plat::FindMatchingFiles(pattern);
  if (names.empty()) return E_FAIL;
  // The folder part keeps its separator; Shift-JIS trail bytes are never taken for one.
  const char* sep = sjis::LastSeparator(pattern);
  // dir is the pattern up to and including its last separator, or empty when there is none; it is
  // prefixed to each found name.
  const std::string dir = sep ? std::string(pattern, static_cast<size_t>(sep - pattern) + 1) : std::string();
  HRESULT result = E_FAIL;
  for (const std::string& name : names) {
    if (mng->LoadModule((dir + name).c_str()) >= 0) result = S_OK;
  }
  return result;
}

// ---- the manager ----

KivoInterfaceMngClass::KivoInterfaceMngClass() = default;

// Only the root tears down. Order: the instance manager is held first, then factories go, then
// containers are dropped, then the named instances, then the tracker, so later releases are no
// longer reported, then the modules, and last the held instance manager.
KivoInterfaceMngClass::~KivoInterfaceMngClass() {
  if (!IsRoot()) return;
  ref_ptr<IKInstanceMng> instances;
  GetInstance(kivo_id::IID_InstanceMng, instances.ReceivePointer());
  classes_.clear();
  if (IKInstanceMng* im = instances.Get()) im->ClearAll();
  // Released one at a time: a released object may still look up other instances.
  while (!instances_.empty()) {
    // The reference outlives the erase, so each object's release runs with its own entry already
    // gone.
    ref_ptr<IUnknown> keep = instances_.begin()->second;
    instances_.erase(instances_.begin());
  }
  tracker_.Release();
  while (!modules_.empty()) modules_.pop_front();
  instances.Release();
}

// root_ is set first so the calls below act locally. Core factories precede the registrar, and the
// first registration wins, so the registrar cannot replace them. The tracker comes from the
// IfDebug factory, and the last call fills its cached accessor.
HRESULT KivoInterfaceMngClass::RegisterCoreClasses(EngineClassRegistrar registrar) {
  root_ = this;
  KivoRegisterClass<KivoIfDebug>(this, kivo_id::CLSID_KivoIfDebug);
  KivoRegisterClass<KivoInstanceMng>(this, kivo_id::CLSID_KivoInstanceMng);
  if (registrar) registrar(this);
  SetInstance(kivo_id::IID_InstanceMng, new KivoInstanceMng());
  CreateInstance(kivo_id::CLSID_KivoIfDebug, tracker_.ReceivePointer());
  if (tracker_) SetInstance(kivo_id::IID_IfDebug, tracker_.Get());
  SetInstance(kivo_id::IID_OutputHandler, new inner::KivoDefOutputMng());
  GetIfDebugAccessor();
  return S_OK;
}

HRESULT KivoInterfaceMngClass::RegisterFactory(const GUID& clsid, IKFactory* factory) {
  if (!IsRoot()) return root_->RegisterFactory(clsid, factory);
  if (!factory) return S_OK;
  if (classes_.count(clsid)) {
    // First registration wins. A factory handed over with no reference of its own goes now.
    factory->AddRef();
    factory->Release();
    return S_OK;
  }
  classes_.emplace(clsid, ref_ptr<IKFactory>(factory));
  return S_OK;
}

// E_FAIL when no factory is registered, and KIVO_E_NO_OBJECT when it makes nothing. out receives
// one reference; with a null out the new object is released at once.
HRESULT KivoInterfaceMngClass::CreateInstance(const GUID& clsid, IUnknown** out) {
  if (!IsRoot()) return root_->CreateInstance(clsid, out);
  IKFactory* factory = GetFactory(clsid);
  if (!factory) return E_FAIL;
  IUnknown* object = factory->Create();
  if (!object) return KIVO_E_NO_OBJECT;
  object->AddRef();
  if (out) *out = object;
  else object->Release();
  return S_OK;
}

IKFactory* KivoInterfaceMngClass::GetFactory(const GUID& clsid) {
  if (!IsRoot()) return root_->GetFactory(clsid);
  auto it = classes_.find(clsid);
  return it == classes_.end() ? nullptr : it->second.Get();
}

HRESULT KivoInterfaceMngClass::SetInstance(const GUID& id, IUnknown* object) {
  if (!IsRoot()) return root_->SetInstance(id, object);
  auto it = instances_.find(id);
  if (!object) {
    if (it != instances_.end()) {
      ref_ptr<IUnknown> old = it->second;  // released after the entry is gone
      instances_.erase(it);
    }
    return S_OK;
  }
  ref_ptr<IUnknown> held(object);  // AddRef first: the same object may be set again
  if (it == instances_.end()) {
    instances_.emplace(id, held);
  } else {
    // old keeps the previous object alive until the return, so its release comes after the slot
    // holds the new one.
    ref_ptr<IUnknown> old = it->second;
    it->second = held;
  }
  return S_OK;
}

HRESULT KivoInterfaceMngClass::GetInstance(const GUID& id, IUnknown** out) {
  if (!IsRoot()) return root_->GetInstance(id, out);
  auto it = instances_.find(id);
  if (it == instances_.end()) return E_FAIL;
  IUnknown* object = it->second.Get();
  object->AddRef();
  if (out) *out = object;
  else object->Release();
  return S_OK;
}

void* KivoInterfaceMngClass::Alloc(std::size_t bytes) {
  // A zero-byte request still gets a 1-byte block; failure throws std::bad_alloc rather than
  // returning null.
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void KivoInterfaceMngClass::Free(void* block) { std::free(block); }

IKIfDebug* KivoInterfaceMngClass::GetIfDebug() { return tracker_.Get(); }
