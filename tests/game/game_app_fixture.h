#pragma once
// The game application in-process: the dialog kit (its pictures, text styles, modal runs), a
// configuration file and a small scenario project in the test's data folder, the interpreter's
// factory, and a GameApp whose title screen answers from a list.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/app/game_app.h"
#include "tests/shell/dialog_test.h"

// Answers the queued codes, then 8.
class ScriptedGameApp final : public GameApp {
 public:
  std::int32_t RunTitleScreen(std::int32_t previousCode) override {
    previous.push_back(previousCode);
    if (codes.empty()) return 8;
    const std::int32_t code = codes.front();
    codes.pop_front();
    return code;
  }
  std::deque<std::int32_t> codes;
  std::vector<std::int32_t> previous;
};

class GameAppTest : public DialogTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The scenario project: "main" with the given rows after the header "%line%,%seq%,%text%".
  void WriteScenario(const std::string& rows);
  // Start-up of the application from the test's configuration file; its answer.
  HRESULT Start();
  // Main as the program runs it, on the test's configuration file.
  void RunMain();
  // Frames of the kit's application run body; answers the fake-clock time it took.
  std::uint32_t Timed(const std::function<void()>& body, const std::function<void(int)>& onFrame = nullptr);

  std::string ConfigPath() const { return data_.str() + "/game.cfg"; }
  IKScenario* Engine() { return app_->engine.Get(); }

  ref_ptr<ScriptedGameApp> app_;
};
