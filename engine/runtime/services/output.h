#pragma once
// Error output and the resource tracker. Outside text is only ever passed to the error functions
// through "%s", never as the format.
//
// The one error policy every part of the engine follows:
// - A programmer error (a null or foreign handle, an unknown code, a call out of order) is
//   reported (SystemError or ReportError) and answers a failure code, never S_OK.
// - Bad outside data (files, archives, database blocks, tables, saves, pictures) answers a clear
//   failure code and raises no box; nothing half-built is left behind: parse into locals, check
//   everything, and commit only at the end.
// - A broken invariant, where going on would corrupt state, is Fatal.
// - An expected absence (no such key, file or instance) answers false, null or empty, silently.
// Where the engine must answer differently at one site, a comment there says so.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

#include "engine/interfaces/diagnostics.h"
#include "engine/runtime/object/kivo_object.h"
#include "engine/runtime/object/ref_count.h"

#define KIVO_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

void SystemError(const char* format, ...) KIVO_PRINTF(1, 2);
void ReportError(const char* format, ...) KIVO_PRINTF(1, 2);
[[noreturn]] void Fatal(const char* format, ...) KIVO_PRINTF(1, 2);

// A re-entrant lock: a callback running under a modal box may report again on the same thread.
class KivoCriticalSection {
 public:
  void Enter() { lock_.lock(); }
  void Leave() { lock_.unlock(); }

 private:
  std::recursive_mutex lock_;
};

namespace inner {

class KivoDefOutputMng final : public KivoRefObject<IKOutputHandler> {
 public:
  void Output(const char* message) override;
  void ErrorBox(const char* title, const char* message) override;
  void OutputTagged(const char* tag, const char* message) override;

 private:
  KivoCriticalSection lock_;
};

}  // namespace inner

class KivoIfDebug final : public KivoPlainRefObject<IKIfDebug> {
 public:
  ~KivoIfDebug() override;
  std::int32_t OnCreate(KivoTrackId id) override;
  std::int32_t OnRelease(KivoTrackId id) override;
  HRESULT SetBreakpoints(const KivoTrackId* ids) override;

  std::int32_t LiveCount() const { return live_; }
  const std::set<KivoTrackId>& Watched() const { return watched_; }

 private:
  std::int32_t live_ = 0;
  // Released objects leave the map: a missing id answers like a released one.
  std::map<KivoTrackId, int> states_;
  std::set<KivoTrackId> watched_;
};

// Scoped stopwatch: writes "label microseconds" to the debug output once.
class KivoPCount {
 public:
  explicit KivoPCount(const char* label);
  virtual ~KivoPCount();
  void Stop();

 private:
  bool printed_ = false;
  std::uint64_t frequency_;
  std::uint64_t start_;
  const char* label_;
};
