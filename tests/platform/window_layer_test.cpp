// The platform window layer driven by plain platform calls and injected device events.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/clock.h"
#include "platform/display_modes.h"
#include "platform/event_injection.h"
#include "tests/support/window_test_support.h"

using namespace plat;

namespace {

using WindowLayerTest = WindowTest;

TEST_F(WindowLayerTest, CreateAndDestroySendSynchronously) {
  HWND h = MakeWindow(false);
  ASSERT_NE(h, nullptr);
  // Sent before CreateWindowEx returns, in this order.
  EXPECT_EQ(TheRecorder().Messages(), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE}));
  EXPECT_EQ(TheRecorder().Last(WM_SIZE)->lParam, static_cast<LPARAM>(MakeLong(800, 600)));
  EXPECT_FALSE(IsWindowVisible(h));
  TheRecorder().seen.clear();
  ASSERT_TRUE(DestroyWindow(h));
  EXPECT_EQ(TheRecorder().Messages(), (std::vector<UINT>{WM_DESTROY}));
  // A dead handle answers quietly.
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(DestroyWindow(h));
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
  Rect r;
  EXPECT_FALSE(GetWindowRect(h, &r));
}

TEST_F(WindowLayerTest, CreateFailsWhenWmCreateAnswersMinusOne) {
  TheRecorder().createResult = -1;
  EXPECT_EQ(MakeWindow(), nullptr);
  EXPECT_EQ(TheRecorder().Messages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowLayerTest, PostedMessagesAndQuitGoThroughThePump) {
  HWND h = MakeWindow(false);
  HWND gone = MakeWindow(false);
  TheRecorder().seen.clear();
  ASSERT_TRUE(PostMessage(h, WM_USER + 1, 11, 12));
  ASSERT_TRUE(PostMessage(gone, WM_USER + 9, 0, 0));
  ASSERT_TRUE(PostMessage(h, WM_USER + 2, 0, 0));
  PostQuitMessage(3);
  DestroyWindow(gone);  // its queued message goes with it
  TheRecorder().seen.clear();
  EXPECT_EQ(TheRecorder().Count(WM_USER + 1), 0);  // nothing before the pump runs
  const PumpResult r = Pump();
  EXPECT_TRUE(r.quit);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(TheRecorder().Messages(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  EXPECT_EQ(TheRecorder().seen[0].wParam, 11u);
  EXPECT_EQ(TheRecorder().seen[0].lParam, 12);
  EXPECT_FALSE(Pump().quit);
}

TEST_F(WindowLayerTest, PumpWaitsUntilTheDeadlineOnTheFakeClock) {
  MakeWindow(false);
  UseFakeClock(true, 1000);
  const PumpResult r = PumpMessages(1005);
  EXPECT_FALSE(r.quit);
  EXPECT_EQ(TimeMs(), 1005u);
  // A deadline far away is cut by the 20000 ms bound on a single wait.
  PumpMessages(1005 + 60000);
  EXPECT_EQ(TimeMs(), 1005u + 20000u);
}

TEST_F(WindowLayerTest, AltEnterBecomesCommandThroughTheAcceleratorTable) {
  HWND h = MakeWindow();
  Pump();
  const Accel entry{FVIRTKEY | FALT, VK_RETURN, 10004};
  HACCEL table = CreateAcceleratorTable(&entry, 1);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 1);
  TheRecorder().seen.clear();
  InjectKey(VK_MENU, true);
  InjectKey(VK_RETURN, true);
  InjectKey(VK_RETURN, false);
  InjectKey(VK_MENU, false);
  Pump(table);
  const SeenMsg* cmd = TheRecorder().Last(WM_COMMAND);
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(cmd->hwnd, h);
  EXPECT_EQ(cmd->wParam, MakeLong(10004, 1));
  // Alt itself arrives as a system key; the Enter press is consumed by the table.
  ASSERT_NE(TheRecorder().Last(WM_SYSKEYDOWN), nullptr);
  EXPECT_EQ(TheRecorder().Last(WM_SYSKEYDOWN)->wParam, static_cast<WPARAM>(VK_MENU));
  EXPECT_EQ(TheRecorder().Count(WM_SYSKEYDOWN), 1);

  // Enter without Alt is a plain key.
  TheRecorder().seen.clear();
  InjectKey(VK_RETURN, true);
  InjectKey(VK_RETURN, false);
  Pump(table);
  EXPECT_EQ(TheRecorder().Count(WM_COMMAND), 0);
  ASSERT_NE(TheRecorder().Last(WM_KEYDOWN), nullptr);
  EXPECT_EQ(TheRecorder().Last(WM_KEYDOWN)->wParam, static_cast<WPARAM>(VK_RETURN));
  EXPECT_NE(TheRecorder().Last(WM_KEYUP)->lParam & (LPARAM(1) << 31), 0);
  DestroyAcceleratorTable(table);
}

TEST_F(WindowLayerTest, KeyTableLatchesPressesBetweenReads) {
  MakeWindow();
  Pump();
  // Pressed and released between two reads: up now, but pressed since the last read, once.
  InjectKey('A', true);
  InjectKey('A', false);
  Pump();
  EXPECT_EQ(GetAsyncKeyState('A'), 1);
  EXPECT_EQ(GetAsyncKeyState('A'), 0);
  InjectKey(VK_LSHIFT, true);
  Pump();
  EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8001, 0x8001);  // either side's key counts
  EXPECT_EQ(GetAsyncKeyState(VK_LSHIFT), static_cast<std::int16_t>(0x8001));
  EXPECT_EQ(GetAsyncKeyState(VK_LSHIFT), static_cast<std::int16_t>(0x8000));
  InjectKey(VK_LSHIFT, false);
  Pump();
  EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
  EXPECT_EQ(VkKeyScan('-'), 0xBD);
  EXPECT_EQ(GetAsyncKeyState(0x100), 0);
  EXPECT_FALSE(InjectKey(0xE8, true));  // a key no device has
}

TEST_F(WindowLayerTest, MouseInputBecomesMessagesInClientCoordinates) {
  HWND h = MakeWindow();
  Pump();
  TheRecorder().seen.clear();
  InjectMouseMove(100, 50);
  InjectButton(0, true);
  InjectButton(0, false);
  InjectWheel(1);
  InjectWheel(-2);
  Pump();
  const std::vector<UINT> want{WM_SETCURSOR,    WM_MOUSEMOVE, WM_SETCURSOR,   WM_LBUTTONDOWN,
                               WM_LBUTTONUP,    WM_MOUSEWHEEL, WM_MOUSEWHEEL};
  EXPECT_EQ(TheRecorder().Messages(), want);
  const SeenMsg& cursor = TheRecorder().seen[0];
  EXPECT_EQ(LoWord(static_cast<std::uintptr_t>(cursor.lParam)), HTCLIENT);
  EXPECT_EQ(HiWord(static_cast<std::uintptr_t>(cursor.lParam)), WM_MOUSEMOVE);
  EXPECT_EQ(XFromLParam(TheRecorder().seen[1].lParam), 100);
  EXPECT_EQ(YFromLParam(TheRecorder().seen[1].lParam), 50);
  EXPECT_EQ(TheRecorder().seen[3].wParam & MK_LBUTTON, MK_LBUTTON);
  EXPECT_EQ(static_cast<std::int16_t>(HiWord(TheRecorder().seen[5].wParam)), 120);
  EXPECT_EQ(static_cast<std::int16_t>(HiWord(TheRecorder().seen[6].wParam)), -240);
  Point p;
  GetCursorPos(&p);
  ScreenToClient(h, &p);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 50);
}

