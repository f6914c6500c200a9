#pragma once
// The tool menu and the tool bar over the game test kit: the sample game's pictures (through
// aliases to the generated data, so each test works in a folder of its own for "save/quick.sav"), a real
// scenario interpreter on the sample project as the game's engine, and pointer helpers.
#include <cstdint>
#include <string>

#include "adv/scenario/scenario.h"
#include "tests/shell/dialog_test.h"

class ToolTest : public DialogTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A click of the left button at (x, y): move, press, release, a frame after each.
  void Click(int x, int y);
  // The pointer there, then a frame.
  void MoveTo(int x, int y);

  ref_ptr<IKScenario> engine_;
};
