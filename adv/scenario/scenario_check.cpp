// The script check: every data row of every loaded file once, in check mode, with the script
// errors of each row collected under a heading, then whether every file the project tables name
// exists. The report goes to "debug.txt" in the current folder, built in memory first and
// written by atomic replacement, so a check that cannot write leaves the old report whole.
#include <string>
#include <vector>

#include "adv/scenario/check_progress.h"
#include "adv/scenario/kivo_scenario.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/data/cdb_node.h"
#include "engine/data/mem_stream.h"
#include "engine/data/open_file_stream.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/services/strings.h"
#include "platform/debug_output.h"
#include "platform/files.h"

namespace {

constexpr char kReportPath[] = "debug.txt";
constexpr char kCannotOpen[] = "debug.txtがオープンできません。開いている場合は閉じてください。\n";
constexpr char kResultOk[] = "・・・・OK!";
constexpr char kResultErrors[] = "・・・・エラー件数 %d/%d";

struct ExistenceSection {
  const char* shown;
  const char* node;
  const char* value;
  const char* folder;
  const char* line;
};

constexpr ExistenceSection kSections[] = {
    {"　　ＢＧ", "bg", "filename", "pic/", "[ファイルが存在しない]:BG %s:%s:%s\n"},
    {"　　ＣＧ", "cg", "filename", "pic/", "[ファイルが存在しない]:CG %s:%s:%s\n"},
    {"　　ＳＴ", "stand", "stx", "pic/", "[ファイルが存在しない]:STAND %s:%s:%s\n"},
    {"　　音楽", "music", "filename", "music/", "[ファイルが存在しない]:MUSIC %s:%s:%s\n"},
};

std::string ResultText(int errors, int total) {
  return errors != 0 ? FormatString(kResultErrors, errors, total) : std::string(kResultOk);
}

std::string StringValue(IKCDBNode* node, const char* path) {
  IKCDBData* data = node->GetData(path);
  return data && data->GetType() == KIVO_CDB_STRING ? static_cast<IKCDBDataString*>(data)->Get() : "";
}

std::string StreamBytes(IKStream* stream) {
  std::string bytes(stream->GetSize(), '\0');
  stream->Seek(0);
  if (!bytes.empty()) bytes.resize(stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  return bytes;
}

}  // namespace

// What the check borrows from the running game: the page, the call stack and the read marks.
// Entering a label for a check records a read mark, which would reach the player's global save
// and unlock recollections; the marks are put back as they were. Also on the quit exception.
class KivoScenario::CheckStateGuard {
 public:
  explicit CheckStateGuard(KivoScenario* s) : s_(s), page_(s->page_), stack_(s->stack_) {
    if (IKCDBNode* labels = Labels()) {
      marks_ = CreateCDBNode();
      if (marks_) marks_->CopyFrom(labels);
    }
  }
  ~CheckStateGuard() {
    s_->SetErrorLog(nullptr, true);
    s_->page_ = page_;
    s_->stack_ = stack_;
    if (IKCDBNode* global = s_->GetGlobalCDB()) {
      if (marks_)
        global->GetOrCreateNode("labels")->CopyFrom(marks_.GetPointer());
      else
        global->DeleteNode("labels");
    }
  }
  CheckStateGuard(const CheckStateGuard&) = delete;
  CheckStateGuard& operator=(const CheckStateGuard&) = delete;

 private:
  IKCDBNode* Labels() {
    IKCDBNode* global = s_->GetGlobalCDB();
    return global ? global->GetNode("labels") : nullptr;
  }