// Positions in client coordinates of the window wherever the pointer is: injected ones arrive
// unchanged (above, beside, below the client), and the desktop pointer is followed over the
// title bar while the window is active; a pointer that stays put leaves an injected one alone.
TEST_F(WindowLayerTest, ThePointerIsSeenOutsideTheClientArea) {
  HWND h = MakeWindow();
  Pump();
  const auto clientPos = [&] {
    Point p;
    GetCursorPos(&p);
    ScreenToClient(h, &p);
    return p;
  };
  const Point where[] = {{-5, -20}, {850, 620}, {400, -1}, {0, 0}};
  for (const Point& w : where) {
    SCOPED_TRACE(std::to_string(w.x) + ", " + std::to_string(w.y));
    TheRecorder().seen.clear();
    ASSERT_TRUE(InjectMouseMove(w.x, w.y));
    Pump();
    EXPECT_EQ(clientPos().x, w.x);
    EXPECT_EQ(clientPos().y, w.y);
    ASSERT_NE(TheRecorder().Last(WM_MOUSEMOVE), nullptr);
    EXPECT_EQ(XFromLParam(TheRecorder().Last(WM_MOUSEMOVE)->lParam), w.x);
    EXPECT_EQ(YFromLParam(TheRecorder().Last(WM_MOUSEMOVE)->lParam), w.y);
  }
  Point origin{0, 0};
  ClientToScreen(h, &origin);
  const Point overTitle{origin.x + 30, origin.y - 8};
  SetFakeGlobalPointer(&overTitle);
  Pump();
  EXPECT_EQ(clientPos().x, 30);
  EXPECT_EQ(clientPos().y, -8);
  InjectMouseMove(60, 70);
  Pump();
  EXPECT_EQ(clientPos().x, 60) << "the desktop pointer did not move again";
  EXPECT_EQ(clientPos().y, 70);
  // Not followed while another program is active.
  InjectFocus(false);
  Pump();
  const Point beside{origin.x - 40, origin.y + 10};
  SetFakeGlobalPointer(&beside);
  Pump();
  EXPECT_EQ(clientPos().x, 60);
  InjectFocus(true);
  Pump();
  SetFakeGlobalPointer(&beside);
  Pump();
  EXPECT_EQ(clientPos().x, -40);
  EXPECT_EQ(clientPos().y, 10);
  SetFakeGlobalPointer(nullptr);
}

