// The game's start-up, once at the beginning of the main routine.
#include <string>

#include "engine/data/cdb_node.h"
#include "engine/data/cdb_values.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/app/config.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/app/game_app.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/resource_folders.h"
#include "game/shell/text_styles.h"
#include "platform/files.h"
#include "platform/window.h"

namespace {

// The product's identification, recorded in every save: saves of another name are refused.
constexpr char kAppName[] = "トリヴェイン 体験版 Ver.1.00";
constexpr char kStartPicture[] = "parts/title/rune.lyr";
constexpr char kIconFile[] = "icon.png";
constexpr std::int32_t kStartFadeMs = 700;

}  // namespace

// This is the node that Initialize receives. It turns thumbnails on at 136 by 102 and names the
// save stream folder and the global save file, both inside the folders that Startup creates.
ref_ptr<IKCDBNode> BuildAppNode(const ResourceLocations& where) {
  ref_ptr<IKCDBNode> node = CreateCDBNode();
  node->GetOrCreateString("app/name")->Set(kAppName);
  node->GetOrCreateLong("savedata/thumbnail")->Set(1);
  node->GetOrCreateLong("savedata/thumbnail_size_cx")->Set(136);
  node->GetOrCreateLong("savedata/thumbnail_size_cy")->Set(102);
  node->GetOrCreateString("savestream/path")->Set("savestream");
  node->GetOrCreateString("global_savedata/filename")->Set("save/data0000.sav");
  WriteResourceFolders(node.Get(), where);
  return node;
}

void WriteRoleListDefault(IKCDBNode* global) {
  // The value is written only when no string exists yet, so a stored choice survives. A null
  // global CDB writes nothing.
  if (!global || GetStringData(global, "config/torivane/show_rolelist")) return;
  global->GetOrCreateString("config/torivane/show_rolelist")->Set("enable");
}

HRESULT GameApp::PreloadMenuSounds() {
  IKSeMng* se = GetSeMng();
  if (!se) return S_OK;
  // The two sounds go into slots 0 and 1. Without an SE manager nothing is preloaded and the
  // result is still S_OK.
  se->Preload(0, "se/se_select01.wav", 1);
  se->Preload(1, "se/se_confirm01.wav", 1);
  return S_OK;
}

void GameApp::SetWindowIcons() {
  IKWindow* window = GetMainWindow();
  HWND hwnd = window ? window->GetHWND() : nullptr;
  if (!hwnd) return;
  // The icon is loaded once and kept in icon_; a failed load is tried again on the next call.
  if (!icon_) icon_ = plat::LoadIconFile(kIconFile);
  if (!icon_) return;
  // One picture serves both: SDL shows one icon per window.
  plat::SendMessage(hwnd, plat::WM_SETICON, plat::ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  plat::SendMessage(hwnd, plat::WM_SETICON, plat::ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
}

HRESULT GameApp::Startup(const char* configFile) {
  const ConfigInfo config(configFile);
  const ResourceLocations where = ReadResourceLocations(config);
  // Aliases and text styles are set before the start picture or any text is loaded.
  SetPictureAliases(where.pic);
  SetupTextStyles();
  SetWindowIcons();

  // The folders the saves go to: without them every save would quietly do nothing.
  plat::MakeFolder("save");
  plat::MakeFolder("savestream");

  ref_ptr<IKSpriteBg> picture = CreateSpriteBg();
  ref_ptr<IKBg> image = LoadImage(kStartPicture, 5);
  if (picture && image) picture->SetImage(image.Get());
  BeginSceneFade();
  IKRootJob* root = GetRootJob();
  if (root && picture) root->AddChild(picture.Get(), 0);
  RunCrossFade(kStartFadeMs);

  // If the global engine is the one held, it is unset before engine is replaced.
  if (GetAdvEngine() == engine.Get()) SetAdvEngine(nullptr);
  engine = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
  SetAdvEngine(engine.Get());
  ref_ptr<IKCDBNode> appNode = BuildAppNode(where);
  // The result is Initialize's result, or E_FAIL when creation failed. Reset and the role-list
  // default still run after a failed Initialize.
  HRESULT result = E_FAIL;
  if (engine) {
    result = engine->Initialize(appNode.Get(), true);
    engine->Reset(nullptr);
    WriteRoleListDefault(engine->GetGlobalCDB());
  }
  PreloadMenuSounds();
  if (engine) engine->SetVariable("%memory%", 0);

  // The title fades in from the start picture.
  BeginSceneFade();
  if (picture) picture->Detach();
  return result;
}