  KivoScenario* s_;
  PageState page_;
  std::vector<ExecutionFrame> stack_;
  ref_ptr<IKCDBNode> marks_;
};

std::int32_t KivoScenario::CheckRow(IKScenarioView* view, bool* executing, IKStream* log) {
  const std::int32_t kind = ClassifyLine();
  ExecutionFrame* frame = CurrentFrame();
  switch (kind) {
    case 0: {
      const std::string seq = frame ? TrimString(FrameCell(*frame, kColSeq, frame->row)) : std::string();
      if (seq == "#macro_begin") *executing = false;
      if (seq == "#macro_end") *executing = true;
      break;
    }
    case 1:
      HandleMarkerLine();
      break;
    case 2:
      if (*executing) ExecuteCommand(true);
      break;
    default:
      if (*executing) {
        BuildPage();
        if (view) view->CheckPage(this, GetPageNode(), log);
      }
      break;
  }
  return kind;
}

void KivoScenario::CheckRows(IKScenarioView* view, std::string* report, CheckProgress* progress) {
  int errorRows = 0;
  int total = 0;
  // The files may change under a view's check: walk a copy of the map.
  const std::map<std::int32_t, ref_ptr<ScenarioFileRecord>> files = files_;
  for (const auto& [index, file] : files) {
    bool executing = true;
    GoLabel(FormatString("__label_%d__", static_cast<int>(index)).c_str());
    const std::int32_t rows = file->table.Get() ? file->table->RowCount() : 0;
    for (std::int32_t j = 1; j < rows; ++j) {
      // Whatever a row did to the stack, the next row is examined in this file.
      if (stack_.empty()) stack_.emplace_back();
      ExecutionFrame& frame = stack_.back();
      if (frame.file.Get() != file.Get()) frame.file = file;
      frame.row = j;

      ref_ptr<KivoMemStream> log(new KivoMemStream());
      SetErrorLog(log.Get(), false);
      page_.Reset();
      const std::string lineText = FrameCell(frame, kColLine, j);
      CheckRow(view, &executing, log.Get());
      if (log->GetSize() != 0) {
        ++errorRows;
        *report += FormatString("■[エラー発生:%8d行目(%s)]\r\n", static_cast<int>(j), lineText.c_str());
        *report += StreamBytes(log.Get());
      }
      SetErrorLog(nullptr, false);
      if (total++ % 1000 == 0) StepFrame();
    }
  }
  progress->Show(ResultText(errorRows, total).c_str());
  progress->LineBreak();
  StepFrame();
}

void KivoScenario::CheckFilesExist(std::string* report, CheckProgress* progress) {
  IKCDBNode* tables = GetTableCDB();
  for (const ExistenceSection& section : kSections) {
    progress->Show(section.shown);
    StepFrame();
    int missing = 0;
    int total = 0;
    IKCDBNode* node = tables ? tables->GetOrCreateNode(section.node) : nullptr;
    KivoCDBCursor* cursor = node ? node->BeginChildren() : nullptr;
    while (IKCDBNode* child = cursor ? node->NextChild(cursor) : nullptr) {
      const std::string file = StringValue(child, section.value);
      if (!OpenFileStream((section.folder + file).c_str())) {
        ++missing;
        const char* info = child->GetOrCreateString("info")->Get();
        *report += FormatString(section.line, child->GetName(), file.c_str(), info ? info : "");
      }
      ++total;
    }
    if (cursor) node->EndChildren(cursor);
    progress->Show(ResultText(missing, total).c_str());
    progress->LineBreak();
    StepFrame();
  }
}

void KivoScenario::WriteCheckReport(const std::string& report, CheckProgress* progress) {
  bool told = false;
  while (!plat::ReplaceFile(kReportPath, report.data(), report.size())) {
    if (!told) {
      progress->Show(kCannotOpen);
      plat::DebugWrite("[check] cannot write debug.txt in the current folder; retrying every second\n");
      told = true;
    }
    WaitMs(1000);
  }
}

HRESULT KivoScenario::CheckScript(IKScenarioView* view) {
  std::unique_ptr<CheckProgress> progress = MakeCheckProgress(640, 480, 100000);
  CheckStateGuard guard(this);
  stack_.clear();
  stack_.emplace_back();

  std::string report = "§スクリプトエラーチェック\r\n";
  progress->Show("スクリプトエラーチェック");
  StepFrame();
  CheckRows(view, &report, progress.get());
  SetErrorLog(nullptr, true);

  report += "\r\n\r\n§ファイル存在チェック\r\n";
  progress->Show("ファイル存在チェック\n");
  StepFrame();
  CheckFilesExist(&report, progress.get());

  WriteCheckReport(report, progress.get());
  progress->Show("終了\n");
  StepFrame();

  if (checkWaitsForKey_) {
    if (IKInput* input = GetInput()) {
      while (input->IsAnyKeyActive()) StepFrame();
      while (!input->IsAnyKeyPressed()) StepFrame();
    }
  }
  return S_OK;
}
