/*
 * Keeps one process-wide log, read from the environment on first use. Each page call counts the
 * page. Every kPagesPerSample-th call appends a row and rewrites the file with every row so far. A
 * write that fails stops sampling for the rest of the run, with one debug message.
 */
#include "game/shell/memory_log.h"

#include <string>

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/process.h"

namespace {

struct MemoryLog {
  bool enabled = false;
  std::string path;
  std::int64_t pages = 0;
  std::string text = "pages,resident_kib,clock_ms,cpu_ms,heap_kib\n";
  bool failed = false;
};

MemoryLog& Log() {
  static MemoryLog log = [] {
    MemoryLog l;
    l.path = plat::GetEnvironment("KIVO_MEMORY_LOG");
    l.enabled = plat::IsHeadless() && !l.path.empty();
    return l;
  }();
  return log;
}

}  // namespace

void NotePageForMemoryLog() {
  MemoryLog& log = Log();
  if (!log.enabled || log.failed) return;
  // With kPagesPerSample at 100, pages 100, 200, 300 and so on each add a row.
  if (++log.pages % kPagesPerSample != 0) return;
  log.text += std::to_string(log.pages) + "," + std::to_string(plat::ResidentBytes() / 1024) + "," +
              std::to_string(plat::TimeMs()) + "," + std::to_string(plat::ProcessCpuMicros() / 1000) + "," +
              std::to_string(plat::HeapInUseBytes() / 1024) + "\n";
  if (!plat::ReplaceNativeFile(log.path, log.text.data(), log.text.size())) {
    log.failed = true;
    plat::DebugWrite("[memory log] the file cannot be written: no more samples\n");
  }
}
