#pragma once
// The command row's text ("$word param,param ..."), split into the command word and its
// parameters. The grammar is the scripts' own and scripts depend on its oddities: a plain
// parameter keeps its blanks, a tab does not end the word, and a comma after a quoted parameter
// begins an empty one.
#include <string>
#include <string_view>
#include <vector>

enum class CommandSplit {
  kDone,          // word and parameters read
  kNotCommand,    // the text does not begin with '$': nothing split
  kFormatError,   // "書式エラー [text]" is due; the word and the parameters completed before stay
};

// Word and parameters are cleared first. Characters are whole Shift-JIS characters, so a trail
// byte never reads as a quote, a comma or a backslash.
CommandSplit SplitCommandLine(std::string_view text, std::string* word, std::vector<std::string>* params);

// The command word alone, as the split gives it (up to the first space); "" for a text that
// does not begin with '$'. Scans that look for a word compare this, never the whole cell.
std::string CommandWord(std::string_view text);

// The text cut at every ASCII comma, never inside a double-byte character. Every piece stays,
// empty ones included, untrimmed: "" gives one empty piece.
std::vector<std::string> SplitComma(std::string_view text);
