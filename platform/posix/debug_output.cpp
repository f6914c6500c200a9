/*
 * Debug text goes first, as CP932, to an optional capture callback, then is converted to UTF-8 and
 * written to the file named by KIVO_DEBUG_LOG (appended), or to stderr when that is unset or
 * cannot be opened. One recursive lock serialises writing, flushing and changing the capture.
 */
#include "platform/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/text_codec.h"

namespace plat {
namespace {

struct Sink {
  std::recursive_mutex lock;
  std::FILE* file = nullptr;
  bool opened = false;
  DebugCapture capture;

  std::FILE* Out() {
    if (!opened) {
      // Marked opened before the attempt, so a failed fopen is not retried and stderr is used from
      // then on.
      opened = true;
      if (const char* path = std::getenv("KIVO_DEBUG_LOG"); path && *path) file = std::fopen(path, "a");
    }
    return file ? file : stderr;
  }
};

Sink& TheSink() {
  static Sink* sink = new Sink;  // never destroyed: static destructors of modules may still log
  return *sink;
}

}  // namespace

void DebugWrite(const char* cp932) {
  if (!cp932) return;
  Sink& s = TheSink();
  // Recursive, so a capture callback that itself writes debug text re-enters on the same thread
  // without deadlock.
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (s.capture) s.capture(cp932);
  const std::string utf8 = Cp932ToUtf8(cp932);
  std::FILE* out = s.Out();
  std::fwrite(utf8.data(), 1, utf8.size(), out);
  // Flushed at each line end so a complete line reaches the file even if the process dies.
  if (!utf8.empty() && utf8.back() == '\n') std::fflush(out);
}

void DebugFlush() {
  Sink& s = TheSink();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  std::fflush(s.Out());
}

void SetDebugCapture(DebugCapture capture) {
  Sink& s = TheSink();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  s.capture = std::move(capture);
}

}  // namespace plat
