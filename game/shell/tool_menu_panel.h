#pragma once
// ToolMenuPanel: one strip of the tool menu at the screen's right edge. A base strip with a
// column of buttons stacked to its right; the panel rests almost hidden (only the strip shows),
// slides fully open, slides back, fades out downwards when hidden and slides in again when shown.
//
// Phases (the phase counter's state): 0 hidden, 3 coming in, 1 at rest, 4 opening, 2 open,
// 5 closing, 6 fading out. The owner asks through Open, Close, Show and Hide; a request made
// while the panel moves (phases 3-6) waits until the move ends. Only in the open phase are the
// buttons unmarked (and only while suppress is off), so they take the pointer there alone.
#include <cstdint>
#include <vector>

#include "engine/graphics/core/ui_sprite.h"
#include "engine/graphics/widgets/basic_button.h"
#include "engine/runtime/object/ref_ptr.h"
#include "engine/runtime/services/counter.h"
#include "game/shell/parts_button.h"

class ToolMenuPanel final : public KivoUISprite {
 public:
  static constexpr std::int32_t kHiddenOffset = 247, kPeekOffset = 184;
  enum Phase : std::int32_t {
    kPhaseHidden = 0,
    kPhaseAtRest = 1,
    kPhaseOpen = 2,
    kPhaseComingIn = 3,
    kPhaseOpening = 4,
    kPhaseClosing = 5,
    kPhaseFadingOut = 6,
  };
  enum Request : std::int32_t { kNoRequest = 0, kOpen = 1, kClose = 2, kHide = 3, kShow = 4 };

  // The open panel's position.
  ToolMenuPanel(std::int32_t shownX, std::int32_t shownY);
  ~ToolMenuPanel() override = default;

  // Lays the buttons out below each other right of the base strip; phase 0, counter 0.
  HRESULT OnAttach() override;
  // The phase step.
  HRESULT Update() override;

  void Open() { request_ = kOpen; }
  void Close() { request_ = kClose; }
  void Show() { request_ = kShow; }
  void Hide() { request_ = kHide; }
  // At rest: the pointer moved in this frame and lies over the panel. Open: it lies over the
  // panel. Otherwise false.
  bool IsHovered();
  // The key of the first button that is on, else 0.
  std::int32_t GetOnKey() const;

  // Makes a latching button over the parts sprite and appends it (key 0: always disabled).
  void AddButton(std::int32_t key, PartsButton* parts);
  // The base strip, shown "off".
  void SetBase(PartsButton* parts);
  void EnableKey(std::int32_t key, bool enable);
  // Remembered only when a button has the key; it gets the focus once the panel is open.
  void SetSelectedKey(std::int32_t key);
  std::int32_t GetFocusedKey();
  void TurnOffAll();
  // Arrow-key links up and down between the buttons, or none.
  void SetNavigationAll(bool on);
  void SetSuppress(bool on) { suppress_ = on; }

  std::int32_t GetPhase() const { return phase_.GetState(); }
  std::int32_t GetRequest() const { return request_; }
  std::int32_t ShownX() const { return shownX_; }
  std::int32_t ShownY() const { return shownY_; }
  // The button of a key, or null.
  KivoBasicButton* ButtonOf(std::int32_t key) const;
  KivoBasicButton* ButtonAt(std::size_t i) const { return i < buttons_.size() ? buttons_[i].button.Get() : nullptr; }
  std::int32_t KeyAt(std::size_t i) const { return i < buttons_.size() ? buttons_[i].key : 0; }
  std::size_t ButtonCount() const { return buttons_.size(); }
  PartsButton* BaseStrip() const { return base_.Get(); }

 private:
  struct Button {
    std::int32_t key = 0;
    ref_ptr<PartsButton> parts;
    ref_ptr<KivoBasicButton> button;
    std::int32_t x = 0;
    std::int32_t y = 0;
  };

  void EnterPhase(std::int32_t phase) { phase_.Set(0, phase); }
  void PlaceAt(std::int32_t offsetX, std::int32_t offsetY);

  std::int32_t request_ = kNoRequest;
  KivoTimeCounter phase_;
  ref_ptr<PartsButton> base_;
  bool suppress_ = false;
  std::int32_t selectedKey_ = 0;
  std::vector<Button> buttons_;
  std::int32_t shownX_;
  std::int32_t shownY_;
};
