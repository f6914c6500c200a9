#pragma once
// SelectWindow: a small pop-up list of text items, one a line, in a frame stretched from
// "pic/parts/common/cmn_window.lyr" around the items (padded on the right to the widest). The
// focused item wears the frame "pic/parts/common/cmn_select.lyr", which pulses gently; the
// chosen item's frame blinks (150 ms off, 150 ms on) until the owner closes the window. Both
// run on a timer that starts at construction. Missing pictures give empty sprites; the items
// still work.
//
// Each frame runs the effect step first, then input and focus. The owner reads GetResult and
// the cancelled flag after each frame (cancel: the cancel key 4102 or the right button going
// down, or a left click outside the window, in that frame only).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/widgets/basic_button.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "engine/runtime/services/counter.h"
#include "game/shell/common_window.h"

inline constexpr char kSelectFramePath[] = "pic/parts/common/cmn_select.lyr";
// The engine's logical cancel key (Escape) and the mouse buttons as logical keys.
inline constexpr std::int32_t kCancelKey = 4102;
inline constexpr std::int32_t kLeftButtonKey = 1;
inline constexpr std::int32_t kRightButtonKey = 2;

class SelectWindow final : public CommonWindow {
 public:
  // Loads both pictures; job flags 0x7001.
  SelectWindow();
  ~SelectWindow() override = default;

  // Frames since open back to 0, then the build.
  HRESULT OnAttach() override;
  // "open" eases in over 100 ms; "close" holds 100 ms and eases out over 50 ms. Idle frames
  // give the initial item the focus on the second one. Then input and focus.
  void UpdateEffect(std::int32_t elapsedMs) override;

  // Lays the items out in the frame and sizes the window. It runs on attach; an owner that needs
  // the size before then may run it first.
  void Build();
  // Shown from the next build (on attach). A later item with the same id wins the id. 0.
  HRESULT AddItem(std::int32_t id, const char* text);
  HRESULT SetFontSets(const GUID& main, const GUID& ruby);
  // The item focused after the opening; an id that is not among the items is dropped. 0.
  HRESULT SetInitialItem(std::int32_t id);
  // The chosen item's id, or -1.
  std::int32_t GetResult() const { return chosen_; }
  // Set in a frame in which the player cancelled; the owner reads it after each frame.
  bool cancelled = false;

  std::int32_t FocusedItem() const { return focused_; }
  IKSpriteBg* Frame() const { return background_.Get(); }
  IKSpriteBg* FocusFrame() const { return focusFrame_.Get(); }
  // The button of a shown item by position, or null.
  KivoBasicButton* ItemButton(std::size_t i) const { return i < shown_.size() ? shown_[i].button.Get() : nullptr; }
  std::int32_t FrameTime() { return frameTimer_.Get(); }
  bool IsFrameTimerStarted() const { return frameTimer_.GetState() != 0; }

 private:
  struct Item {
    ref_ptr<KivoBasicButton> button;
    ref_ptr<IKBg> image;
    std::string text;
    std::int32_t id = -1;
  };

  void UpdateInputAndFocus();
  void UpdateFocusFrame();

  std::int32_t framesSinceOpen_ = 0;
  std::int32_t initialItem_ = -1;
  std::int32_t focused_ = -1;
  std::int32_t chosen_ = -1;
  std::map<std::int32_t, std::size_t> itemMap_;  // id -> index in shown_
  std::vector<Item> items_;
  std::vector<Item> shown_;
  ref_ptr<IKSpriteBg> background_;
  ref_ptr<IKSpriteBg> focusFrame_;
  ref_ptr<IKBg> windowPicture_;
  ref_ptr<IKBg> selectPicture_;
  KivoTimeCounter frameTimer_;
  GUID mainSet_;
  GUID rubySet_;
};

// The focus frame's scale at the frame timer's time for a frame of that width:
// (sin(t x 0.00314159) + 1) x (10 / width) + 1, a period of about 2000 ms and up to 20 pixels
// wider; 1 for a frame without width.
double SelectPulseScale(std::int32_t timeMs, std::int32_t width);

// The usual use: the window (items added, moved) in the root job at the priority, opened, then
// frames until an item is chosen or the player cancels, closed. The chosen id, or -1 when
// cancelled (or without a root job). The quit exception passes through, the window leaving the
// tree on the way.
std::int32_t RunSelectWindow(SelectWindow* window, std::int32_t priority);
