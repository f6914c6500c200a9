#pragma once
// Screens drawn by the real modules and compared with golden pictures.
//
// A ScreenTest loads blitcore_v2, loader and winpresent the way the program does, opens a
// headless 800 x 600 main window and initialises a KivoDisplay on it, on the fake clock. Tests
// add sprites to the root job, step frames with RunFrames and compare the frame with
// ExpectFrame("area/name"): tests/golden/area/name.png must match exactly (colour bytes). On a
// mismatch or a missing golden, name.actual.png and name.diff.png (equal pixels dimmed, differing
// ones red) are written under the test output folder in the build tree and their paths printed.
// With KIVO_UPDATE_GOLDEN=1 the goldens are rewritten instead, for a person to review.
#include <cstdint>
#include <string>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/counter.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/job.h"
#include "engine/interfaces/window.h"
#include "tests/support/engine_test.h"

class ScreenTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // n frames, ms apart: clock, base counter, message pump, present with the job tree.
  void RunFrames(int n, std::uint32_t ms = 16);
  void ExpectFrame(const std::string& name);


 public:
  // Generated pictures. alpha 1 makes an ARGB picture.
  static ref_ptr<IKBg> NewImage(int width, int height, std::uint8_t alpha);
  static ref_ptr<IKBg> Gradient(int width, int height);          // red across, green down, blue 0x40
  static ref_ptr<IKBg> Checker(int width, int height, int cell);  // two greys
  static ref_ptr<IKBg> AlphaDiscs(int width, int height);         // ARGB: three soft discs on clear
  static ref_ptr<IKBg> ColourBars(int width, int height);         // seven vertical bars


 protected:
  IKDisplay* Display() { return display_.Get(); }
  IKRootJob* Root() { return display_ ? display_->GetRootJob() : nullptr; }
  HWND Hwnd() { return window_ ? window_->GetHWND() : nullptr; }

  ref_ptr<IKCounter> counter_;
  ref_ptr<IKWindow> window_;
  ref_ptr<IKDisplay> display_;
};

// The comparison itself, for tests of the kit: answers an empty string on a match, else the
// report (count and first difference), writing actual and difference pictures into outDir.
std::string CompareWithGolden(IKBg* frame, const std::string& goldenPath, const std::string& outDir,
                              const std::string& name);
