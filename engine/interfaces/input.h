#pragma once
// The keyboard (logical keys over bound virtual keys) and the mouse, both read once per frame.
// Operations are in table order.
#include <cstdint>

#include "engine/interfaces/unknown.h"
#include "platform/window.h"

struct IKWindow;

// State flags of a logical key.
enum : std::int32_t {
  KIVO_KEYSTATE_PRESSED = 0x001,   // went down this frame
  KIVO_KEYSTATE_RELEASED = 0x002,  // went up this frame
  KIVO_KEYSTATE_TRIGGER = 0x010,   // pressed this frame, or an auto-repeat fired
  KIVO_KEYSTATE_DOWN = 0x100,
};

// Logical keys of the default map beside 0-255 (each virtual key as itself).
enum : std::int32_t {
  KIVO_KEY_UP = 4096,
  KIVO_KEY_DOWN = 4097,
  KIVO_KEY_LEFT = 4098,
  KIVO_KEY_RIGHT = 4099,
  KIVO_KEY_DECIDE = 4101,
  KIVO_KEY_CANCEL = 4102,
};

// Virtual keys that stand for the wheel in the key map; no keyboard key uses them.
enum : std::int32_t {
  KIVO_VK_WHEEL_AWAY = 136,
  KIVO_VK_WHEEL_TOWARDS = 137,
};

// Button flags of a mouse button, one frame's worth.
enum : std::int32_t {
  KIVO_BUTTON_PRESSED = 0x01,
  KIVO_BUTTON_RELEASED = 0x02,
  KIVO_BUTTON_DOUBLE = 0x04,     // counts as a press
  KIVO_BUTTON_DOWN = 0x08,       // down at the end of the frame's collection
  KIVO_BUTTON_CANCELLED = 0x10,  // the press ended without a release of its own
};

struct IKInput : IUnknown {
  virtual HRESULT Attach(IKWindow* window) = 0;  // the keyboard needs no window
  virtual HRESULT ClearKeyMap() = 0;
  virtual HRESULT RemoveKey(std::int32_t key) = 0;
  // Adds the default map without removing anything first.
  virtual HRESULT ResetKeyMap() = 0;
  virtual HRESULT SetKeyRepeat(std::int32_t key, std::int32_t repeat) = 0;
  virtual HRESULT AddKeyBinding(std::int32_t key, std::int32_t vk) = 0;
  virtual HRESULT SetRepeatTiming(std::int32_t delayMs, std::int32_t intervalMs) = 0;
  // The queries answer 0 / false for a key without an entry and while suspended.
  virtual std::int32_t GetKeyState(std::int32_t key) = 0;
  virtual bool IsKeyTriggered(std::int32_t key) = 0;
  virtual std::int32_t GetKeyHoldTime(std::int32_t key) = 0;
  virtual bool IsAnyKeyPressed() = 0;
  virtual bool IsAnyKeyActive() = 0;
  // Overwrites the flags of an existing entry for the rest of the frame (consumes a key).
  virtual HRESULT SetKeyState(std::int32_t key, std::int32_t state) = 0;
  // Client coordinates taken at the last Update; two ints.
  virtual const std::int32_t* GetMousePos() = 0;
  virtual bool HasMouseMoved() = 0;
  // Every query answers 0 / false until the next Update.
  virtual void Suspend() = 0;
  virtual bool IsSuspended() = 0;
  // The per-frame poll; active is 1 while the application is in the foreground. Runs after the
  // mouse's Update, whose latched buttons and wheel it reads.
  virtual void Update(std::int32_t active) = 0;
  virtual ~IKInput() = default;
};

struct IKMouse : IUnknown {
  // With a window, the mouse listens to its messages; null lets go of it.
  virtual HRESULT Attach(IKWindow* window) = 0;
  // Takes ownership of the handle and deletes the one held before.
  virtual bool SetCursorBitmap(HBITMAP bitmap) = 0;
  virtual void SetFlag(std::uint8_t flag) = 0;
  virtual std::uint8_t GetSecondFlag() = 0;  // always 0
  virtual std::uint8_t GetFlag() = 0;
  // Client coordinates; glide moves the cursor there over 200 ms. Ignored while the user moves
  // the mouse, and for targets outside the client area or the screen.
  virtual void MoveCursor(std::int32_t x, std::int32_t y, bool glide) = 0;
  // GetButton answers 0 until the next Update.
  virtual void SuspendButtons() = 0;
  // Button 0 left, 1 right, 2 middle; 0 for other numbers.
  virtual std::int32_t GetButton(std::int32_t button) = 0;
  // Sum of the wheel deltas since the previous frame (120 a notch, positive away from the user).
  virtual std::int32_t GetWheel() = 0;
  // Client coordinates; two ints, (0, 0) without a window.
  virtual const std::int32_t* GetPos() = 0;
  virtual bool HasMoved() = 0;
  // The next Update reports a move.
  virtual void ForceMoved() = 0;
  // Milliseconds without movement before the cursor hides; 0 never hides.
  virtual void SetHideDelay(std::int32_t ms) = 0;
  virtual void ResetIdle() = 0;
  virtual void Update(std::int32_t active) = 0;  // active is ignored
  virtual ~IKMouse() = default;
};
