// Script errors and the information dump. Script text (names, messages) reaches the error
// functions only as a "%s" argument: names like "%memory%" are ordinary in scripts.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "adv/scenario/kivo_scenario.h"
#include "engine/data/cdb_values.h"
#include "engine/data/mem_stream.h"
#include "engine/runtime/services/strings.h"
#include "platform/files.h"

namespace {

// Two passes: the length is measured on a copy, because a va_list is used up once read. A negative
// result (format error) or 0 gives "". Otherwise the buffer holds n bytes plus the terminator.
std::string VFormat(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  std::vector<char> buf(static_cast<std::size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), format, args);
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

void WriteText(IKStream* stream, const std::string& text) {
  stream->Write(text.data(), static_cast<std::uint32_t>(text.size()));
}

std::string StringAt(IKCDBNode* node, const char* path) { return CdbString(node, path, ""); }

}  // namespace

// Prefix is "[file(row):line] ", or "memory" when the frame has no file; with no frame there is no
// prefix. The log line ends in CRLF, and the message box appears only when errorBox_ is set.
void KivoScenario::ReportScriptError(const char* message) {
  std::string text;
  if (const ExecutionFrame* frame = CurrentFrame()) {
    if (const ScenarioFileRecord* file = frame->file.Get())
      text = FormatString("[%s(%d):%d] ", file->name.c_str(), frame->row, frame->line);
    else
      text = FormatString("[memory(%d):%d] ", frame->row, frame->line);
  }
  text += message ? message : "";
  if (IKStream* log = errorLog_.GetPointer()) WriteText(log, text + "\r\n");
  if (errorBox_) ReportError("%s", text.c_str());
}

// Formats first, then adds the frame prefix, so script text must come in as an argument, never as
// the format.
void KivoScenario::FormatMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = VFormat(format, args);
  va_end(args);
  ReportScriptError(text.c_str());
}

// No frame prefix and no log entry: only the error report.
void KivoScenario::PrintMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = VFormat(format, args);
  va_end(args);
  ReportError("%s", text.c_str());
}

void KivoScenario::SetErrorLog(IKStream* log, bool box) {
  errorLog_ = ref_ptr<IKStream>(log);
  errorBox_ = box;
}

// Bottom of the stack first; the star marks the last frame, the one that is running.
void KivoScenario::DumpSequence(IKStream* stream) {
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    const bool current = i + 1 == stack_.size();
    std::string line = FormatString(current ? "[★%02d] ラベル:" : "[  %02d] ラベル:", static_cast<int>(i));
    line += stack_[i].label.full;
    line += FormatString(" 行番号:%d \n", stack_[i].line);
    WriteText(stream, line);
  }
}

void KivoScenario::DumpHistorySummary(IKStream* stream) {
  // At most ten entries, in the order GetHistoryEntry gives them.
  const std::int32_t count = std::min<std::int32_t>(GetHistoryCount(), 10);
  for (std::int32_t i = 0; i < count; ++i) {
    IKCDBNode* entry = GetHistoryEntry(i);
    std::string line = FormatString("[%02d]", i);
    line += StringAt(entry, "text/name");
    line += "　";
    line += StringAt(entry, "text/text");
    line += "\n";
    WriteText(stream, line);
  }
}

HRESULT KivoScenario::DumpInfo(IKStream* stream, std::uint32_t flags) {
  if (!stream) {
    SystemError("%s", "KivoScenario::DumpInfo: ストリームがありません");
    return E_FAIL;
  }
  auto title = [stream](const char* text) { WriteText(stream, std::string("\n") + text + "\n"); };
  // A section whose flag is clear, or whose node is null, writes nothing, not even its title.
  auto node = [&](std::uint32_t flag, const char* text, IKCDBNode* n) {
    if (!(flags & flag) || !n) return;
    title(text);
    n->DumpText(stream, 0);
  };
  if (flags & KIVO_DUMP_SEQUENCE) {
    title("[シーケンス情報]");
    DumpSequence(stream);
  }
  node(KIVO_DUMP_PAGE, "[現在のページ情報]", GetPageNode());
  node(KIVO_DUMP_PREV_PAGE, "[一つ前のページ情報]", GetPrevPageNode());
  if (flags & KIVO_DUMP_HISTORY) {
    title("[ヒストリー要約]");
    DumpHistorySummary(stream);
  }
  node(KIVO_DUMP_LOCAL, "[ローカルCDB]", GetLocalCDB());
  node(KIVO_DUMP_GLOBAL, "[グローバルCDB]", GetGlobalCDB());
  node(KIVO_DUMP_TABLE, "[テーブルCDB]", GetTableCDB());
  node(KIVO_DUMP_SYSTEM, "[システムCDB]", GetSystemCDB());
  return S_OK;
}

HRESULT KivoScenario::DumpInfoToFile(const char* path, std::uint32_t flags) {
  // Built whole in memory and put in place at once, so a failed write leaves the old file as it was.
  ref_ptr<KivoMemStream> text(new KivoMemStream());
  DumpInfo(text.GetPointer(), flags);
  std::string bytes(text->GetSize(), '\0');
  text->Seek(0);
  text->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  // A null path writes nothing, and the call still returns S_OK.
  if (path) plat::ReplaceFile(path, bytes.data(), bytes.size());
  return S_OK;
}
