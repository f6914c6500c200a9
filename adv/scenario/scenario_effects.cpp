// Continual effects: copies of effect nodes under the page node's "effect/continual", each
// stamped with the stack level and top label of the scope that owns it. A scope change drops
// the effects of the scope left, unless they were marked to carry over once.
#include <string>
#include <vector>

#include "adv/scenario/kivo_scenario.h"

namespace {

std::string ContinualPath(const char* name) { return std::string("effect/continual/") + (name ? name : ""); }

std::int32_t LongOr0(IKCDBNode* node, const char* path) {
  IKCDBData* data = node->GetData(path);
  return data && data->GetType() == KIVO_CDB_LONG ? static_cast<IKCDBDataLong*>(data)->Get() : 0;
}

std::string StringOrEmpty(IKCDBNode* node, const char* path) {
  IKCDBData* data = node->GetData(path);
  return data && data->GetType() == KIVO_CDB_STRING ? static_cast<IKCDBDataString*>(data)->Get() : "";
}

}  // namespace

HRESULT KivoScenario::AddContinualEffect(const char* name, IKCDBNode* effect) {
  IKCDBNode* page = GetPageNode();
  if (!page) return S_OK;
  const std::string path = ContinualPath(name);
  if (page->GetNode(path.c_str())) page->DeleteNode(path.c_str());
  IKCDBNode* node = page->GetOrCreateNode(path.c_str());
  if (effect) node->CopyFrom(effect);
  return S_OK;
}

HRESULT KivoScenario::RemoveContinualEffect(const char* name) {
  if (IKCDBNode* page = GetPageNode()) page->DeleteNode(ContinualPath(name).c_str());
  return S_OK;
}

HRESULT KivoScenario::MarkContinualEffect(const char* name) {
  IKCDBNode* page = GetPageNode();
  IKCDBNode* node = page ? page->GetNode(ContinualPath(name).c_str()) : nullptr;
  if (node) node->GetOrCreateLong("sys/continual")->Set(1);
  return S_OK;
}

HRESULT KivoScenario::UpdateContinualEffects() {
  IKCDBNode* page = GetPageNode();
  IKCDBNode* effects = page ? page->GetNode("effect/continual") : nullptr;
  if (!effects) return S_OK;
  // After the last frame has gone there is no top label: level 0, label "".
  const std::int32_t level = static_cast<std::int32_t>(stack_.size());
  const std::string top = stack_.empty() ? std::string() : stack_.back().label.top;

  std::vector<std::string> dropped;
  KivoCDBCursor* cursor = effects->BeginChildren();
  while (IKCDBNode* effect = effects->NextChild(cursor)) {
    const std::int32_t stamp = LongOr0(effect, "sys/stack_level");
    if (stamp < level) continue;
    if (stamp == level && StringOrEmpty(effect, "sys/label") == top) continue;
    if (LongOr0(effect, "sys/continual") != 0) {
      effect->GetOrCreateLong("sys/continual")->Set(0);
      effect->GetOrCreateLong("sys/stack_level")->Set(level);
      effect->GetOrCreateString("sys/label")->Set(top.c_str());
    } else {
      dropped.push_back(effect->GetName());
    }
  }
  effects->EndChildren(cursor);
  // Deleting during the walk would change the table under the cursor.
  for (const std::string& name : dropped) effects->DeleteNode(name.c_str());
  return S_OK;
}
