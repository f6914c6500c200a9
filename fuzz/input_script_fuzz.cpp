// Input scripts: the text of an untrusted script file is parsed; a script that parses must leave
// an error-free state, and one that does not must give a "line N: reason" message and keep nothing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/shell/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartEngine();
  const std::string text(reinterpret_cast<const char*>(data), size);
  InputScript script;
  std::string error;
  if (script.Parse(text, &error)) {
    if (!script.Error().empty()) std::abort();
  } else {
    if (error.rfind("line ", 0) != 0 || !script.Empty()) std::abort();
  }
  return 0;
}
