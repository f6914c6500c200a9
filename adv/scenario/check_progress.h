#pragma once
// Where the script check and the test mode show what they are doing. The texts are finished
// before they arrive (never formats). The sprite form is a text sprite in the root job's tree;
// the plain form writes to the debug output, for runs without a font maker or a job tree.
#include <cstdint>
#include <memory>

class CheckProgress {
 public:
  virtual ~CheckProgress() = default;
  virtual void Show(const char* text) = 0;
  virtual void LineBreak() = 0;
};

// A text sprite at the priority in the root job: sized width × height, or growing with its text
// when both are 0. Without a font maker or a root job, the debug-output form.
std::unique_ptr<CheckProgress> MakeCheckProgress(std::int32_t width, std::int32_t height, std::int32_t priority);
// Always the debug-output form.
std::unique_ptr<CheckProgress> MakeDebugProgress();
