#pragma once
// The words of the tools' text descriptions (".lyr" and standing-character descriptions): one
// statement a line, "#" starts a comment.
#include <cstdint>
#include <string>
#include <vector>

namespace tool_cli {

// Splits a line into words; a word in double quotes may hold spaces ("" is one quote). False
// when a quoted word is not closed.
bool SplitWords(const std::string& line, std::vector<std::string>* words);

// A decimal whole number within ±1,000,000, nothing else on the word.
bool Number(const std::string& w, std::int32_t* out);

}  // namespace tool_cli
