#pragma once
// A main window with the mouse attached and the keyboard beside it, the base counter on the fake
// clock, and frames stepped in the application's order.
#include <gtest/gtest.h>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/services/mouse.h"
#include "platform/clock.h"
#include "platform/event_injection.h"
#include "tests/support/frame_step.h"
#include "tests/support/window_test_support.h"

class InputTest : public WindowTest {
 protected:
  // The window's client origin on the screen.
  static constexpr int kOriginX = 10;
  static constexpr int kOriginY = 20;

  void SetUp() override {
    WindowTest::SetUp();
    plat::UseFakeClock(true, 50000);
    counter_ = KivoCreate<IKCounter>(kivo_id::CLSID_KivoCounter);
    ASSERT_TRUE(counter_);
    counter_->Init(10000);  // well past the guard time at the start
    counter_->Update();
    KivoIfSingleton<IKCounter>::Set(kivo_id::IID_BaseCounter, counter_.Get());
    window_ = KivoCreate<IKWindow>(kivo_id::CLSID_KivoWindow);
    ASSERT_EQ(window_->Create("入力", 0, kOriginX, kOriginY, 800, 600, nullptr, nullptr, nullptr, nullptr), S_OK);
    window_->Show(true);
    mouse_ = KivoCreate<IKMouse>(kivo_id::CLSID_KivoMouse);
    ASSERT_TRUE(mouse_);
    mouse_->Attach(window_.Get());
    KivoIfSingleton<IKMouse>::Set(kivo_id::IID_Mouse, mouse_.Get());
    input_ = KivoCreate<IKInput>(kivo_id::CLSID_KivoInput);
    ASSERT_TRUE(input_);
    Pump();
  }

  void TearDown() override {
    input_.Release();
    mouse_.Release();
    if (window_) window_->Destroy();
    window_.Release();
    counter_.Release();
    // Leave the display count at 0 for the next test.
    for (int n = plat::ShowCursor(true); n != 0;) n = plat::ShowCursor(n < 0);
    WindowTest::TearDown();
  }

  // One frame, ms after the previous one; the root job runs in it once a test has set one.
  void Frame(std::uint32_t ms = 16, std::int32_t active = 1) {
    StepFrame(KivoFrameSequence{counter_.Get(), mouse_.Get(), input_.Get(), nullptr, frameRoot_}, ms, active != 0);
  }

  KivoMouse* Mouse() { return static_cast<KivoMouse*>(mouse_.Get()); }
  HWND Hwnd() { return window_->GetHWND(); }
  // The real cursor in client coordinates.
  plat::Point Cursor() {
    plat::Point p;
    plat::GetCursorPos(&p);
    plat::ScreenToClient(Hwnd(), &p);
    return p;
  }

  ref_ptr<IKCounter> counter_;
  ref_ptr<IKWindow> window_;
  ref_ptr<IKMouse> mouse_;
  ref_ptr<IKInput> input_;
  IKRootJob* frameRoot_ = nullptr;
};
