#pragma once
// KivoUIButton: turns a UI sprite's per-frame input into button behaviour. A press comes from
// mouse button 0 over the button or from the decide key while it has the focus; it ends in a
// click (released over the button, or by key) or a cancel (released elsewhere, the cancel key,
// the capture lost). The value follows the type: a latch turns on and stays on, a toggle flips,
// a momentary button is on for exactly one frame. Each frame leaves a status word for the owner;
// a press locks the root's focus on the button until it ends.
#include <cstdint>

#include "engine/graphics/core/ui_sprite.h"

class KivoUIButton : public KivoUISprite {
 public:
  enum : std::int32_t { kLatch = 0, kToggle = 1, kMomentary = 2 };

  // Status bits of a frame.
  enum : std::uint32_t {
    kOn = 0x1,
    kPressing = 0x2,
    kDisabled = 0x4,
    kMarked = 0x8,            // marked, or outside the root's focus scope
    kFocused = 0x10,
    kPressBegan = 0x100,
    kPressEnded = 0x200,      // a click unless kCancelled is set too
    kCancelled = 0x400,       // always with kPressEnded
    kFocusArrived = 0x1000,
    kFocusLeft = 0x2000,
    kChanged = 0x4000,        // latch and momentary: turned on; toggle: turned on or off
  };

  KivoUIButton(std::int32_t type, bool actOnRelease);
  ~KivoUIButton() override = default;

  HRESULT OnAttach() override;
  HRESULT OnDetach() override;
  bool UpdateInput(std::uint32_t state, IKMouse* mouse, IKInput* input) override;

  virtual HRESULT SetType(std::int32_t type, bool actOnRelease);
  // Either output may be null.
  virtual HRESULT GetType(std::int32_t* type, bool* actOnRelease);
  // Called at the end of every UpdateInput.
  virtual HRESULT UpdateAppearance() { return S_OK; }
  virtual HRESULT OnFocusEnter() { return S_OK; }
  virtual HRESULT OnFocusLeave() { return S_OK; }
  virtual HRESULT OnPress() { return S_OK; }
  virtual HRESULT OnRelease(bool /*cancelled*/) { return S_OK; }
  // The value changed through a click or SetOn.
  virtual HRESULT OnChanged() { return S_OK; }

  // Turning a latch or momentary button off this way calls no OnChanged.
  void SetOn(bool on);
  bool IsOn() const { return on_; }
  // Applies a click by type.
  void Click();
  std::uint32_t GetStatus() const { return status_; }

 private:
  // How a pointer press whose first frame already ended must finish in the next frame.
  enum class QuickEnd : std::uint8_t { kNone, kReleased, kCut };

  void BeginPress(bool byPointer, std::int32_t buttonFlags);
  void EndAsClick();
  void Cancel();
  void LockFocus(bool lock);
  bool PointerOver(IKMouse* mouse);
  bool CheckType();

  bool on_ = false;
  bool pressing_ = false;
  bool byPointer_ = false;
  std::int32_t type_;
  bool actOnRelease_;
  std::uint32_t previousStatus_ = 0;
  std::uint32_t status_ = 0;
  QuickEnd quickEnd_ = QuickEnd::kNone;
  bool reportedType_ = false;  // a bad type is reported once, not every frame
};
