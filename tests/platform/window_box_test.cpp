// A box whose system box cannot be shown is asked in the window, and a failure is never taken
// as the player's answer.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/event_injection.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/window_painter.h"
#include "tests/support/termination_handlers.h"
#include "tests/support/window_test_support.h"

using namespace plat;

namespace {

constexpr char kQuestion[] = "終了してもよろしいですか？";

class WindowBoxTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetMessageBoxHook({});  // the real box, up to the system's part
  }

  // A visible window showing a picture with no flat area.
  HWND PaintedWindow() {
    HWND h = MakeWindow();
    Pump();
    picture_.resize(800 * 600);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) picture_[y * 800 + x] = static_cast<std::uint32_t>((x * 7) ^ (y * 13)) & 0xFFFFFF;
    EXPECT_TRUE(PaintClient(h, picture_.data(), 800, 600, 800 * 4, nullptr, 0));
    return h;
  }

  std::vector<std::uint32_t> Shown(HWND h) {
    std::vector<std::uint32_t> px;
    int w = 0, hh = 0;
    EXPECT_TRUE(ReadWindowPixels(h, &px, &w, &hh));
    EXPECT_EQ(w, 800);
    return px;
  }

  std::vector<std::uint32_t> picture_;
};

void Click(const Rect& r) {
  InjectMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  InjectButton(0, true);
  InjectButton(0, false);
}

void Key(int vk) {
  InjectKey(vk, true);
  InjectKey(vk, false);
}

const Rect& ButtonOf(const WindowBoxView& v, int id) {
  for (int i = 0; i < v.buttonCount; ++i)
    if (v.buttonIds[i] == id) return v.buttons[i];
  ADD_FAILURE() << "no button " << id;
  return v.box;
}

