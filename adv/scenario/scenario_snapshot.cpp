// The save snapshot: the page, locals, call stack and recent history as they stood when the
// page was shown, and the screen captured once the page is on it.
#include <string>

#include "adv/scenario/kivo_scenario.h"
#include "engine/data/cdb_node.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/draw_target.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"

HRESULT KivoScenario::TakeSaveSnapshot() {
  if (!snapshotEnabled_) return S_OK;

  snapshot_.page = CreateCDBNode();
  if (IKCDBNode* copy = snapshot_.page.GetPointer())
    if (IKCDBNode* page = GetPageNode()) copy->CopyFrom(page);

  snapshot_.local = ref_ptr<KivoMemStream>(new KivoMemStream());
  if (IKCDBNode* local = GetLocalCDB()) local->Save(snapshot_.local.GetPointer());

  snapshot_.stack = CreateCDBNode();
  if (IKCDBNode* stack = snapshot_.stack.GetPointer()) {
    for (std::size_t i = 0; i < stack_.size(); ++i) {
      IKCDBNode* frame = stack->GetOrCreateNode(std::to_string(i).c_str());
      frame->GetOrCreateLong("lineno")->Set(stack_[i].line);
      frame->GetOrCreateString("label")->Set(stack_[i].label.full.c_str());
    }
  }

  snapshot_.history.clear();
  for (const ref_ptr<IKCDBNode>& entry : history_) {
    if (static_cast<std::int32_t>(snapshot_.history.size()) >= snapshot_.historyCount) break;
    snapshot_.history.push_back(entry);
  }
  snapshot_.thumbnailPending = true;
  return S_OK;
}

void KivoScenario::CaptureThumbnail() {
  snapshot_.thumbnailPending = false;
  CopyScreenToThumbnail();
}

void KivoScenario::CopyScreenToThumbnail() {
  // Headless runs have no display or draw target.
  IKDisplay* display = GetDisplay();
  IKDrawTarget* target = display ? display->GetDrawTarget() : nullptr;
  IKBg* screen = target ? target->GetImage() : nullptr;
  if (!screen) return;
  IKCDBNode* systemDb = GetSystemCDB();
  // An absent switch reads as 0, like any absent Long.
  IKCDBData* on = systemDb ? systemDb->GetData("savedata/thumbnail") : nullptr;
  if (!on || on->GetType() != KIVO_CDB_LONG || static_cast<IKCDBDataLong*>(on)->Get() == 0) return;

  if (IKBg* image = snapshot_.thumbnail.GetPointer()) {
    image->Blt(screen, 0, 0, 255, nullptr, nullptr, nullptr);
    return;
  }
  ref_ptr<IKBg> image = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  if (!image.GetPointer() || FAILED(image->CopyFrom(screen))) return;
  snapshot_.thumbnail = image;
}
