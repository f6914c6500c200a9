/*
 * Builds the save screen's panel for the focused save from layer rectangles of the screen's
 * picture, then refills it for each save the screen hands in. The constructor creates and places
 * the frame, the number, the thumbnail and the two text sprites once. They are not attached there:
 * Show attaches any part that has no parent after filling it, and Show with a null node hides the
 * panel and detaches every part again. The destructor detaches whatever is still attached.
 */
#include "game/screens/save_info_panel.h"

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/image/bg_info.h"
#include "game/screens/digit_sprite.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/text_styles.h"

namespace {

constexpr std::int32_t kImageMode = 5;
constexpr char kFramePicture[] = "pic/parts/save/info_frm.lyr";
constexpr char kDigitPicture[] = "pic/parts/save/dig_l.lyr";
constexpr char kChapterTitleKey[] = "/chaptor/title";
constexpr char kPageTextKey[] = "page/text/text";
constexpr std::int32_t kDigitPitch = 15;
constexpr std::int32_t kDigits = 2;
constexpr std::int32_t kLineGap = 8;
constexpr std::int32_t kMargin = 4;

// Sizes the sprite to the rectangle, sets the main and ruby fonts with an 8-pixel line gap and a
// 4-pixel margin on every side, then stores this style as the sprite's default attributes.
ref_ptr<KivoTextSprite> PanelText(const KivoRect& at, const GUID& main, const GUID& ruby) {
  ref_ptr<KivoTextSprite> sprite(new KivoTextSprite());
  sprite->SetPosition(at.x0, at.y0, 0);
  sprite->SetSize(at.x1 - at.x0, at.y1 - at.y0);
  KivoTextFontInfo font;
  font.Set(main, ruby, 0, kLineGap);
  sprite->SetFontInfo(font);
  sprite->SetMargins(kMargin, kMargin, kMargin, kMargin);
  sprite->SaveDefaultAttrib();
  return sprite;
}

// Attaches only a part without a parent, so a second Show for another save never adds the same
// child twice; a null part is skipped.
void Adopt(KivoSprite* panel, IKJob* part) {
  if (part && !part->HasParent()) panel->AddChild(part, 0);
}

}  // namespace

SaveInfoPanel::SaveInfoPanel(IKBg* screenPicture) {
  KivoBgInfo info(screenPicture);
  frame_ = CreateSpriteBg();
  if (frame_) {
    ref_ptr<IKBg> picture = LoadImage(kFramePicture, kImageMode);
    if (picture) frame_->SetImage(picture.Get());
    const KivoRect at = LayerRect(info, "%info");
    frame_->SetPosition(at.x0, at.y0, 0);
  }

  // Up to two digits, 15 pixels apart, sized and placed by the "%info_num" layer.
  number_ = ref_ptr<NumberSprite>(new NumberSprite(MakeDigitFactory().Get(), kDigitPicture, 0, 0));
  number_->SetAlignment(0);
  number_->SetSpacing(kDigitPitch, 0);
  number_->SetMaxDigits(kDigits);
  const KivoRect num = LayerRect(info, "%info_num");
  number_->SetSize(num.x1 - num.x0, num.y1 - num.y0);
  number_->SetPositionF(static_cast<float>(num.x0), static_cast<float>(num.y0), 0);

  thumbnail_ = CreateSpriteBg();
  if (thumbnail_) {
    const KivoRect at = LayerRect(info, "%info_thumb");
    thumbnail_->SetPosition(at.x0, at.y0, 0);
  }

  title_ = PanelText(LayerRect(info, "%info_title"), font_set::MediumGlow, font_set::SmallLight);
  const KivoRect text = LayerRect(info, "%info_text");
  pageText_ = PanelText(text, font_set::SmallLight, font_set::SmallLight);
  // Clips to the same rectangle the sprite fills, so a long page text is cut at the layer's edge.
  pageText_->SetClipRect(&text);
}

SaveInfoPanel::~SaveInfoPanel() {
  for (IKJob* part : {static_cast<IKJob*>(frame_.Get()), static_cast<IKJob*>(number_.Get()),
                      static_cast<IKJob*>(thumbnail_.Get()), static_cast<IKJob*>(title_.Get()),
                      static_cast<IKJob*>(pageText_.Get())})
    if (part) part->Detach();
}

HRESULT SaveInfoPanel::Show(IKCDBNode* node, std::int32_t number, IKBg* thumbnail) {
  if (!node) {
    // Hiding keeps every part owned by the panel, so a later Show reattaches them through Adopt.
    SetVisible(0);
    for (IKJob* part : {static_cast<IKJob*>(frame_.Get()), static_cast<IKJob*>(number_.Get()),
                        static_cast<IKJob*>(thumbnail_.Get()), static_cast<IKJob*>(title_.Get()),
                        static_cast<IKJob*>(pageText_.Get())})
      if (part) part->Detach();
    // ShownNode returns null while the panel is hidden.
    node_.Release();
    return S_OK;
  }
  // Holds its own reference to the node for as long as it is shown.
  node_.Assign(node);
  SetVisible(1);
  if (frame_) frame_->SetVisible(1);
  // Group saves pass 0, which hides the digits instead of showing a zero.
  number_->SetVisible(number != 0 ? 1 : 0);
  if (number != 0) number_->SetValue(number, /*animate=*/false);
  if (thumbnail_) {
    // A null thumbnail clears the previous save's picture instead of leaving it on screen.
    if (thumbnail)
      thumbnail_->SetImage(thumbnail);
    else
      thumbnail_->SetImage(nullptr);
    thumbnail_->SetVisible(1);
  }
  // Both texts come from the save file: data, never a format.
  title_->Clear();
  // GetOrCreateString yields a string object even when the node lacks the key, so the Get call
  // always has an object to read.
  title_->SetTextF("%s", node->GetOrCreateString(kChapterTitleKey)->Get());
  title_->ShowAll();
  pageText_->Clear();
  pageText_->SetText(node->GetOrCreateString(kPageTextKey)->Get());
  pageText_->ShowAll();
  // Attaching after the filling means the parts never appear with the previous save's content.
  Adopt(this, frame_.Get());
  Adopt(this, number_.Get());
  Adopt(this, thumbnail_.Get());
  Adopt(this, title_.Get());
  Adopt(this, pageText_.Get());
  return S_OK;
}
