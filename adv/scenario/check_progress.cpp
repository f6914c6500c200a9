/*
 * Gives the script check and test mode two progress sinks and factories that choose between them.
 * DebugProgress buffers text and writes only whole lines, each prefixed "[check] ", to the debug
 * output. SpriteProgress puts a text sprite into the root job's tree for as long as the sink
 * lives. MakeCheckProgress picks the sprite form only when there is a root job and the interface
 * manager yields a font maker; otherwise it falls back to the debug form.
 */
#include "adv/scenario/check_progress.h"

#include <string>

#include "engine/graphics/text/text_sprite.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/debug_output.h"

namespace {

class DebugProgress final : public CheckProgress {
 public:
  ~DebugProgress() override {
    // Ends a line still in the buffer so that its text is written before the sink goes.
    if (!line_.empty()) LineBreak();
  }
  void Show(const char* text) override {
    // Whole lines only, so that the output of other writers does not cut into one.
    line_ += text ? text : "";
    // Each pass writes the text before the first newline and erases it with the newline. Text
    // after the last newline waits for a later call: "a\nb" writes "[check] a" and keeps "b".
    for (std::size_t end; (end = line_.find('\n')) != std::string::npos; line_.erase(0, end + 1))
      plat::DebugWrite(("[check] " + line_.substr(0, end) + "\n").c_str());
  }
  void LineBreak() override { Show("\n"); }

 private:
  std::string line_;
};

class SpriteProgress final : public CheckProgress {
 public:
  SpriteProgress(IKRootJob* root, std::int32_t width, std::int32_t height, std::int32_t priority)
      : sprite_(new KivoTextSprite()) {
    // A positive width or height fixes the size, even when the other is 0 or negative. Only when
    // neither is positive does the sprite grow with its text.
    if (width > 0 || height > 0) {
      sprite_->SetSize(width, height);
    } else {
      sprite_->SetAutoSize(true, true);
    }
    root->AddChild(sprite_.Get(), priority);
  }
  // The sprite leaves the job tree with the sink.
  ~SpriteProgress() override { sprite_->Detach(); }
  void Show(const char* text) override { sprite_->SetText(text); }
  void LineBreak() override { sprite_->AppendLineBreak(); }

 private:
  ref_ptr<KivoTextSprite> sprite_;
};

bool HasFontMaker() {
  IKInterfaceMng* mng = GetInterfaceMng();
  IUnknown* maker = nullptr;
  // Without a manager, or when the lookup fails or yields nothing, the caller gets the debug form
  // instead.
  if (!mng || mng->GetInstance(kivo_id::IID_FontMaker, &maker) < 0 || !maker) return false;
  // The reference the lookup handed back is released at once, since only whether a maker exists is
  // answered.
  maker->Release();
  return true;
}

}  // namespace

std::unique_ptr<CheckProgress> MakeDebugProgress() { return std::make_unique<DebugProgress>(); }

std::unique_ptr<CheckProgress> MakeCheckProgress(std::int32_t width, std::int32_t height, std::int32_t priority) {
  IKRootJob* root = GetRootJob();
  if (!root || !HasFontMaker()) return MakeDebugProgress();
  return std::make_unique<SpriteProgress>(root, width, height, priority);
}
