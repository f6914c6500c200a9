/*
 * Parses MANIFEST.txt into one entry per non-blank line: a path followed by name and count pairs,
 * where "cells" sets the cell count and any other name adds a layer count. The first bad line
 * fails the whole parse with "MANIFEST.txt:N: ..." in *error, and *out stays untouched, since
 * entries are only moved there at the end.
 */
#include "tools/kivo-sample/manifest.h"

#include <sstream>

#include "tools/common/description_words.h"

namespace sample_gen {

bool ReadManifest(const std::string& text, std::vector<ManifestEntry>* out, std::string* error) {
  std::vector<ManifestEntry> entries;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::vector<std::string> w;
    auto fail = [&](const std::string& why) {
      *error = "MANIFEST.txt:" + std::to_string(lineNo) + ": " + why;
      return false;
    };
    if (!tool_cli::SplitWords(line, &w)) return fail("unclosed quote");
    if (w.empty()) continue;
    // A path plus pairs always makes an odd number of words; for example, "pic/a.lyr cells 3 face
    // 2" has five.
    if (w.size() % 2 == 0) return fail("expected: PATH [cells N] [LAYER COUNT]...");
    ManifestEntry e;
    e.path = w[0];
    e.line = lineNo;
    // The path must contain a '/', must not start with one and must not contain "..".
    if (e.path.find("..") != std::string::npos || e.path.find('/') == std::string::npos || e.path[0] == '/')
      return fail("bad path " + e.path);
    for (std::size_t k = 1; k + 1 < w.size(); k += 2) {
      std::int32_t n;
      if (!tool_cli::Number(w[k + 1], &n) || n < 1) return fail("bad count " + w[k + 1]);
      // When "cells" appears more than once, the last value wins; layers keep their order,
      // duplicates included.
      if (w[k] == "cells") e.cells = n;
      else e.layers.push_back({w[k], n});
    }
    entries.push_back(std::move(e));
  }
  *out = std::move(entries);
  return true;
}

}  // namespace sample_gen
