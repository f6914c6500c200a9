// The common window's timed effects, EaseByte, and the picture helpers of the windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adv/scene/adv_windows.h"
#include "engine/graphics/core/easing.h"
#include "game/shell/common_window.h"
#include "tests/support/game_test.h"

namespace {

// Logs the time handed to every effect step; "open" runs 100 ms, other names are not known.
template <class Base>
class LoggingWindow : public Base {
 public:
  // An idle step has an empty name and is ended at once, an unknown name ends on its first step,
  // and "open" ends on the first step that sees 100 ms or more.
  void UpdateEffect(std::int32_t ms) override {
    log.push_back(std::string(this->GetEffectName()) + "@" + std::to_string(ms));
    if (std::string(this->GetEffectName()) == "open" && ms < 100) return;
    this->ResetEffect();
  }
  // One entry per step in the form name@ms, for example open@48.
  std::vector<std::string> log;
};

using Window = LoggingWindow<CommonWindow>;

// The presenter's text window on the window base: the base's effect operations answer the
// interface without forwarding.
class FakeTextWindow final : public LoggingWindow<CommonWindowOf<IAdvTextWindow>> {
 public:
  void SetName(const char*, const char*) override {}
  HRESULT SetText(const char*) override { return S_OK; }
  void Clear() override {}
  void SetWaitMark(bool) override {}
  bool NameFits() override { return true; }
  bool TextFits() override { return true; }
};

class CommonWindowTest : public GameTest {
 protected:
  // The frame after attaching runs the first idle step, and the log is cleared so each test sees
  // only its own steps.
  template <class W>
  ref_ptr<W> Attached() {
    ref_ptr<W> w(new W());
    Root()->AddChild(w.Get(), 0);
    Frame();
    w->log.clear();
    return w;
  }
};

// A 40 ms first frame still logs 0. Three 16 ms frames give 16, 32 and 48, and two 30 ms frames
// give 78 and 108, which reaches 100 and ends open. The name then reads empty, and no message box
// was raised.
TEST_F(CommonWindowTest, EffectStepSeesZeroOnItsFirstFrameThenTheTimeSinceThen) {
  ref_ptr<Window> w = Attached<Window>();
  Frame();
  EXPECT_EQ(w->log, std::vector<std::string>{"@0"}) << "idle frames step with 0";
  w->log.clear();
  EXPECT_EQ(w->RequestEffect("open"), S_OK);
  EXPECT_TRUE(w->IsEffectRunning());
  Frames(1, 40);
  Frames(3, 16);
  Frames(2, 30);
  EXPECT_EQ(w->log, (std::vector<std::string>{"open@0", "open@16", "open@32", "open@48", "open@78", "open@108"}));
  EXPECT_FALSE(w->IsEffectRunning());
  EXPECT_STREQ(w->GetEffectName(), "");
  Frame();
  EXPECT_EQ(w->log.back(), "@0");
  EXPECT_TRUE(boxes_.empty());
}

// A second request while one runs raises one error box but keeps the first start time, so the next
// frame logs 48. "close" replaces the name with the time running on to 64, and as an unknown name
// it ends there.
TEST_F(CommonWindowTest, SecondRequestReportsOnceAndKeepsTheFirstStart) {
  ref_ptr<Window> w = Attached<Window>();
  w->RequestEffect("open");
  Frames(3);  // 0, 16, 32
  w->RequestEffect("open");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "Error");
  EXPECT_EQ(boxes_[0].text, "エフェクトの終了を待つ必要があります");
  Frame();
  EXPECT_EQ(w->log.back(), "open@48") << "the time runs on from the first request";
  w->SkipEffect();
  EXPECT_TRUE(w->IsSkipRequested());
  w->RequestEffect("close");  // replaces the name; close is not known: it ends
  EXPECT_FALSE(w->IsSkipRequested()) << "a request clears the skip";
  EXPECT_EQ(boxes_.size(), 2u);
  Frame();
  EXPECT_EQ(w->log.back(), "close@64");
  EXPECT_FALSE(w->IsEffectRunning());
}

// A plain CommonWindow without the logging override ends any effect on its next step and clears a
// pending skip; its base also carries kCommonWindowFlags.
TEST_F(CommonWindowTest, UnknownEffectEndsOnTheNextFrameAndTheBaseStepEndsAny) {
  ref_ptr<Window> w = Attached<Window>();
  w->RequestEffect("wobble");
  Frame();
  EXPECT_EQ(w->log, std::vector<std::string>{"wobble@0"});
  EXPECT_FALSE(w->IsEffectRunning());

  ref_ptr<CommonWindow> plain(new CommonWindow());
  Root()->AddChild(plain.Get(), 0);
  plain->RequestEffect("open");
  plain->SkipEffect();
  Frame();
  EXPECT_FALSE(plain->IsEffectRunning());
  EXPECT_FALSE(plain->IsSkipRequested()) << "the end of an effect clears the skip";
  EXPECT_EQ(plain->Base().GetFlags(), kCommonWindowFlags);
}

// Calls go through the IAdvTextWindow pointer only. Eight frames reach at least 100 ms at the
// default frame time, so open ends.
TEST_F(CommonWindowTest, PresenterWindowInterfaceReachesTheWindowBase) {
  ref_ptr<FakeTextWindow> w = Attached<FakeTextWindow>();
  IAdvTextWindow* text = w.Get();
  text->RequestEffect("open");
  EXPECT_TRUE(text->IsEffectRunning());
  text->SkipEffect();
  EXPECT_TRUE(w->IsSkipRequested());
  Frames(8);
  EXPECT_FALSE(text->IsEffectRunning());
  EXPECT_EQ(w->log.front(), "open@0");
}

// On curve 1 over 100 ms, times 25 and 50 give 111 and 191. Times past the duration clamp to end
// and negative times to start, a 0 duration gives end, and equal start and end give that value.
// Every case must also equal EaseInt.
TEST(ShellEase, EaseByteFollowsEaseIntsEndRules) {
  const struct {
    std::int32_t curve, duration, time;
    std::uint8_t start, end, expect;
  } cases[] = {
      {1, 100, 0, 0, 255, 0},    {1, 100, 25, 0, 255, 111}, {1, 100, 50, 0, 255, 191}, {1, 100, 75, 0, 255, 239},
      {1, 100, 100, 0, 255, 255}, {1, 100, 500, 0, 255, 255}, {1, 100, -1, 0, 255, 0},  {1, 300, 150, 0, 255, 191},
      {1, 400, 100, 255, 0, 143}, {1, 400, 200, 255, 0, 63},  {4, 0, 0, 10, 200, 200},  {3, 50, 20, 9, 9, 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EaseByte(c.curve, c.duration, c.time, c.start, c.end), c.expect)
        << c.curve << " " << c.duration << " " << c.time;
    EXPECT_EQ(EaseByte(c.curve, c.duration, c.time, c.start, c.end),
              EaseInt(c.curve, c.duration, c.time, c.start, c.end));
  }
}

// CreateBg must report the asked size and alpha mode, and MakeZoomedBg returns an empty result for
// a null picture rather than failing harder.
TEST_F(CommonWindowTest, PictureHelpersAnswerEmptyOnFailure) {
  ref_ptr<IKBg> bg = CreateBg(30, 20, 1, 0);
  ASSERT_TRUE(bg);
  std::int32_t w = 0, h = 0;
  bg->GetSize(&w, &h);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(bg->GetAlphaMode(), 1);
  EXPECT_FALSE(MakeZoomedBg(nullptr, nullptr, 50, 50)) << "a missing picture gives nothing";
}

}  // namespace
