#pragma once
// The program's application until the game's own takes its place: it opens the window and runs
// frames until the window is closed.
#include "engine/runtime/app/app.h"

class ShellApp final : public KivoApp {
 public:
  void Main() override;
};
