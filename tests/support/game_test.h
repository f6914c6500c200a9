#pragma once
// The game test kit: a ScreenTest with what the game's start-up adds. The real modules
// (blitcore_v2, loader, winpresent, sound) as the program loads them; the image manager, the
// mouse and keyboard through the real pump; the font maker with the engine's default sets; a
// running application whose frame is the kit's frame, so StepFrame, WaitMs and the fades work.
//
// Data: SetDataRoot(folder) makes the folder the working folder for the test (the program works in
// its own) and sets the aliases "pic", "parts" (= "pic/parts/"), "scenario", "se", "voice" and
// "music" to the folders of those names under it. UseSampleData() works in the generated sample
// data of the build (sample-data in the build folder) and sets the aliases from its
// config-folders.cfg as start-up does from config.cfg: "pic" and "parts" (pic + "/parts/") from
// "archive/pic", the others from their "archive/..." entries; it answers false when the data has
// not been generated. Tests that need only a picture or two write small fixtures into a TempDir
// of their own and pass that.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/interfaces/font.h"
#include "engine/interfaces/input.h"
#include "engine/interfaces/app.h"
#include "engine/interfaces/bg_mng.h"
#include "engine/interfaces/sound.h"
#include "tests/support/screen_test.h"

class GameTest : public ScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One frame ms after the last (the pump, the clock, counter, devices, presentation).
  void Frame(std::uint32_t ms = 16);
  void Frames(int n, std::uint32_t ms = 16) {
    for (int i = 0; i < n; ++i) Frame(ms);
  }
  // Frames until the predicate holds (checked before each frame); false when maxFrames ran out.
  bool RunUntil(const std::function<bool()>& predicate, int maxFrames);
  // Frames run since SetUp (through Frame, StepFrame or WaitMs).
  int FrameCount() const { return frames_; }
  // The length of the frames that StepFrame and WaitMs run (16 ms unless set).
  void SetStepMs(std::uint32_t ms) { stepMs_ = ms; }

  void SetDataRoot(const std::string& folder);
  bool UseSampleData();
  static std::string SampleDataDir();
  // Sets the resource aliases from the five folder values, as start-up does.
  void SetResourceAliases(const std::string& pic, const std::string& scenario, const std::string& se,
                          const std::string& voice, const std::string& music);

  // A ".lyr" picture at path (made from the pixels, 0xAARRGGBB rows, by the project's kivo-lyr
  // with the layer description given in its language); fails the test when it cannot be made.
  static void WriteLyr(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height,
                       const std::string& description);

  // Compares a PNG file the program wrote with tests/golden/<area/name>.png, like ExpectFrame.
  void ExpectPng(const std::string& file, const std::string& goldenName);

  // Plays an input script in-process, a frame after each step, until it has run out and two more
  // frames have passed (so its last events are seen). Answers "" or the script's error.
  std::string PlayScript(const std::string& text, const std::string& shotFolder = ".", int maxFrames = 100000);

  IKMouse* Mouse() { return mouse_.Get(); }
  IKInput* Input() { return input_.Get(); }

  ref_ptr<IKMouse> mouse_;
  ref_ptr<IKInput> input_;
  ref_ptr<IKBgMng> bgMng_;
  ref_ptr<IKFontMaker> fontMaker_;
  ref_ptr<IKPcmDevice> pcmDevice_;
  ref_ptr<IKMusicMng> musicMng_;
  ref_ptr<IKSeMng> seMng_;

 private:
  void EnterFolder(const std::string& folder);

  ref_ptr<IKApp> app_;
  int frames_ = 0;
  std::uint32_t stepMs_ = 16;
  std::string savedCwd_;
};
