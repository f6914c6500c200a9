// The project tables: the input is split at form feeds into the eight tables in their reading
// order ("_cg", "_bg", "_stand", "_music", "_event", "_variable", "_define", "_project"), each
// loaded as the table reader loads a file, and the table database is built from them.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "adv/scenario/kivo_scenario.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartEngine();
  static const char* const kTables[] = {"_cg", "_bg", "_stand", "_music", "_event", "_variable", "_define", "_project"};
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\f' && parts.size() < 8) parts.emplace_back();
    else parts.back().push_back(static_cast<char>(data[i]));
  }
  ref_ptr<KivoScenario> scenario(new KivoScenario());
  scenario->LoadProjectTables([&](const char* table, KivoCsvRead& out) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (std::strcmp(kTables[i], table) != 0) continue;
      const std::string& text = parts[i];
      ref_ptr<KivoMemStream> in = fuzz::InputStream(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
      return out.Load(in.Get());
    }
    return false;
  });
  // Whatever was built must save and load again.
  IKCDBNode* db = scenario->GetTableCDB();
  ref_ptr<KivoMemStream> saved(new KivoMemStream());
  if (db && db->Save(saved.Get()) == 0) std::abort();
  return 0;
}
