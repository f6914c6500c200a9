// The test mode: the game waits for blocks of test data from an authoring tool and runs either
// the rows a block holds, as a temporary scenario file, or the project from a given file and row.
// Blocks arrive through the test channel (a same-user socket, open only while the mode runs) and
// reach the scenario as copy-data messages of the main window.
#include <cstring>
#include <memory>
#include <string>

#include "adv/scenario/check_progress.h"
#include "adv/scenario/kivo_scenario.h"
#include "adv/scenario/command_line.h"
#include "adv/scenario/number_text.h"
#include "adv/scenario/scenario_test_job.h"
#include "engine/data/mem_stream.h"
#include "engine/runtime/object/exception.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/jobs/callback.h"
#include "engine/runtime/object/accessors.h"
#include "platform/debug_output.h"
#include "platform/sjis.h"
#include "platform/window.h"

using scenario_text::LeadingInt;

namespace {

// A block is kept only when it starts with kBeginMarker and holds kEndMarker somewhere after its
// first byte; RunTestBlock then also wants "\r\n" right after the begin marker, followed by a
// command line.
constexpr char kBeginMarker[] = "###AVG_DEBUG_EXCEL_DATA_BEGIN###";
constexpr char kEndMarker[] = "###AVG_DEBUG_EXCEL_DATA_END###";
// Shown as the main window's title while the mode runs; RunTestMode puts the old title back at the
// end.
constexpr char kTestTitle[] = "KivoScenarioTest";
constexpr char kWaitingText[] = "デバグ情報待ちうけ中です。\nESCで終了します。\n \n中ボタンで、待ち受け画面に戻ります";

// std::string::compare stops at the end of text, so a prefix longer than the rest of the text
// simply does not match.
bool StartsWith(const std::string& text, std::size_t at, const char* prefix) {
  return text.compare(at, std::strlen(prefix), prefix) == 0;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

// Copies the rows of an exec_this block, from at, into rows until a line that reads "end" plus
// "\r\n" in any letter case; answers false when the data ends without such a line. Every run of
// line-end bytes becomes one "\r\n", so "a\n\n\rb" is copied as "a\r\nb". Characters are taken
// whole (one or two bytes), so "end" is only tested where a line starts.
bool KivoScenario::CopyTestRows(const std::string& data, std::size_t at, std::string* rows) {
  bool lineStart = true;
  while (at < data.size()) {
    if (lineStart && sjis::EqualsNoCase(std::string_view(data).substr(at, 5), "end\r\n")) return true;
    if (IsLineEnd(data[at])) {
      while (at < data.size() && IsLineEnd(data[at])) ++at;
      *rows += "\r\n";
      lineStart = true;
      continue;
    }
    // min keeps a lead byte that is the last byte of data from reaching past the end.
    std::size_t len = std::min(sjis::CharLenAt(data, at), data.size() - at);
    // A lead byte before a line end is one byte: the line end stays whole.
    if (len == 2 && IsLineEnd(data[at + 1])) len = 1;
    rows->append(data, at, len);
    at += len;
    lineStart = false;
  }
  return false;
}

namespace {

// The window's topmost state for the length of a block.
class TopMostScope {
 public:
  // Lives as long as RunTestRows or RunTestFrom; the destructor also runs when the quit exception
  // passes through them.
  TopMostScope() {
    // Giving the foreground back to another application cannot be done here: only topmost.
    if (IKWindow* window = GetMainWindow()) window->SetTopMost(true);
  }
  ~TopMostScope() {
    if (IKWindow* window = GetMainWindow()) window->SetTopMost(false);
  }
  TopMostScope(const TopMostScope&) = delete;
  TopMostScope& operator=(const TopMostScope&) = delete;
};

}  // namespace

// --- The per-frame job ---

bool ScenarioTestJob::OpenChannel(const std::string& path) {
  if (path.empty()) {
    plat::DebugWrite("[test mode] no runtime folder (XDG_RUNTIME_DIR): test data cannot be received\n");
    return false;
  }
  return channel_.Open(path);
}

// Only one block waits at a time: while testData_ still holds an untaken block the tool gets
// "busy" and this block is dropped. With a window the record goes through the window's messages,
// where RunTestMode registered OnTestData; without one OnTestData is called directly. The record
// points into block, so it is handed over only during this call. The answer is empty when
// OnTestData kept the block and "not-a-frame" when it turned it away.
void ScenarioTestJob::Deliver(const std::string& block) {
  if (scenario_->HasTestData()) {
    channel_.Answer("busy");
    return;
  }
  KivoCopyData record;
  record.size = static_cast<std::uint32_t>(block.size());
  record.bytes = block.data();
  IKWindow* window = GetMainWindow();
  HWND hwnd = window ? window->GetHWND() : nullptr;
  if (hwnd) {
    plat::SendMessage(hwnd, plat::WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
  } else {
    KivoWindowCallbackInfo info;
    scenario_->OnTestData(nullptr, plat::WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record), info);
  }
  channel_.Answer(scenario_->HasTestData() ? nullptr : "not-a-frame");
}

HRESULT ScenarioTestJob::Update() {
  // A disconnected job does nothing at all.
  if (!scenario_) return S_OK;
  if (IKInput* input = GetInput()) {
    // Escape ends the mode: ended_ stops both RunTestMode's wait loop and its main loop.
    if (input->GetKeyState(KIVO_TEST_END_KEY) & KIVO_KEYSTATE_RELEASED) {
      scenario_->Request("quit", nullptr);
      ended_ = true;
    }
    // The middle button only stops the running block; ended_ stays false, so the mode goes back to
    // waiting.
    if (input->GetKeyState(KIVO_TEST_STOP_KEY) & KIVO_KEYSTATE_RELEASED) scenario_->Request("quit", nullptr);
  }
  std::string block;
  // At most one block is taken per frame.
  if (channel_.Poll(&block)) Deliver(block);
  return S_OK;
}

// --- The scenario's side ---

long KivoScenario::OnTestData(HWND, UINT msg, WPARAM, LPARAM lParam, KivoWindowCallbackInfo&) {
  // Always answers 0. The text goes into testData_ only when it starts with the begin marker and
  // holds the end marker; anything else is ignored, and Deliver then answers "not-a-frame".
  if (msg != plat::WM_COPYDATA || !lParam) return 0;
  const auto* record = reinterpret_cast<const KivoCopyData*>(lParam);
  if (!record->bytes) return 0;
  // The text ends at its first NUL, as a C string would.
  std::string text(static_cast<const char*>(record->bytes), record->size);
  text.resize(std::strlen(text.c_str()));
  if (!StartsWith(text, 0, kBeginMarker)) return 0;
  if (text.find(kEndMarker, 1) == std::string::npos) return 0;
  testData_ = std::move(text);
  // Asks a run in progress to stop so that RunTestMode's loop takes the new block; the loop clears
  // the pending request before it runs that block.
  Request("quit", nullptr);
  return 0;
}

// Runs the rows as a temporary file named "tmp", from its row 1, and removes that file afterwards.
void KivoScenario::RunTestRows(IKScenarioView* view, const std::string& rows) {
  TopMostScope topMost;
  ref_ptr<KivoMemStream> stream(new KivoMemStream());
  stream->Write(rows.data(), static_cast<std::uint32_t>(rows.size()));
  stream->Seek(0);
  LoadProject();
  ClearFilesAndLabels();
  LoadScenarioFiles(true);
  AppendFile(stream.Get(), "tmp");
  Reset(nullptr);
  GoToRow("tmp", 1);
  Play(view);
  RemoveFile("tmp");
}

// Walks back from the current row toward row 1 for the nearest background and music cells, so that
// a run starting in mid-file shows what the earlier rows would have set. A sequence cell starting
// with '@' or '&' stops the walk; one starting with '*' or '#' skips its row. A music cell "12,80"
// (definitions replaced first) gives music 12 and volume 80; "12" alone gives volume 0.
void KivoScenario::ScanBgAndMusic() {
  ExecutionFrame* frame = CurrentFrame();
  if (!frame || frame->row < 1) return;
  bool haveBg = false;
  bool haveMusic = false;
  std::int32_t bg = 0;
  std::int32_t music = 0;
  std::int32_t volume = 0;
  // Stops early once both are found, so the nearest cell of each kind wins.
  for (std::int32_t r = frame->row; r >= 1 && !(haveBg && haveMusic); --r) {
    const std::string seq = FrameCell(*frame, kColSeq, r);
    const char mark = seq.empty() ? '\0' : seq[0];
    if (mark == '@' || mark == '&') break;
    if (mark == '*' || mark == '#') continue;
    const std::string musicCell = FrameCell(*frame, kColMusic, r);
    if (!haveMusic && !musicCell.empty()) {
      const std::vector<std::string> pieces = SplitComma(ReplaceDefines(musicCell.c_str()).c_str());
      if (!pieces.empty()) {
        music = LeadingInt(pieces[0].c_str());
        volume = pieces.size() > 1 ? LeadingInt(pieces[1].c_str()) : 0;
        haveMusic = true;
      }
    }
    const std::string bgCell = FrameCell(*frame, kColBg, r);
    if (!haveBg && !bgCell.empty()) {
      bg = LeadingInt(ReplaceDefines(bgCell.c_str()).c_str());
      haveBg = true;
    }
  }
  IKCDBNode* page = GetPageNode();
  if (!page) return;
  if (haveBg) page->GetOrCreateLong("plane/bg/no")->Set(bg);
  if (haveMusic) {
    page->GetOrCreateLong("music/no")->Set(music);
    page->GetOrCreateLong("music/volume")->Set(volume);
  }
}

// Runs the loaded project from the given file and row, with the background and music of the rows
// before it.
void KivoScenario::RunTestFrom(IKScenarioView* view, const std::string& file, std::int32_t row) {
  TopMostScope topMost;
  LoadProject();
  LoadScenarioFiles(false);
  Reset(nullptr);
  // A file that is not loaded leaves the stack empty: the run below ends at once.
  GoToRow(file.c_str(), row - 1);
  ScanBgAndMusic();
  StepFrame();
  SetView(view);
  if (!view) return;
  // EndRun is reached both on a normal end and when the quit exception passes; the exception is
  // rethrown so RunTestMode's cleanup still runs.
  view->BeginRun(this);
  try {
    StepFrame();
    view->ShowPage();
    StepFrame();
    Run();
    StepFrame();
  } catch (const KivoAppQuitException&) {
    view->EndRun();
    throw;
  }
  view->EndRun();
}

// Answers false only when the begin marker and its "\r\n" are missing, which ends the mode's loop;
// a bad command is reported and answers true, so the mode waits for the next block.
bool KivoScenario::RunTestBlock(IKScenarioView* view, const std::string& data) {
  const std::string begin = std::string(kBeginMarker) + "\r\n";
  if (!StartsWith(data, 0, begin.c_str())) {
    ReportError("%s", "異常データ");
    return false;
  }
  std::size_t at = begin.size();
  if (StartsWith(data, at, "exec_this\r\n")) {
    at += std::strlen("exec_this\r\n");
    std::string rows;
    if (!StartsWith(data, at, "begin\r\n")) {
      ReportError("%s", "コマンドエラー(0)");
    } else if (!CopyTestRows(data, at + std::strlen("begin\r\n"), &rows)) {
      ReportError("%s", "コマンドエラー(1)");
    } else {
      RunTestRows(view, rows);
    }
  } else if (StartsWith(data, at, "exec_from,")) {
    at += std::strlen("exec_from,");
    const std::size_t comma = data.find(',', at);
    const std::size_t digits = comma == std::string::npos ? comma : comma + 1;
    if (digits == std::string::npos || digits >= data.size() || data[digits] < '0' || data[digits] > '9') {
      ReportError("%s", "異常コマンド");
    } else {
      RunTestFrom(view, data.substr(at, comma - at), LeadingInt(data.c_str() + digits));
    }
  } else {
    ReportError("%s", "異常コマンド");
  }
  return true;
}

// Runs the test mode until Escape or until a block lacks the begin marker.
HRESULT KivoScenario::RunTestMode(IKScenarioView* view) {
  IKWindow* window = GetMainWindow();
  HWND hwnd = window ? window->GetHWND() : nullptr;
  const std::string title = hwnd ? plat::GetWindowText(hwnd) : std::string();
  ref_ptr<IKWindowCallback> callback = KivoCreateCallBack_mr5(this, &KivoScenario::OnTestData);
  ref_ptr<ScenarioTestJob> job(new ScenarioTestJob(this));
  // Whatever way the mode ends (the quit exception included), the channel, the callback, the
  // job and the title go back.
  struct Restore {
    IKWindow* window;
    IKWindowCallback* callback;
    ScenarioTestJob* job;
    // Held by reference; title is declared before restore, so it outlives it.
    const std::string& title;
    ~Restore() {
      job->CloseChannel();
      job->Disconnect();
      job->Detach();
      if (window) {
        window->RemoveCallback(callback);
        window->SetTitle(title.c_str());
      }
    }
  } restore{window, callback.Get(), job.Get(), title};

  if (window) {
    window->SetTitle(kTestTitle);
    window->AddCallback(callback.Get());
  }
  // The result is not checked: without a channel the mode still waits and can end by Escape.
  job->OpenChannel(testChannelPath_.empty() ? plat::TestChannel::DefaultPath() : testChannelPath_);
  if (IKRootJob* root = GetRootJob()) root->AddChild(job.Get(), 0);
  StepFrame();

  for (;;) {
    {
      // Scoped so that the waiting window closes before the block runs.
      std::unique_ptr<CheckProgress> waiting = MakeCheckProgress(0, 0, 10000);
      waiting->Show(kWaitingText);
      while (!job->Ended() && testData_.empty()) StepFrame();
    }
    StepFrame();
    if (job->Ended()) break;
    page_.Reset();
    // Drops the quit request OnTestData made when the block arrived, so it does not stop the new
    // run at once.
    ClearPendingRequest();
    const std::string data = std::move(testData_);
    // A moved-from string is valid but unspecified; clearing it lets the wait loop and Deliver's
    // busy check see that no block is pending.
    testData_.clear();
    if (!RunTestBlock(view, data)) break;
    if (IKMusicMng* music = GetMusicMng()) music->Stop(0);
    StepFrame();
  }

  job->CloseChannel();
  job->Detach();
  StepFrame();
  if (window) window->RemoveCallback(callback.Get());
  if (window) window->SetTitle(title.c_str());
  // Reloads the project and its own files and resets, so that no test rows or positions are left
  // behind.
  LoadProject();
  LoadScenarioFiles(false);
  Reset(nullptr);
  return S_OK;
}
