// KivoWindow: callback dispatch, the cursor callback, creation, attaching and destroying, position,
// style, title and icons.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/services/window.h"
#include "platform/event_injection.h"
#include "tests/support/window_test_support.h"

using namespace plat;

namespace {

// A message callback that records its calls in a shared log and answers as told.
class FakeCallback final : public KivoRefObject<IKWindowCallback> {
 public:
  FakeCallback(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  long Invoke(HWND, UINT msg, WPARAM, LPARAM, KivoWindowCallbackInfo& info) override {
    if (msg != message) return 0;
    log_->push_back(name_);
    EXPECT_FALSE(info.handled);
    EXPECT_NE(info.window, nullptr);
    if (during) during();
    info.handled = handle;
    return result;
  }
  UINT message = WM_USER;  // the one message it answers
  bool handle = false;
  long result = 0;
  std::function<void()> during;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

// Records every message the window object sees, through its own WindowProc.
class RecordingWindow final : public KivoWindow {
 public:
  long WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    seen.push_back(msg);
    hwndSeen.push_back(GetHWND());
    return KivoWindow::WindowProc(msg, wParam, lParam);
  }
  bool OnRegisterClass(WindowClass& wc) override {
    ++registrations;
    if (failCreation) wc.proc = &RecordingProc;
    wc.windowExtra = 0;  // put back by the window
    return true;
  }
  std::vector<UINT> seen;
  std::vector<HWND> hwndSeen;
  int registrations = 0;
  bool failCreation = false;
};

class KivoWindowTest : public WindowTest {
 protected:
  ref_ptr<IKWindow> MakeKivoWindow(std::uint32_t style = 0) {
    ref_ptr<IKWindow> w = KivoCreate<IKWindow>(kivo_id::CLSID_KivoWindow);
    EXPECT_TRUE(w);
    EXPECT_EQ(w->Create("テスト", style, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr), S_OK);
    return w;
  }
  ref_ptr<FakeCallback> Fake(const char* name) { return ref_ptr<FakeCallback>(new FakeCallback(name, &log_)); }
  std::vector<std::string> log_;
};

TEST_F(KivoWindowTest, CallbacksRunMostRecentFirstUntilOneHandles) {
  ref_ptr<IKWindow> w = MakeKivoWindow();
  HWND h = w->GetHWND();
  ref_ptr<FakeCallback> a = Fake("A"), b = Fake("B");
  w->AddCallback(a.Get());
  w->AddCallback(b.Get());
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"B", "A"}));

  log_.clear();
  b->handle = true;
  b->result = 77;
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 77);
  EXPECT_EQ(log_, (std::vector<std::string>{"B"}));

  // Added again: one entry, moved to the front.
  log_.clear();
  b->handle = false;
  w->AddCallback(a.Get());
  SendMessage(h, WM_USER, 0, 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(static_cast<KivoWindow*>(w.Get())->CallbackCount(), 3u);  // A, B and the cursor callback

  // A handled WM_SETCURSOR never reaches the window's own cursor callback (which runs last and
  // would hide the cursor over the client area).
  w->ShowCursor(false);
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  SetCursor(arrow);
  b->message = WM_SETCURSOR;
  b->handle = true;
  log_.clear();
  EXPECT_EQ(SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MakeLong(HTCLIENT, WM_MOUSEMOVE)), 77);
  EXPECT_EQ(log_, (std::vector<std::string>{"B"}));
  EXPECT_EQ(GetCursor(), arrow);
  b->handle = false;  // unhandled, the own callback runs after it and hides the cursor
  SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MakeLong(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), nullptr);
  w->RemoveCallback(a.Get());
  w->RemoveCallback(b.Get());
  EXPECT_EQ(static_cast<KivoWindow*>(w.Get())->CallbackCount(), 1u);
}

