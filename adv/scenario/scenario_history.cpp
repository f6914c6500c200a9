// The history of shown pages, newest first. Entries are shared with the save snapshot, so an
// entry is never changed once stored: a merged page replaces the newest entry by a new node.
#include <string>

#include "adv/scenario/kivo_scenario.h"
#include "engine/data/cdb_node.h"
#include "engine/data/mem_stream.h"
#include "engine/runtime/object/accessors.h"

namespace {

// Returns "" for a null page, a missing "text/text" or a non-string entry.
std::string PageText(IKCDBNode* page) {
  IKCDBData* data = page ? page->GetData("text/text") : nullptr;
  return data && data->GetType() == KIVO_CDB_STRING ? static_cast<IKCDBDataString*>(data)->Get() : "";
}

ref_ptr<IKCDBNode> CopyOf(IKCDBNode* source) {
  ref_ptr<IKCDBNode> copy = CreateCDBNode();
  if (IKCDBNode* node = copy.GetPointer()) node->CopyFrom(source);
  return copy;
}

}  // namespace

// A limit of 0 or less means no cap, as AddHistory shows. Both histories are cleared as well.
HRESULT KivoScenario::SetHistoryLimits(std::int32_t limit, std::int32_t snapshotCount) {
  historyLimit_ = limit;
  snapshot_.historyCount = snapshotCount;
  return ClearHistory();
}

// Resetting the merge flag makes the next page start a new entry.
HRESULT KivoScenario::ClearHistory() {
  history_.clear();
  snapshot_.history.clear();
  historyMerge_ = false;
  return S_OK;
}

// Each entry is a copy. When the previous page was incomplete, its text is prepended and the front
// is replaced by the new node: "Hello " followed by "world" gives "Hello world", with every other
// field taken from the new page. With a limit of 3 and 4 entries, the oldest one is dropped from
// the back.
HRESULT KivoScenario::AddHistory(IKCDBNode* page, bool complete) {
  if (!page) {
    SystemError("%s", "KivoScenario::AddHistory: ページがありません");
    return E_FAIL;
  }
  ref_ptr<IKCDBNode> entry = CopyOf(page);
  if (!entry.GetPointer()) return E_FAIL;
  if (!history_.empty() && historyMerge_) {
    const std::string joined = PageText(history_.front().GetPointer()) + PageText(page);
    entry->GetOrCreateString("text/text")->Set(joined.c_str());
    history_.front() = entry;
  } else {
    history_.push_front(entry);
  }
  historyMerge_ = !complete;
  if (historyLimit_ > 0)
    while (static_cast<std::int32_t>(history_.size()) > historyLimit_) history_.pop_back();
  return S_OK;
}

// Index 0 is the newest entry; out-of-range indexes return nullptr.
IKCDBNode* KivoScenario::GetHistoryEntry(std::int32_t index) {
  if (index < 0 || index >= GetHistoryCount()) return nullptr;
  return history_[static_cast<std::size_t>(index)].GetPointer();
}

// Copies every entry, newest first, under "history/<i>" with info/max and info/num both set to the
// count. The result is written to the output handler as text and handed to the view.
HRESULT KivoScenario::ShowHistory() {
  ref_ptr<IKCDBNode> shown = CreateCDBNode();
  IKCDBNode* node = shown.GetPointer();
  if (!node) return E_FAIL;
  const std::int32_t count = GetHistoryCount();
  node->GetOrCreateLong("info/max")->Set(count);
  node->GetOrCreateLong("info/num")->Set(count);
  for (std::int32_t i = 0; i < count; ++i)
    node->GetOrCreateNode(("history/" + std::to_string(i)).c_str())->CopyFrom(GetHistoryEntry(i));

  ref_ptr<KivoMemStream> dump(new KivoMemStream());
  node->DumpText(dump.GetPointer(), 0);
  // The buffer is sized from the dump, and the std::string adds the terminator that c_str relies
  // on.
  std::string text(dump->GetSize(), '\0');
  dump->Seek(0);
  dump->Read(text.data(), static_cast<std::uint32_t>(text.size()));
  if (IKOutputHandler* out = GetOutputHandler()) out->Output(text.c_str());

  ref_ptr<IKScenarioView> view = view_;
  if (IKScenarioView* v = view.GetPointer()) v->OpenHistory(node, 0);
  return S_OK;
}