// In full screen the client is letterboxed: a device point on a black bar maps outside the
// client area (unclamped), and injected client positions still arrive exactly.
TEST_F(WindowLayerTest, FullScreenMapsThePointerThroughTheFit) {
  HWND h = MakeWindow(true, 800, 500);
  Pump();
  const DisplayModeInfo mode{800, 500, 32};
  ASSERT_TRUE(SetFullScreen(h, &mode));
  Pump();
  ClientFit fit;
  ASSERT_TRUE(GetClientFit(h, &fit));
  if (fit.dest.top == 0 && fit.dest.left == 0) GTEST_SKIP() << "the desktop has the client's shape: no bars";
  const double scale = (fit.dest.right - fit.dest.left) / 800.0;
  const auto clientPos = [&] {
    Point p;
    GetCursorPos(&p);
    ScreenToClient(h, &p);
    return p;
  };
  const Point devices[] = {{fit.dest.left + 10, fit.dest.top / 2}, {fit.dest.left / 2 + 1, fit.dest.bottom - 1},
                           {fit.dest.right - 1, fit.dest.bottom + 2}};
  for (const Point& d : devices) {
    ASSERT_TRUE(InjectDeviceMouseMove(d.x, d.y));
    Pump();
    EXPECT_EQ(clientPos().x, static_cast<int>(std::floor((d.x - fit.dest.left) / scale)));
    EXPECT_EQ(clientPos().y, static_cast<int>(std::floor((d.y - fit.dest.top) / scale)));
  }
  InjectDeviceMouseMove(fit.dest.left + 10, 0);
  Pump();
  EXPECT_LT(clientPos().y, 0) << "the top bar lies above the client";
  const Point logical[] = {{-3, -7}, {799, 499}, {123, 45}, {801, 520}};
  for (const Point& p : logical) {
    InjectMouseMove(p.x, p.y);
    Pump();
    EXPECT_EQ(clientPos().x, p.x);
    EXPECT_EQ(clientPos().y, p.y);
  }
  SetFullScreen(h, nullptr);
}

TEST_F(WindowLayerTest, CaptureChangesAreSentBeforeReturning) {
  HWND a = MakeWindow();
  HWND b = MakeWindow(false);
  Pump();
  TheRecorder().seen.clear();
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_EQ(SetCapture(a), a);  // same owner: nothing sent
  EXPECT_EQ(TheRecorder().Count(WM_CAPTURECHANGED), 0);
  EXPECT_EQ(SetCapture(b), a);
  ASSERT_EQ(TheRecorder().Count(WM_CAPTURECHANGED), 1);
  EXPECT_EQ(TheRecorder().Last(WM_CAPTURECHANGED)->hwnd, a);
  EXPECT_TRUE(ReleaseCapture());
  ASSERT_EQ(TheRecorder().Count(WM_CAPTURECHANGED), 2);
  EXPECT_EQ(TheRecorder().Last(WM_CAPTURECHANGED)->hwnd, b);
  EXPECT_EQ(GetCapture(), nullptr);
  // Mouse input goes to the owner; losing focus takes the capture away first.
  SetCapture(b);
  TheRecorder().seen.clear();
  InjectMouseMove(5, 5);
  InjectFocus(false);
  Pump();
  EXPECT_EQ(TheRecorder().Messages(), (std::vector<UINT>{WM_MOUSEMOVE, WM_CAPTURECHANGED, WM_ACTIVATEAPP}));
  EXPECT_EQ(TheRecorder().seen[0].hwnd, b);
  EXPECT_EQ(TheRecorder().seen[2].wParam, 0u);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  InjectFocus(true);
  Pump();
  EXPECT_EQ(TheRecorder().Last(WM_ACTIVATEAPP)->wParam, 1u);
  EXPECT_NE(GetForegroundWindow(), nullptr);
}

