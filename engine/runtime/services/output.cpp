/*
 * Error reports are formatted into one string and handed to whichever output handler is installed,
 * which writes to the debug output and, for errors, shows a modal box. The default handler
 * serialises its writes behind one lock. The resource tracker counts live objects by id under a
 * separate mutex, records which ids are live, and at teardown lists any left over. KivoPCount
 * times a scope with the performance counter and writes the result once.
 */
#include "engine/runtime/services/output.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/runtime/object/accessors.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/window.h"

namespace {

// Measures first, then formats: the first vsnprintf consumes its list, so it works on a copy and
// the original stays usable for the second pass. A failed or empty format gives an empty string.
std::string VFormat(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), format, args);
  return std::string(buf.data(), static_cast<size_t>(n));
}

// With no output handler installed, nothing is formatted and the report is dropped silently.
void Report(const char* title, const char* format, va_list args) {
  IKOutputHandler* out = GetOutputHandler();
  if (!out) return;
  const std::string text = VFormat(format, args);
  out->ErrorBox(title, text.c_str());
}

}  // namespace

void SystemError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Report("[SystemError]", format, args);
  va_end(args);
}

void ReportError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Report("Error", format, args);
  va_end(args);
}

// The process ends only after the box is dismissed, with exit code -1.
void Fatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Report("致命的エラー", format, args);
  va_end(args);
  plat::ExitProcess(-1);
}

namespace inner {

// A null message writes just the line break.
void KivoDefOutputMng::Output(const char* message) {
  lock_.Enter();
  plat::DebugWrite((std::string(message ? message : "") + "\n").c_str());
  lock_.Leave();
}

// Writes the tagged line to the debug output, then shows the box on the active window, holding the
// lock the whole time.
void KivoDefOutputMng::ErrorBox(const char* title, const char* message) {
  lock_.Enter();
  OutputTagged(title, message);
  plat::MessageBox(plat::GetActiveWindow(), message ? message : "", title ? title : "", plat::MB_OK);
  lock_.Leave();
}

// The line has the form "[tag]:message", with a null tag or message written as empty text.
void KivoDefOutputMng::OutputTagged(const char* tag, const char* message) {
  lock_.Enter();
  plat::DebugWrite((std::string("[") + (tag ? tag : "") + "]:" + (message ? message : "") + "\n").c_str());
  lock_.Leave();
}

}  // namespace inner

namespace {
// The sound module's feeder thread makes and drops objects too (the buffers of the archive blocks
// it reads): every object's first reference and last release pass through the tracker.
std::mutex g_trackerLock;
}  // namespace

// The map holds 1 for a live id. Creating an id that is already live is reported, but only after
// the mutex is released, so the report never runs under the tracker lock, which is not re-entrant.
// Answers the live count after this creation.
std::int32_t KivoIfDebug::OnCreate(KivoTrackId id) {
  bool twice = false;
  std::int32_t live = 0;
  {
    std::lock_guard<std::mutex> lock(g_trackerLock);
    auto it = states_.find(id);
    twice = it != states_.end() && it->second == 1;
    states_[id] = 1;
    live = ++live_;
  }
  if (twice) SystemError("%s", "リソース取り扱い異常（生成時）");
  return live;
}

// Releasing an id that is not live is reported, yet the live count still drops by one. The id
// leaves the map either way.
std::int32_t KivoIfDebug::OnRelease(KivoTrackId id) {
  bool unknown = false;
  std::int32_t live = 0;
  {
    std::lock_guard<std::mutex> lock(g_trackerLock);
    auto it = states_.find(id);
    unknown = it == states_.end() || it->second != 1;
    if (it != states_.end()) states_.erase(it);
    live = --live_;
  }
  if (unknown) SystemError("%s", "リソース取り扱い異常（開放時）");
  return live;
}

// The list ends at a zero id. A null list just clears the watched set.
HRESULT KivoIfDebug::SetBreakpoints(const KivoTrackId* ids) {
  std::lock_guard<std::mutex> lock(g_trackerLock);
  watched_.clear();
  if (ids)
    for (; *ids; ++ids) watched_.insert(*ids);
  return S_OK;
}

// With one live object or none, teardown is quiet. Otherwise the live ids are written as a
// zero-terminated array, ten to a line, in the form SetBreakpoints takes. The box then gives the
// count.
KivoIfDebug::~KivoIfDebug() {
  if (live_ <= 1) return;
  std::string report;
  int written = 0;
  char buf[64];
  for (const auto& [id, state] : states_) {
    if (state != 1) continue;
    if (written == 0) report += "DWORD breakpoint[]={\n";
    std::snprintf(buf, sizeof buf, "0x%08" PRIxPTR ",", id);
    report += buf;
    if (++written % 10 == 0) report += "\n";
  }
  if (written > 0) report += "0 };\n";
  if (!report.empty()) plat::DebugWrite(report.c_str());
  std::snprintf(buf, sizeof buf, "InterfaceResource Left:( %d )", live_);
  plat::MessageBox(nullptr, buf, "異常", plat::MB_OK);
}

KivoPCount::KivoPCount(const char* label)
    : frequency_(plat::PerfFrequency()), start_(plat::PerfCounter()), label_(label ? label : "") {}

KivoPCount::~KivoPCount() { Stop(); }

void KivoPCount::Stop() {
  if (printed_) return;
  const std::uint64_t now = plat::PerfCounter();
  // Ticks are turned into microseconds. For example, 25000 ticks at a frequency of 10000000 give
  // 2500.
  const std::uint64_t us = (now - start_) * 1000000ull / frequency_;
  char buf[512];
  // The count is cut to 32 bits before printing.
  std::snprintf(buf, sizeof buf, "%s %d\n", label_, static_cast<int>(static_cast<std::uint32_t>(us)));
  plat::DebugWrite(buf);
  printed_ = true;
}