TEST_F(KivoWindowTest, CallbacksRemovedDuringDispatchAreSkippedAndErased) {
  ref_ptr<IKWindow> w = MakeKivoWindow();
  auto* kw = static_cast<KivoWindow*>(w.Get());
  HWND h = w->GetHWND();
  ref_ptr<FakeCallback> a = Fake("A"), b = Fake("B"), c = Fake("C");
  w->AddCallback(a.Get());
  w->AddCallback(b.Get());
  w->AddCallback(c.Get());
  // C removes itself and B while it runs; B must not be called, nothing freed under the walk.
  IKWindowCallback* rawB = b.Get();
  IKWindowCallback* rawC = c.Get();
  c->during = [&] {
    w->RemoveCallback(rawC);
    w->RemoveCallback(rawB);
  };
  // Drop our own references: the window's entries are the only ones left for B and C.
  b.Release();
  c.Release();
  EXPECT_EQ(kw->CallbackCount(), 4u);
  SendMessage(h, WM_USER, 0, 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"C", "A"}));
  EXPECT_EQ(kw->CallbackCount(), 2u);
  log_.clear();
  SendMessage(h, WM_USER, 0, 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"A"}));
  w->RemoveCallback(rawC);  // a callback no longer listed: nothing happens
  w->RemoveCallback(nullptr);
  EXPECT_EQ(kw->CallbackCount(), 2u);
}

TEST_F(KivoWindowTest, CursorCallbackFollowsHitTestAndShownFlag) {
  ref_ptr<IKWindow> w = MakeKivoWindow(WS_VISIBLE);
  HWND h = w->GetHWND();
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  w->ShowCursor(false);
  EXPECT_EQ(SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MakeLong(HTCLIENT, WM_MOUSEMOVE)), 1);
  EXPECT_EQ(GetCursor(), nullptr);
  EXPECT_FALSE(IsCursorShown());
  EXPECT_EQ(SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MakeLong(HTCAPTION, WM_MOUSEMOVE)), 1);
  EXPECT_EQ(GetCursor(), arrow);
  // Through the real path: a mouse move over the client area asks for the cursor.
  InjectMouseMove(10, 10);
  Pump();
  EXPECT_EQ(GetCursor(), nullptr);
  w->ShowCursor(true);
  InjectMouseMove(11, 10);
  Pump();
  EXPECT_EQ(GetCursor(), arrow);
  EXPECT_TRUE(IsCursorShown());
}

