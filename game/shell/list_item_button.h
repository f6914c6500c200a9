#pragma once
// ListItemButton: the list's default item sprite. Shows its picture centred, more or less opaque
// by the item's state names: the focused and confirmed item fully, an item without any state
// faintly.
#include <cstdint>

#include "engine/graphics/widgets/sprite_parts.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"

// The picture's opacity for the states held ("focus", "confirm", "select").
std::uint8_t ListItemOpacity(IKSpriteParts* parts);

class ListItemButton : public KivoSpriteParts {
 public:
  ListItemButton();
  ~ListItemButton() override;

  HRESULT Update() override;

  virtual HRESULT SetImage(IKBg* image);
  virtual IKBg* GetImage();  // lent
  IKSpriteBg* Inner() { return inner_.Get(); }

 private:
  ref_ptr<IKBg> image_;
  ref_ptr<IKSpriteBg> inner_;
};
