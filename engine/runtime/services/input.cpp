/*
 * Turns virtual-key reads into logical key states once a frame. The constructor fills the table of
 * pollable virtual keys and the default bindings. Update reads the time source, decides whether
 * polling is allowed after inactivity, refreshes the mouse position, and reads each bound virtual
 * key at most once. Advance then moves each entry's state. The getters only report what the last
 * Update stored, and they answer zero while the input is suspended.
 */
#include "engine/runtime/services/input.h"

#include "engine/interfaces/counter.h"
#include "engine/runtime/object/accessors.h"
#include "platform/window.h"

namespace {

// Below this long after the window was last inactive no key is polled, so that the keys that
// switched windows do not leak into the game.
constexpr std::uint32_t kInactiveGuardMs = 200;

struct DefaultBinding {
  std::int32_t key;
  std::int32_t vks[2];
};

constexpr DefaultBinding kDefaultKeys[] = {
    {KIVO_KEY_UP, {plat::VK_UP, plat::VK_NUMPAD0 + 8}},
    {KIVO_KEY_DOWN, {plat::VK_DOWN, plat::VK_NUMPAD0 + 2}},
    {KIVO_KEY_LEFT, {plat::VK_LEFT, plat::VK_NUMPAD0 + 4}},
    {KIVO_KEY_RIGHT, {plat::VK_RIGHT, plat::VK_NUMPAD0 + 6}},
    {KIVO_KEY_DECIDE, {plat::VK_RETURN, 0}},
    {KIVO_KEY_CANCEL, {plat::VK_ESCAPE, 0}},
};

}  // namespace

KivoInput::KivoInput() {
  auto allow = [this](int from, int to) {
    // Only virtual keys marked here are ever read. Bindings to any other code are skipped in
    // Update.
    for (int vk = from; vk <= to; ++vk) pollable_[static_cast<std::size_t>(vk)] = 1;
  };
  allow(1, 4);        // mouse buttons
  allow(8, 9);        // back, tab
  allow(12, 13);      // clear, return
  allow(16, 20);      // shift, control, menu, pause, capital
  allow(27, 27);      // escape
  allow(32, 41);      // space to select
  allow(43, 57);      // execute to delete, help, digits
  allow(65, 90);      // letters
  allow(96, 135);     // numeric pad, F1-F24
  allow(KIVO_VK_WHEEL_AWAY, KIVO_VK_WHEEL_TOWARDS);
  // The low byte of the scan result is the virtual key that types '-' on the current layout.
  pollable_[static_cast<std::uint8_t>(plat::VkKeyScan('-') & 0xFF)] = 1;
  ResetKeyMap();
}

KivoInput::KeyEntry& KivoInput::Entry(std::int32_t key) {
  // Creates the entry on first use, so setting repeat or adding a binding also registers the key.
  KeyEntry& e = keys_[key];
  e.key = key;
  return e;
}

const KivoInput::KeyEntry* KivoInput::Find(std::int32_t key) const {
  auto it = keys_.find(key);
  return it == keys_.end() ? nullptr : &it->second;
}

HRESULT KivoInput::ClearKeyMap() {
  keys_.clear();
  return S_OK;
}

HRESULT KivoInput::RemoveKey(std::int32_t key) {
  keys_.erase(key);
  return S_OK;
}

HRESULT KivoInput::ResetKeyMap() {
  // Logical keys 0 to 255 each bind the virtual key of the same number, and the named keys add
  // their alternatives. Bindings are appended, so calling this on a filled map adds duplicates
  // that are read only once.
  for (std::int32_t n = 0; n < 256; ++n) {
    SetKeyRepeat(n, 1);
    AddKeyBinding(n, n);
  }
  for (const DefaultBinding& d : kDefaultKeys) {
    SetKeyRepeat(d.key, 1);
    for (std::int32_t vk : d.vks)
      if (vk != 0) AddKeyBinding(d.key, vk);
  }
  return S_OK;
}

HRESULT KivoInput::SetKeyRepeat(std::int32_t key, std::int32_t repeat) {
  Entry(key).repeat = repeat;
  return S_OK;
}

HRESULT KivoInput::AddKeyBinding(std::int32_t key, std::int32_t vk) {
  Entry(key).vks.push_back(vk);
  return S_OK;
}

HRESULT KivoInput::SetRepeatTiming(std::int32_t delayMs, std::int32_t intervalMs) {
  repeatDelay_ = delayMs;
  repeatInterval_ = intervalMs;
  return S_OK;
}

std::int32_t KivoInput::GetKeyState(std::int32_t key) {
  const KeyEntry* e = Find(key);
  // Unknown keys and a suspended input both read as 0.
  return suspended_ || !e ? 0 : e->state;
}

bool KivoInput::IsKeyTriggered(std::int32_t key) { return (GetKeyState(key) & KIVO_KEYSTATE_TRIGGER) != 0; }

std::int32_t KivoInput::GetKeyHoldTime(std::int32_t key) {
  const KeyEntry* e = Find(key);
  if (suspended_ || !e || !e->down) return 0;
  // Unsigned subtraction, so a press before a counter wrap still gives the elapsed time.
  return static_cast<std::int32_t>(now_ - e->pressTime);
}

HRESULT KivoInput::SetKeyState(std::int32_t key, std::int32_t state) {
  auto it = keys_.find(key);
  // Only changes keys that already exist; an unknown key is left uncreated.
  if (it != keys_.end()) it->second.state = state;
  return S_OK;
}

