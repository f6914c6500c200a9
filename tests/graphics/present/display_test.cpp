// The display: choosing a full-screen mode, invalidation, the window hook, mode changes with
// their failure and re-entry, and what a present paints, seen through a recording painter or read
// back from the dummy driver's window.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/draw_target.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/jobs/callback.h"
#include "engine/runtime/object/interface_mng.h"
#include "modules/blitcore/blitcore_classes.h"
#include "modules/winpresent/display.h"
#include "modules/winpresent/scene_fader_factory.h"
#include "modules/winpresent/sprite_box.h"
#include "modules/winpresent/winpresent_classes.h"
#include "platform/clock.h"
#include "platform/display_modes.h"
#include "platform/window.h"
#include "platform/window_painter.h"
#include "tests/support/engine_test.h"

using namespace plat;

namespace {

// Formats a rectangle as "left,top,right,bottom", so painter calls and window rectangles can be
// compared as strings.
std::string Text(const Rect& r) {
  std::ostringstream os;
  os << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  return os.str();
}

// Records every painter call as a line of text.
class RecordingPainter final : public WindowPainter {
 public:
  std::vector<std::string> calls;
  bool Begin(HWND) override {
    calls.push_back("begin");
    return true;
  }
  // Records the destination as a rectangle built from x, y, w, h, and the source by its top-left
  // point only.
  void Copy(int x, int y, int w, int h, const PixelSource&, int sx, int sy) override {
    calls.push_back("copy " + Text({x, y, x + w, y + h}) + " from " + std::to_string(sx) + "," + std::to_string(sy));
  }
  void Stretch(int x, int y, int w, int h, const PixelSource&, int sx, int sy, int sw, int sh) override {
    calls.push_back("stretch " + Text({x, y, x + w, y + h}) + " from " + Text({sx, sy, sx + sw, sy + sh}));
  }
  // Only the difference between zero and nonzero is kept: any nonzero colour is logged as "white".
  void Fill(const Rect& r, std::uint32_t rgb) override {
    calls.push_back(std::string(rgb ? "white " : "black ") + Text(r));
  }
  void End() override { calls.push_back("end"); }
};

class DisplayTest : public EngineTest {
 protected:
  // The class registrations must come before KivoCreate can make the window. The display is built
  // here but not initialized; each test decides through Start whether to do so and how.
  void SetUp() override {
    EngineTest::SetUp();
    RegisterBlitCoreClasses(GetInterfaceMng());
    RegisterWinPresentClasses(GetInterfaceMng());
    window_ = KivoCreate<IKWindow>(kivo_id::CLSID_KivoWindow);
    ASSERT_EQ(window_->Create("display", 0x12CB0000, 40, 30, 800, 600, nullptr, nullptr, nullptr, nullptr), S_OK);
    display_ = ref_ptr<KivoDisplay>(new KivoDisplay());
  }
  // The recording painter and fake mode list are removed first, so later tests get the real ones.
  // The root job's children are detached before the display that owns the root is released.
  void TearDown() override {
    SetPainter(nullptr);
    SetFakeDisplayModes(nullptr);
    if (display_ && display_->GetRootJob()) display_->GetRootJob()->DetachAllJobs();
    display_.Release();
    if (window_) window_->Destroy();
    window_.Release();
    EngineTest::TearDown();
  }
  // Always 800 x 600 at 32 bits; only the full-screen flag varies.
  void Start(bool fullScreen = false) {
    ASSERT_EQ(display_->Initialize(KivoDisplayStartup{window_.Get(), 800, 600, 32, fullScreen ? 1 : 0, 800, 600, 32}),
              S_OK);
  }
  // Lets the window's own paint requests (shown, exposed) arrive and be presented.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      PumpMessages(TimeMs());
      display_->Present(1);
    }
  }
  void Record() {
    SetPainter(&painter_);
    painter_.calls.clear();
  }
  IKBg* BackBuffer() { return display_->GetDrawTarget()->GetImage(); }
  HWND Hwnd() { return window_->GetHWND(); }

  ref_ptr<IKWindow> window_;
  ref_ptr<KivoDisplay> display_;
  RecordingPainter painter_;
};

