/*
 * Helpers that feed rows to a scenario object and step them. TextStream puts text in a memory
 * stream rewound to its start. Load adds the header row and CR LF line ends, then appends the
 * result as a file. RunFrom jumps to a label and steps rows. Exec writes a command and its
 * parameters into the page's "sequence" node and executes them directly.
 */
#include "tests/scenario/script_fixture.h"

#include "adv/scenario/command_line.h"

ref_ptr<KivoMemStream> TextStream(const std::string& text) {
  ref_ptr<KivoMemStream> s(new KivoMemStream());
  s->Write(text.data(), static_cast<std::uint32_t>(text.size()));
  // Rewinds, so a reader starts at the first byte.
  s->Seek(0);
  return s;
}

HRESULT ScriptTest::Load(const std::vector<std::string>& rows, const char* name) {
  std::string text = "%line%,%seq%,%text%\r\n";
  for (const std::string& row : rows) text += row + "\r\n";
  return s_->AppendFile(TextStream(text).Get(), name);
}

std::string ScriptTest::RunFrom(const char* label) {
  std::string texts;
  if (FAILED(s_->GoLabel(label))) return texts;
  // At most 500 steps, so a script that loops returns instead of hanging.
  for (steps_ = 0; !s_->IsEnded() && steps_ < 500; ++steps_) {
    const ExecutionFrame* frame = s_->CurrentFrame();
    const ScenarioFileRecord* file = frame->file.Get();
    const std::int32_t row = frame->row;
    switch (s_->ClassifyLine()) {
      case 1:
        s_->HandleMarkerLine();
        break;
      case 2: {
        if (s_->ExecuteCommand(false) == 2) return texts;
        const ExecutionFrame* after = s_->CurrentFrame();
        // The command moved the frame (a jump, call, return or end), so the row now current must
        // run next without Advance. A null frame falls through to the IsEnded test.
        if (!after || after->file.Get() != file || after->row != row) continue;
        break;
      }
      case 3:
        texts += (texts.empty() ? "" : "|") + FrameCell(*frame, kColText, row);
        break;
      default:
        break;
    }
    s_->Advance();
  }
  return texts;
}

std::int32_t ScriptTest::Exec(const std::string& seq, bool check) {
  std::string word;
  std::vector<std::string> params;
  SplitCommandLine(seq, &word, &params);
  IKCDBNode* page = s_->GetPageNode();
  // Deleting the old node first drops earlier parameters, so a shorter list carries no leftovers.
  page->DeleteNode("sequence");
  page->GetOrCreateString("sequence/command")->Set(word.c_str());
  IKCDBDataStringArray* array = page->GetOrCreateStringArray("sequence/param");
  for (std::size_t i = 0; i < params.size(); ++i) array->Set(params[i].c_str(), static_cast<std::int32_t>(i));
  return s_->ExecuteCommand(check);
}

std::string ScriptTest::Where() {
  const ExecutionFrame* frame = s_->CurrentFrame();
  if (!frame) return "ended";
  return frame->label.full + "@" + std::to_string(frame->row);
}
