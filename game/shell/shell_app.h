#pragma once
// The program's application until the game's own takes its place: it opens the window and runs
// frames until the window is closed. In a run without a person it can play an input script
// (game/shell/input_script.h) on a fake clock that moves a fixed step per frame.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/runtime/app/app.h"
#include "game/shell/input_script.h"

class ShellApp final : public KivoApp {
 public:
  void Main() override;
  // Plays what the script has due, then the engine's frame.
  bool DoFrame() override;

  // Before Run: the script and its settings. Switches to the fake clock, frameMs per frame.
  void UseInputScript(std::unique_ptr<InputScript> script, const ProgramScriptSettings& settings);
  // 2 once a script failed (the run then quits), else 0.
  int ExitStatus() const { return exitStatus_; }

  // The music manager the application holds; null without the sound module.
  IKMusicMng* GetMusicMng() { return MusicMng(); }

 private:
  std::unique_ptr<InputScript> script_;
  ProgramScriptSettings settings_;
  int exitStatus_ = 0;
};
