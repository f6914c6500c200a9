#include "adv/scenario/kivo_scenario.h"

#include "engine/data/cdb_node.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

HRESULT RegisterScenarioFactory(IKInterfaceMng* mng) {
  if (!mng) {
    SystemError("%s", "RegisterScenarioFactory: インターフェイスマネージャがありません");
    return E_FAIL;
  }
  KivoRegisterClass<KivoScenario>(mng, kivo_id::CLSID_KivoScenario);
  return S_OK;
}

KivoScenario::KivoScenario() = default;

KivoScenario::~KivoScenario() {
  Terminate();
  // A failed or repeated set-up can leave the system job in the tree while not initialised;
  // it points back here without a reference, so it must leave before this object goes.
  DropSystemJob();
  // The remaining fields go in reverse order of declaration.
}

HRESULT KivoScenario::Terminate() {
  if (!initialized_) return S_OK;
  SaveGlobalData();
  DropSystemJob();
  systemDB_.Release();
  tableDB_.Release();
  globalDB_.Release();
  localTemplate_.Release();
  localDB_.Release();
  // Frames share their file records: none may outlive the files they were running.
  stack_.clear();
  files_.clear();
  labels_.clear();
  initialized_ = false;
  return S_OK;
}

// Each holder below takes the new reference before it lets the old one go: the old and the new
// object may be the same one, held only here.
void KivoScenario::SetView(IKScenarioView* view) { view_ = ref_ptr<IKScenarioView>(view); }

std::int32_t KivoScenario::ShowPageInView() {
  // Held for the call: the view may detach itself while it waits.
  ref_ptr<IKScenarioView> view = view_;
  if (IKScenarioView* v = view.GetPointer()) return v->ShowPage();
  return 1;
}

HRESULT KivoScenario::Reset(const char* label) {
  if (initFailed_) return E_FAIL;
  page_.Reset();
  localDB_ = CreateCDBNode();
  ResetLocalVariables();
  ClearHistory();
  stack_.clear();
  snapshot_ = SaveSnapshot();
  SetVariable("%memory%", 0);
  if (label) return Go(label);
  return S_OK;
}

HRESULT KivoScenario::SetPendingLoad(IKStream* stream) {
  pendingLoad_ = ref_ptr<IKStream>(stream);
  return S_OK;
}

HRESULT KivoScenario::GetPendingLoad(IKStream** out) {
  if (!out) {
    SystemError("%s", "KivoScenario::GetPendingLoad: 出力先がありません");
    return E_FAIL;
  }
  IKStream* stream = pendingLoad_.GetPointer();
  if (!stream) return E_FAIL;
  stream->AddRef();
  *out = stream;
  return S_OK;
}

HRESULT KivoScenario::ClearPendingLoad() {
  pendingLoad_.Release();
  return S_OK;
}

HRESULT KivoScenario::RegisterSubObject(const char* name, IKRequestHandler* handler) {
  if (!name) {
    SystemError("%s", "KivoScenario::RegisterSubObject: 名前がありません");
    return E_FAIL;
  }
  if (!handler) {
    subObjects_.erase(name);
    return S_OK;
  }
  const ref_ptr<IKRequestHandler> held(handler);
  SubObject& entry = subObjects_[name];
  entry.handler = held;
  entry.locked = false;
  return S_OK;
}