TEST_F(WindowBoxTest, TheQuestionIsAskedOverTheLastFrameAndAnsweredByThePlayer) {
  const struct {
    const char* how;
    std::function<void(const WindowBoxView&)> answer;
    int expected;
  } cases[] = {
      {"click Cancel", [](const WindowBoxView& v) { Click(ButtonOf(v, IDCANCEL)); }, IDCANCEL},
      {"click OK", [](const WindowBoxView& v) { Click(ButtonOf(v, IDOK)); }, IDOK},
      {"Enter presses the default", [](const WindowBoxView&) { Key(VK_RETURN); }, IDOK},
      {"Escape cancels", [](const WindowBoxView&) { Key(VK_ESCAPE); }, IDCANCEL},
      {"Tab moves the focus to Cancel",
       [](const WindowBoxView&) {
         Key(VK_TAB);
         Key(VK_RETURN);
       },
       IDCANCEL},
      {"a press outside the buttons answers nothing",
       [](const WindowBoxView& v) {
         Click(Rect{v.box.left, v.box.top, v.box.left + 4, v.box.top + 4});
         Click(ButtonOf(v, IDOK));
       },
       IDOK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    HWND h = PaintedWindow();
    int waits = 0;
    WindowBoxView seen;
    std::vector<std::uint32_t> during;
    SetSystemBoxFailureForTests([&](const WindowBoxView& v) {
      if (waits++ > 0) return;  // one round of input; a box still up after it ends unanswered
      seen = v;
      during = Shown(h);
      c.answer(v);
    });
    EXPECT_EQ(MessageBox(h, kQuestion, "caption", MB_OKCANCEL), c.expected);
    EXPECT_EQ(waits, 1) << "the box waited again after the answer's input";
    EXPECT_EQ(debug_.find("no box can be shown"), std::string::npos) << debug_;

    ASSERT_EQ(seen.window, h);
    ASSERT_EQ(seen.buttonCount, 2);
    EXPECT_EQ(seen.buttonIds[0], IDOK);
    EXPECT_EQ(seen.buttonIds[1], IDCANCEL);
    EXPECT_EQ(seen.focusedId, IDOK);
    EXPECT_GE(seen.box.left, 0);
    EXPECT_LE(seen.box.right, 800);
    // Over the frame: the game dimmed around the box, the box in its own colours with ink for
    // the question between its title bar and its buttons.
    ASSERT_EQ(during.size(), picture_.size());
    EXPECT_EQ(during[5 * 800 + 5], (picture_[5 * 800 + 5] >> 1) & 0x7F7F7F);
    int ink = 0;
    for (int y = seen.box.top + 30; y < seen.buttons[0].top; ++y)
      for (int x = seen.box.left + 2; x < seen.box.right - 2; ++x) ink += (during[y * 800 + x] & 0xFF) < 0x80;
    EXPECT_GT(ink, 200) << "no text drawn";
    // Closed: the frame it covered is back, pixel for pixel.
    EXPECT_EQ(Shown(h), picture_);
    DestroyWindow(h);
    made_.clear();
    debug_.clear();
  }
}

TEST_F(WindowBoxTest, AnOtherwiseUnansweredBoxAnswersWhatChangesNothing) {
  const struct {
    unsigned type;
    int expected;
    const char* label;
  } cases[] = {{MB_OKCANCEL, IDCANCEL, "キャンセル"}, {MB_YESNO | MB_DEFBUTTON2, IDNO, "いいえ"}, {MB_OK, IDOK, "OK"}};
  int probed = 0;
  SetSystemBoxFailureForTests([&](const WindowBoxView&) { ++probed; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // No window to ask in.
    debug_.clear();
    EXPECT_EQ(MessageBox(nullptr, kQuestion, "caption", c.type), c.expected);
    EXPECT_NE(debug_.find(std::string("[caption] ") + kQuestion), std::string::npos) << debug_;
    EXPECT_NE(debug_.find("no window to ask in"), std::string::npos) << debug_;
    EXPECT_NE(debug_.find(std::string("answered ") + c.label), std::string::npos) << debug_;
  }
  // A box shown and left without input ends the same way.
  HWND h = MakeWindow();
  debug_.clear();
  EXPECT_EQ(MessageBox(h, kQuestion, "caption", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(probed, 1);
  EXPECT_NE(debug_.find("answered キャンセル"), std::string::npos) << debug_;
}

// A close from the taskbar entry of a minimised window was answered Cancel unseen.
TEST_F(WindowBoxTest, AMinimisedWindowIsRestoredAndAsks) {
  HWND h = PaintedWindow();
  ShowWindow(h, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(h));
  int waits = 0;
  bool minimisedWhileAsked = true;
  std::vector<std::uint32_t> during;
  SetSystemBoxFailureForTests([&](const WindowBoxView& v) {
    if (waits++ > 0) return;
    minimisedWhileAsked = IsIconic(h);
    during = Shown(h);
    Click(ButtonOf(v, IDOK));
  });
  EXPECT_EQ(MessageBox(h, kQuestion, "caption", MB_OKCANCEL), IDOK);
  EXPECT_EQ(waits, 1);
  EXPECT_FALSE(minimisedWhileAsked);
  EXPECT_FALSE(IsIconic(h));
  EXPECT_EQ(debug_.find("no box can be shown"), std::string::npos) << debug_;
  // Over the frame the window showed before it was minimised.
  ASSERT_EQ(during.size(), picture_.size());
  EXPECT_EQ(during[5 * 800 + 5], (picture_[5 * 800 + 5] >> 1) & 0x7F7F7F);
}

// Ctrl+C or a polite kill (a desktop logging out) once waited for the player's answer.
TEST_F(WindowBoxTest, ATerminationRequestEndsTheBoxHarmlesslyAndStaysPending) {
  TerminationHandlers handlers;
  const struct {
    int signal;
    unsigned type;
    int expected;
    const char* label;
  } cases[] = {{SIGTERM, MB_OKCANCEL, IDCANCEL, "キャンセル"}, {SIGINT, MB_YESNO, IDNO, "いいえ"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    HWND h = PaintedWindow();
    int waits = 0;
    SetSystemBoxFailureForTests([&](const WindowBoxView& v) {
      // The player does not answer: the pointer wanders over the box and the box waits on, until
      // the test gives up on it.
      if (++waits > 20) return;
      InjectMouseMove(v.box.left + 3, v.box.top + 3 + waits);
      if (waits == 1) raise(c.signal);
    });
    EXPECT_EQ(MessageBox(h, kQuestion, "caption", c.type), c.expected);
    EXPECT_EQ(waits, 1) << "the box waited for the player after the request";
    EXPECT_TRUE(TakeTerminationRequest()) << "the request is left for the pump";
    EXPECT_NE(debug_.find(std::string("ended by a termination request: answered ") + c.label), std::string::npos)
        << debug_;
    EXPECT_EQ(Shown(h), picture_);
    DestroyWindow(h);
    made_.clear();
    debug_.clear();
  }
}

TEST_F(WindowBoxTest, HeadlessRunsStillAnswerTheDefaultButtonWithoutAsking) {
  MakeWindow();
  EXPECT_EQ(MessageBox(nullptr, kQuestion, "caption", MB_OKCANCEL), IDOK);
  EXPECT_EQ(MessageBox(nullptr, kQuestion, "caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(debug_, std::string("[caption] ") + kQuestion + "\n[caption] " + kQuestion + "\n");
}

}  // namespace