std::int32_t KivoInput::ReadRaw(std::int32_t vk, bool polling, IKMouse* mouse) {
  if (!polling) {
    plat::GetAsyncKeyState(vk);  // drop the pressed-since-last-read bit gathered meanwhile
    return 0;
  }
  switch (vk) {
    case plat::VK_LBUTTON:
    case plat::VK_RBUTTON:
    case plat::VK_MBUTTON: {
      if (!mouse) return 0;
      const std::int32_t flags = mouse->GetButton(vk == plat::VK_LBUTTON ? 0 : vk == plat::VK_RBUTTON ? 1 : 2);
      // A button held or pressed this frame reads as held.
      std::int32_t raw = (flags & (KIVO_BUTTON_PRESSED | KIVO_BUTTON_DOWN)) ? 0x8000 : 0;
      if (flags & KIVO_BUTTON_RELEASED) raw = 1;  // a click within one frame still reads as down
      return raw;
    }
    case KIVO_VK_WHEEL_AWAY: return mouse && mouse->GetWheel() > 0 ? 0x8000 : 0;
    case KIVO_VK_WHEEL_TOWARDS: return mouse && mouse->GetWheel() < 0 ? 0x8000 : 0;
    // Widened from 16 bits, so the held bit is 0x8000 and the pressed-since-last-read bit is 1.
    default: return static_cast<std::uint16_t>(plat::GetAsyncKeyState(vk));
  }
}

void KivoInput::Advance(KeyEntry& e, bool down) {
  const bool was = e.down != 0;
  e.state = 0;
  if (was && down) {
    e.state = KIVO_KEYSTATE_DOWN;
    if (e.repeat == 1) {
      const std::uint32_t held = now_ - e.pressTime;
      // With delay 400 and interval 150, the first repeat comes when the key is held past 400 ms,
      // and the next past 550 ms.
      const std::int64_t due = static_cast<std::int64_t>(e.repeatCount) * repeatInterval_ + repeatDelay_;
      if (due < static_cast<std::int64_t>(held)) {
        e.state = KIVO_KEYSTATE_DOWN | KIVO_KEYSTATE_TRIGGER;
        if (e.repeatCount == 0) {
          e.repeatCount = 1;
        } else if (repeatInterval_ > 0) {
          // Repeats missed by slow frames are skipped, not made up.
          const std::uint32_t since = held - static_cast<std::uint32_t>(repeatDelay_);
          // For example, held 900 gives since 500, and 500/150 + 1 = 4. The next repeat is then
          // due past 4*150 + 400 = 1000 ms.
          e.repeatCount = static_cast<std::int32_t>(since / static_cast<std::uint32_t>(repeatInterval_) + 1);
        } else {
          ++e.repeatCount;  // no interval: a repeat every frame (and no division by zero)
        }
      }
    }
  } else if (was) {
    e.state = KIVO_KEYSTATE_RELEASED;
    e.repeatCount = 0;
    // A release also counts as activity this frame.
    anyActive_ = true;
  } else if (down) {
    e.state = KIVO_KEYSTATE_PRESSED | KIVO_KEYSTATE_TRIGGER | KIVO_KEYSTATE_DOWN;
    e.pressTime = now_;
    e.repeatCount = 0;
    anyPressed_ = true;
  }
  // Stored after the state is chosen, so the next frame compares against this frame's result.
  e.down = down ? 1 : 0;
}

void KivoInput::Update(std::int32_t active) {
  if (IKCounter* counter = GetCounter(kivo_id::IID_InputTimeSource))
    now_ = static_cast<std::uint32_t>(counter->Get());
  anyPressed_ = false;
  anyActive_ = false;
  suspended_ = false;
  // An inactive frame restarts the guard. If the window was last inactive at 900, keys are polled
  // again from 1100 onwards.
  if (active != 1) inactiveTime_ = now_;
  const bool polling = now_ - inactiveTime_ >= kInactiveGuardMs;

  IKMouse* mouse = GetMouse();
  prevMousePos_[0] = mousePos_[0];
  prevMousePos_[1] = mousePos_[1];
  if (mouse) {
    const std::int32_t* pos = mouse->GetPos();
    mousePos_[0] = pos[0];
    mousePos_[1] = pos[1];
  }
  // Without a mouse the position stays at its last value, so it reads as unmoved.
  mouseMoved_ = mousePos_[0] != prevMousePos_[0] || mousePos_[1] != prevMousePos_[1];

  // Every virtual key is read at most once a frame, however many logical keys bind it.
  std::array<std::int32_t, 256> raw{};
  std::array<bool, 256> read{};
  for (auto& [key, e] : keys_) {
    bool down = false;
    for (std::int32_t vk : e.vks) {
      // Out-of-range codes and codes not marked pollable are never read.
      if (vk < 0 || vk >= 256 || !pollable_[static_cast<std::size_t>(vk)]) continue;
      const auto i = static_cast<std::size_t>(vk);
      if (!read[i]) {
        raw[i] = ReadRaw(vk, polling, mouse);
        read[i] = true;
      }
      // Either the held bit or the low bit counts as down, so a press and release within one frame
      // is not lost.
      if (raw[i] & 0x8001) down = true;
    }
    // anyActive_ is also set inside Advance on a release.
    if (down) anyActive_ = true;
    Advance(e, down);
  }
}
