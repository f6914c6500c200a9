// Scenario files: a file loads (or is refused with its message), its labels are recorded, and
// removing it by name takes it and its labels out again.
#include <cstdint>
#include <cstdlib>

#include "adv/scenario/kivo_scenario.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartEngine();
  ref_ptr<KivoScenario> scenario(new KivoScenario());
  ref_ptr<KivoMemStream> in = fuzz::InputStream(data, size);
  const HRESULT hr = scenario->AppendFile(in.Get(), "Main");
  // Only a missing %seq% column keeps the file out.
  if (scenario->Files().size() > 1) std::abort();
  for (const auto& [name, label] : scenario->Labels())
    if (label.fileIndex != 0 || label.full != name) std::abort();
  if (SUCCEEDED(hr) && scenario->Files().empty()) std::abort();
  if (!scenario->Files().empty()) {
    if (scenario->RemoveFile("mAIN") != S_OK) std::abort();
    if (!scenario->Files().empty() || !scenario->Labels().empty()) std::abort();
  }
  return 0;
}
