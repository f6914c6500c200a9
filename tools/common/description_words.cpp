/*
 * Splits description lines into words and reads bounded decimal numbers for the tools' description
 * parsers.
 */
#include "tools/common/description_words.h"

#include <cstdlib>

namespace tool_cli {

bool SplitWords(const std::string& line, std::vector<std::string>* words) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    // A "#" starts a comment only at the start of a word; inside an unquoted word such as a#b it
    // is kept.
    if (line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      for (++i;; ++i) {
        if (i >= line.size()) return false;
        if (line[i] == '"') {
          // A doubled quote inside quotes adds one quote character, so "a""b" gives a"b.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            w += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        w += line[i];
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
    }
    words->push_back(w);
  }
  return true;
}

bool Number(const std::string& w, std::int32_t* out) {
  if (w.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(w.c_str(), &end, 10);
  // strtol stops at the first non-digit, so any leftover character (as in "12px") fails, and so
  // does a value beyond ±1,000,000.
  if (*end || v < -1000000 || v > 1000000) return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

}  // namespace tool_cli
