#pragma once
// The menu-screen kit: a GameTest set up as the game's start-up sets up a game, for running a
// menu screen whole, headless, from an input script.
//
// SetUp copies the generated sample data into a temporary game folder with empty "save/" and
// "savestream/" and works in it, installs RecordingSound in place of the sound module (a fixture
// that sets useSoundModule_ in its constructor keeps the module, with the audio driver of the
// environment), loads the secure module (unless useSecureModule_ is cleared), then starts the game through GameApp::Startup on the copy's config-folders.cfg,
// as the program starts: aliases, text styles, the start picture, the interpreter with the
// product's name and its global data (reachable through GetAdvEngine()), the preloaded menu
// sounds. The start picture's capture is finished before the test body runs. TearDown ends the
// interpreter as the program does (it saves the global data). The close box quits the running
// application as the program's does.
//
// RunScreen(body, script) runs body (a screen's call) as the application's main routine and
// plays the script before each of its frames: the statements of game/shell/input_script.h,
// "screen NAME" (each screen calls MarkScreen as its input loop starts) and "click-layer PICTURE
// LAYER I" included. Shots go to ShotPath(name). After a screen that leaves a capture in the scene
// fader, FinishPendingFade ends it, as the next screen would.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "adv/scenario/scenario.h"
#include "game/app/game_app.h"
#include "engine/interfaces/geometry.h"
#include "tests/support/game_test.h"
#include "tests/support/recording_sound.h"

struct ScreenRun {
  bool quit = false;  // a quit ended the body
  std::string error;  // the script's error, or why the run was stopped; "" when all went well
  int frames = 0;
};

class MenuScreenTest : public GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs body with the script played before each frame, frameMs apart. A failed script, or
  // maxFrames frames, stop the run by a quit (error says which).
  ScreenRun RunScreen(const std::function<void()>& body, const std::string& script, int maxFrames = 20000,
                      std::uint32_t frameMs = 16);
  // Called before every frame of a run, after the script's step, with the frame's number.
  std::function<void(int)> onFrame;

  // The centre of a layer rectangle of a picture, as a click point; fails the test when missing.
  KivoPoint LayerCentre(const char* picture, const char* layer, std::int32_t index);
  // Ends a capture a screen left in the scene fader.
  void FinishPendingFade();
  // The jobs directly under the root job (lent).
  std::vector<IKJob*> RootJobs();
  // The global data of the interpreter.
  IKCDBNode* Global() { return scenario_ ? scenario_->GetGlobalCDB() : nullptr; }

  std::string ShotFolder() const { return shots_.str(); }
  std::string ShotPath(const std::string& name) const { return (shots_.path() / (name + ".png")).string(); }
  const std::filesystem::path& GameFolder() const { return game_.path(); }
  // A folder of the game copy named by its config-folders.cfg entry ("archive/pic" ...).
  std::filesystem::path DataFolder(const char* key) const;

  bool useSoundModule_ = false;
  bool useSecureModule_ = true;
  RecordingSound sound_;
  ref_ptr<IKScenario> scenario_;
  ref_ptr<GameApp> gameApp_;

 private:
  TempDir game_;
  TempDir shots_;
};