// Asks for full screen; the remaining fields are zero.
DisplayMode Request(int w, int h, int bpp) { return DisplayMode{w, h, bpp, 1, 0, 0}; }

// The result is the chosen index into the list, or -1. Take the case "16 prefers 32 over 24":
// neither mode is 16, and 32 ranks above 24, so the answer is index 1. Take "another depth":
// 640x480 is too small and the 8-bit mode is excluded, so 15 bits falls to the first large enough
// mode, index 2.
TEST(DisplayModeChoice, FollowsScoreThenWasteInListOrder) {
  using Modes = std::vector<DisplayModeInfo>;
  const Modes trio = {{800, 600, 16}, {800, 600, 24}, {800, 600, 32}};
  const Modes reversed = {{800, 600, 32}, {800, 600, 24}, {800, 600, 16}};
  const Modes mixed = {{800, 600, 24}, {800, 600, 32}, {800, 600, 16}};
  const struct {
    const char* what;
    Modes modes;
    int bpp;
    int expected;
  } cases[] = {
      {"32 from the trio", trio, 32, 2},
      {"32 from the reversed trio", reversed, 32, 0},
      {"32 from a mixed trio", mixed, 32, 1},
      {"16 prefers 16", mixed, 16, 2},
      {"16 prefers 32 over 24", {{800, 600, 24}, {800, 600, 32}}, 16, 1},
      {"another depth takes the first large enough", {{640, 480, 32}, {800, 600, 8}, {800, 600, 24}, {1024, 768, 32}}, 15, 2},
      {"a larger mode never replaces a smaller earlier one", {{800, 600, 16}, {1024, 768, 32}}, 32, 0},
      {"a smaller later mode of the same score does not replace", {{1024, 768, 32}, {800, 600, 32}}, 32, 0},
      {"too small and 8-bit modes are never candidates", {{640, 480, 32}, {800, 600, 8}}, 32, -1},
      {"24 rejects other depths", {{800, 600, 15}}, 24, -1},
      {"empty list", {}, 32, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseDisplayMode(c.modes, Request(800, 600, c.bpp)), c.expected) << c.what;
}

// An empty rectangle still marks the display invalid. The union then grows from the origin, so x0
// stays 0. Once null has made the whole screen invalid, later rectangles no longer change
// InvalidRect.
TEST_F(DisplayTest, InvalidationUnitesRectanglesUntilTheWholeScreenIsInvalid) {
  const KivoRect empty = {0, 0, 0, 0}, part = {100, 100, 200, 200};
  display_->Invalidate(&empty);
  EXPECT_TRUE(display_->IsInvalid());
  display_->Invalidate(&part);  // no emptiness test: the union starts at the origin
  const KivoRect u = display_->InvalidRect();
  EXPECT_EQ(u.x0, 0);
  EXPECT_EQ(u.x1, 200);
  EXPECT_EQ(u.y1, 200);
  EXPECT_FALSE(display_->IsWholeInvalid());
  display_->Invalidate(nullptr);
  EXPECT_TRUE(display_->IsWholeInvalid());
  const KivoRect later = {500, 500, 600, 600};
  display_->Invalidate(&later);
  EXPECT_EQ(display_->InvalidRect().x1, 200);
}

// GetMode reports the request at once, while CurrentMode keeps 800 until a present applies it. The
// same split holds for the screen size: the view rectangle already follows 1024 x 768, but
// GetScreenSize still answers 800.
TEST_F(DisplayTest, RequestsAndSizesAnswerWhatWasAskedUntilThePresent) {
  Start();
  display_->RequestMode(1024, 768, 16, 1);
  std::int32_t w = 0, h = 0, bpp = 0;
  std::uint8_t full = 0;
  display_->GetMode(&w, &h, &bpp, &full);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(bpp, 16);
  EXPECT_EQ(full, 1);
  EXPECT_TRUE(display_->ModeChangePending());
  EXPECT_EQ(display_->CurrentMode().width, 800);

  display_->SetScreenSize(1024, 768, 32);
  display_->SetViewRect(nullptr);
  KivoRect v;
  display_->GetViewRect(&v);
  EXPECT_EQ(v.x1, 1024);
  EXPECT_EQ(v.y1, 768);
  display_->GetScreenSize(&w, &h, nullptr);
  EXPECT_EQ(w, 800);  // the layout changes at the next present
}

TEST_F(DisplayTest, MovesAreRememberedOnlyInAPlainWindow) {
  Start();
  // Coordinates are packed as unsigned halves; x = -5 must still come back signed, as the next
  // checks show.
  const auto move = [&](int x, int y) {
    SendMessage(Hwnd(), WM_MOVE, 0, static_cast<LPARAM>(MakeLong(static_cast<unsigned>(x), static_cast<unsigned>(y))));
  };
  move(-5, 70);
  EXPECT_EQ(display_->CurrentMode().x, -5);
  EXPECT_EQ(display_->CurrentMode().y, 70);

  // While a mode change is pending, moves are not recorded.
  display_->RequestMode(800, 600, 16, 0);  // pending
  move(11, 12);
  EXPECT_EQ(display_->CurrentMode().x, -5);
  // This request replaces the pending one, and the present applies it, so nothing is pending
  // afterwards.
  display_->RequestMode(800, 600, 32, 0);
  display_->Present(0);

  // Moves are also ignored while the window is minimised; after restoring, they are recorded
  // again.
  ShowWindow(Hwnd(), SW_MINIMIZE);
  move(13, 14);
  EXPECT_EQ(display_->CurrentMode().x, -5);
  ShowWindow(Hwnd(), SW_RESTORE);
  move(21, 22);
  EXPECT_EQ(display_->CurrentMode().x, 21);
}

TEST_F(DisplayTest, UnchangedFrameAndPaintMessageCopyExactlyWhatChanged) {
  Start();
  ref_ptr<KivoSpriteBox> box(new KivoSpriteBox());  // a tree with content, standing still
  box->SetSize(10, 10);
  display_->GetRootJob()->AddChild(box.Get(), 0);
  Settle();
  Record();
  display_->Present(1);
  // With no change since the last present, the painter is never even begun.
  EXPECT_TRUE(painter_.calls.empty());  // nothing changed: no painter call at all

  const Rect part = {100, 50, 300, 90};
  // A paint request from the window is copied back exactly, from the same point of the back
  // buffer.
  InvalidateRect(Hwnd(), &part);
  PumpMessages(TimeMs());
  display_->Present(1);
  EXPECT_EQ(painter_.calls, (std::vector<std::string>{"begin", "copy 100,50,300,90 from 100,50", "end"}));
}

TEST_F(DisplayTest, DisplacedViewsLeaveBandsAndHalfViewsStretch) {
  Start();
  Record();
  const struct {
    KivoRect view;
    std::vector<std::string> calls;
  } cases[] = {
      {{5, 0, 805, 600}, {"begin", "copy 0,0,800,600 from 5,0", "black 795,0,800,600", "end"}},
      {{-5, 0, 795, 600}, {"begin", "copy 5,0,800,600 from 0,0", "black 0,0,5,600", "end"}},
      {{0, 0, 400, 300}, {"begin", "stretch 0,0,800,600 from 0,0,400,300", "end"}},
      {{900, 0, 1700, 600}, {"begin", "white 0,0,800,600", "end"}},
  };
  for (const auto& c : cases) {
    painter_.calls.clear();
    display_->SetViewRect(&c.view);
    display_->Present(1);
    EXPECT_EQ(painter_.calls, c.calls) << c.view.x0 << "," << c.view.x1;
  }
  // While displaced, a small change still copies the whole view from the right place.
  display_->SetViewRect(&cases[0].view);
  display_->Present(1);
  painter_.calls.clear();
  const KivoRect small = {10, 10, 20, 20};
  display_->Invalidate(&small);
  display_->Present(1);
  EXPECT_EQ(painter_.calls[1], "copy 0,0,800,600 from 5,0");
}

TEST_F(DisplayTest, RefusedFullScreenLeavesAWorkingWindowRecordedAsSuch) {
  const std::vector<DisplayModeInfo> none;
  // An empty mode list makes the full-screen request fail.
  SetFakeDisplayModes(&none);
  Start();
  const std::uint32_t style = static_cast<std::uint32_t>(GetWindowLongPtr(Hwnd(), GWL_STYLE));
  // The failed request leaves no trace. The mode reads windowed at the old depth, nothing stays
  // pending, the window is neither full screen nor topmost, and its style is the one captured
  // before. The debug output names the cause.
  display_->RequestMode(800, 600, 32, 1);
  display_->Present(0);
  std::int32_t bpp = 0;
  std::uint8_t full = 9;
  display_->GetMode(nullptr, nullptr, &bpp, &full);
  EXPECT_EQ(full, 0);
  EXPECT_EQ(bpp, 32);  // the depth in force before
  EXPECT_EQ(display_->CurrentMode().fullScreen, 0);
  EXPECT_FALSE(display_->ModeChangePending());
  EXPECT_FALSE(IsFullScreen(Hwnd()));
  EXPECT_EQ(GetWindowLongPtr(Hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_EQ(static_cast<std::uint32_t>(GetWindowLongPtr(Hwnd(), GWL_STYLE)), style);
  EXPECT_NE(debug_.find("no display mode"), std::string::npos);
}

TEST_F(DisplayTest, FullScreenRoundTripRestoresStyleAndPlace) {
  Start();
  // The first present settles the windowed place before it is captured.
  display_->Present(0);
  Rect before;
  GetWindowRect(Hwnd(), &before);
  display_->RequestMode(800, 600, 32, 1);
  display_->Present(0);
  EXPECT_TRUE(IsFullScreen(Hwnd()));
  // While in full screen the window has the popup style; going back restores the caption and the
  // exact rectangle.
  EXPECT_EQ(static_cast<std::uint32_t>(GetWindowLongPtr(Hwnd(), GWL_STYLE)) & WS_POPUP, WS_POPUP);
  display_->RequestMode(800, 600, 32, 0);
  display_->Present(0);
  EXPECT_FALSE(IsFullScreen(Hwnd()));
  Rect after;
  GetWindowRect(Hwnd(), &after);
  EXPECT_EQ(Text(after), Text(before));
  EXPECT_EQ(static_cast<std::uint32_t>(GetWindowLongPtr(Hwnd(), GWL_STYLE)) & WS_CAPTION, WS_CAPTION);
}

// Stands in for the application's Alt+Enter: a command dispatched by a pump asks for full screen.
class ToggleOnCommand final : public KivoRefObject<IKWindowCallback> {
 public:
  // Holds the display as a plain pointer. The test removes the callback before its display can go
  // away.
  explicit ToggleOnCommand(IKDisplay* d) : display(d) {}
  long Invoke(HWND, UINT msg, WPARAM, LPARAM, KivoWindowCallbackInfo&) override {
    if (msg == WM_COMMAND) display->RequestMode(800, 600, 32, 1);
    return 0;
  }
  IKDisplay* display;
};

// The posted WM_COMMAND is only dispatched by the pump inside the first Present's mode change. The
// request it makes there is kept pending, not applied or lost: the first present applies only the
// 16-bit windowed mode, and the second present applies full screen.
TEST_F(DisplayTest, RequestArrivingInsideAModeChangeStaysPending) {
  Start();
  ref_ptr<IKWindowCallback> toggle(new ToggleOnCommand(display_.Get()));
  window_->AddCallback(toggle.Get());
  display_->RequestMode(800, 600, 16, 0);
  PostMessage(Hwnd(), WM_COMMAND, 10004, 0);  // taken by the pump inside the mode change
  display_->Present(0);
  EXPECT_EQ(display_->CurrentMode().bitsPerPixel, 16);  // what was applied
  EXPECT_EQ(display_->CurrentMode().fullScreen, 0);
  EXPECT_TRUE(display_->ModeChangePending());
  display_->Present(0);
  EXPECT_EQ(display_->CurrentMode().fullScreen, 1);
  EXPECT_FALSE(display_->ModeChangePending());
  window_->RemoveCallback(toggle.Get());
}

TEST_F(DisplayTest, MessagesAfterTheDisplayIsGoneReachNoDeadObject) {
  Start();
  // The display goes first while the window lives on. Its window hook must be gone, so the
  // messages that follow reach no freed object.
  display_.Release();
  // Under AddressSanitizer a hook left behind would be a use after free here.
  SendMessage(Hwnd(), WM_MOVE, 0, static_cast<LPARAM>(MakeLong(3, 4)));
  InvalidateRect(Hwnd(), nullptr);
  PumpMessages(TimeMs());
  EXPECT_TRUE(IsWindow(Hwnd()));
}

TEST_F(DisplayTest, TheWindowShowsTheBackBufferAfterAPresent) {
  Start();
  IKBg* back = BackBuffer();
  ASSERT_NE(back, nullptr);
  std::uint32_t* const* rows = back->GetRowTable();
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) rows[y][x] = static_cast<std::uint32_t>((x * 7) ^ (y * 13)) & 0xFFFFFF;
  display_->Invalidate(nullptr);
  display_->Present(0);
  std::vector<std::uint32_t> shown;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadWindowPixels(Hwnd(), &shown, &w, &h));
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 600);
  int differing = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) differing += shown[static_cast<std::size_t>(y) * 800 + x] != (rows[y][x] & 0xFFFFFF);
  EXPECT_EQ(differing, 0);

  ref_ptr<IKBg> copy = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  // CopyFrame hands back the presented frame; the far corner proves the whole 800 x 600 was
  // copied.
  ASSERT_EQ(display_->CopyFrame(copy.Get()), S_OK);
  EXPECT_EQ(copy->GetRowTable()[599][799], rows[599][799]);
}

