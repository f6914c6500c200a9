#pragma once
// A scenario with a loaded file, an attached view that fills the save information, the
// recording stand-in for the secure module (which a test can make "missing"), real images from
// the blitcore_v2 module and a temporary folder.
#include <string>

#include "adv/scenario/save_form.h"
#include "tests/scenario/scenario_fixture.h"

struct ScenarioSaveFixtureAccess {
  static bool& Missing() {
    static bool missing = false;
    return missing;
  }
};

// Fills the information tree like the game's scene and remembers its stored size.
class SaveInfoView final : public KivoRefObject<IKScenarioView> {
 public:
  HRESULT BeginRun(IKScenario*) override { return S_OK; }
  HRESULT EndRun() override { return S_OK; }
  HRESULT WriteSaveInfo(IKCDBNode* info) override;
  std::int32_t ShowPage() override { return 1; }
  std::int32_t ShowMenu(IKCDBNode*) override { return 1; }
  HRESULT CheckPage(IKScenario*, IKCDBNode*, IKStream*) override { return S_OK; }
  std::int32_t OnScriptCommand(IKCDBNode*) override { return 1; }
  HRESULT OpenHistory(IKCDBNode*, std::int32_t) override { return S_OK; }
  HRESULT OnConfigApplied() override { return S_OK; }

  std::uint32_t infoSize = 0;
};

class ScenarioSaveFixture : public ScenarioTest {
 protected:
  // The file "main": label "start" (row 1, line 1) with lines 2 (rows 2-3) and 3 (row 4),
  // subroutine "sub" (row 5, line 10) with line 11 at row 7.
  static const char* const kScript;

  void SetUp() override;
  void TearDown() override;

  // Locals ("count" 7), a page with a continual effect "loop" of the subroutine's frame, three
  // history entries ("first" oldest .. "third") and two frames (start at line 3, sub at line
  // 11), then the snapshot.
  void MakeState();
  // The state a restore touches, as text.
  std::string Dump();
  std::string SaveToMemory(const char* title);
  ref_ptr<IKCDBNode> ReadTree(const std::string& image);
  // A save file image of the given parts under this game's name.
  std::string WriteParts(IKCDBNode* tree, IKCDBNode* info, IKBg* thumbnail);
  static ref_ptr<KivoMemStream> Stream(const std::string& bytes);
  static std::string TextAt(IKCDBNode* node, const char* path);
  // A real image with a different value in every pixel.
  static ref_ptr<IKBg> Picture(std::int32_t w, std::int32_t h);
  // While true, the secure module's manager cannot be created.
  static bool& SecureMissing();

  ref_ptr<SaveInfoView> view_;
  TempDir dir_;
};
