#pragma once
// The in-game windows over the game test kit: the game's text styles, a scenario object whose
// system, global and local databases the test writes, and the real page presenter opened and
// bound to it as the scenario's view (so windows reach it as the game's do). Pictures come from
// the generated sample game unless a test writes its own (UseOwnPictures before SetUp).
#include <cstdint>
#include <string>
#include <vector>

#include "adv/scenario/kivo_scenario.h"
#include "adv/scene/adv_scene.h"
#include "engine/data/cdb_values.h"
#include "tests/support/game_test.h"
#include "tests/support/recording_sound.h"
#include "tests/support/engine_test.h"

class GameWindowsTest : public GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Before SetUp: pictures from the test's folder (written by WritePicture) in place of the sample.
  void UseOwnPictures() { ownPictures_ = true; }
  // A picture of one colour under the test's folder ("pic/..." path), with its description.
  void WritePicture(const std::string& path, int w, int h, std::uint32_t argb, const std::string& description);
  // Called by SetUp before the styles are made, with the test's folder as the data root.
  virtual void WriteOwnPictures() {}

  IKCDBNode* Local() { return s_->GetLocalCDB(); }
  IKCDBNode* Global() { return global_.Get(); }
  IKCDBNode* System() { return system_.Get(); }
  void SetLocal(const char* path, std::int32_t v) { Local()->GetOrCreateLong(path)->Set(v); }

  // Under the presenter's scene root, as the game's windows live.
  void AddToScene(IKJob* job, std::int32_t priority) { scene_->GetRootSprite()->AddChild(job, priority); }

  // Mouse button 0 down and up over the centre of a sprite (position taken from the built record).
  void ClickOn(IKSprite* sprite);

  TempDir data_;
  bool ownPictures_ = false;
  ref_ptr<IKScenario> scenario_;
  KivoScenario* s_ = nullptr;
  ref_ptr<IKCDBNode> system_;
  ref_ptr<IKCDBNode> table_;
  ref_ptr<IKCDBNode> global_;
  ref_ptr<AdvScene> scene_;
  RecordingSound sound_;
};