TEST_F(WindowLayerTest, CursorDisplayCounter) {
  EXPECT_TRUE(IsCursorShown());
  EXPECT_EQ(ShowCursor(false), -1);
  EXPECT_FALSE(IsCursorShown());
  EXPECT_EQ(ShowCursor(false), -2);
  EXPECT_EQ(ShowCursor(true), -1);
  EXPECT_EQ(ShowCursor(true), 0);
  EXPECT_TRUE(IsCursorShown());
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  EXPECT_EQ(SetCursor(nullptr), arrow);
  EXPECT_FALSE(IsCursorShown());  // no cursor set: nothing shows whatever the count
  SetCursor(arrow);
  EXPECT_TRUE(IsCursorShown());
}

TEST_F(WindowLayerTest, FrameEventsBecomeMessages) {
  HWND h = MakeWindow();
  Pump();
  // Maximise: the procedure that keeps SC_MAXIMIZE to itself keeps the window as it is.
  TheRecorder().seen.clear();
  InjectMaximize();
  Pump();
  EXPECT_EQ(TheRecorder().Messages(), (std::vector<UINT>{WM_SYSCOMMAND}));
  EXPECT_EQ(TheRecorder().seen[0].wParam, SC_MAXIMIZE);
  EXPECT_FALSE(IsZoomed(h));
  // Passed on to the default procedure it maximises, and WM_SIZE says so.
  TheRecorder().passToDefault = {WM_SYSCOMMAND, WM_CLOSE};
  TheRecorder().seen.clear();
  InjectMaximize();
  Pump();
  ASSERT_NE(TheRecorder().Last(WM_SIZE), nullptr);
  EXPECT_EQ(TheRecorder().Last(WM_SIZE)->wParam, SIZE_MAXIMIZED);
  EXPECT_TRUE(IsZoomed(h));
  // Close: the default procedure destroys the window.
  TheRecorder().seen.clear();
  InjectClose();
  Pump();
  EXPECT_EQ(TheRecorder().Messages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowLayerTest, PositionSizeAndRecordFields) {
  const FrameBorders frame{3, 23, 3, 3};  // 3-pixel border, 20-pixel caption
  SetFakeFrameBorders(&frame);
  HWND h = MakeWindow(false, 640, 480);
  Rect outer, client;
  ASSERT_TRUE(GetWindowRect(h, &outer));
  ASSERT_TRUE(GetClientRect(h, &client));
  EXPECT_EQ(outer.right - outer.left, 646);
  EXPECT_EQ(outer.bottom - outer.top, 506);
  EXPECT_EQ(client.right, 640);
  TheRecorder().seen.clear();
  ASSERT_TRUE(SetWindowPos(h, HWND_TOP, 0, 0, 806, 626, SWP_NOMOVE));
  GetClientRect(h, &client);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  EXPECT_EQ(TheRecorder().Messages(), (std::vector<UINT>{WM_SIZE}));
  SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
  // Extra bytes: in range they keep a pointer-sized value; out of range nothing happens.
  EXPECT_EQ(SetWindowLongPtr(h, 8, 0x1234), 0);
  EXPECT_EQ(GetWindowLongPtr(h, 8), 0x1234);
  EXPECT_EQ(SetWindowLongPtr(h, 9, 1), 0);
  EXPECT_EQ(GetWindowLongPtr(h, 9), 0);
  EXPECT_EQ(GetWindowLongPtr(h, -100), 0);
  EXPECT_TRUE(SetWindowText(h, "ウィンドウ"));
  EXPECT_EQ(GetWindowText(h), "ウィンドウ");
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
}

TEST_F(WindowLayerTest, ZOrderAndFrameChanges) {
  HWND a = MakeWindow(false);
  HWND b = MakeWindow(false);
  EXPECT_EQ(GetTopWindow(), b);  // a new window opens on top
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(GetTopWindow(), b);
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetTopWindow(), a);  // raised, though not activated
  TheRecorder().seen.clear();
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_TRUE(TheRecorder().seen.empty());
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  EXPECT_EQ(TheRecorder().Messages(), (std::vector<UINT>{WM_NCCALCSIZE}));
  DestroyWindow(a);
  EXPECT_EQ(GetTopWindow(), b);
}

}  // namespace
