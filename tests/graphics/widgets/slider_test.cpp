// The slider: snapping, key and pointer drags through the root job, commit and cancel with
// restore, the knob's place and the state names it shows.
#include <string>

#include "engine/graphics/widgets/basic_slider.h"
#include "engine/graphics/widgets/sprite_parts.h"
#include "tests/support/frame_script.h"

namespace {

using plat::VK_ESCAPE;
using plat::VK_RETURN;
using plat::VK_RIGHT;

std::string NamesOf(IKSpriteParts* parts) {
  std::string s;
  for (std::int32_t i = 0; const char* n = parts->GetStateName(i); ++i) s += (i ? "|" : "") + std::string(n);
  return s;
}

class SliderTest : public FrameScriptTest {
 protected:
  // At (100, 200): a 200 x 20 bar and a 20 x 20 knob, so the knob's x is 18 per unit of 0-10.
  void Make(std::int32_t min = 0, std::int32_t max = 10, std::int32_t step = 1, std::int32_t knobWidth = 20) {
    bar_ = ref_ptr<KivoSpriteParts>(new KivoSpriteParts());
    bar_->SetSize(200, 20);
    knob_ = ref_ptr<KivoSpriteParts>(new KivoSpriteParts());
    knob_->SetSize(knobWidth, 20);
    slider_ = ref_ptr<KivoBasicSlider>(new KivoBasicSlider(bar_.Get(), knob_.Get(), true));
    slider_->SetRangeX(min, max, step);
    slider_->SetPosition(100, 200, 0);
    NavigationLinks nav;
    slider_->SetNavigation(&nav);
    root_->AddChild(slider_.Get(), 0);
  }
  // After each frame: the value, the knob's place, the knob's and bar's names, the focus lock.
  void Run(const std::vector<ScriptFrame>& frames) {
    FrameScriptTest::Run(
        frames, [this] { return slider_->GetStatus(); },
        [this] {
          std::string s = "v=" + std::to_string(slider_->GetValueXRounded()) +
                          " x=" + std::to_string(static_cast<int>(slider_->GetKnobPosition()[0])) + " " +
                          NamesOf(knob_.Get()) + "/" + NamesOf(bar_.Get());
          if (root_->GetFocusLock()) s += " locked";
          return s;
        });
  }

  void TearDown() override {
    slider_.Release();
    bar_.Release();
    knob_.Release();
    FrameScriptTest::TearDown();
  }

