#include "engine/runtime/app/app_manager.h"

#include "engine/interfaces/ids.h"
#include "engine/runtime/services/counter.h"
#include "engine/runtime/object/exception.h"
#include "engine/runtime/object/interface_mng.h"

namespace {

// Holds no reference: the instance table does. Cleared when the manager goes, so that a manager
// torn down with its interface manager is never used again.
KivoAppManager* g_cached = nullptr;

KivoAppManager* FetchManager() {
  IKInterfaceMng* mng = GetInterfaceMng();
  IUnknown* found = nullptr;
  if (!mng || mng->GetInstance(kivo_id::IID_AppManager, &found) < 0 || !found) return nullptr;
  auto* manager = static_cast<KivoAppManager*>(static_cast<IKAppManager*>(found));
  found->Release();
  return manager;
}

}  // namespace

KivoAppManager::~KivoAppManager() {
  if (g_cached == this) g_cached = nullptr;
}

HRESULT KivoAppManager::SetApp(IKApp* app) {
  ref_ptr<IKApp> old = app_;  // released after the new one is held
  if (app)
    app_.Assign(app);
  else
    app_.Release();
  return S_OK;
}

IKApp* KivoAppManager::GetCurrentApp() {
  if (!g_cached) g_cached = FetchManager();
  return g_cached ? g_cached->GetApp() : nullptr;
}

HRESULT RegisterRunningApp(IKApp* app) {
  if (IKApp* current = KivoAppManager::GetCurrentApp(); current && current->IsRunning()) current->Quit(0);
  if (g_cached) g_cached->SetApp(nullptr);
  g_cached = FetchManager();
  if (!g_cached) {
    auto* manager = new KivoAppManager();
    g_cached = manager;
    if (IKInterfaceMng* mng = GetInterfaceMng()) {
      mng->SetInstance(kivo_id::IID_AppManager, manager);
    } else {
      manager->AddRef();  // nothing else would hold it; kept for the process
    }
  }
  g_cached->SetApp(app);
  return S_OK;
}

void UnregisterRunningApp() {
  if (g_cached) g_cached->SetApp(nullptr);
}

bool StepFrame() {
  IKApp* app = KivoAppManager::GetCurrentApp();
  if (!app) throw KivoAppQuitException();
  return app->DoFrame();
}

void WaitMs(std::int32_t ms) {
  KivoTimeCounter t;
  t.Set(0, 0);
  while (t.Get() < ms) StepFrame();
}
