// Choice menus ("$menu_begin" ... "$menu_end") and jump menus ("$jump_begin" ... "$jump_end"):
// a block of command rows on one line. Run mode walks the block by moving the frame, builds a
// menu node for the view and jumps to the chosen item's label; check mode reads the block by row
// index and moves nothing. A scan never runs past its label's end (run mode) or its file's last
// row (check mode). Item texts and labels are script text: messages carry them as "%s" arguments.
#include <cstdio>
#include <string>
#include <vector>

#include "adv/scenario/command_line.h"
#include "adv/scenario/kivo_scenario.h"
#include "adv/scenario/number_text.h"
#include "engine/data/cdb_node.h"
#include "engine/runtime/app/app_manager.h"

namespace {

constexpr const char* kLineTop = "%s:このコマンドはライントップである必要があります";
constexpr const char* kMenuSameLine = "$menu_begin:同一の行番号である必要があります";
constexpr const char* kJumpSameLine = "$jump_begin:同一の行番号である必要があります";
constexpr const char* kMenuForeign = "$menu_begin...$menu_end 使用できないコマンドが存在します(%s)";
constexpr const char* kJumpForeign = "$jump_begin...$jump_end 使用できないコマンドが存在します(%s)";
constexpr const char* kMenuItemCount = "$menu_item:パラメータが異常です";
constexpr const char* kJumpItemCount = "$jump_item:パラメータが異常です";
constexpr const char* kNoResult = "$menu_end:メニューからの戻り値が異常です(1)";
constexpr const char* kNoItem = "$menu_end:メニューからの戻り値が異常です(0)";
constexpr const char* kNothingToPick = "$menu_begin:選択できる項目がありません(%s)";
constexpr const char* kFollowFlag = "フラグの状態に従う(%d)";
constexpr std::int32_t kFollowFlagId = 99999;

struct MenuWords {
  const char* item;
  const char* other;  // "$menu_disable", or null
  const char* end;
  const char* sameLine;
  const char* foreign;
};
constexpr MenuWords kChoiceWords{"$menu_item", "$menu_disable", "$menu_end", kMenuSameLine, kMenuForeign};
constexpr MenuWords kJumpWords{"$jump_item", nullptr, "$jump_end", kJumpSameLine, kJumpForeign};

std::string ItemPath(std::int32_t id, const char* key) { return "menu_item/" + std::to_string(id) + "/" + key; }

IKCDBNode* Item(IKCDBNode* menu, std::int32_t id) {
  return menu->GetOrCreateNode(("menu_item/" + std::to_string(id)).c_str());
}

void AppendOrder(IKCDBNode* menu, std::int32_t* n, std::int32_t id) {
  menu->GetOrCreateLongArray("menu_info/order")->Set(id, (*n)++);
}

// Whether an item of the order is both listed and enabled. A disable row may follow its item's
// row, so this is known only once the whole block is read.
bool HasItemToPick(IKCDBNode* menu) {
  IKCDBData* data = menu->GetData("menu_info/order");
  if (!data || data->GetType() != KIVO_CDB_LONG_ARRAY) return false;
  auto* order = static_cast<IKCDBDataLongArray*>(data);
  for (std::int32_t i = 0; i < order->GetCount(); ++i) {
    IKCDBData* show = menu->GetData(ItemPath(order->Get(i), "show").c_str());
    if (show && show->GetType() == KIVO_CDB_LONG && static_cast<IKCDBDataLong*>(show)->Get() == 1) return true;
  }
  return false;
}

// The block's rows after the begin row, by index, up to the end word or the file's last row.
std::int32_t CheckBlock(KivoScenario& s, const MenuWords& words) {
  const ExecutionFrame* frame = s.CurrentFrame();
  if (!frame) return 1;
  const std::int32_t rows = FrameRowCount(*frame);
  for (std::int32_t row = frame->row + 1; row < rows; ++row) {
    const std::string word = CommandWord(FrameCell(*frame, kColSeq, row));
    if (!IsContinuationRow(*frame, row)) s.FormatMessage("%s", words.sameLine);
    if (word == words.item || (words.other && word == words.other)) continue;
    if (word == words.end) return 1;
    s.FormatMessage(words.foreign, word.c_str());
  }
  s.FormatMessage("%s", words.sameLine);
  return 0;
}

}  // namespace

