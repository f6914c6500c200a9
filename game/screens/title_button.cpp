/*
 * StepTitleSlide works out one frame of the label slide from its inputs alone. TitleButton keeps
 * the slide state in the tag of its stopwatch slide_ and the elapsed time in its count, keeps the
 * slide's start or end point in anchor_, and calls StepTitleSlide on every UpdateAppearance,
 * passing in the label's current x so that an interrupted slide turns round where it is.
 */
#include "game/screens/title_button.h"

#include "engine/graphics/core/easing.h"

namespace {

constexpr std::int32_t kEaseOutCurve = 1;
constexpr std::int32_t kOutMs = 80;
constexpr std::int32_t kBackMs = 160;

std::int32_t Truncate(float v) { return static_cast<std::int32_t>(v); }

}  // namespace

TitleSlideStep StepTitleSlide(std::int32_t state, std::int32_t t, bool focused, std::int32_t labelX,
                              std::int32_t anchor, std::int32_t offset) {
  TitleSlideStep step{state, anchor, 0, false};
  // Resetting t makes the switch below evaluate the new slide from its start.
  auto restart = [&](std::int32_t next) {
    step.state = next;
    step.restart = true;
    t = 0;
  };
  // From rest the slide out starts at 0; a slide back cut short starts out from where the label
  // is.
  if (focused && state == kSlideRest) {
    step.anchor = 0;
    restart(kSlidingOut);
  } else if (focused && state == kSlideBack) {
    step.anchor = labelX;
    restart(kSlidingOut);
  } else if (!focused && state == kSlideOut) {
    step.anchor = offset;
    restart(kSlideBack);
  } else if (!focused && state == kSlidingOut) {
    step.anchor = labelX;
    restart(kSlideBack);
  }
  switch (step.state) {
    case kSlidingOut:
      step.x = EaseInt(kEaseOutCurve, kOutMs, t, step.anchor, offset);
      // The frame with t just past 80 still takes its x from the ease; the next frame holds x at
      // offset.
      if (t > kOutMs) restart(kSlideOut);
      break;
    case kSlideBack:
      step.x = EaseInt(kEaseOutCurve, kBackMs, t, step.anchor, 0);
      if (t > kBackMs) restart(kSlideRest);
      break;
    case kSlideOut:
      step.x = offset;
      break;
    default:
      step.x = 0;
      break;
  }
  return step;
}

TitleButton::TitleButton(std::int32_t index, IKBg* bodyPicture, IKBg* labelPicture)
    : KivoBasicButton(nullptr, kLatch, false), index_(index) {
  // Zeros for every state give the body one look.
  ref_ptr<PartsButton> body(new PartsButton(bodyPicture, index, FrameTable{0, 0, 0, 0, 0, 0}, true));
  SetParts(body.Get());
  label_ = ref_ptr<PartsButton>(new PartsButton(labelPicture, index, FrameTable{0, 1, 0, 1, 2, 2}, true));
  label_->SetStates("off");
  slide_.Set(0, kSlideRest);
}

HRESULT TitleButton::OnAttach() {
  KivoBasicButton::OnAttach();
  if (label_) AddChild(label_.Get(), 0);
  return S_OK;
}

HRESULT TitleButton::UpdateAppearance() {
  KivoBasicButton::UpdateAppearance();
  if (!label_) return S_OK;
  const std::uint32_t status = GetStatus();
  label_->SetStates(IsOn() ? "on" : "off");
  if (status & kDisabled) {
    // "disable" replaces the on/off names just set.
    label_->SetStates("disable");
    return S_OK;
  }
  // A marked button's label keeps its position; its slide state is not stepped.
  if (GetMark()) return S_OK;
  // An index outside 0..5 slides by 0, so the label never moves.
  const std::int32_t offset = index_ >= 0 && index_ < 6 ? kTitleSlideOffsets[static_cast<std::size_t>(index_)] : 0;
  const float* position = label_->GetPosition();
  const TitleSlideStep step = StepTitleSlide(slide_.GetState(), slide_.Get(), (status & kFocused) != 0,
                                             position ? Truncate(position[0]) : 0, anchor_, offset);
  anchor_ = step.anchor;
  // The stopwatch starts again at 0 with the new state as its tag.
  if (step.restart) slide_.Set(0, step.state);
  label_->SetPosition(step.x, 0, 0);
  return S_OK;
}
