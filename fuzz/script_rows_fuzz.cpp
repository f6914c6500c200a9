// Script rows: the input is one cell for the command splitter and the tag parser, then a scenario
// file whose labels are checked and run, a bounded number of rows each, the way the run loop
// steps them: text rows build their page, menus step frames of a running application and take
// the view's first listed item. Every jump, skip, block, menu and call must keep the call stack
// sound and end.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "adv/scenario/command_line.h"
#include "adv/scenario/kivo_scenario.h"
#include "engine/runtime/app/app_base.h"
#include "engine/runtime/app/app_manager.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr int kLabels = 16;
constexpr int kSteps = 2000;

// Answers every page, and chooses the first id of every menu.
class FirstChoiceView final : public KivoRefObject<IKScenarioView> {
 public:
  HRESULT BeginRun(IKScenario*) override { return S_OK; }
  HRESULT EndRun() override { return S_OK; }
  HRESULT WriteSaveInfo(IKCDBNode*) override { return S_OK; }
  std::int32_t ShowPage() override { return 1; }
  std::int32_t ShowMenu(IKCDBNode* menu) override {
    IKCDBData* order = menu->GetData("menu_info/order");
    if (order && order->GetType() == KIVO_CDB_LONG_ARRAY)
      menu->GetOrCreateLong("result/id")->Set(static_cast<IKCDBDataLongArray*>(order)->Get(0));
    return 1;
  }
  HRESULT CheckPage(IKScenario*, IKCDBNode*, IKStream*) override { return S_OK; }
  std::int32_t OnScriptCommand(IKCDBNode*) override { return 1; }
  HRESULT OpenHistory(IKCDBNode*, std::int32_t) override { return S_OK; }
  HRESULT OnConfigApplied() override { return S_OK; }
};

void RunRows(KivoScenario& s, bool check) {
  for (int step = 0; step < kSteps && !s.IsEnded(); ++step) {
    const ExecutionFrame* frame = s.CurrentFrame();
    const ScenarioFileRecord* file = frame->file.Get();
    const std::int32_t row = frame->row;
    switch (s.ClassifyLine()) {
      case 1:
        s.HandleMarkerLine();
        break;
      case 2: {
        if (s.ExecuteCommand(check) == 2) return;
        const ExecutionFrame* after = s.CurrentFrame();
        if (!after || after->file.Get() != file || after->row != row) continue;
        break;
      }
      case 3:
        if (!check) s.BuildPage();
        break;
      default:
        break;
    }
    // Checking only reads: every check leaves the stack as it was.
    if (check && s.CallStack().size() != 1) std::abort();
    s.Advance();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartEngine();
  // Menus step the running application's frames.
  static ref_ptr<KivoAppBase> app = [] {
    ref_ptr<KivoAppBase> made(new KivoAppBase());
    RegisterRunningApp(made.Get());
    return made;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::string word;
    std::vector<std::string> params;
    SplitCommandLine(text, &word, &params);
    std::vector<ParsedTag> tags;
    ParseTagList(text.c_str(), &tags);
  }

  ref_ptr<KivoScenario> s(new KivoScenario());
  s->SetDefaultConfig();
  s->DeclareLocalVariables();
  s->Reset(nullptr);
  for (const char* name : {"a", "x", "n"}) s->DeclareVariable(name, true, 3, true);
  ref_ptr<FirstChoiceView> view(new FirstChoiceView());
  s->SetView(view.Get());
  ref_ptr<KivoMemStream> in = fuzz::InputStream(data, size);
  if (FAILED(s->AppendFile(in.Get(), "main"))) return 0;

  std::vector<std::string> labels;
  for (const auto& [name, label] : s->Labels())
    if (static_cast<int>(labels.size()) < kLabels) labels.push_back(name);
  for (const std::string& label : labels) {
    if (FAILED(s->GoLabel(label.c_str()))) std::abort();
    RunRows(*s, true);
    s->Exit(nullptr);
    s->GoLabel(label.c_str());
    RunRows(*s, false);
    s->Exit(nullptr);
  }
  s->GoToRow("main", static_cast<std::int32_t>(size % 64));
  return 0;
}
