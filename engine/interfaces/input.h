#pragma once
// The keyboard (logical keys over bound virtual keys) and the mouse, both read once per frame.
//
// Contract
// - Main thread only. Each object latches its state in Update, once a frame (the mouse's first:
//   the keyboard reads the mouse's buttons and wheel); every query answers what the last Update
//   latched. Setters and key map edits act at once and answer S_OK; a new binding or timing is
//   first read by the next Update.
// - The keyboard finds the mouse and its time source (a counter) as named instances. A mouse made
//   while a root job is published adds its cursor-hiding job to that tree.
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
  virtual HRESULT Attach(IKWindow* window) = 0;  // the keyboard needs no window: ignored
  // Key map editing. A logical key's entry is made by SetKeyRepeat or AddKeyBinding when missing;
  // a binding is appended (a virtual key bound twice is still read once a frame). Only virtual
  // keys 0-255 that a game may poll (keys, buttons, the wheel) ever read as down.
  virtual HRESULT ClearKeyMap() = 0;
  virtual HRESULT RemoveKey(std::int32_t key) = 0;
  // Adds the default map without removing anything first.
  virtual HRESULT ResetKeyMap() = 0;
  // repeat 1: the key auto-repeats (KIVO_KEYSTATE_TRIGGER) after the delay, at the interval.
  virtual HRESULT SetKeyRepeat(std::int32_t key, std::int32_t repeat) = 0;
  virtual HRESULT AddKeyBinding(std::int32_t key, std::int32_t vk) = 0;
  virtual HRESULT SetRepeatTiming(std::int32_t delayMs, std::int32_t intervalMs) = 0;
  // The queries answer 0 / false for a key without an entry and while suspended.
  virtual std::int32_t GetKeyState(std::int32_t key) = 0;
  virtual bool IsKeyTriggered(std::int32_t key) = 0;
  virtual std::int32_t GetKeyHoldTime(std::int32_t key) = 0;  // ms since the press while down
  virtual bool IsAnyKeyPressed() = 0;  // some key went down in the last Update
  virtual bool IsAnyKeyActive() = 0;   // some key was down or released in it
  // Overwrites the flags of an existing entry for the rest of the frame (consumes a key);
  // nothing for a key without an entry.
  virtual HRESULT SetKeyState(std::int32_t key, std::int32_t state) = 0;
  // Client coordinates taken from the mouse at the last Update; two ints, lent.
  virtual const std::int32_t* GetMousePos() = 0;
  virtual bool HasMouseMoved() = 0;
  // Every key query answers 0 / false until the next Update.
  virtual void Suspend() = 0;
  virtual bool IsSuspended() = 0;
  // The per-frame poll, timed by the input time source's counter; active is 1 while the
  // application is in the foreground. No key reads as down while inactive and for 200 ms after.
  virtual void Update(std::int32_t active) = 0;
  virtual ~IKInput() = default;
};

struct IKMouse : IUnknown {
  // With a window (a reference held), the mouse listens to its button and wheel messages through
  // a callback and reads positions in its client area; null lets go of it. S_OK.
  virtual HRESULT Attach(IKWindow* window) = 0;
  // Takes ownership of the handle and deletes the one held before (and its own at the end). True.
  virtual bool SetCursorBitmap(HBITMAP bitmap) = 0;
  // A flag kept for the game (1 at start); the mouse does not read it.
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
  // Client coordinates of the last Update's position; two ints, lent, (0, 0) without a window.
  virtual const std::int32_t* GetPos() = 0;
  virtual bool HasMoved() = 0;  // moved by the user in the last Update
  // The next Update reports a move.
  virtual void ForceMoved() = 0;
  // Milliseconds without movement before the cursor blinks twice and hides; 0 never hides.
  // A new delay, and ResetIdle, restart the idle time.
  virtual void SetHideDelay(std::int32_t ms) = 0;
  virtual void ResetIdle() = 0;
  // Latches the buttons and wheel gathered since the last Update and polls the position.
  virtual void Update(std::int32_t active) = 0;  // active is ignored
  virtual ~IKMouse() = default;
};
