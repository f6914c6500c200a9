#pragma once
// KivoBasicSlider: a knob (a parts sprite) moving inside a track over an optional bar, on one or
// both axes, each with a range and a step. The player drags the knob with the mouse, or selects
// the slider with the decide key and moves the knob with the arrow keys; a drag ends in a commit,
// or in a cancel that restores the position from before the drag. A drag locks the root's focus.
#include <cstdint>

#include "engine/graphics/core/ui_sprite.h"
#include "engine/interfaces/sprite_parts.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoBasicSlider : public KivoUISprite {
 public:
  // Status bits of a frame.
  enum : std::uint32_t {
    kPointerDrag = 0x1,
    kDragBegan = 0x10,
    kDragging = 0x20,
    kDragEnded = 0x40,
    kDragCancelled = 0x80,    // with kDragEnded; the position was restored
    kFocused = 0x100,
    kFocusArrived = 0x1000,
    kFocusLeft = 0x2000,
    kValueChanged = 0x10000,  // the position differs from the start of the frame
  };
  // Directions of MoveByDirection, as on a numeric keypad.
  enum : std::int32_t { kLeft = 4, kRight = 6, kUp = 8, kDown = 2 };

  // bar may be null; without a knob an empty 1 x 1 parts sprite stands in. fineWithShift: Shift
  // with an arrow moves by the fine step, else by five steps. With a bar the slider takes its size.
  KivoBasicSlider(IKSpriteParts* bar, IKSpriteParts* knob, bool fineWithShift);
  ~KivoBasicSlider() override = default;

  HRESULT Update() override;
  HRESULT OnDetach() override;
  // Ignored with a bar; otherwise also makes the track the whole slider.
  HRESULT SetSize(std::int32_t width, std::int32_t height) override;
  HRESULT SetSize(const std::int32_t* size) override;
  bool UpdateInput(std::uint32_t state, IKMouse* mouse, IKInput* input) override;

  virtual HRESULT OnValueChanged() { return S_OK; }
  virtual HRESULT OnFocusEnter() { return S_OK; }
  virtual HRESULT OnFocusLeave() { return S_OK; }
  virtual HRESULT OnDragBegin() { return S_OK; }
  virtual HRESULT OnDragCommit() { return S_OK; }
  virtual HRESULT OnDragCancel() { return S_OK; }

  // Null: the whole slider.
  HRESULT SetTrackRect(const KivoRect* track);
  // A step of 0 becomes 1. The fine step is left as it was.
  HRESULT SetRangeX(std::int32_t min, std::int32_t max, std::int32_t step);
  HRESULT SetRangeXFloat(float min, float max, float step);
  HRESULT SetRangeYFloat(float min, float max, float step);
  HRESULT SetValueX(float value);
  HRESULT SetValueXInt(std::int32_t value);
  HRESULT SetValueY(float value);
  float GetValueX() const { return minX_ + (maxX_ - minX_) * normX_; }
  float GetValueY() const { return minY_ + (maxY_ - minY_) * normY_; }
  // Halves away from zero.
  std::int32_t GetValueXRounded() const;
  // This frame's status bits. (Not GetFlags: that name is the job's flags, which the root reads.)
  std::uint32_t GetStatus() const { return status_; }
  const float* GetKnobPosition() { return knob_->GetPosition(); }
  // Moves by count steps plus fine fine steps on the direction's axis.
  HRESULT MoveByDirection(std::int32_t direction, std::int32_t count, std::int32_t fine);
  // Places the knob and writes the knob's and bar's state names; runs every frame.
  void UpdateAppearance();

 private:
  void Recompute();
  void BeginDrag(bool byPointer, std::int32_t buttonFlags);
  void EndDrag();
  void CancelDrag();
  void LockFocus(bool lock);
  bool LocalPointer(IKMouse* mouse, float* local);
  bool PointerInside(IKMouse* mouse);
  void FollowPointer(IKMouse* mouse);
  void KeySteps(IKInput* input);

  enum class QuickEnd : std::uint8_t { kNone, kReleased, kCut };

  ref_ptr<IKSpriteParts> bar_;
  ref_ptr<IKSpriteParts> knob_;
  bool fineWithShift_;
  std::int32_t knobX_ = 0, knobY_ = 0;
  std::uint32_t status_ = 0;
  std::uint32_t previousStatus_ = 0;
  float normX_ = 0, normY_ = 0;
  float savedX_ = 0, savedY_ = 0;
  KivoRect track_ = {0, 0, 0, 0};
  std::int32_t knobWidth_ = 0, knobHeight_ = 0;
  bool hasX_ = false, hasY_ = false;
  float minX_ = 0, maxX_ = 0, stepX_ = 0, fineStepX_ = 0;
  float minY_ = 0, maxY_ = 0, stepY_ = 0, fineStepY_ = 0;
  float valueX_ = 0, valueY_ = 0;
  bool dragging_ = false;
  bool dragByPointer_ = false;
  QuickEnd quickEnd_ = QuickEnd::kNone;
};