  ref_ptr<KivoSpriteParts> bar_, knob_;
  ref_ptr<KivoBasicSlider> slider_;
};

struct SnapCase {
  float min, max, step;
  bool intRange;
  float value, expected;
};

TEST_F(SliderTest, ValuesSnapToTheRangeAndStep) {
  const SnapCase cases[] = {
      {0, 100, 10, true, 44, 40},    {0, 100, 10, true, 45, 50},  {0, 100, 10, true, 120, 100},
      {0, 100, 10, true, -5, 0},     {100, 0, 10, true, 44, 40},  {100, 0, 10, true, 101, 100},
      {0, 10, 0, true, 4.4f, 4},     {0, 10, 0, true, 4.5f, 5},   // step 0 becomes 1
      {0, 10, 0, false, 4.4f, 4.4f},                               // but not in the float form
      {5, 5, 1, true, 9, 5},         {0, 1, 0.25f, false, 0.2f, 0.25f},
  };
  for (const SnapCase& c : cases) {
    ref_ptr<KivoBasicSlider> s(new KivoBasicSlider(nullptr, nullptr, false));
    if (c.intRange)
      s->SetRangeX(static_cast<std::int32_t>(c.min), static_cast<std::int32_t>(c.max), static_cast<std::int32_t>(c.step));
    else
      s->SetRangeXFloat(c.min, c.max, c.step);
    s->SetValueX(c.value);
    EXPECT_FLOAT_EQ(s->GetValueX(), c.expected) << c.min << ".." << c.max << " step " << c.step << ": " << c.value;
  }
}

TEST_F(SliderTest, RoundedValueTakesHalvesAwayFromZero) {
  const struct {
    float min, max, value;
    std::int32_t rounded;
  } cases[] = {{-5, 0, -2.5f, -3}, {0, 5, 2.5f, 3}, {0, 5, 2.4f, 2}, {-5, 0, -2.4f, -2}};
  for (const auto& c : cases) {
    ref_ptr<KivoBasicSlider> s(new KivoBasicSlider(nullptr, nullptr, false));
    s->SetRangeXFloat(c.min, c.max, 0);
    s->SetValueX(c.value);
    EXPECT_EQ(s->GetValueXRounded(), c.rounded) << c.value;
  }
}

// The knob's place and names are written by the frame's update, before the frame's input: after
// each frame they show the previous frame's outcome.
TEST_F(SliderTest, KeyDragCancelledRestoresTheValue) {
  Make();
  slider_->SetValueX(3);
  Step();
  slider_->SetFocus();
  Run({{{}, 0x1100, "v=3 x=54 off/off"},
       {{KeyDown(VK_RETURN)}, 0x110, "v=3 x=54 focus|off/focus|off locked"},
       {{KeyUp(VK_RETURN), KeyDown(VK_RIGHT)}, 0x10120, "v=4 x=54 focus|off/focus|off locked"},
       {{KeyUp(VK_RIGHT)}, 0x120, "v=4 x=72 focus|on/focus|off locked"},
       {{KeyDown(VK_RIGHT)}, 0x10120, "v=5 x=72 focus|on/focus|off locked"},
       {{KeyUp(VK_RIGHT), KeyDown(VK_ESCAPE)}, 0x101E0, "v=3 x=90 focus|on/focus|off"},
       {{KeyUp(VK_ESCAPE)}, 0x100, "v=3 x=54 focus|on/focus|off"},
       {{}, 0x100, "v=3 x=54 focus|off/focus|off"}});
}

TEST_F(SliderTest, ReversedRangeRightArrowLowersTheValue) {
  Make(100, 0, 10);
  slider_->SetValueX(50);
  Step();
  slider_->SetFocus();
  Run({{{}, 0x1100, "v=50 x=90 off/off"},
       {{KeyDown(VK_RETURN)}, 0x110},
       {{KeyUp(VK_RETURN), KeyDown(VK_RIGHT)}, 0x10120, "v=40 x=90 focus|off/focus|off locked"},
       {{KeyUp(VK_RIGHT)}, 0x120, "v=40 x=108 focus|on/focus|off locked"},
       {{KeyDown(VK_RETURN)}, 0x160, "v=40 x=108 focus|on/focus|off"}});
}

TEST_F(SliderTest, PointerDragReleasedOutsideCommitsAtTheEnd) {
  Make();
  Step();
  Run({{{MoveTo(105, 205)}, 0x1100, "v=0 x=0 off/off"},
       {{ButtonDown()}, 0x111, "v=0 x=0 focus|off/focus|off locked"},
       {{MoveTo(200, 205)}, 0x10121, "v=5 x=0 focus|off/focus|off locked"},  // the knob's centre under the pointer
       {{MoveTo(500, 400), ButtonUp()}, 0x10161, "v=10 x=90 focus|on/focus|off"},
       {{}, 0x100, "v=10 x=180 focus|on/focus|off"}});
}

TEST_F(SliderTest, PointerDragCutByLosingTheWindowCancels) {
  Make();
  Step();
  Run({{{MoveTo(105, 205)}, 0x1100},
       {{ButtonDown()}, 0x111},
       {{MoveTo(200, 205)}, 0x10121, "v=5 x=0 focus|off/focus|off locked"},
       {{WindowFocus(false)}, 0x101E1, "v=0 x=90 focus|on/focus|off"},
       {{WindowFocus(true)}, 0x100, "v=0 x=0 focus|on/focus|off"}});
}

// A click made inside one frame (0x03) or a press cut in its own frame (0x11) has no later
// release: the drag must still end, in the next frame, or the lock would freeze the whole UI.
TEST_F(SliderTest, DragEndedInItsOwnFrameReleasesTheLockNextFrame) {
  Make();
  Step();
  Run({{{MoveTo(200, 205), ButtonDown(), ButtonUp()}, 0x1111, "v=0 x=0 off/off locked"},
       {{}, 0x10161, "v=5 x=0 focus|off/focus|off"},  // committed where the pointer is
       {{MoveTo(280, 205), ButtonDown(), WindowFocus(false)}, 0x111, "v=5 x=90 focus|on/focus|off locked"},
       {{WindowFocus(true)}, 0x1E1, "v=5 x=90 focus|off/focus|off"},  // cancelled: still 5
       {{}, 0x100, "v=5 x=90 focus|on/focus|off"}});
}

TEST_F(SliderTest, EmptyRangeKeepsTheKnobAtTheStart) {
  Make(5, 5, 1);
  slider_->SetValueX(9);
  Step();
  Run({{{MoveTo(105, 205)}, 0x1100, "v=5 x=0 off/off"},
       {{ButtonDown()}, 0x111},
       {{MoveTo(250, 205)}, 0x121, "v=5 x=0 focus|off/focus|off locked"},
       {{ButtonUp()}, 0x161, "v=5 x=0 focus|on/focus|off"},
       {{}, 0x100, "v=5 x=0 focus|on/focus|off"}});
}

TEST_F(SliderTest, OddKnobCentresOnItsIntegerHalf) {
  Make(0, 10, 1, 21);
  slider_->SetRangeXFloat(0, 179, 0);  // one unit per pixel of the 179-pixel span
  Step();
  Run({{{MoveTo(200, 205)}, 0x1100}, {{ButtonDown()}, 0x111}, {{MoveTo(201, 205)}, 0x10121}});
  EXPECT_FLOAT_EQ(slider_->GetValueX(), 91.0f);  // 101 - 21 / 2, not 101 - 10.5
}

// Records the hooks a game's slider overrides.
class HookSlider final : public KivoBasicSlider {
 public:
  HookSlider() : KivoBasicSlider(nullptr, nullptr, false) {}
  HRESULT OnValueChanged() override { return Log("changed"); }
  HRESULT OnFocusEnter() override { return Log("enter"); }
  HRESULT OnFocusLeave() override { return Log("leave"); }
  HRESULT OnDragBegin() override { return Log("begin"); }
  HRESULT OnDragCommit() override { return Log("commit"); }
  HRESULT OnDragCancel() override { return Log("cancel"); }
  HRESULT Log(const char* what) {
    log += log.empty() ? what : std::string(" ") + what;
    return S_OK;
  }
  std::string log;
};

TEST_F(SliderTest, HooksFollowTheStatusAndDetachingRestoresADrag) {
  ref_ptr<HookSlider> s(new HookSlider());
  s->SetSize(200, 20);
  s->SetRangeX(0, 10, 1);
  NavigationLinks nav;
  s->SetNavigation(&nav);
  root_->AddChild(s.Get(), 0);
  Step();
  s->SetFocus();
  Step({KeyDown(VK_RETURN)});
  Step({KeyUp(VK_RETURN), KeyDown(VK_RIGHT)});
  Step({KeyUp(VK_RIGHT), KeyDown(VK_RETURN)});
  EXPECT_EQ(s->log, "enter begin changed commit");
  EXPECT_FLOAT_EQ(s->GetValueX(), 1.0f);

  s->log.clear();
  Step({KeyUp(VK_RETURN)});
  Step({KeyDown(VK_RETURN)});
  Step({KeyUp(VK_RETURN), KeyDown(VK_RIGHT)});
  Step({KeyUp(VK_RIGHT), KeyDown(VK_ESCAPE)});
  Step({KeyUp(VK_ESCAPE), MoveTo(500, 500)});
  EXPECT_EQ(s->log, "begin changed changed cancel");
  EXPECT_FLOAT_EQ(s->GetValueX(), 1.0f);

  // Taken out of the tree in the middle of a drag: the drag is undone and the lock let go.
  Step({KeyDown(VK_RETURN)});
  Step({KeyUp(VK_RETURN), KeyDown(VK_RIGHT)});
  ASSERT_FLOAT_EQ(s->GetValueX(), 2.0f);
  s->Detach();
  Step({KeyUp(VK_RIGHT)});
  EXPECT_EQ(root_->GetFocusLock(), nullptr);
  EXPECT_FLOAT_EQ(s->GetValueX(), 1.0f);
}

TEST_F(SliderTest, BarFixesTheSizeElseSizeSetsTheTrack) {
  Make();
  slider_->SetSize(50, 50);
  EXPECT_EQ(slider_->GetSize()[0], 200);
  EXPECT_EQ(slider_->GetSize()[1], 20);

  ref_ptr<KivoBasicSlider> bare(new KivoBasicSlider(nullptr, nullptr, false));
  bare->SetSize(101, 10);
  bare->SetRangeX(0, 10, 1);
  bare->SetValueX(10);
  root_->AddChild(bare.Get(), 0);
  Step();
  EXPECT_EQ(bare->GetKnobPosition()[0], 100.0f);  // the 1 x 1 stand-in knob at the track's end

  // A 20-pixel knob in a 25-pixel track at the middle: 2.5 pixels in, taken as 3.
  ref_ptr<KivoSpriteParts> knob(new KivoSpriteParts());
  knob->SetSize(20, 20);
  ref_ptr<KivoBasicSlider> narrow(new KivoBasicSlider(nullptr, knob.Get(), false));
  narrow->SetSize(25, 20);
  narrow->SetRangeX(0, 10, 1);
  narrow->SetValueX(5);
  root_->AddChild(narrow.Get(), 0);
  Step();
  EXPECT_EQ(narrow->GetKnobPosition()[0], 3.0f);
}

}  // namespace