std::int32_t KivoScenario::ReadMenuBlock(IKCDBNode* menu, bool jumpMenu) {
  const MenuWords& words = jumpMenu ? kJumpWords : kChoiceWords;
  std::int32_t n = jumpMenu ? 1 : 0;
  const std::size_t depth = stack_.size();
  for (;;) {
    // The scan ends where the label does: it never reads the caller's rows.
    if (Advance() == 2 || stack_.size() != depth || !IsContinuationRow(stack_.back(), stack_.back().row)) {
      FormatMessage("%s", words.sameLine);
      return -1;
    }
    const ExecutionFrame& frame = stack_.back();
    std::string word;
    std::vector<std::string> params;
    SplitCommandLine(FrameCell(frame, kColSeq, frame.row), &word, &params);
    if (word == words.end) return n;
    if (word == words.item) {
      const bool countOk = jumpMenu ? params.size() == 3 : params.size() == 3 || params.size() == 4;
      if (!countOk) {
        FormatMessage("%s", jumpMenu ? kJumpItemCount : kMenuItemCount);
        continue;
      }
      const std::int32_t id = scenario_text::LeadingInt(params[0].c_str());
      std::int32_t show = 1;
      std::int32_t read = 0;
      if (!jumpMenu) {
        const LabelRecord* target = FindLabel(frame.label.top + "." + params[2]);
        if (!target) target = FindLabel(params[2]);
        IKCDBNode* global = GetGlobalCDB();
        IKCDBData* mark = target && global ? global->GetData(("labels/" + target->full).c_str()) : nullptr;
        read = mark && mark->GetType() == KIVO_CDB_LONG && static_cast<IKCDBDataLong*>(mark)->Get() != 0 ? 1 : 0;
        // A recollection run lists only what the player has already read.
        if (read == 0 && GetVariable("%memory%") == 2) continue;
        if (params.size() == 4) show = ParseNumberOrVariable(params[3].c_str()) != 0 ? 1 : 0;
      }
      IKCDBNode* item = Item(menu, id);
      item->GetOrCreateString("text")->Set(params[1].c_str());
      item->GetOrCreateString("jump")->Set(params[2].c_str());
      if (!jumpMenu) item->GetOrCreateLong("jumpflag")->Set(read);
      item->GetOrCreateLong("show")->Set(show);
      AppendOrder(menu, &n, id);
    } else if (words.other && word == words.other && params.size() == 1) {
      Item(menu, scenario_text::LeadingInt(params[0].c_str()))->GetOrCreateLong("show")->Set(2);
    }
  }
}

std::int32_t KivoScenario::ChoiceMenuCommand(const ScriptCall& call, bool checkOnly) {
  if (!call.lineTop) FormatMessage(kLineTop, call.word.c_str());
  if (checkOnly) return CheckBlock(*this, kChoiceWords);
  if (!CurrentFrame()) return 1;
  const std::string menuLabel = CurrentFrame()->label.full;

  StepFrame();
  TakeSaveSnapshot();
  ref_ptr<IKCDBNode> menu = CreateCDBNode();
  if (!call.params.empty()) menu->GetOrCreateString("menu_info/title")->Set(call.params[0].c_str());
  if (call.params.size() > 1) menu->GetOrCreateString("menu_info/param")->Set(call.params[1].c_str());
  const std::int32_t listed = ReadMenuBlock(menu.GetPointer(), false);
  if (listed < 0) return 0;
  // Items all hidden or disabled would leave the view waiting for a pick that cannot come: a
  // fault of the script, reported before the run ends as it does for a menu without items.
  const bool pickable = listed > 0 && HasItemToPick(menu.GetPointer());
  if (listed > 0 && !pickable) FormatMessage(kNothingToPick, menuLabel.c_str());
  if (!pickable) {
    Exit(nullptr);
    return 1;
  }
  // Held for the call: the view may detach itself while it waits.
  ref_ptr<IKScenarioView> view = view_;
  const std::int32_t answer = view ? view->ShowMenu(menu.GetPointer()) : 1;
  if (answer != 1) return answer;
  IKCDBData* result = menu->GetData("result/id");
  if (!result || result->GetType() != KIVO_CDB_LONG) {
    FormatMessage("%s", kNoResult);
    return 0;
  }
  const std::int32_t id = static_cast<IKCDBDataLong*>(result)->Get();
  IKCDBData* jump = menu->GetData(ItemPath(id, "jump").c_str());
  const std::string label = jump && jump->GetType() == KIVO_CDB_STRING ? static_cast<IKCDBDataString*>(jump)->Get() : "";
  if (label.empty()) {
    FormatMessage("%s", kNoItem);
    return 0;
  }
  Go(label.c_str(), false);
  return 1;
}

std::int32_t KivoScenario::JumpMenuCommand(const ScriptCall& call, bool checkOnly) {
  if (!call.lineTop) FormatMessage(kLineTop, call.word.c_str());
  if (checkOnly) return CheckBlock(*this, kJumpWords);
  if (!CurrentFrame()) return 1;

  StepFrame();
  TakeSaveSnapshot();
  ref_ptr<IKCDBNode> menu = CreateCDBNode();
  const std::int32_t flag = GetVariable("%jump%");
  std::int32_t n = 0;
  AppendOrder(menu.GetPointer(), &n, kFollowFlagId);
  IKCDBNode* follow = Item(menu.GetPointer(), kFollowFlagId);
  char text[64];
  std::snprintf(text, sizeof text, kFollowFlag, static_cast<int>(flag));
  follow->GetOrCreateString("text")->Set(text);
  follow->GetOrCreateLong("show")->Set(1);
  if (ReadMenuBlock(menu.GetPointer(), true) < 0) return 0;

  std::int32_t id = flag;
  if (IsVariableDefined("%debug%") && GetVariable("%debug%") == 1) {
    ref_ptr<IKScenarioView> view = view_;
    const std::int32_t answer = view ? view->ShowMenu(menu.GetPointer()) : 1;
    if (answer != 1) return answer;
    IKCDBData* result = menu->GetData("result/id");
    if (!result || result->GetType() != KIVO_CDB_LONG) {
      FormatMessage("%s", kNoResult);
      return 0;
    }
    auto* chosen = static_cast<IKCDBDataLong*>(result);
    if (chosen->Get() == kFollowFlagId) chosen->Set(GetVariable("%jump%"));
    id = chosen->Get();
  }
  const std::string label = menu->GetOrCreateString(ItemPath(id, "jump").c_str())->Get();
  if (label.empty()) {
    Advance();  // on past "$jump_end": no branch taken
    return 1;
  }
  Go(label.c_str(), false);
  return 1;
}
