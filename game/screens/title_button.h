#pragma once
// TitleButton: a menu button of the title screen. A latch KivoBasicButton whose parts sprite is
// the body (one look for every state) with a second parts sprite, the label, on top; the label
// shows "on", "off" or "disable" and slides left by the button's offset while the button has the
// focus (80 ms out, 160 ms back, quadratic ease-out). A marked button's label stays put.
#include <array>
#include <cstdint>

#include "engine/graphics/widgets/basic_button.h"
#include "engine/interfaces/bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "engine/runtime/services/counter.h"
#include "game/shell/parts_button.h"

// How far each button's label slides, by button index.
inline constexpr std::array<std::int32_t, 6> kTitleSlideOffsets = {-31, -69, -40, -45, -45, -39};

// Slide states, kept in the tag of the button's stopwatch.
enum TitleSlideState : std::int32_t { kSlideRest = 0, kSlideOut = 1, kSlideBack = 2, kSlidingOut = 3 };

struct TitleSlideStep {
  std::int32_t state;   // the state after the step
  std::int32_t anchor;  // where the running slide starts (out) or ends (back)
  std::int32_t x;       // the label's x
  bool restart;         // the stopwatch restarts at 0 in the new state
};

// One frame of the label slide: focus changes first (a slide interrupted by the opposite change
// goes on from labelX), then x from the state at time t; the slide out ends when t > 80, the
// slide back when t > 160. A restart caused by a focus change takes t as 0.
TitleSlideStep StepTitleSlide(std::int32_t state, std::int32_t t, bool focused, std::int32_t labelX,
                              std::int32_t anchor, std::int32_t offset);

class TitleButton final : public KivoBasicButton {
 public:
  // Body from btn_base (parts index = index), label from btn (frames {0, 1, 0, 1, 2, 2}); both
  // in cell mode. Either picture may be null (an empty sprite). index is 0..5.
  TitleButton(std::int32_t index, IKBg* bodyPicture, IKBg* labelPicture);
  ~TitleButton() override = default;

  // The button's own reset, then the label joins as a child at priority 0.
  HRESULT OnAttach() override;
  HRESULT UpdateAppearance() override;

  std::int32_t Index() const { return index_; }
  PartsButton* Label() const { return label_.Get(); }
  std::int32_t SlideState() const { return slide_.GetState(); }

 private:
  std::int32_t index_;
  std::int32_t anchor_ = 0;
  KivoTimeCounter slide_;
  ref_ptr<PartsButton> label_;  // let go before the stopwatch and the button
};
