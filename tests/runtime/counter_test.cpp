/*
 * Tests the frame counter created through KivoCreate and published as the IID_BaseCounter
 * singleton, using a fake clock that starts at 5000 ms. It also tests KivoTimeCounter stopwatches,
 * which take their time from that base. Frame moves the clock and runs one frame containing the
 * base, so the base changes only at frame boundaries. Each stopwatch adds the base's per-frame
 * moves unless it is paused.
 */
#include <gtest/gtest.h>

#include "engine/interfaces/ids.h"
#include "engine/runtime/services/counter.h"
#include "engine/runtime/object/singleton.h"
#include "platform/clock.h"
#include "tests/support/engine_test.h"
#include "tests/support/frame_step.h"

namespace {

class CounterTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    plat::UseFakeClock(true, 5000);
    base_ = KivoCreate<IKCounter>(kivo_id::CLSID_KivoCounter);
    KivoIfSingleton<IKCounter>::Set(kivo_id::IID_BaseCounter, base_.Get());
  }
  void Frame(std::uint32_t ms) { StepFrame(KivoFrameSequence{base_.Get()}, ms); }
  ref_ptr<IKCounter> base_;
};

TEST_F(CounterTest, UpdatesPausesAndWraps) {
  // Init sets the value, and the first Update only samples the clock, so the delta is 0.
  base_->Init(1000);
  base_->Update();
  EXPECT_EQ(base_->Get(), 1000);
  EXPECT_EQ(base_->GetDelta(), 0);
  Frame(16);
  EXPECT_EQ(base_->Get(), 1016);
  EXPECT_EQ(base_->GetDelta(), 16);
  // A paused frame gives delta 0 and leaves the value alone, and the 30 ms are not added back
  // after unpausing; the next 10 ms frame gives 1026.
  base_->SetPaused(true);
  Frame(30);
  EXPECT_EQ(base_->GetDelta(), 0);
  EXPECT_EQ(base_->Get(), 1016);
  base_->SetPaused(false);
  Frame(10);
  EXPECT_EQ(base_->GetDelta(), 10);
  EXPECT_EQ(base_->Get(), 1026);
  // The system clock wraps at 2^32.
  plat::SetFakeTimeMs(0xFFFFFFF0u);
  base_->Init(0);
  base_->Update();
  plat::SetFakeTimeMs(0x10);
  EXPECT_EQ(base_->Update(), 0x10u);
  EXPECT_EQ(base_->GetDelta(), 32);
}

TEST_F(CounterTest, StopwatchesFollowTheBase) {
  base_->Init(0);
  base_->Update();
  Frame(100);
  KivoTimeCounter a;
  KivoTimeCounter b;
  // Set takes a start value and a state; GetState returns that state (3).
  a.Set(0, 3);
  b.Set(0, 0);
  EXPECT_EQ(a.Get(), 0);
  EXPECT_EQ(a.GetState(), 3);
  // The advance here is 7 ms; the frame after it adds 9 ms more, so a reads 7 + 9 = 16.
  plat::AdvanceFakeTimeMs(7);  // the clock moves, the base does not until the next frame
  EXPECT_EQ(a.Get(), 0);
  Frame(9);
  EXPECT_EQ(a.Get(), 16);
  Frame(16);
  EXPECT_EQ(a.Get(), b.Get());
  // Paused: the base's moves are skipped, not added later.
  a.paused = true;
  Frame(50);
  // The stopwatch skips the 50 ms frame, so it stays at 32; the next 20 ms frame brings it to 52.
  EXPECT_EQ(a.Get(), 32);
  a.paused = false;
  Frame(20);
  EXPECT_EQ(a.Get(), 52);
  // A copy keeps following the base: 52 + 5 = 57.
  KivoTimeCounter copy = a;
  Frame(5);
  EXPECT_EQ(copy.Get(), 57);
  // No message box was raised while a base counter was set.
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(CounterTest, StopwatchWithoutBaseReportsAndFreezes) {
  // With no base published, constructing a stopwatch raises one message box, and the stopwatch
  // then stays at its set value (5) however many frames pass.
  GetInterfaceMng()->SetInstance(kivo_id::IID_BaseCounter, nullptr);
  KivoTimeCounter t;
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "KivoTimeCounter:ベースとなるカウンターがセットされていません");
  t.Set(5, 1);
  Frame(100);
  EXPECT_EQ(t.Get(), 5);
}

}  // namespace
