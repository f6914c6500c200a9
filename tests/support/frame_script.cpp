/*
 * Drives a real root job one frame at a time for widget tests. SetUp builds on the input fixture,
 * registers the blit and present classes, and gives the root an 800x600 target with the fixture's
 * mouse and keyboard. It then hands the root to the fixture's frame step through frameRoot_. Step
 * injects device events through the platform and runs one frame. Run does this for each scripted
 * frame and checks the status and state.
 */
#include "tests/support/frame_script.h"

#include <cstdio>

#include "modules/blitcore/blitcore_classes.h"
#include "modules/winpresent/winpresent_classes.h"

std::string Hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", v);
  return text;
}

void FrameScriptTest::SetUp() {
  InputTest::SetUp();
  RegisterBlitCoreClasses(GetInterfaceMng());
  RegisterWinPresentClasses(GetInterfaceMng());
  root_ = KivoCreate<IKRootJob>(kivo_id::CLSID_KivoRootJob);
  ASSERT_TRUE(root_);
  const std::int32_t size[2] = {800, 600};
  ASSERT_EQ(root_->SetDrawTarget(size), S_OK);
  root_->SetMouseInput(mouse_.Get(), input_.Get());
  const KivoRect whole = {0, 0, 800, 600};
  root_->SetScreenRects(&whole, &whole);
  frameRoot_ = root_.Get();
  // The pointer rests in a corner where no widget lies.
  Step({MoveTo(795, 595)});
}

void FrameScriptTest::TearDown() {
  // frameRoot_ is cleared before the root is released, so no frame stepped later can reach the
  // released job.
  frameRoot_ = nullptr;
  if (root_) root_->DetachAllJobs();
  root_.Release();
  InputTest::TearDown();
}

void FrameScriptTest::Inject(const ScriptEvent& e) {
  bool injected = false;
  switch (e.kind) {
    case ScriptEvent::kKey: injected = plat::InjectKey(e.a, e.down); break;
    case ScriptEvent::kButton: injected = plat::InjectButton(e.a, e.down); break;
    case ScriptEvent::kMove: injected = plat::InjectMouseMove(e.a, e.b); break;
    case ScriptEvent::kFocus: injected = plat::InjectFocus(e.down); break;
  }
  // A failed injection fails the test but does not stop the script; the message gives the kind's
  // number and the first argument.
  EXPECT_TRUE(injected) << "event " << e.kind << " " << e.a;
}

void FrameScriptTest::Step(const std::vector<ScriptEvent>& events) {
  for (const ScriptEvent& e : events) Inject(e);
  Frame();
}

void FrameScriptTest::Run(const std::vector<ScriptFrame>& frames, const std::function<std::uint32_t()>& status,
                          const std::function<std::string()>& observe) {
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const ScriptFrame& f = frames[i];
    Step(f.events);
    // Both sides go through Hex, so a mismatch prints as 0x1A against 0x1B.
    EXPECT_EQ(Hex(status()), Hex(f.status)) << "frame " << i;
    if (!f.state.empty() && observe) {
      EXPECT_EQ(observe(), f.state) << "frame " << i;
    }
  }
}