TEST_F(DisplayTest, NothingIsPaintedWhileMinimised) {
  Start();
  ShowWindow(Hwnd(), SW_MINIMIZE);
  display_->Invalidate(nullptr);
  display_->Present(0);  // the real painter refuses; nothing to read back from this frame
  std::vector<std::uint32_t> shown;
  int w = 0, h = 0;
  // Whether a read-back is possible at all is recorded first. The second present, made with a red
  // back buffer, must agree on that availability, and where pixels exist they must not be the red.
  const bool had = ReadWindowPixels(Hwnd(), &shown, &w, &h);
  IKBg* back = BackBuffer();
  back->Fill(0x00FF0000, nullptr);
  display_->Invalidate(nullptr);
  display_->Present(0);
  std::vector<std::uint32_t> again;
  ASSERT_EQ(ReadWindowPixels(Hwnd(), &again, &w, &h), had);
  if (had) {
    EXPECT_NE(again[0], 0x00FF0000u);
  }
}

}  // namespace

// A fader bound to a display that has not presented yet (no root job) takes no picture.
TEST_F(DisplayTest, SceneFaderBeforeTheFirstPresentDoesNothing) {
  // Before Start there is no root job. So the display offers no fader, and a fader made for it
  // accepts Begin without becoming active, busy or holding an effector.
  EXPECT_EQ(display_->GetSceneFader(), nullptr);
  ref_ptr<KivoSceneFader> fader = MakeSceneFader(display_.Get());
  EXPECT_EQ(fader->Begin(), S_OK);
  EXPECT_FALSE(fader->IsActive());
  EXPECT_EQ(fader->Effector(), nullptr);
  EXPECT_FALSE(fader->IsBusy());
}
