#pragma once
// TextWindowPart: a plate of the text frame (the name plate, the role plate). A picture with an
// optional text over it; "open" slides both up by 30 px over 160 ms, "close" slides them down
// over 100 ms and hides them. The part clips both to its own area, so the plate seems to rise out
// of the frame below it. The plate's visibility and opacity are its picture's: the text keeps
// its own, so a translucent window still shows opaque text.
#include <cstdint>

#include "engine/graphics/text/text_sprite.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/shell/common_window.h"

class TextWindowPart final : public CommonWindow {
 public:
  // How far the plate slides, and the two durations.
  static constexpr std::int32_t kSlide = 30;
  static constexpr std::int32_t kOpenMs = 160;
  static constexpr std::int32_t kCloseMs = 100;

  TextWindowPart();
  ~TextWindowPart() override;

  // Forwarded to the picture sprite.
  HRESULT SetVisible(std::uint8_t visible) override;
  HRESULT SetOpacity(std::uint8_t opacity) override;

  // The picture shows instance index of the picture's layer (a missing picture or layer shows
  // nothing at 0 x 0); the part takes its size and clips picture and text to it.
  void SetPicture(IKBg* picture, const char* layer, std::int32_t index);
  // The text joins the part at offset (x, y), clipped to the part.
  void SetTextSprite(KivoTextSprite* text, std::int32_t x, std::int32_t y);
  // Requests "open" unless the part is open already (a running effect is dropped first).
  void Open();
  // Requests "close" when the part is open.
  void Close();
  bool IsOpen() const { return open_ != 0; }

  void UpdateEffect(std::int32_t elapsedMs) override;

  IKSpriteBg* Picture() const { return picture_.Get(); }
  KivoTextSprite* Text() const { return text_.Get(); }

 private:
  void Place(std::int32_t d, bool textShown);
  void ClipToPart();

  ref_ptr<IKSpriteBg> picture_;
  ref_ptr<KivoTextSprite> text_;
  std::int32_t textX_ = 0;
  std::int32_t textY_ = 0;
  std::uint8_t open_ = 0;
};
