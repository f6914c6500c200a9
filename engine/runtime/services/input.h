#pragma once
// KivoInput: the keyboard as logical keys. Each logical key binds a list of virtual keys; once a
// frame Update polls them (the mouse buttons and the wheel through the mouse object) and moves
// every key through press, hold, auto-repeat and release.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/interfaces/input.h"
#include "engine/runtime/object/ref_count.h"

class KivoInput final : public KivoRefObject<IKInput> {
 public:
  KivoInput();
  ~KivoInput() override = default;

  HRESULT Attach(IKWindow*) override { return S_OK; }
  HRESULT ClearKeyMap() override;
  HRESULT RemoveKey(std::int32_t key) override;
  HRESULT ResetKeyMap() override;
  HRESULT SetKeyRepeat(std::int32_t key, std::int32_t repeat) override;
  HRESULT AddKeyBinding(std::int32_t key, std::int32_t vk) override;
  HRESULT SetRepeatTiming(std::int32_t delayMs, std::int32_t intervalMs) override;
  std::int32_t GetKeyState(std::int32_t key) override;
  bool IsKeyTriggered(std::int32_t key) override;
  std::int32_t GetKeyHoldTime(std::int32_t key) override;
  bool IsAnyKeyPressed() override { return !suspended_ && anyPressed_; }
  bool IsAnyKeyActive() override { return !suspended_ && anyActive_; }
  HRESULT SetKeyState(std::int32_t key, std::int32_t state) override;
  const std::int32_t* GetMousePos() override { return mousePos_; }
  bool HasMouseMoved() override { return mouseMoved_; }
  void Suspend() override { suspended_ = true; }
  bool IsSuspended() override { return suspended_; }
  void Update(std::int32_t active) override;

 private:
  struct KeyEntry {
    std::int32_t key = 0;
    std::vector<std::int32_t> vks;
    std::uint32_t pressTime = 0;
    std::int32_t down = 0;
    std::int32_t state = 0;
    std::int32_t repeat = 0;
    std::int32_t repeatCount = 0;
  };

  KeyEntry& Entry(std::int32_t key);
  const KeyEntry* Find(std::int32_t key) const;
  // One raw read of a virtual key for this frame (GetAsyncKeyState form).
  std::int32_t ReadRaw(std::int32_t vk, bool polling, IKMouse* mouse);
  void Advance(KeyEntry& e, bool down);

  std::unordered_map<std::int32_t, KeyEntry> keys_;
  std::int32_t repeatDelay_ = 400;
  std::int32_t repeatInterval_ = 150;
  std::array<std::uint8_t, 256> pollable_{};
  std::uint32_t now_ = 0;
  bool suspended_ = false;
  bool mouseMoved_ = false;
  std::int32_t mousePos_[2] = {0, 0};
  std::int32_t prevMousePos_[2] = {0, 0};
  bool anyPressed_ = false;
  bool anyActive_ = false;
  std::uint32_t inactiveTime_ = 0;
};