TEST_F(KivoWindowTest, CreateAndDestroyMessagesAreSynchronous) {
  ref_ptr<RecordingWindow> w(new RecordingWindow());
  ASSERT_EQ(w->Create("タイトル", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr), S_OK);
  HWND h = w->GetHWND();
  ASSERT_NE(h, nullptr);
  ASSERT_GE(w->seen.size(), 3u);
  EXPECT_EQ(w->seen[0], WM_CREATE);
  EXPECT_EQ(w->hwndSeen[0], h);  // the handle is known from WM_CREATE on
  EXPECT_EQ(GetWindowText(h), "タイトル");
  // Generated class name: "KW" and sixteen upper-case hex digits.
  const std::string name = w->ClassName();
  ASSERT_EQ(name.size(), 18u);
  EXPECT_EQ(name.substr(0, 2), "KW");
  EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", 2), std::string::npos);
  EXPECT_EQ(w->registrations, 1);

  w->seen.clear();
  ASSERT_EQ(w->Destroy(), S_OK);
  EXPECT_EQ(w->seen, (std::vector<UINT>{WM_DESTROY}));
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(w->GetHWND(), nullptr);
  EXPECT_EQ(w->CallbackCount(), 0u);
  // A second Create reuses the class.
  ASSERT_EQ(w->Create("again", 0, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(w->registrations, 1);
  EXPECT_EQ(w->ClassName(), name);
  // Closing through the default procedure destroys the window; the object lets go of it.
  SendMessage(w->GetHWND(), WM_CLOSE, 0, 0);
  EXPECT_EQ(w->GetHWND(), nullptr);
}

TEST_F(KivoWindowTest, CreateReportsFailureWhenNoWindowWasMade) {
  ref_ptr<RecordingWindow> w(new RecordingWindow());
  w->failCreation = true;
  TheRecorder().createResult = -1;
  EXPECT_EQ(w->Create("x", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, "FailingClass"), E_FAIL);
  EXPECT_EQ(w->GetHWND(), nullptr);
  // Every operation on the missing window fails quietly.
  EXPECT_EQ(w->Move(1, 1), 0);
  EXPECT_EQ(w->IsVisible(), 0);
  int cw = -1, ch = -1;
  EXPECT_EQ(w->GetClientSize(&cw, &ch), S_OK);
}

TEST_F(KivoWindowTest, AttachAndDestroyOnAPlatformWindow) {
  HWND h = MakeWindow(false);
  ref_ptr<IKWindow> w = KivoCreate<IKWindow>(kivo_id::CLSID_KivoWindow);
  ref_ptr<FakeCallback> a = Fake("A");
  ASSERT_EQ(w->Attach(h), S_OK);
  w->AddCallback(a.Get());
  TheRecorder().seen.clear();
  SendMessage(h, WM_USER, 0, 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"A"}));
  EXPECT_EQ(TheRecorder().Count(WM_USER), 1);  // unhandled: on to the previous procedure
  a->handle = true;
  SendMessage(h, WM_USER, 0, 0);
  EXPECT_EQ(TheRecorder().Count(WM_USER), 1);

  ASSERT_EQ(w->Destroy(), S_OK);
  EXPECT_TRUE(IsWindow(h));
  EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&RecordingProc));
  EXPECT_EQ(w->GetHWND(), nullptr);
  log_.clear();
  SendMessage(h, WM_USER, 0, 0);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(TheRecorder().Count(WM_USER), 2);

  // WM_DESTROY of an attached window reaches the callbacks, then detaches the object.
  w->Attach(h);
  w->AddCallback(a.Get());
  DestroyWindow(h);
  EXPECT_EQ(w->GetHWND(), nullptr);
  EXPECT_EQ(static_cast<KivoWindow*>(w.Get())->CallbackCount(), 0u);
}

