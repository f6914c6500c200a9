/*
 * Builds a row's label as a text image placed against the row's current size, and reaches the
 * interpreter's global data for all config rows.
 */
#include "game/screens/config_row.h"

#include "adv/scenario/scenario.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/text/text_sprite.h"
#include "game/shell/frame_helpers.h"

HRESULT ConfigRow::SetLabel(const char* text, const GUID& mainSet, const GUID& rubySet) {
  if (label_) label_->Detach();
  label_ = CreateSpriteBg();
  if (!label_) return E_FAIL;
  ref_ptr<IKBg> image = ref_ptr<IKBg>::Adopt(CreateTextImage(text ? text : "", 10, mainSet, rubySet));
  std::int32_t iw = 0, ih = 0;
  if (image) {
    label_->SetImage(image.Get());
    image->GetSize(&iw, &ih);
  }
  const std::int32_t* size = GetSize();
  const std::int32_t w = size ? size[0] : 0, h = size ? size[1] : 0;
  // The row's size must be set before the label, or the label is placed as for a 0x0 row.
  label_->SetPosition(w - iw, (h - ih) / 2, 0);
  return AddChild(label_.Get(), 0);
}

IKCDBNode* ConfigGlobalData() {
  IKScenario* engine = GetAdvEngine();
  return engine ? engine->GetGlobalCDB() : nullptr;
}
