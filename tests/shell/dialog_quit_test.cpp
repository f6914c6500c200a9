// A quit (the close box, answered yes) inside each dialog's modal loop, and inside a yes/no
// nested in a message: the quit reaches the application and no dialog stays in the root job.
#include <gtest/gtest.h>

#include "adv/scenario/kivo_scenario.h"
#include "adv/scenario/request_handler.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/message_window.h"
#include "game/shell/select_window.h"
#include "game/shell/yes_no_dialog.h"
#include "platform/event_injection.h"
#include "tests/shell/dialog_test.h"

namespace {

class DialogQuitTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    WritePictures();
    EnableCloseToQuit();
  }
  // Closes the window in frame 25 of the body; the quit must end it.
  void ExpectQuitEnds(const std::function<void()>& body) {
    const bool quit = RunModal(body, [](int n) {
      if (n == 25) plat::InjectClose();
    });
    EXPECT_TRUE(quit);
    int asked = 0;
    for (const CapturedBox& box : boxes_) asked += box.text == "終了してもよろしいですか？";
    EXPECT_EQ(asked, 1);
    boxes_.clear();
    Frame();
    EXPECT_EQ(RootChildren(), 0) << "no window stays in the root job";
  }
};

// Asks the question when a request is taken.
class AskingHandler final : public KivoRefObject<IKRequestHandler> {
 public:
  std::int32_t Invoke(const char*, const char*, IKScenario*) override {
    ConfirmYesNo("戻りますか？", 0, 100000, nullptr);
    return 1;
  }
};

TEST_F(DialogQuitTest, QuitPassesThroughTheMessage) {
  ExpectQuitEnds([] { ShowMessage("x", 0, 0, 300); });
}

TEST_F(DialogQuitTest, QuitPassesThroughTheQuestion) {
  ExpectQuitEnds([] { ConfirmYesNo("x", 0, 100000, nullptr); });
}

TEST_F(DialogQuitTest, QuitPassesThroughTheSelectWindow) {
  ExpectQuitEnds([] {
    ref_ptr<SelectWindow> w(new SelectWindow());
    w->AddItem(1, "a");
    RunSelectWindow(w.Get(), 1002);
  });
}

TEST_F(DialogQuitTest, QuitPassesThroughAQuestionNestedInAMessage) {
  RegisterScenarioFactory(GetInterfaceMng());
  ref_ptr<IKScenario> engine = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
  ASSERT_TRUE(engine);
  ref_ptr<AskingHandler> handler(new AskingHandler());
  engine->RegisterSubObject("return", handler.Get());
  SetAdvEngine(engine.Get());
  KivoScenario::DepthScope run(static_cast<KivoScenario*>(engine.Get()));
  int both = 0;
  const bool quit = RunModal([] { ShowMessage("x", 0, 0, 300); },
                             [&](int n) {
                               if (n == 22) engine->Request("return", nullptr);
                               if (Find<MessageWindow>() && Find<YesNoDialog>()) ++both;
                               if (n == 40) plat::InjectClose();
                             });
  EXPECT_TRUE(quit);
  EXPECT_GT(both, 0) << "the question opened over the message";
  Frame();
  EXPECT_EQ(RootChildren(), 0);
  SetAdvEngine(nullptr);
}

}  // namespace
