/*
 * Drives a KivoApp through start-up, its frame loop and shut-down on a fake clock, with a
 * recording display registered in place of the real display class and window events injected as a
 * player would send them. HookApp lets each test supply the body that Run executes. AppRunTest
 * sets the app info in SetUp; Start calls Initialize and marks started_, so TearDown knows to call
 * Finalize. FakeDisplay keeps a pointer to the most recently constructed instance in a static
 * slot, so tests can reach the object the engine itself created and read the mode requests and
 * presents it recorded. FramesUntilQuit turns the quit exception that DoFrame throws into a true
 * result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/interfaces/ids.h"
#include "engine/runtime/app/app.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/graphics/text/font_set_description.h"
#include "engine/interfaces/bg.h"
#include "engine/runtime/object/accessors.h"
#include "modules/blitcore/blitcore_classes.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/clock.h"
#include "platform/event_injection.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "tests/support/engine_test.h"
#include "tests/support/termination_handlers.h"

namespace {

// Clicks the in-window box's button id, as the player would.
void ClickBoxButton(const plat::WindowBoxView& v, int id) {
  // The loop does not stop at a match, so every button with that id is clicked; with no match no
  // input is sent and the box gets no answer in this round.
  for (int i = 0; i < v.buttonCount; ++i)
    if (v.buttonIds[i] == id) {
      // The press lands on the button's centre; integer division rounds toward zero.
      plat::InjectMouseMove((v.buttons[i].left + v.buttons[i].right) / 2, (v.buttons[i].top + v.buttons[i].bottom) / 2);
      plat::InjectButton(0, true);
      plat::InjectButton(0, false);
    }
}

// One RequestMode call as it was received; the defaulted == lets whole vectors of requests be
// compared in a single EXPECT_EQ.
struct ModeRequest {
  std::int32_t width, height, depth;
  std::uint8_t full;
  bool operator==(const ModeRequest&) const = default;
};

// A display that records what the application asks of it.
class FakeDisplay final : public KivoRefObject<IKDisplay> {
 public:
  // The constructor overwrites the slot and the destructor clears it only while it still holds
  // this object, so destroying an older display never erases the pointer to a newer one.
  static FakeDisplay*& Last() {
    static FakeDisplay* last = nullptr;
    return last;
  }
  FakeDisplay() { Last() = this; }
  ~FakeDisplay() override {
    if (Last() == this) Last() = nullptr;
  }
  // full and depth start from the startup settings, so GetMode reports the startup mode until a
  // test changes either field itself.
  HRESULT Initialize(KivoDisplayStartup s) override {
    startup = s;
    full = static_cast<std::uint8_t>(s.fullScreen);
    depth = s.bitsPerPixel;
    return S_OK;
  }
  // Requests are only recorded: GetMode keeps reporting the old mode, which is why tests set full
  // or depth by hand to stand in for a mode that has already changed.
  HRESULT RequestMode(std::int32_t w, std::int32_t h, std::int32_t bpp, std::uint8_t fs) override {
    requests.push_back({w, h, bpp, fs});
    return S_OK;
  }
  HRESULT SetScreenSize(std::int32_t, std::int32_t, std::int32_t) override { return S_OK; }
  HRESULT SetViewRect(const KivoRect*) override { return S_OK; }
  HRESULT GetViewRect(KivoRect*) override { return S_OK; }
  // The size is always 800x600; any null out pointer is simply skipped.
  HRESULT GetMode(std::int32_t* w, std::int32_t* h, std::int32_t* bpp, std::uint8_t* fs) override {
    if (w) *w = 800;
    if (h) *h = 600;
    if (bpp) *bpp = depth;
    if (fs) *fs = full;
    return S_OK;
  }
  HRESULT GetScreenSize(std::int32_t*, std::int32_t*, std::int32_t*) override { return S_OK; }
  HRESULT Invalidate(const KivoRect*) override { return S_OK; }
  IKWindow* GetWindow() override { return startup.window; }
  HRESULT CopyFrame(IKBg*) override { return E_FAIL; }
  // The count lets a test check that frames went on to reach the display.
  HRESULT Present(std::uint8_t) override {
    ++presents;
    return S_OK;
  }
  IKRootJob* GetRootJob() override { return nullptr; }
  IKDrawTarget* GetDrawTarget() override { return nullptr; }
  IKSceneFader* GetSceneFader() override { return nullptr; }

  KivoDisplayStartup startup{};
  std::vector<ModeRequest> requests;
  std::uint8_t full = 0;
  std::int32_t depth = 32;
  int presents = 0;
};

// The application with its main routine supplied by the test.
class HookApp final : public KivoApp {
 public:
  // With no body set, Main returns at once.
  void Main() override {
    if (body) body();
  }
  std::function<void()> body;
};

class AppRunTest : public EngineTest {
 protected:
  // A subclass returns false here to leave CLSID_KivoDisplay unregistered, so the app starts with
  // no display at all.
  virtual bool WithDisplay() const { return true; }
  void SetUp() override {
    EngineTest::SetUp();
    // The fake clock starts at 10000 ms; pacing is measured only through TimeMs differences, so
    // the starting value itself does not matter.
    plat::UseFakeClock(true, 10000);
    if (WithDisplay()) KivoRegisterClass<FakeDisplay>(GetInterfaceMng(), kivo_id::CLSID_KivoDisplay);
    app_.Assign(new HookApp());
    AppStartParams params;
    // This assignment sets the name the close question later shows as its caption (see
    // CloseAsksFirstAndCancelKeepsRunning).
    params = "テスト";
    params.className = "KIVO_TEST_APP";
    params.moduleFolder = (dir_.str() + "/").c_str();
    app_->SetAppInfo(&params, nullptr);
  }
  void TearDown() override {
    // Finalize is called only when Initialize ran, and key state is reset so a press injected in
    // one test is not latched into the next.
    if (started_) app_->Finalize();
    app_.Release();
    plat::ResetKeyState();
    EngineTest::TearDown();
  }
  void Start() {
    app_->Initialize();
    started_ = true;
  }
  // Runs frames until the application asks to quit; false when it did not within n frames.
  bool FramesUntilQuit(int n) {
    for (int i = 0; i < n; ++i) {
      try {
        // A quit request arrives as a KivoAppQuitException thrown out of DoFrame, not as a return
        // value.
        app_->DoFrame();
      } catch (const KivoAppQuitException&) {
        return true;
      }
    }
    return false;
  }
  FakeDisplay* display() { return FakeDisplay::Last(); }

  TempDir dir_;
  ref_ptr<HookApp> app_;
  bool started_ = false;
};

TEST_F(AppRunTest, ModulesLoadInOrderAndSseChoosesTheBlitter) {
  // Both settings are run in one fixture, finalizing between them; useSSE picks blitcore_v2 when
  // true and blitcore_v1 when false.
  for (bool sse : {true, false}) {
    AppStartParams params = app_->AppInfo();
    params.useSSE = sse;
    app_->SetAppInfo(&params, nullptr);
    debug_.clear();
    app_->Initialize();
    started_ = true;
    std::vector<std::string> order;
    for (const char* name : {"blitcore_v2", "blitcore_v1", "loader", "sound", "winpresent", "secure"}) {
      // order is built in the order of this candidate list, not the log's, so it only shows which
      // modules were loaded; the EXPECT_LT checks below are what prove the loading order.
      const size_t at = debug_.find(std::string(name) + ".so");
      if (at != std::string::npos) order.push_back(name);
    }
    const std::string blitter = sse ? "blitcore_v2" : "blitcore_v1";
    EXPECT_EQ(order, (std::vector<std::string>{blitter, "loader", "sound", "winpresent", "secure"}));
    EXPECT_LT(debug_.find(blitter), debug_.find("loader.so"));
    EXPECT_LT(debug_.find("loader.so"), debug_.find("sound.so"));
    EXPECT_LT(debug_.find("sound.so"), debug_.find("winpresent.so"));
    EXPECT_LT(debug_.find("winpresent.so"), debug_.find("secure.so"));
    app_->Finalize();
    started_ = false;
  }
}

TEST(AppPlacementTest, ClampKeepsTheWindowOnTheScreen) {
  struct Case {
    int x, y, ex, ey;
  };
  // Worked: on a 1024x768 screen an 800x600 window may lie at x 0..224 and y 0..168, so (-50, 700)
  // becomes (0, 168), (5000, 5000) becomes (224, 168), and (40, 40) is left as it is.
  const Case cases[] = {{-50, 700, 0, 168}, {5000, 5000, 224, 168}, {40, 40, 40, 40}};
  for (const Case& c : cases) {
    int x = c.x;
    int y = c.y;
    KivoApp::ClampPlacement(1024, 768, 800, 600, &x, &y);
    EXPECT_EQ(x, c.ex);
    EXPECT_EQ(y, c.ey);
  }
}

TEST_F(AppRunTest, StartPublishesServicesAndFinalizeWithdrawsThem) {
  IKInterfaceMng* mng = GetInterfaceMng();
  // Every id the shut-down withdraws is filled, so that leaving one out would show.
  const GUID withdrawn[] = {kivo_id::IID_Display,  kivo_id::IID_RootJob,         kivo_id::IID_InputTimeSource,
                            kivo_id::IID_MainWindow, kivo_id::IID_BgMng,         kivo_id::IID_Withdrawn,
                            kivo_id::IID_Mouse,    kivo_id::IID_Input,           kivo_id::IID_PcmDevice,
                            kivo_id::IID_MusicMng, kivo_id::IID_SeMng,           kivo_id::IID_FontSetRegistry,
                            kivo_id::IID_FontMaker};
  // filler outlives the body and is the value put into every id the app has not already published;
  // an id that is found is released again, since GetInstance hands back a reference.
  ref_ptr<IKCounter> filler = KivoCreate<IKCounter>(kivo_id::CLSID_KivoCounter);
  app_->body = [&] {
    for (const GUID& id : withdrawn) {
      IUnknown* out = nullptr;
      if (mng->GetInstance(id, &out) < 0)
        mng->SetInstance(id, filler.Get());
      else
        out->Release();
    }
  };
  app_->Run();
  // After Run each of these ids must answer E_FAIL, while the base counter and the app manager
  // stay published.
  for (const GUID& id : withdrawn) {
    IUnknown* out = nullptr;
    EXPECT_EQ(mng->GetInstance(id, &out), E_FAIL);
  }
  IUnknown* out = nullptr;
  ASSERT_EQ(mng->GetInstance(kivo_id::IID_BaseCounter, &out), S_OK);
  out->Release();
  ASSERT_EQ(mng->GetInstance(kivo_id::IID_AppManager, &out), S_OK);
  out->Release();
}

TEST_F(AppRunTest, DisplayStartsWithTheWindowAndMode) {
  Start();
  ASSERT_NE(display(), nullptr);
  EXPECT_EQ(display()->startup.window, app_->Window());
  EXPECT_EQ(display()->startup.width, 800);
  EXPECT_EQ(display()->startup.height, 600);
  EXPECT_EQ(display()->startup.bitsPerPixel, 32);
  EXPECT_EQ(display()->startup.screenDepth, 32);
}

TEST_F(AppRunTest, WindowCommandsRequestModes) {
  Start();
  FakeDisplay* d = display();
  ASSERT_NE(d, nullptr);
  HWND hwnd = app_->Window()->GetHWND();
  struct Case {
    int cmd;
    std::uint8_t full;
    std::vector<ModeRequest> expected;
  };
  // Each case sends one command with the display's full flag set as given. By these expectations,
  // 10000 asks for full screen at 16 bits, 10002 asks for full screen at 32, 10003 from full
  // screen asks for a window, 10004 asks for the opposite of the current flag, and 10001 asks for
  // nothing.
  const Case cases[] = {
      {10000, 0, {{800, 600, 16, 1}}}, {10002, 0, {{800, 600, 32, 1}}}, {10003, 1, {{800, 600, 32, 0}}},
      {10004, 0, {{800, 600, 32, 1}}}, {10004, 1, {{800, 600, 32, 0}}}, {10001, 0, {}},
  };
  for (const Case& c : cases) {
    d->requests.clear();
    d->full = c.full;
    plat::SendMessage(hwnd, plat::WM_COMMAND, static_cast<WPARAM>(c.cmd), 0);
    EXPECT_EQ(d->requests, c.expected) << c.cmd;
  }
  // Leaving a full screen for another program drops to a window of the same depth.
  d->requests.clear();
  d->full = 1;
  d->depth = 16;
  // A wParam of 0 reports the app losing activation; while in full screen at 16 bits, this yields
  // a request for a window that keeps the 16-bit depth.
  plat::SendMessage(hwnd, plat::WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(d->requests, (std::vector<ModeRequest>{{800, 600, 16, 0}}));
}

TEST_F(AppRunTest, AltEnterReachesTheDisplayAsFullScreen) {
  Start();
  ASSERT_NE(display(), nullptr);
  // The keys only queue input; the frames below pump it through the window's accelerator table,
  // and that turns it into one full-screen request at 32 bits.
  plat::InjectKey(plat::VK_MENU, true);
  plat::InjectKey(plat::VK_RETURN, true);
  plat::InjectKey(plat::VK_RETURN, false);
  plat::InjectKey(plat::VK_MENU, false);
  EXPECT_FALSE(FramesUntilQuit(3));
  EXPECT_EQ(display()->requests, (std::vector<ModeRequest>{{800, 600, 32, 1}}));
  EXPECT_GT(display()->presents, 0);
}

TEST_F(AppRunTest, MaximiseGoesFullScreenInAWindowOnly) {
  Start();
  HWND hwnd = app_->Window()->GetHWND();
  plat::SendMessage(hwnd, plat::WM_SYSCOMMAND, plat::SC_MAXIMIZE, 0);
  EXPECT_FALSE(FramesUntilQuit(1));  // the posted command arrives in the pump
  EXPECT_EQ(display()->requests, (std::vector<ModeRequest>{{800, 600, 32, 1}}));
  display()->requests.clear();
  // Once the display already reports full screen, a second maximise asks for no mode at all.
  display()->full = 1;
  plat::SendMessage(hwnd, plat::WM_SYSCOMMAND, plat::SC_MAXIMIZE, 0);
  EXPECT_FALSE(FramesUntilQuit(1));
  EXPECT_TRUE(display()->requests.empty());
}

TEST_F(AppRunTest, CloseAsksFirstAndCancelKeepsRunning) {
  AppStartParams params = app_->AppInfo();
  params.closeConfirmation = true;
  app_->SetAppInfo(&params, nullptr);
  Start();
  // The first close is answered Cancel: no quit within three frames, and exactly one question
  // carrying the app's text and caption; a second close answered OK quits.
  boxAnswer_ = plat::IDCANCEL;
  plat::InjectClose();
  EXPECT_FALSE(FramesUntilQuit(3));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "終了してもよろしいですか？");
  EXPECT_EQ(boxes_[0].caption, "テスト");
  boxAnswer_ = plat::IDOK;
  plat::InjectClose();
  EXPECT_TRUE(FramesUntilQuit(3));
}

// A close asked where no system box can be shown: the question comes up in the window, and
// only the player's OK quits (a failed box once answered OK by itself).
TEST_F(AppRunTest, CloseWithoutASystemBoxAsksInTheWindow) {
  AppStartParams params = app_->AppInfo();
  params.closeConfirmation = true;
  app_->SetAppInfo(&params, nullptr);
  Start();
  // Clearing the hook sends MessageBox down its real path; the failure callback below then
  // receives the in-window box each time it waits for input.
  plat::SetMessageBoxHook({});
  int asked = 0;
  int answer = plat::IDCANCEL;
  plat::SetSystemBoxFailureForTests([&](const plat::WindowBoxView& v) {
    // Only the first wait answers; any later wait would push asked above 1 and make the checks
    // fail.
    if (asked++ > 0) return;
    ClickBoxButton(v, answer);
  });
  plat::InjectClose();
  EXPECT_FALSE(FramesUntilQuit(3));
  EXPECT_EQ(asked, 1);
  asked = 0;
  answer = plat::IDOK;
  plat::InjectClose();
  EXPECT_TRUE(FramesUntilQuit(3));
  EXPECT_EQ(asked, 1);
}

// A close from the taskbar entry of a minimised window was answered Cancel unseen.
TEST_F(AppRunTest, CloseOfAMinimisedWindowWithoutASystemBoxRestoresItAndAsks) {
  AppStartParams params = app_->AppInfo();
  params.closeConfirmation = true;
  app_->SetAppInfo(&params, nullptr);
  Start();
  HWND hwnd = app_->Window()->GetHWND();
  // One frame is run before and after minimising, so the window really is iconic by the time the
  // close arrives.
  ASSERT_FALSE(FramesUntilQuit(1));
  plat::ShowWindow(hwnd, plat::SW_MINIMIZE);
  ASSERT_FALSE(FramesUntilQuit(1));
  plat::SetMessageBoxHook({});
  int asked = 0;
  plat::SetSystemBoxFailureForTests([&](const plat::WindowBoxView& v) {
    if (asked++ > 0) return;
    // The window must already be restored when the in-window box first waits.
    EXPECT_FALSE(plat::IsIconic(hwnd));
    ClickBoxButton(v, plat::IDOK);
  });
  plat::InjectClose();
  EXPECT_TRUE(FramesUntilQuit(3));
  EXPECT_EQ(asked, 1);
}

// Ctrl+C or a polite kill while the close question is up in the window: the question ends as
// Cancel would, and the request, kept through it, closes the program on the next frame.
TEST_F(AppRunTest, TerminationDuringTheCloseQuestionEndsItAndQuits) {
  TerminationHandlers handlers;
  AppStartParams params = app_->AppInfo();
  params.closeConfirmation = true;
  app_->SetAppInfo(&params, nullptr);
  Start();
  plat::SetMessageBoxHook({});
  int asked = 0;
  plat::SetSystemBoxFailureForTests([&](const plat::WindowBoxView& v) {
    if (++asked > 20) return;  // a box still waiting then ends unanswered
    plat::InjectMouseMove(v.box.left + 3, v.box.top + 3 + asked);
    // The signal is raised during the first wait, while the pointer is still moving; the close
    // frame ends the question as Cancel, and the next frame quits on the request that is still
    // pending, hence two frames.
    if (asked == 1) raise(SIGTERM);
  });
  plat::InjectClose();
  EXPECT_TRUE(FramesUntilQuit(2));
  EXPECT_EQ(asked, 1) << "the question waited for the player after the request";
  EXPECT_NE(debug_.find("ended by a termination request: answered キャンセル"), std::string::npos) << debug_;
}

TEST_F(AppRunTest, QuitMessageEndsTheFrame) {
  Start();
  plat::PostQuitMessage(0);
  EXPECT_TRUE(FramesUntilQuit(1));
}

TEST_F(AppRunTest, FramesArePacedAndInactiveAfterFocusReturns) {
  Start();
  ASSERT_FALSE(FramesUntilQuit(1));
  // Active frames are 5 ms apart on the fake clock.
  const std::uint32_t t0 = plat::TimeMs();
  ASSERT_FALSE(FramesUntilQuit(10));
  const std::uint32_t active = plat::TimeMs() - t0;
  // Ten active frames at 5 ms apart take at least 50 ms; the upper bound of 100 leaves room for
  // the first frame's offset.
  EXPECT_GE(active, 50u);
  EXPECT_LT(active, 100u);
  EXPECT_TRUE(app_->IsActive());
  plat::InjectFocus(false);
  ASSERT_FALSE(FramesUntilQuit(2));
  EXPECT_FALSE(app_->IsActive());
  plat::InjectFocus(true);
  ASSERT_FALSE(FramesUntilQuit(1));
  const std::uint32_t back = plat::TimeMs();
  bool sawInactive = false;
  // For the first 180 ms after focus returns, every frame must still report the app as inactive.
  while (plat::TimeMs() - back < 180) {
    ASSERT_FALSE(FramesUntilQuit(1));
    sawInactive = sawInactive || !app_->IsActive();
    EXPECT_FALSE(app_->IsActive()) << plat::TimeMs() - back;
  }
  EXPECT_TRUE(sawInactive);
  // After twenty more frames the app must report itself active again.
  for (int i = 0; i < 20; ++i) ASSERT_FALSE(FramesUntilQuit(1));
  EXPECT_TRUE(app_->IsActive());
}

class AppNoDisplayTest : public AppRunTest {
 protected:
  bool WithDisplay() const override { return false; }
};

TEST_F(AppNoDisplayTest, FramesRunWithoutADisplay) {
  Start();
  EXPECT_EQ(app_->Display(), nullptr);
  EXPECT_FALSE(FramesUntilQuit(2));
}

}  // namespace

// The default font sets resolve through the real IPA font once the program has started, and a
// description registered through the registry reaches the same maker.
TEST_F(AppRunTest, StartRegistersTheDefaultFontSets) {
  // The picture class is registered in-process so the font maker can build glyph images without
  // loading a module.
  RegisterBlitCoreClasses(GetInterfaceMng());  // the picture class, in-process
  app_->body = [&] {
    IKFontMaker* maker = GetFontSetRegistry();
    ASSERT_NE(maker, nullptr);
    IUnknown* published = nullptr;
    ASSERT_EQ(GetInterfaceMng()->GetInstance(kivo_id::IID_FontMaker, &published), S_OK);
    EXPECT_EQ(published, static_cast<IUnknown*>(maker));
    published->Release();

    constexpr std::uint32_t kA = 0x82A0;  // あ
    struct Case {
      const GUID* set;
      std::int16_t height;
    };
    for (const Case c : {Case{&kivo_id::FontSet_DefaultText, 16}, Case{&kivo_id::FontSet_DefaultRuby, 10}}) {
      KivoFontAttrib attrib{};
      ASSERT_EQ(maker->GetFontSet(c.set, nullptr, &attrib), S_OK);
      // Both default sets must carry the same attribute flags, a one-pixel edge and the same edge
      // alpha.
      EXPECT_EQ(attrib.flags, 0x3003u);
      EXPECT_EQ(attrib.edgeSize, 1);
      EXPECT_EQ(attrib.edge1.a, 0x7F);
      IKBg* image = nullptr;
      KivoRect box{};
      GlyphMetrics m{};
      ASSERT_EQ(maker->GetFont(kA, c.set, &image, &box, &m), S_OK);
      ASSERT_NE(image, nullptr);
      std::int32_t w = 0, h = 0;
      image->GetSize(&w, &h);
      EXPECT_EQ(m.height, c.height);
      EXPECT_EQ(h, c.height + 2);  // one pixel of outline above and below
      EXPECT_EQ(box.x0, 1);
      image->Release();
    }

    constexpr GUID kStyle = MakeGuid("{0F0E0D0C-0B0A-0908-0706-050403020100}");
    ref_ptr<IKFont> font = KivoCreate<IKFont>(kivo_id::CLSID_KivoFont);
    ASSERT_EQ(font->Create(16, "ＭＳ Ｐゴシック", 4), S_OK);
    // The set is registered from markup; the dx=1 of the shadow tag must come back as shadowX.
    ASSERT_EQ(RegisterFontSet(&kStyle, font.Get(),
                              "<font color=2F2F2FFF><edge size=1 color=FFffFF08><shadow dx=1 dy=1 color=9E829780>"),
              S_OK);
    KivoFontAttrib attrib{};
    ASSERT_EQ(maker->GetFontSet(&kStyle, nullptr, &attrib), S_OK);
    EXPECT_EQ(attrib.shadowX, 1);
    KivoRect box{};
    // Null image and metrics pointers are accepted, and the glyph box is still filled in.
    ASSERT_EQ(maker->GetFont(kA, &kStyle, nullptr, &box, nullptr), S_OK);
    EXPECT_EQ(box.x0, 1);
    EXPECT_EQ(box.y0, 1);
  };
  app_->Run();
}
