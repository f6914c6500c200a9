#pragma once
// KivoBasicButton: the engine's ready-made button. It shows its state through a parts sprite
// child whose state names it sets each frame: "on" or "off", then "|disable" or "|focus".
#include "engine/graphics/widgets/ui_button.h"
#include "engine/interfaces/sprite_parts.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoBasicButton : public KivoUIButton {
 public:
  // With parts, the button takes the parts sprite's size.
  KivoBasicButton(IKSpriteParts* parts, std::int32_t type, bool actOnRelease);
  ~KivoBasicButton() override = default;

  // Detaches and lets go of the old parts sprite; the new one (null for none) starts as "off",
  // becomes the child at priority 0 and gives the button its size.
  virtual HRESULT SetParts(IKSpriteParts* parts);
  virtual IKSpriteParts* GetParts() { return parts_.Get(); }  // lent
  HRESULT UpdateAppearance() override;

 private:
  ref_ptr<IKSpriteParts> parts_;
};
