#pragma once
// The script commands: one table of rows {word, least and most parameter counts, run handler,
// check handler}, in the order the words are tested. Running and checking both walk this table
// and take the parameter-count messages from its rows, so the two cannot drift apart.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class KivoScenario;

// One command row as the handlers see it.
struct ScriptCall {
  const std::string& word;
  const std::vector<std::string>& params;
  bool lineTop;  // the row is the first of its line

  // The parameter, or the fallback when it was not given.
  const char* Param(std::size_t index, const char* fallback = "") const {
    return index < params.size() ? params[index].c_str() : fallback;
  }
};

// 1 done, 0 error reported, else the answer of the view or request handler.
using ScriptHandler = std::int32_t (*)(KivoScenario& scenario, const ScriptCall& call);

struct ScriptCommand {
  const char* word;
  std::int32_t least;
  std::int32_t most;
  ScriptHandler run;
  ScriptHandler check;        // null: checking validates the counts only
  const char* countMessage;   // null: the too-many and too-few messages with the word
};

std::span<const ScriptCommand> ScriptCommandTable();
// The row of the word (exact, case-sensitive), or null.
const ScriptCommand* FindScriptCommand(std::string_view word);
