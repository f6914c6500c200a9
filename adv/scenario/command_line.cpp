/*
 * Splits a command row ("$word ...") into its word and parameters, stepping through the text by
 * whole Shift-JIS characters. Parameters are either quoted, with backslash escapes, or plain,
 * running to the next comma; after the word and after each comma, leading spaces and tabs are
 * skipped.
 */
#include "adv/scenario/command_line.h"

#include <algorithm>

#include "platform/sjis.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string CommandWord(std::string_view text) {
  if (text.empty() || text[0] != '$') return std::string();
  // find gives npos when there is no space, and min caps it at the size, so the whole text becomes
  // the word. A tab stays inside the word.
  return std::string(text.substr(0, std::min(text.find(' '), text.size())));
}

CommandSplit SplitCommandLine(std::string_view text, std::string* word, std::vector<std::string>* params) {
  word->clear();
  params->clear();
  if (text.empty() || text[0] != '$') return CommandSplit::kNotCommand;
  *word = CommandWord(text);
  std::size_t i = word->size();
  while (i < text.size() && IsBlank(text[i])) ++i;

  // Adds the whole character at i to out and steps past it.
  auto take = [&](std::string& out) {
    const std::size_t n = sjis::CharLenAt(text, i);
    out.append(text.substr(i, n));
    i += n;
  };
  while (i < text.size()) {
    std::string param;
    // A quoted parameter ends at its closing quote, and a backslash takes the next character as it
    // is. A comma after the closing quote is left unread, so the plain loop below reads it as an
    // empty parameter.
    if (text[i] == '"') {
      ++i;
      for (;;) {
        if (i >= text.size()) return CommandSplit::kFormatError;
        if (text[i] == '"') {
          ++i;
          break;
        }
        if (text[i] == '\\') {
          ++i;
          if (i >= text.size()) return CommandSplit::kFormatError;
        }
        take(param);
      }
      params->push_back(std::move(param));
      while (i < text.size() && IsBlank(text[i])) ++i;
      continue;
    }
    // A plain parameter keeps its blanks up to a comma or the end. A comma at the very end adds no
    // empty parameter: "$w a," gives only "a".
    for (;;) {
      if (i >= text.size()) {
        params->push_back(std::move(param));
        return CommandSplit::kDone;
      }
      const char c = text[i];
      if (c == ',') {
        ++i;
        params->push_back(std::move(param));
        while (i < text.size() && IsBlank(text[i])) ++i;
        break;
      }
      if (c == '"') return CommandSplit::kFormatError;
      if (c == '\\') {
        ++i;
        if (i >= text.size()) return CommandSplit::kFormatError;
      }
      take(param);
    }
  }
  // Reached when the text ends after a quoted parameter or a comma, or right after the word: "$w"
  // gives no parameters.
  return CommandSplit::kDone;
}
