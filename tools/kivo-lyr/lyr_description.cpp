#include "tools/kivo-lyr/lyr_description.h"

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "engine/data/key_name.h"
#include "tools/common/description_words.h"

namespace {

using tool_cli::Number;
using tool_cli::SplitWords;

}  // namespace

bool BuildLyrInfo(const std::string& text, std::int32_t width, std::int32_t height, IKCDBNode* tree,
                  std::string* error) {
  std::int32_t cellW = width, cellH = height, cells = 1;
  std::map<std::string, std::set<std::int32_t>> instances;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    *error = "line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    std::vector<std::string> w;
    if (!SplitWords(line, &w)) return fail("unclosed quote");
    if (w.empty()) continue;
    std::int32_t n[6] = {};
    if (w[0] == "cells") {
      if (w.size() != 4 || !Number(w[1], &cellW) || !Number(w[2], &cellH) || !Number(w[3], &cells))
        return fail("expected: cells W H N");
      // The product is taken in 64 bits so it cannot overflow. With width 256 and cellW 64, at
      // most 4 cells fit.
      if (cellW < 1 || cellH < 1 || cells < 1 || static_cast<std::int64_t>(cellW) * cells > width || cellH > height)
        return fail("the cells do not fit the picture");
    } else if (w[0] == "layer" || w[0] == "option") {
      const bool isLayer = w[0] == "layer";
      // A layer needs 7 words and an option 4. The instance must be 0 or more.
      if (w.size() != (isLayer ? 7u : 4u) || !Number(w[2], &n[0]) || n[0] < 0)
        return fail(isLayer ? "expected: layer NAME I x0 y0 x1 y1" : "expected: option NAME I \"TEXT\"");
      if (w[1].empty() || !keyName::IsValid(w[1])) return fail("bad layer name");
      const std::string node = "LayerInfo/" + w[1] + "/" + std::to_string(n[0]);
      if (isLayer) {
        for (int k = 0; k < 4; ++k)
          if (!Number(w[3 + k], &n[1 + k])) return fail("bad rectangle");
        IKCDBDataLongArray* rect = tree->GetOrCreateLongArray((node + "/rect").c_str());
        if (!rect) return fail("cannot store the rectangle");
        for (int k = 0; k < 4; ++k) rect->Set(n[1 + k], k);
      } else {
        IKCDBDataString* option = tree->GetOrCreateString((node + "/option").c_str());
        if (!option) return fail("cannot store the option");
        option->Set(w[3].c_str());
      }
      // A layer and an option for the same instance count once.
      instances[w[1]].insert(n[0]);
    } else {
      return fail("unknown statement " + w[0]);
    }
  }
  // The set is sorted and holds no negatives, so its largest value equals size - 1 only when every
  // number from 0 up is present. {0, 2} has largest 2 but size 2, so it fails.
  for (const auto& [name, set] : instances)
    if (*set.rbegin() != static_cast<std::int32_t>(set.size()) - 1) {
      *error = "layer " + name + ": instances must run 0, 1, 2... without a gap";
      return false;
    }
  // Written only after every check has passed. If several cells lines appear, the last one wins.
  IKCDBDataLong* lw = tree->GetOrCreateLong("LyrInfo/width");
  IKCDBDataLong* lh = tree->GetOrCreateLong("LyrInfo/height");
  IKCDBDataLong* ln = tree->GetOrCreateLong("LyrInfo/num");
  if (!lw || !lh || !ln) {
    *error = "cannot store LyrInfo";
    return false;
  }
  lw->Set(cellW);
  lh->Set(cellH);
  ln->Set(cells);
  return true;
}
