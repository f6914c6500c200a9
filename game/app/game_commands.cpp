// The game's system commands: the requests the tool menu and the keys post by name, run while a
// page or a choice waits.
#include "engine/data/open_file_stream.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/app/game_scene.h"
#include "game/app/system_command_callback.h"
#include "game/screens/config_screen.h"
#include "game/screens/save_load_screen.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/message_window.h"
#include "game/shell/tool_menu.h"
#include "game/shell/yes_no_dialog.h"
#include "platform/debug_output.h"

namespace {

struct Command {
  const char* name;
  SystemCommandCallback::Function function;
};

// Registered in this order, after the presenter's own actions.
constexpr Command kCommands[] = {
    {"save", &game_commands::Save},          {"load", &game_commands::Load},
    {"config", &game_commands::Config},      {"volume", &game_commands::Volume},
    {"return", &game_commands::Return},      {"qsave", &game_commands::QuickSave},
    {"qload", &game_commands::QuickLoad},    {"demo_digest", &game_commands::DemoDigest},
};

constexpr std::int32_t kDialogPriority = 100000;
constexpr std::int32_t kMessagePriority = 300;
constexpr std::int32_t kQuickSaveFailedMs = 2000;

bool Ask(const char* question) { return ConfirmYesNo(question, 0, kDialogPriority, nullptr); }

void ForgetRequest() {
  if (IKScenario* engine = GetAdvEngine()) engine->ClearPendingRequest();
}

}  // namespace

HRESULT GameScene::RegisterSystemCommands() {
  IKScenario* s = Scenario();
  if (!s) return S_OK;
  for (const Command& c : kCommands) {
    const ref_ptr<IKRequestHandler> callback(new SystemCommandCallback(c.function));
    s->RegisterSubObject(c.name, callback.Get());
  }
  return S_OK;
}

namespace game_commands {

std::int32_t Save(const char*, const char*, IKScenario*) {
  OpenSaveLoadScreen(0);
  ForgetRequest();
  return 1;
}

std::int32_t Load(const char*, const char*, IKScenario*) {
  // False: the screen handed a load over; the run stops and the main loop restarts it.
  const bool left = OpenSaveLoadScreen(1);
  ForgetRequest();
  return left ? 1 : 2;
}

std::int32_t Config(const char*, const char*, IKScenario*) {
  OpenConfigScreen("");
  ForgetRequest();
  return 1;
}

std::int32_t Volume(const char*, const char*, IKScenario*) {
  OpenConfigScreen("volume");
  ForgetRequest();
  return 1;
}

std::int32_t Return(const char*, const char*, IKScenario*) {
  IKScenario* engine = GetAdvEngine();
  const bool replay = engine && engine->GetVariable("%memory%") != 0;
  return Ask(replay ? kAskEndRecollection : kAskReturnToTitle) ? 2 : 1;
}

std::int32_t QuickSave(const char*, const char*, IKScenario*) {
  IKScenario* engine = GetAdvEngine();
  // A quick save that did not happen must not look like one that did.
  if (!engine || FAILED(engine->SaveFile(kQuickSavePath, nullptr)))
    ShowMessage(kQuickSaveFailed, 0, kQuickSaveFailedMs, kMessagePriority);
  ForgetRequest();
  return 1;
}

std::int32_t QuickLoad(const char*, const char*, IKScenario*) {
  bool handedOver = false;
  if (Ask(kAskQuickLoad)) {
    ref_ptr<IKStream> stream = OpenFileStream(kQuickSavePath);
    IKScenario* engine = GetAdvEngine();
    if (stream && engine) {
      engine->SetPendingLoad(stream.Get());
      handedOver = true;
    }
  }
  ForgetRequest();
  return handedOver ? 2 : 1;
}

std::int32_t DemoDigest(const char*, const char*, IKScenario*) {
  if (!Ask(kAskReturnToTitle)) return 1;
  if (IKScenario* engine = GetAdvEngine()) {
    engine->Go("digest");
    if (IKCDBNode* local = engine->GetLocalCDB())
      local->GetOrCreateLong("/torivane/system/demo/quit_to_digest")->Set(1);
  }
  return 2;
}

}  // namespace game_commands