TEST_F(KivoWindowTest, ShowMoveAndClientSize) {
  const FrameBorders frame{3, 23, 3, 3};  // 3-pixel border, 20-pixel caption
  SetFakeFrameBorders(&frame);
  ref_ptr<IKWindow> w = MakeKivoWindow(WS_VISIBLE);
  int cw, ch, ow, oh, x, y;
  w->GetClientSize(&cw, &ch);
  EXPECT_EQ(cw, 800);
  w->Resize(700, 500);
  w->GetClientSize(&cw, &ch);
  EXPECT_EQ(cw, 694);
  EXPECT_EQ(ch, 474);
  EXPECT_NE(w->SetClientSize(800, 600), 0);
  w->GetSize(&ow, &oh);
  w->GetClientSize(&cw, &ch);
  EXPECT_EQ(ow, 806);
  EXPECT_EQ(oh, 626);
  EXPECT_EQ(cw, 800);
  EXPECT_EQ(ch, 600);
  EXPECT_NE(w->Move(40, 50), 0);
  w->GetPos(&x, &y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(w->Show(true), 1);  // already visible
  EXPECT_EQ(w->Show(false), 1);  // was visible
  EXPECT_EQ(w->IsVisible(), 0);
  EXPECT_EQ(w->Show(false), 0);
  EXPECT_NE(w->SetTopMost(true), 0);
  EXPECT_EQ(GetWindowLongPtr(w->GetHWND(), GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
  w->ChangeStyleBits(WS_CAPTION, 0, SWP_FRAMECHANGED);
  EXPECT_EQ(GetWindowLongPtr(w->GetHWND(), GWL_STYLE) & WS_CAPTION, 0);
}

TEST_F(KivoWindowTest, MoveRaisesTheWindowAndResizeDoesToo) {
  ref_ptr<IKWindow> w = MakeKivoWindow(WS_VISIBLE);
  HWND other = MakeWindow(false);
  ASSERT_EQ(GetTopWindow(), other);
  EXPECT_NE(w->Move(30, 40), 0);
  EXPECT_EQ(GetTopWindow(), w->GetHWND());
  MakeWindow(false);
  EXPECT_NE(w->Resize(640, 480), 0);
  EXPECT_EQ(GetTopWindow(), w->GetHWND());
}

// Records the frame recalculations a style change asks for.
TEST_F(KivoWindowTest, StyleChangesRedrawTheFrame) {
  ref_ptr<RecordingWindow> w(new RecordingWindow());
  ASSERT_EQ(w->Create("枠", WS_VISIBLE | WS_CAPTION, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr), S_OK);
  HWND h = w->GetHWND();
  auto frameChanges = [&] { return std::count(w->seen.begin(), w->seen.end(), WM_NCCALCSIZE); };

  w->seen.clear();
  EXPECT_EQ(w->SetStyle(WS_VISIBLE | WS_POPUP), S_OK);
  EXPECT_EQ(static_cast<std::uint32_t>(GetWindowLongPtr(h, GWL_STYLE)) & (WS_POPUP | WS_CAPTION), WS_POPUP);
  EXPECT_EQ(frameChanges(), 1);

  w->seen.clear();
  EXPECT_EQ(w->SetExStyle(WS_EX_TOPMOST, WS_VISIBLE | WS_CAPTION), S_OK);
  EXPECT_EQ(GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
  EXPECT_EQ(static_cast<std::uint32_t>(GetWindowLongPtr(h, GWL_STYLE)) & (WS_POPUP | WS_CAPTION), WS_CAPTION);
  EXPECT_EQ(frameChanges(), 1);

  // ChangeStyleBits passes its position flags on, and asks nothing when the style stays.
  w->seen.clear();
  EXPECT_EQ(w->ChangeStyleBits(WS_CAPTION, 0, SWP_FRAMECHANGED), S_OK);
  EXPECT_EQ(GetWindowLongPtr(h, GWL_STYLE) & WS_CAPTION, 0);
  EXPECT_EQ(frameChanges(), 1);
  EXPECT_EQ(w->ChangeStyleBits(WS_CAPTION, 0, SWP_FRAMECHANGED), S_OK);
  EXPECT_EQ(frameChanges(), 1);
  EXPECT_EQ(w->ChangeStyleBits(WS_SYSMENU, WS_SYSMENU, SWP_HIDEWINDOW), S_OK);
  EXPECT_EQ(GetWindowLongPtr(h, GWL_STYLE) & WS_SYSMENU, WS_SYSMENU);
  EXPECT_FALSE(IsWindowVisible(h));
  w->Destroy();
}

TEST_F(KivoWindowTest, TitleAndBothIconsAreSet) {
  ref_ptr<IKWindow> w = MakeKivoWindow();
  HWND h = w->GetHWND();
  EXPECT_EQ(w->SetTitle("新しい題"), S_OK);
  EXPECT_EQ(GetWindowText(h), "新しい題");
  // The window answers WM_SETICON with the icon it held before.
  HICON icon = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(0x1000));
  EXPECT_EQ(w->SetIcon(icon), S_OK);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(h, WM_SETICON, ICON_BIG, 0)), icon);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(h, WM_SETICON, ICON_SMALL, 0)), icon);
}

TEST_F(KivoWindowTest, MainWindowAccessorFindsThePublishedWindow) {
  ref_ptr<IKWindow> w = MakeKivoWindow();
  GetInterfaceMng()->SetInstance(kivo_id::IID_MainWindow, w.Get());
  EXPECT_EQ(GetMainWindow(), w.Get());
  GetInterfaceMng()->SetInstance(kivo_id::IID_MainWindow, nullptr);
}

}  // namespace
