#pragma once
// Plain windows for the page presenter where the game's own are not wanted: a text window and a
// choice menu drawn from boxes and text sprites in the engine's default font sets, with no
// picture of their own. The scenario tool shows pages through them, and the presenter's tests
// drive them. Both open and close with 200 ms opacity fades.
//
// Main thread only; the font maker with the default font sets must be published before one is
// made. Texts from data are shown literally (never a format).
#include <cstdint>
#include <string>
#include <vector>

#include "adv/scene/adv_windows.h"
#include "engine/graphics/text/text_sprite.h"
#include "engine/graphics/widgets/basic_button.h"
#include "engine/interfaces/sprite_box.h"
#include "game/shell/common_window.h"

// The text window: a translucent pane along the bottom of the screen with the text, a smaller
// pane above it for the speaker's name, and a blinking box as the wait mark. "text_effect" is the
// text's character-by-character reveal; SkipEffect shows the rest at once.
class PlainTextWindow final : public CommonWindowOf<IAdvTextWindow> {
 public:
  // Where the panes sit on the 800 x 600 screen.
  static constexpr KivoRect kTextPane{40, 400, 760, 584};
  static constexpr KivoRect kNamePane{40, 360, 300, 396};
  // Milliseconds per character of the reveal for a full-width character.
  static constexpr std::int32_t kRevealSpeed = 40;

  PlainTextWindow();
  ~PlainTextWindow() override;

  HRESULT OnAttach() override;
  HRESULT Update() override;
  void UpdateEffect(std::int32_t elapsedMs) override;

  using CommonWindowOf<IAdvTextWindow>::SetName;
  void SetName(const char* name, const char* trueName) override;
  HRESULT SetText(const char* text) override;
  void Clear() override;
  void SetWaitMark(bool on) override;
  bool NameFits() override;
  bool TextFits() override;

  // For tests and the tool: the shown texts' sprites.
  KivoTextSprite* TextSprite() { return text_.Get(); }
  KivoTextSprite* NameSprite() { return name_.Get(); }
  bool WaitMarkOn() const { return waitMark_; }

 private:
  ref_ptr<IKSpriteBox> textPane_;
  ref_ptr<IKSpriteBox> namePane_;
  ref_ptr<IKSpriteBox> mark_;
  ref_ptr<KivoTextSprite> text_;
  ref_ptr<KivoTextSprite> name_;
  bool waitMark_ = false;
  KivoTimeCounter blink_;
};

// The choice menu: one button per shown item of the menu node, in "menu_info/order", stacked in
// the middle of the screen. The pointer, or the arrow keys and decide, pick an item, whose id is
// written to "result/id". A menu with no item shown counts as decided at once (nothing could
// ever be picked); the interpreter then finds no result.
class PlainChoiceMenu final : public CommonWindowOf<IAdvChoiceMenu> {
 public:
  static constexpr std::int32_t kItemWidth = 520;
  static constexpr std::int32_t kItemHeight = 44;
  static constexpr std::int32_t kItemGap = 12;

  PlainChoiceMenu();
  ~PlainChoiceMenu() override;

  HRESULT OnAttach() override;
  void UpdateEffect(std::int32_t elapsedMs) override;

  HRESULT Build(IKCDBNode* menuNode) override;
  bool IsDecided() override { return decided_; }

  std::size_t ItemCount() const { return items_.size(); }
  // The screen rectangle of item n (0 from the top); empty out of range.
  KivoRect ItemRect(std::size_t n) const;

 private:
  struct Item {
    std::int32_t id = 0;
    ref_ptr<KivoBasicButton> button;
  };

  ref_ptr<IKCDBNode> menu_;
  std::vector<Item> items_;
  bool decided_ = false;
};
