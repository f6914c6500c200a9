// The page check of the script check: every effect line's parameters, whether name and text fit
// the text window, and every picture, character, cloth and face against the project tables.
#include <cstdio>
#include <string>

#include "adv/scene/adv_scene.h"
#include "game/shell/frame_helpers.h"

namespace {

std::string StringOf(IKCDBNode* node, const char* path) { return CdbString(node, path, ""); }

std::string Path(const char* format, const std::string& a) {
  char path[512];
  std::snprintf(path, sizeof path, format, a.c_str());
  return path;
}

bool HasPictureEntry(IKCDBNode* table, const char* kind, std::int32_t no) {
  char path[64];
  std::snprintf(path, sizeof path, "%s/%d/filename", kind, no);
  return GetStringData(table, path) != nullptr;
}

// Whether some cloth of the face map holds the face.
bool AnyClothHasFace(IKCDBNode* faceMap, std::int32_t face) {
  const std::string name = std::to_string(face);
  bool found = false;
  KivoCDBCursor* cursor = faceMap->BeginChildren();
  while (IKCDBNode* cloth = faceMap->NextChild(cursor)) {
    if (GetLongData(cloth, name.c_str())) {
      found = true;
      break;
    }
  }
  faceMap->EndChildren(cursor);
  return found;
}

}  // namespace

HRESULT AdvScene::CheckPage(IKScenario* scenario, IKCDBNode* page, IKStream*) {
  if (!page) return S_OK;
  // The checking interpreter stands in for the held one for the call.
  const ref_ptr<IKScenario> held = scenario_;
  if (scenario) scenario_ = ref_ptr<IKScenario>(scenario);
  struct Restore {
    AdvScene* scene;
    ref_ptr<IKScenario> held;
    ~Restore() { scene->scenario_ = held; }
  } restore{this, held};

  if (!StringOf(page, "sequence/command").empty()) return S_OK;

  if (IKCDBNode* lines = page->GetNode("effect/line")) {
    KivoCDBCursor* cursor = lines->BeginChildren();
    while (IKCDBNode* line = lines->NextChild(cursor)) ExecPageSetting(line, page, true);
    lines->EndChildren(cursor);
  }

  if (const ref_ptr<IAdvTextWindow> window(GetFrameSprite()); window) {
    const std::string name = StringOf(page, "text/name");
    const std::string text = StringOf(page, "text/text");
    window->SetName(name.c_str(), StringOf(page, "text/true_name").c_str());
    window->SetText(text.c_str());
    if (!window->NameFits()) ReportScriptError("名前がはみ出している:%s", name.c_str());
    if (!window->TextFits()) ReportScriptError("テキストがはみ出している:%s", text.c_str());
    window->Clear();
  }

  IKCDBNode* table = scenario_ ? scenario_->GetTableCDB() : nullptr;
  IKCDBNode* plane = page->GetNode("plane");
  if (const std::int32_t bg = CdbLong(plane, "bg/no"); bg != 0 && !HasPictureEntry(table, "bg", bg))
    ReportScriptError("未定義のＢＧが使用されている:%d", bg);
  if (const std::int32_t cg = CdbLong(plane, "cg/no"); cg != 0 && !HasPictureEntry(table, "cg", cg))
    ReportScriptError("未定義のＣＧが使用されている:%d", cg);

  for (std::int32_t slot = 0; slot < kStandSlots; ++slot) {
    const std::string base = "stand/" + std::to_string(slot) + "/";
    const std::string id = StringOf(plane, (base + "name").c_str());
    if (id.empty()) continue;
    std::string cloth = StringOf(plane, (base + "cloth").c_str());
    const std::int32_t face = CdbLong(plane, (base + "face").c_str());
    if (!GetStringData(table, Path("stand/%s/stx", id).c_str())) {
      ReportScriptError("未定義のキャラＩＤが使用されている:%s", id.c_str());
      continue;
    }
    // "default" is the table's default cloth first: a character whose table defines no cloth
    // at all then has none, which is the table's fault, not the page's.
    if (cloth == "default")
      if (const char* d = CdbString(table, Path("stand/%s/default_cloth", id).c_str())) cloth = d;
    if (!cloth.empty()) {
      const std::string map = Path("stand/%s/face_map/", id) + cloth;
      if (IKCDBNode* faces = table->GetNode(map.c_str())) {
        if (!GetLongData(faces, std::to_string(face).c_str()))
          ReportScriptError("未定義の表情番号が使用されている:%d", face);
      } else {
        ReportScriptError("未定義の服装ＩＤが使用されている:%s", cloth.c_str());
      }
    } else if (IKCDBNode* faceMap = table->GetNode(Path("stand/%s/face_map", id).c_str())) {
      if (!AnyClothHasFace(faceMap, face)) ReportScriptError("未定義の表情番号が使用されている:%d", face);
    } else {
      ReportScriptError("テーブルデータが異常:%s", id.c_str());
    }
  }
  return S_OK;
}
