#pragma once
// Scenario files given as rows of "%line%,%seq%,%text%" (CP932, CR LF, the header added), and a
// small row loop that runs them the way the run loop steps rows: a label row is entered, a text
// row is recorded, and after a command the frame moves on only when the command left it where
// it stood.
#include <string>
#include <vector>

#include "engine/data/mem_stream.h"
#include "tests/scenario/scenario_fixture.h"

ref_ptr<KivoMemStream> TextStream(const std::string& text);

class ScriptTest : public ScenarioTest {
 protected:
  // Loads the rows as a scenario file (each row a CSV line without its line end).
  HRESULT Load(const std::vector<std::string>& rows, const char* name = "main");
  // Jumps to the label and steps rows until the run ends, a command answers 2, or after many
  // steps (a loop that does not end). Answers the texts of the text rows that ran, "|"-joined.
  std::string RunFrom(const char* label);
  // Splits the command text into the page node, as a command row would, and executes it.
  std::int32_t Exec(const std::string& seq, bool check = false);
  void Declare(const char* name, std::int32_t value) { s_->DeclareVariable(name, true, value, true); }
  std::int32_t Var(const char* name) { return s_->GetVariable(name); }
  // The full name of the current frame's label and its row, "label@row"; "ended" without one.
  std::string Where();

  int steps_ = 0;
};
