#pragma once
// ConfigTextButton: the look of a configuration choice, a frame stretched to the button's size
// with a text centred over it. The picture's cells are, from the left: on, off, on + focus,
// off + focus, disabled on, disabled off. Each state of the button may draw the text in a style
// of its own (font sets and an offset); states without one borrow: 1, 2 and 3 take state 0's,
// 4 and 5 take state 3's.
#include <cstdint>
#include <map>
#include <string>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/interfaces/sprite_parts.h"
#include "engine/interfaces/unknown.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/shell/parts_button.h"

// The cells of the picture in the order of a PartsButton's frame table.
inline constexpr FrameTable kConfigTextButtonFrames = {1, 0, 3, 2, 5, 4};

// Style states.
enum ConfigTextState : std::int32_t {
  kTextOff = 0,
  kTextOffFocus = 1,
  kTextDisabled = 2,
  kTextOn = 3,
  kTextOnFocus = 4,
  kTextDisabledOn = 5,
};

struct ConfigTextStyle {
  GUID mainSet;
  GUID rubySet;
  ref_ptr<IKBg> image;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The style state for the state names of a parts sprite: "disable" gives 5 with "on", else 2;
// "on" gives 3, "off" 0, each plus 1 with "focus"; no name gives 0.
std::int32_t ConfigTextStateOf(IKSpriteParts* parts);

class ConfigTextButton final : public PartsButton {
 public:
  // Zoom mode on the picture's parts index; style state 0 starts with the default font sets.
  ConfigTextButton(IKBg* picture, std::int32_t partsIndex);
  ~ConfigTextButton() override = default;

  // The frame, then the text in the style of the present state, centred plus its offset.
  HRESULT Update() override;

  // Stores the font sets and offset under the state, entering it when missing (an image it holds
  // stays). 0.
  HRESULT SetStateStyle(std::int32_t state, std::int32_t x, std::int32_t y, const GUID& mainSet,
                        const GUID& rubySet);
  // Renders the text (margin 2, taken literally) for every style, then fills in the missing
  // states as copies. 0.
  HRESULT SetText(const char* text);

  // The style of a state, or null when it is missing (lent).
  const ConfigTextStyle* Style(std::int32_t state) const;
  IKSpriteBg* TextSprite() const { return text_.Get(); }
  const std::string& Text() const { return textShown_; }

 private:
  ref_ptr<IKSpriteBg> text_;
  std::map<std::int32_t, ConfigTextStyle> styles_;
  std::string textShown_;
};
