#pragma once
// MessageWindow and ShowMessage: a short text in a frame in the middle of the screen, shown
// modally until the player dismisses it (any key, or the "yes" button) or its time runs out.
//
// The frame "pic/parts/common/cmn_window.lyr" is stretched by its "%zoom" layer so that its
// "%text" area is exactly the text's size; the button (parts 5 of
// "pic/parts/common/cmn_buttons.lyr") keeps its "%yes" distance to the right and bottom edges. A
// missing picture gives an empty frame or button; the text still shows at the text's size.
#include <cstdint>

#include "engine/graphics/text/text_sprite.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "engine/runtime/services/counter.h"
#include "game/shell/common_button.h"
#include "game/shell/common_window.h"

inline constexpr char kMessageFramePath[] = "pic/parts/common/cmn_window.lyr";
inline constexpr char kCommonButtonsPath[] = "pic/parts/common/cmn_buttons.lyr";

class MessageWindow final : public CommonWindow {
 public:
  // Job flags: the common window's with 0x6000 (a barrier that stops the mouse below it).
  MessageWindow();
  ~MessageWindow() override = default;

  // Children: the frame at 0, the text at 1 (the button joined at 1 when it was made).
  HRESULT OnAttach() override;
  // "open" fades in over 300 ms and then starts the close timer; "close" fades out over 200 ms.
  void UpdateEffect(std::int32_t elapsedMs) override;

  // A new text sprite sized to the text (margins 5); the text is taken literally ("%%" shows
  // "%"). 0.
  HRESULT SetText(const char* text);
  // The text's two font sets (also given to a text made already). 0.
  HRESULT SetFontSets(const GUID& main, const GUID& ruby);
  // 1: one "yes" button; any other mode: none. Then the window is built. 0.
  HRESULT SetButtons(std::int32_t mode);
  // Milliseconds after the fade-in at which the message ends by itself; 0: never.
  void SetCloseAfter(std::int32_t ms) { closeAfter_ = ms; }
  // Checked once per pass of the wait: the close timer past its time (strictly), else the button
  // on (mode 1), else a key that went down in this frame (mode 0).
  bool IsDone();

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  KivoTextSprite* Text() const { return text_.Get(); }
  CommonButton* Button() const { return button_.Get(); }
  IKSpriteBg* Frame() const { return background_.Get(); }
  bool IsCloseTimerStarted() const { return closeTimer_.GetState() != 0; }

 private:
  void Build();

  ref_ptr<IKSpriteBg> background_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  ref_ptr<KivoTextSprite> text_;
  std::int32_t mode_ = 0;
  ref_ptr<CommonButton> button_;
  std::int32_t closeAfter_ = 0;
  KivoTimeCounter closeTimer_;
  GUID mainSet_;
  GUID rubySet_;
};

// Shows the text modally at (400 - w / 2, 260 - h / 2) in the root job at the priority: opens,
// waits (letting the scenario interpreter take pending requests each pass), closes. mode 1 adds
// the "yes" button and keys no longer end it; closeAfter 0 never ends by time. The quit
// exception passes through, the window leaving the tree on the way. 0, or E_FAIL without a root
// job.
HRESULT ShowMessage(const char* text, std::int32_t mode, std::int32_t closeAfter, std::int32_t priority);
