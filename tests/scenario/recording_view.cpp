/*
 * Implements RecordingView's calls. Each call appends a Call with its name and a NodeText dump,
 * runs its hook if one is set, and answers from its own queue through Next. BeginRun holds the
 * scenario until EndRun, which runs onEndRun before releasing it. This is why Scenario() falls
 * back to the watched one outside a run.
 */
#include "tests/scenario/recording_view.h"

#include "engine/data/mem_stream.h"

// Dumps the node into a memory stream, sizes the string from the stream, then seeks back to the
// start and reads the whole dump.
std::string NodeText(IKCDBNode* node) {
  if (!node) return std::string();
  ref_ptr<KivoMemStream> stream(new KivoMemStream());
  node->DumpText(stream.GetPointer(), 0);
  std::string text(stream->GetSize(), '\0');
  stream->Seek(0);
  stream->Read(text.data(), static_cast<std::uint32_t>(text.size()));
  return text;
}

// Takes the front answer off the queue, or returns 1 when the queue is empty.
std::int32_t RecordingView::Next(std::deque<std::int32_t>& answers) {
  if (answers.empty()) return 1;
  const std::int32_t answer = answers.front();
  answers.pop_front();
  return answer;
}

std::vector<std::string> RecordingView::Ops() const {
  std::vector<std::string> ops;
  for (const Call& c : calls) ops.push_back(c.op);
  return ops;
}

HRESULT RecordingView::BeginRun(IKScenario* scenario) {
  calls.push_back({"BeginRun", "", 0});
  running_ = ref_ptr<IKScenario>(scenario);
  return S_OK;
}

HRESULT RecordingView::EndRun() {
  calls.push_back({"EndRun", "", 0});
  if (onEndRun) onEndRun(*this);
  running_.Release();
  return S_OK;
}

HRESULT RecordingView::WriteSaveInfo(IKCDBNode* info) {
  calls.push_back({"WriteSaveInfo", NodeText(info), 0});
  return S_OK;
}

std::int32_t RecordingView::ShowPage() {
  IKScenario* scenario = Scenario();
  // The page node is dumped before onShowPage runs, so the record shows the page as it was handed
  // to the view.
  calls.push_back({"ShowPage", NodeText(scenario ? scenario->GetPageNode() : nullptr), 0});
  if (onShowPage) onShowPage(*this);
  return Next(pageAnswers);
}

std::int32_t RecordingView::ShowMenu(IKCDBNode* menu) {
  calls.push_back({"ShowMenu", NodeText(menu), 0});
  if (menu && !menuChoices.empty()) {
    // The choice is written into the menu node before the answer is returned.
    menu->GetOrCreateLong("result/id")->Set(menuChoices.front());
    menuChoices.pop_front();
  }
  return Next(menuAnswers);
}

HRESULT RecordingView::CheckPage(IKScenario*, IKCDBNode* page, IKStream*) {
  calls.push_back({"CheckPage", NodeText(page), 0});
  return S_OK;
}

std::int32_t RecordingView::OnScriptCommand(IKCDBNode* page) {
  // Only the page's "sequence" subnode is recorded.
  calls.push_back({"OnScriptCommand", NodeText(page ? page->GetNode("sequence") : nullptr), 0});
  return Next(commandAnswers);
}

HRESULT RecordingView::OpenHistory(IKCDBNode* history, std::int32_t mode) {
  calls.push_back({"OpenHistory", NodeText(history), mode});
  return S_OK;
}

HRESULT RecordingView::OnConfigApplied() {
  calls.push_back({"OnConfigApplied", "", 0});
  return S_OK;
}
