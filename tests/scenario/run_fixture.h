#pragma once
// Runs of the scenario through the recording view, inside a registered application whose frames
// are counted and which can be asked to quit (the next frame step then throws, as in the game).
#include <string>
#include <vector>

#include "engine/runtime/app/app_base.h"
#include "tests/scenario/recording_view.h"
#include "tests/scenario/script_fixture.h"

// Values of a node, "" when absent or of another type.
std::string Str(IKCDBNode* node, const std::string& path);
std::string Num(IKCDBNode* node, const std::string& path);

class CountingApp final : public KivoAppBase {
 public:
  bool DoFrame() override {
    ++frames;
    return KivoAppBase::DoFrame();
  }
  int frames = 0;
};

class RunTest : public ScriptTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads rows under a header of the given columns (CP932, CR LF added).
  HRESULT LoadWith(const std::string& header, const std::vector<std::string>& rows, const char* name = "main");
  // Jumps to the label and plays it with the view.
  void PlayFrom(const char* label);
  // What each ShowPage showed: the page's "text/text", "-" for a page without one (the redraw).
  std::vector<std::string> shown_;
  std::string Shown() const;
  // A fresh error log in place of the one before.
  void ClearLog();

  ref_ptr<CountingApp> app_;
  ref_ptr<RecordingView> view_;
};
