#include "tests/shell/dialog_test.h"

#include <vector>

#include "engine/runtime/app/app_base.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/jobs/callback.h"
#include "game/shell/common_window.h"
#include "game/shell/text_styles.h"
#include "game/shell/yes_no_dialog.h"
#include "platform/event_injection.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace {

// The application of a modal run: every frame is the kit's, after the script's step.
class ModalApp final : public KivoAppBase {
 public:
  ModalApp(std::function<void()> body, std::function<void()> frame) : body_(std::move(body)), frame_(std::move(frame)) {}
  bool DoFrame() override {
    frame_();
    return CheckQuit();
  }
  void Main() override {
    body_();
    finished = true;
  }
  bool finished = false;

 private:
  std::function<void()> body_;
  std::function<void()> frame_;
};

// A picture of one colour with a darker one-pixel border.
std::vector<std::uint32_t> Framed(int w, int h, std::uint32_t fill, std::uint32_t border) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h, fill);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) px[static_cast<std::size_t>(y) * w + x] = border;
  return px;
}

// The program's close-box rule: ask, and quit the running application on OK.
class CloseHandler final {
 public:
  long OnMessage(HWND hwnd, UINT msg, WPARAM, LPARAM, KivoWindowCallbackInfo& info) {
    if (msg != plat::WM_CLOSE) return 0;
    info.handled = true;
    if (plat::MessageBox(hwnd, "終了してもよろしいですか？", "screen", plat::MB_OKCANCEL) == plat::IDCANCEL) return 0;
    if (IKApp* app = KivoAppManager::GetCurrentApp()) app->Quit(0);
    return 0;
  }
};

CloseHandler g_closeHandler;

}  // namespace

void DialogTest::SetUp() {
  GameTest::SetUp();
  if (HasFatalFailure()) return;
  SetDataRoot(data_.str());
  SetupTextStyles();
  // As the scenario's key configuration maps its cancel key.
  Input()->AddKeyBinding(kScenarioCancelKey, 27);
  Input()->AddKeyBinding(kScenarioCancelKey, 2);
}

void DialogTest::EnableCloseToQuit() {
  ref_ptr<IKWindowCallback> cb = KivoCreateCallBack_mr5(&g_closeHandler, &CloseHandler::OnMessage);
  window_->AddCallback(cb.Get());
}

void DialogTest::WritePictures() {
  // Frame 60 x 40, text area (10, 8)-(50, 28), stretchable middle; "%yes" near the bottom right.
  WriteLyr("pic/parts/common/cmn_window.lyr", Framed(60, 40, 0xE0304060, 0xFFC0C8E0), 60, 40,
           "layer %text 0 10 8 50 28\nlayer %zoom 0 4 4 56 36\nlayer %yes 0 36 30 56 38\n");
  // Buttons: six cells of 20 x 10 (yes, no, ..., the message's yes at parts 5); cells 0 and 1 of
  // each part differ so that a state change shows.
  std::vector<std::uint32_t> buttons(120 * 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 120; ++x) buttons[static_cast<std::size_t>(y) * 120 + x] = 0xFF000000u | (0x203040u * (1 + x / 20));
  WriteLyr("pic/parts/common/cmn_buttons.lyr", buttons, 120, 10,
           "cells 20 10 6\nlayer %parts 0 0 0 20 10\nlayer %parts 1 0 0 20 10\nlayer %parts 2 0 0 20 10\n"
           "layer %parts 3 0 0 20 10\nlayer %parts 4 0 0 20 10\nlayer %parts 5 0 0 20 10\n");
  // Yes/no frame 200 x 100, text area 160 x 50, the buttons along the bottom.
  WriteLyr("pic/parts/common/cmn_window_yesno.lyr", Framed(200, 100, 0xE0403050, 0xFFE0C0D0), 200, 100,
           "layer %text 0 20 10 180 60\nlayer %zoom 0 8 8 192 92\nlayer %yes 0 30 70 50 80\nlayer %no 0 150 70 170 80\n");
  WriteLyr("pic/parts/common/cmn_select.lyr", Framed(16, 16, 0x40FFFFFF, 0xFFFFE070), 16, 16,
           "layer %zoom 0 2 2 14 14\n");
}

bool DialogTest::RunModal(const std::function<void()>& body, const std::function<void(int)>& onFrame,
                          std::uint32_t frameMs) {
  int n = 0;
  ref_ptr<ModalApp> app(new ModalApp(body, [&] {
    if (onFrame) onFrame(n);
    ++n;
    Frame(frameMs);
  }));
  app->Run();
  return !app->finished;
}

int DialogTest::RootChildren() {
  IKRootJob* root = Root();
  KivoJobEnum* it = root->BeginChildren();
  int count = 0;
  while (IKJob* job = root->NextChild(it))
    if (dynamic_cast<CommonWindow*>(job)) ++count;
  root->EndChildren(it);
  return count;
}

void DialogTest::PointAt(IKSprite* window, IKSprite* child) {
  const float* wp = window->GetPosition();
  const float* cp = child ? child->GetPosition() : nullptr;
  const std::int32_t* size = (child ? child : window)->GetSize();
  const int x = static_cast<int>(wp[0] + (cp ? cp[0] : 0)) + (size ? size[0] / 2 : 0);
  const int y = static_cast<int>(wp[1] + (cp ? cp[1] : 0)) + (size ? size[1] / 2 : 0);
  plat::InjectMouseMove(x, y);
}
