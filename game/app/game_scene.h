#pragma once
// GameScene: the game's page presenter. The presenter of adv/scene with the game's additions: the
// text frame and the choice menu made whenever the planes are registered, the game's system
// commands (save, load, configuration, volume, return to the title, quick save and load, the demo
// digest) registered with each run, the chapter title recorded before every page, the extra
// information of a save, the automatic-reading state, and the game's own script commands (the
// text frame's other look and the role window).
//
// Contract
// - Main thread only; everything acts now. The role commands and the dialogs step frames, so the
//   application's quit exception may pass through them.
// - System commands and script commands answer run results: 1 go on, 2 stop the run.
// - Script parameters are outside text: read as numbers with clamping, never used as formats.
#include <cstdint>

#include "adv/scene/adv_scene.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/shell/choice_menu.h"
#include "game/shell/text_frame.h"

class GameScene : public AdvScene {
 public:
  // The character ids of the role window, in their fixed order.
  static constexpr std::int32_t kRoleCharacters = 7;
  static const char* RoleCharacterId(std::int32_t index);
  // The longest the role commands wait for the role window to begin its animation.
  static constexpr std::int32_t kRoleWaitCapMs = 2000;

  // mode: 0 a player's run, 1 replays, the script check and the test mode (only recorded).
  explicit GameScene(std::uint8_t mode);
  ~GameScene() override;

  HRESULT BeginRun(IKScenario* scenario) override;
  HRESULT WriteSaveInfo(IKCDBNode* info) override;
  std::int32_t ShowPage() override;
  std::int32_t OnScriptCommand(IKCDBNode* page) override;
  HRESULT RegisterPlanes() override;
  HRESULT UnregisterPlanes() override;
  std::int32_t AutoPlayBegin(const char* command, const char* param, IKScenario* scenario) override;
  std::int32_t AutoPlayEnd(const char* command, const char* param, IKScenario* scenario) override;

  // The planes, a frame, the text frame and choice menu handed to the presenter, and the local
  // defaults (text frame look 0, chapter title "", role window off, episode 0). A scene that
  // keeps a restored state only fills in the values the state lacks. 0.
  HRESULT CreateTextFrame();
  // Set before the scene opens on a loaded game: its text frame look, chapter title and role
  // window are the ones saved, not the defaults of a new run.
  void KeepRestoredState() { keepRestored_ = true; }
  // The eight game commands, in their order, with the interpreter held by the run. 0.
  HRESULT RegisterSystemCommands();
  // The chapter title of the label being run, when one of the chapter keys is in it.
  void UpdateChapterTitle();
  // The role commands; both answer true.
  bool RoleShowHide(bool show, std::int32_t episode, bool noWait);
  bool RoleChange(const char* id, std::int32_t step);

  std::uint8_t Mode() const { return mode_; }
  // Between the registration of the planes and their unregistration; null otherwise.
  TextFrame* GetTextFrame() const { return frame_.Get(); }
  ChoiceMenu* GetChoiceMenu() const { return menu_.Get(); }

 protected:
  // Whether the text frame's role window has an effect requested or running; false without one.
  virtual bool RoleWindowAnimating();

 private:
  // Frames until the local "effecting" is 1, giving up when the role window has nothing to
  // animate a frame after the command or after the cap; then frames while it is 1.
  void WaitForRoleEffect();

  // The run's interpreter, or the game's outside a run (the planes are registered before it).
  IKScenario* Engine();

  // The scene's windows go (detached, let go) before new ones are made or the planes go.
  void DropWindows();

  std::uint8_t mode_;
  bool keepRestored_ = false;
  ref_ptr<TextFrame> frame_;
  ref_ptr<ChoiceMenu> menu_;
};

// A new game scene for the replays of the gallery and the bonus screen (mode 1).
ref_ptr<AdvScene> MakeReplayScene();

// The game's system commands, as the interpreter runs them (arguments ignored; the game's
// interpreter is the one they act on). Run results.
namespace game_commands {
std::int32_t Save(const char* command, const char* param, IKScenario* scenario);
std::int32_t Load(const char* command, const char* param, IKScenario* scenario);
std::int32_t Config(const char* command, const char* param, IKScenario* scenario);
std::int32_t Volume(const char* command, const char* param, IKScenario* scenario);
std::int32_t Return(const char* command, const char* param, IKScenario* scenario);
std::int32_t QuickSave(const char* command, const char* param, IKScenario* scenario);
std::int32_t QuickLoad(const char* command, const char* param, IKScenario* scenario);
std::int32_t DemoDigest(const char* command, const char* param, IKScenario* scenario);
}  // namespace game_commands

// The questions and messages of the commands.
inline constexpr char kAskReturnToTitle[] = "タイトルに戻ります。よろしいですか？";
inline constexpr char kAskEndRecollection[] = "回想をを終了します。よろしいですか？";
inline constexpr char kAskQuickLoad[] = "クイックロードします。よろしいですか？";
inline constexpr char kQuickSaveFailed[] = "クイックセーブに失敗しました";
