#pragma once
// ChoiceMenuItem: the face of one choice. Every cell of "pic/parts/frame/win_menu_base.lyr"
// stretched by its "%zoom" layer to the item's width is one look: 0 before the first state, 1
// off, 2 on, 3 off with the focus, 4 disabled (the text then at opacity 150). A picture with fewer
// cells shows its last one in place of a missing look; without a picture nothing is drawn. The
// text sits at the "%text" layer and is shown literally.
#include <cstdint>
#include <vector>

#include "engine/graphics/text/text_sprite.h"
#include "engine/graphics/widgets/sprite_parts.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"

inline constexpr char kChoiceItemPath[] = "pic/parts/frame/win_menu_base.lyr";

class ChoiceMenuItem final : public KivoSpriteParts {
 public:
  ChoiceMenuItem(const char* text, std::int32_t width);
  ~ChoiceMenuItem() override;

  // The state names, then the look they call for.
  HRESULT SetStates(const char* names) override;
  HRESULT AddStates(const char* names) override;
  HRESULT RemoveStates(const char* names) override;

  // The look shown now (-1: none could be shown).
  std::int32_t ShownPart() const { return shown_; }
  std::int32_t PartCount() const { return static_cast<std::int32_t>(parts_.size()); }
  KivoTextSprite* Text() const { return text_.Get(); }
  IKSpriteBg* Picture() const { return picture_.Get(); }

 private:
  void ApplyLook();
  void ShowPart(std::int32_t k);

  ref_ptr<IKSpriteBg> picture_;
  ref_ptr<KivoTextSprite> text_;
  std::vector<ref_ptr<IKBg>> parts_;
  std::int32_t shown_ = -1;
};
