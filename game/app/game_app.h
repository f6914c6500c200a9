#pragma once
// GameApp: the game's application. Its Main starts the game (the interpreter, the fonts, the
// start picture), keeps the window tool bar for the whole run and loops on the title screen:
// each title code opens a screen, a scenario run or the developer facilities. There is exactly
// one; the program entry makes it and GetGameApp reaches it.
//
// Contract
// - Main thread only. Every routine steps frames, so the application's quit exception may pass
//   through any of them; Main then lets the interpreter save the global data before the quit
//   goes on to Run.
// - The interpreter (engine) lives from Startup to ReleaseAdvEngine; GetAdvEngine lends it.
// - The routines below Main also work without this application running (the game test kit steps
//   its own application): they reach the services through the engine's accessors.
#include <cstdint>
#include <memory>
#include <string>

#include "adv/scenario/scenario.h"
#include "engine/interfaces/sound.h"
#include "engine/interfaces/stream.h"
#include "engine/runtime/app/app.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/shell/input_script.h"
#include "game/shell/resource_folders.h"
#include "platform/window.h"

// What the program was started with beyond a player's run.
struct GameStartOptions {
  // The title code taken once instead of asking the title screen (9 script check, 10 test
  // mode); 0 for none. After a script check the game leaves as the title's quit does.
  std::int32_t firstCode = 0;
};
// Reads the program's arguments (argv[0] skipped): "--scenario-check", "--scenario-test"; any
// other argument is written to the debug output once and ignored.
GameStartOptions ParseStartOptions(int argc, const char* const* argv);

class GameApp : public KivoApp {
 public:
  GameApp();
  ~GameApp() override;

  void Main() override;
  // Plays what the input script has due, then the engine's frame.
  bool DoFrame() override;
  // The title screen's answer (the previous code given, 0 at first).
  virtual std::int32_t RunTitleScreen(std::int32_t previousCode);

  // Start-up from the configuration file: resource aliases, text styles, window icons, the start
  // picture, the interpreter and its databases, the menu sounds. Leaves the fader holding the
  // start picture. The interpreter's Initialize answer.
  HRESULT Startup(const char* configFile = "config.cfg");
  // One title code acted on; false once the game is to end (the quit code).
  bool RunTitleCode(std::int32_t code);
  // A scenario run from the start label, or from a save stream; a load chosen in the run restarts
  // it. E_FAIL when a stream does not restore (the player was told), else 0.
  HRESULT RunAdvSession(IKStream* stream);
  // The end-of-demo picture.
  void RunDemoEnd();
  HRESULT RunScriptCheck();
  // Does not return: only the quit ends it.
  HRESULT RunTestMode();
  HRESULT PreloadMenuSounds();
  // Terminates the interpreter (it saves the global data) and lets it go. 0.
  HRESULT ReleaseAdvEngine();
  // Null without the sound module.
  IKMusicMng* GetMusicMng();

  void SetStartOptions(const GameStartOptions& options) { options_ = options; }
  // The configuration file Main starts from ("config.cfg" unless set).
  void SetConfigFile(const std::string& path) { configFile_ = path; }
  // Before Run: the script and its settings. Switches to the fake clock, frameMs per frame.
  void UseInputScript(std::unique_ptr<InputScript> script, const ProgramScriptSettings& settings);
  // 2 once a script failed (the run then quits), else 0.
  int ExitStatus() const { return exitStatus_; }

  // The scenario interpreter; empty before start-up and after the game's end.
  ref_ptr<IKScenario> engine;

 private:
  void SetWindowIcons();
  std::int32_t NextTitleCode(std::int32_t previousCode);

  GameStartOptions options_;
  std::string configFile_ = "config.cfg";
  bool firstCodeTaken_ = false;
  HICON icon_ = nullptr;
  std::unique_ptr<InputScript> script_;
  ProgramScriptSettings settings_;
  int exitStatus_ = 0;
};

// The game's application (lent), or null outside its life.
GameApp* GetGameApp();

// The start's application configuration node: the values the interpreter is initialised with,
// in their order, from the configuration file's data locations.
ref_ptr<IKCDBNode> BuildAppNode(const ResourceLocations& where);
// "config/torivane/show_rolelist" = "enable" unless a String is there already.
void WriteRoleListDefault(IKCDBNode* global);
