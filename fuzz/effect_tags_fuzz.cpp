// Effect tag values: the cells of a page's effect column and the continual entries a save file
// restores are untrusted text. The query and value-list parsers, the macro split and the shake's
// integer reading and motion run over any bytes; what they hand back keeps its bounds.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "adv/scene/effect_tags.h"
#include "adv/scene/shake_effect_job.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* cell = text.c_str();  // the node's String stops at the first NUL, as here

  std::map<std::string, std::string> pairs;
  ParseParamQueryText(cell, &pairs);
  std::vector<std::string> values;
  ParseValueListText(cell, &values);

  const std::vector<std::string> macro = SplitMacroParams(cell);
  if (macro.size() > 9) std::abort();
  for (const std::string& v : macro)
    if (v.empty() || v.size() > 1023) std::abort();

  std::int32_t n[3];
  ShakeEffectJob::ScanInts(cell, n, 3);
  const ShakeEffectJob::Axis axis{n[0], n[1], n[2]};
  for (const std::int32_t edge : {0, 1, 2, n[0], n[2]})
    for (const std::int64_t t : {std::int64_t{0}, std::int64_t{n[1]}, std::int64_t{INT32_MAX}, std::int64_t{INT32_MIN}})
      ShakeEffectJob::Offset(axis, edge, t, 1.0);
  return 0;
}
