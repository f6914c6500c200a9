// The yes/no dialog: its size and button rules, the timed effects, and ConfirmYesNo's answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/graphics/text/text_sprite.h"
#include "engine/interfaces/ids.h"
#include "game/shell/text_styles.h"
#include "game/shell/yes_no_dialog.h"
#include "platform/event_injection.h"
#include "tests/shell/dialog_test.h"

namespace {

// Writes the dialog's pictures after the base setup. Attached sets the question and initial focus
// before attaching at priority 100000, then runs one frame before any size or position is read.
class YesNoDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (!HasFatalFailure()) WritePictures();
  }
  // The question's rendered size, as the dialog renders it.
  static void QuestionSize(const char* q, std::int32_t* w, std::int32_t* h) {
    // A failed render leaves both sizes at zero.
    ref_ptr<IKBg> image = ref_ptr<IKBg>::Adopt(CreateTextImage(q, 5, font_set::LargeLight, kivo_id::FontSet_DefaultRuby));
    *w = *h = 0;
    if (image) image->GetSize(w, h);
  }
  ref_ptr<YesNoDialog> Attached(const char* q, std::int32_t focus) {
    ref_ptr<YesNoDialog> d(new YesNoDialog());
    d->SetQuestion(q);
    d->SetInitialFocus(focus);
    Root()->AddChild(d.Get(), 100000);
    Frame();
    return d;
  }
};

TEST_F(YesNoDialogTest, SizeIsNeverNarrowerThanThePictureButMayBeLower) {
  const char* const questions[] = {"はい", "タイトルに戻ります。よろしいですか？セーブしていない進行は失われます。"};
  for (const char* q : questions) {
    std::int32_t qw, qh;
    QuestionSize(q, &qw, &qh);
    ASSERT_GT(qw, 0);
    ref_ptr<YesNoDialog> d = Attached(q, 0);
    // Picture 200 x 100, text area 160 x 50.
    const std::int32_t w = std::max(200, 200 - 160 + qw), h = 100 - 50 + qh;
    EXPECT_EQ(d->GetSize()[0], w) << q;
    EXPECT_EQ(d->GetSize()[1], h) << q;
    // Both buttons keep their offsets from the bottom-right corner: with w = 340 and h = 100 the
    // yes button is at (170, 70) and the no button at (290, 70).
    EXPECT_EQ(d->YesButton()->GetPosition()[0], 30 + w - 200);
    EXPECT_EQ(d->YesButton()->GetPosition()[1], 70 + h - 100);
    EXPECT_EQ(d->NoButton()->GetPosition()[0], 150 + w - 200);
    EXPECT_EQ(d->NoButton()->GetPosition()[1], 70 + h - 100);
    d->Detach();
  }
  std::int32_t qw, qh;
  QuestionSize("はい", &qw, &qh);
  EXPECT_LT(qh, 50) << "the short question is lower than the text area: the dialog is lower than the picture";
  EXPECT_LT(qw, 160) << "and narrower: the dialog keeps the picture's width";
}

TEST_F(YesNoDialogTest, OpenAndCloseValues) {
  const struct {
    const char* effect;
    std::int32_t t;
    int opacity;
    bool running;
  } cases[] = {
      {"open", 75, 111, true},   {"open", 150, 191, true},  {"open", 225, 239, true},
      {"open", 300, 255, false}, {"close", 75, 255, true},  {"close", 150, 255, true},
      {"close", 225, 224, true}, {"close", 300, 143, true}, {"close", 400, 63, true},
      {"close", 600, 0, false},
  };
  // Each case uses a fresh dialog; for close, the opening first gets 300 ms, the time it takes to
  // reach 255. Close then holds full opacity past 150 ms, fades from there and ends at 0 by 600
  // ms.
  for (const auto& c : cases) {
    ref_ptr<YesNoDialog> d = Attached("x", -1);
    d->RequestEffect("open");
    Frame();
    if (std::string(c.effect) == "close") {
      Frame(300);
      d->RequestEffect("close");
      Frame();
    }
    Frame(c.t);
    EXPECT_EQ(d->GetOpacity(), c.opacity) << c.effect << " " << c.t;
    EXPECT_EQ(d->IsEffectRunning(), c.running) << c.effect << " " << c.t;
    d->Detach();
  }
}

// The press and release come on separate frames, after the pointer has already been on the yes
// button for some frames.
TEST_F(YesNoDialogTest, YesByAClick) {
  bool answer = false;
  RunModal([&] { answer = ConfirmYesNo("よろしいですか？", 0, 100000, nullptr); },
           [&](int n) {
             YesNoDialog* d = Find<YesNoDialog>();
             if (n == 30) PointAt(d, d->YesButton());
             if (n == 32) plat::InjectButton(0, true);
             if (n == 33) plat::InjectButton(0, false);
           });
  EXPECT_TRUE(answer);
}

// Two runs: Escape held since before the dialog exists (-1), and Escape pressed at frame 30.
// Either way the answer is no, well before 100 frames.
TEST_F(YesNoDialogTest, CancelKeyAnswersNoAlsoWhenHeldFromBefore) {
  for (const int pressAt : {-1, 30}) {
    if (pressAt < 0) {
      plat::InjectKey(27, true);
      Frames(3);
    }
    bool answer = true;
    int frames = 0;
    RunModal([&] { answer = ConfirmYesNo("よろしいですか？", 1, 100000, nullptr); },
             [&](int n) {
               frames = n;
               if (n == pressAt) plat::InjectKey(27, true);
             });
    // Released after each run so the next pass starts with the key up.
    plat::InjectKey(27, false);
    Frames(2);
    EXPECT_FALSE(answer) << pressAt;
    EXPECT_LT(frames, 100) << pressAt;
  }
}

// While the opening effect runs, the focus keeps its initial value even with the pointer on the no
// button. Moving the pointer away at frame 34 and back at 35 gives a fresh move, which then sets
// the focus to 0.
TEST_F(YesNoDialogTest, InitialFocusHoldsWhileOpeningEvenWithThePointerOnTheOtherButton) {
  const struct {
    std::int32_t initial;
    std::int32_t whileOpening;
  } cases[] = {{1, 1}, {-1, -1}};
  for (const auto& c : cases) {
    std::vector<int> seen;
    int after = -2;
    RunModal([&] { ConfirmYesNo("よろしいですか？", c.initial, 100000, nullptr); },
             [&](int n) {
               YesNoDialog* d = Find<YesNoDialog>();
               if (!d) return;
               if (n == 1) PointAt(d, d->NoButton());
               // Sampled only on frames where the effect named "open" is the current one.
               if (n >= 3 && std::string(d->GetEffectName()) == "open") seen.push_back(d->FocusedAnswer());
               if (n == 34) plat::InjectMouseMove(0, 0);
               if (n == 35) PointAt(d, d->NoButton());
               if (n == 40) {
                 after = d->FocusedAnswer();
                 plat::InjectKey(27, true);
               }
               if (n == 41) plat::InjectKey(27, false);
             });
    ASSERT_FALSE(seen.empty());
    for (int f : seen) EXPECT_EQ(f, c.whileOpening) << c.initial;
    EXPECT_EQ(after, 0) << "after the opening the focus follows the pointer's moves";
  }
}

}  // namespace
