// The three dialogs on screen over the sample game's own pictures and fonts: a message showing
// "100%" (written "100%%"), the question with "no" focused, and a select window of three items
// with the focus frame on the second.
#include <gtest/gtest.h>

#include "game/shell/message_window.h"
#include "game/shell/select_window.h"
#include "game/shell/text_styles.h"
#include "game/shell/yes_no_dialog.h"
#include "platform/event_injection.h"
#include "tests/shell/dialog_test.h"

namespace {

class DialogGoldenTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    // The sample's window, button and select pictures, and its fonts in the text styles.
    ASSERT_TRUE(UseSampleData()) << "no generated sample data in " << SampleDataDir();
    SetupTextStyles();
    // The pointer away from every dialog.
    plat::InjectMouseMove(5, 5);
    Frames(2);
  }
};

TEST_F(DialogGoldenTest, MessageShowsADoubledPercentOnce) {
  RunModal([] { ShowMessage("進行度は100%%です", 0, 0, 300); },
           [&](int n) {
             if (n == 60) ExpectFrame("shell/message_percent");
             if (n == 61) plat::InjectKey(65, true);
             if (n == 62) plat::InjectKey(65, false);
           });
}

TEST_F(DialogGoldenTest, QuestionWithNoFocused) {
  RunModal([] { ConfirmYesNo("タイトルに戻ります。よろしいですか？", 0, 100000, nullptr); },
           [&](int n) {
             if (n == 40) {
               ASSERT_EQ(Find<YesNoDialog>()->FocusedAnswer(), 0);
               ExpectFrame("shell/yes_no_focus_no");
             }
             if (n == 41) plat::InjectKey(27, true);
             if (n == 42) plat::InjectKey(27, false);
           });
}

TEST_F(DialogGoldenTest, SelectWindowOfThreeItemsWithTheFocusFrame) {
  ref_ptr<SelectWindow> w(new SelectWindow());
  w->AddItem(1, "環境設定");
  w->AddItem(2, "音量設定");
  w->AddItem(3, "閉じる");
  w->SetInitialItem(2);
  w->SetPosition(320, 240, 0);
  RunModal([&] { RunSelectWindow(w.Get(), 1002); },
           [&](int n) {
             if (n == 30) {
               ASSERT_EQ(w->FocusedItem(), 2);
               ExpectFrame("shell/select_three_items");
             }
             if (n == 31) plat::InjectKey(27, true);
             if (n == 32) plat::InjectKey(27, false);
           });
}

}  // namespace
