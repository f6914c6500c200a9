/*
 * Builds one slot of the save list. A numbered slot shows its number; then the slot shows either a
 * four-state picture with thumbnail, date and chapter title, or the empty-slot picture. Whether
 * the file exists is checked again against the disk when the slot is built. Update runs each frame
 * and turns the list item's states into the parts' state string, hiding the item's frame and veil
 * so that only the parts show focus. FormatSaveDate formats a file time as month, day, hour and
 * minute.
 */
#include "game/screens/save_slot_button.h"

#include <algorithm>
#include <cstdio>

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/image/bg_info.h"
#include "engine/graphics/text/text_sprite.h"
#include "engine/interfaces/ids.h"
#include "game/screens/digit_sprite.h"
#include "game/shell/common_window.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/parts_button.h"
#include "game/shell/text_styles.h"
#include "platform/dir_list.h"

namespace {

constexpr std::int32_t kImageMode = 5;
constexpr char kEmptySlotPicture[] = "pic/parts/save/data_non.lyr";
constexpr char kDigitPicture[] = "pic/parts/save/dig_s.lyr";
constexpr char kChapterTitleKey[] = "/chaptor/title";
constexpr std::int32_t kDigitPitch = 10;
constexpr std::int32_t kSlotDigits = 2;
constexpr std::int32_t kLinePitchGap = 10;
constexpr std::int32_t kPartsPriority = 0;
constexpr std::int32_t kDetailPriority = 5;

// A text sprite of the slot's style at the layer rectangle, showing the text at once.
ref_ptr<KivoTextSprite> SlotText(const KivoRect& at, const std::string& text) {
  // Like the info panel's text sprites, but with no margins, the medium font and the default ruby
  // set.
  ref_ptr<KivoTextSprite> sprite(new KivoTextSprite());
  sprite->SetPosition(at.x0, at.y0, 0);
  sprite->SetSize(at.x1 - at.x0, at.y1 - at.y0);
  KivoTextFontInfo font;
  font.Set(font_set::MediumLight, kivo_id::FontSet_DefaultRuby, 0, kLinePitchGap);
  sprite->SetFontInfo(font);
  sprite->SetMargins(0, 0, 0, 0);
  sprite->SaveDefaultAttrib();
  // The text is data, never a format.
  sprite->SetTextF("%s", text.c_str());
  sprite->ShowAll();
  return sprite;
}

}  // namespace

std::string FormatSaveDate(std::uint64_t fileTime) {
  plat::LocalDateTime t;
  // A time that cannot be converted gives an empty date line.
  if (!plat::FileTimeToLocalTime(fileTime, &t)) return std::string();
  char text[64];
  // "%-02d" left-aligns the month in two places; the zero flag is ignored beside "-", as the
  // product's own format has it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
  std::snprintf(text, sizeof text, "%-02d月%02d日%02d時%02d分", t.month, t.day, t.hour, t.minute);
#pragma GCC diagnostic pop
  return text;
}

SaveSlotButton::SaveSlotButton(IKBg* slotPicture, const SaveDataRecord& record, const ref_ptr<ZoomFrame>& selectFrame,
                               const ref_ptr<ZoomFrame>& confirmFrame)
    : SelectListItem(selectFrame, confirmFrame), exists_(record.exists) {
  std::uint64_t lastWrite = 0;
  // A file gone since its read shows as an empty slot.
  if (!plat::FileTime(record.fileName.c_str(), &lastWrite)) exists_ = false;
  KivoBgInfo info(slotPicture);

  // Group saves have slot number 0 and get no number sprite.
  if (record.slotNumber != 0) {
    number_ = ref_ptr<NumberSprite>(new NumberSprite(MakeDigitFactory().Get(), kDigitPicture, 0, 0));
    number_->SetAlignment(0);
    number_->SetSpacing(kDigitPitch, 0);
    number_->SetMaxDigits(kSlotDigits);
    const KivoRect at = LayerRect(info, "%num", 0);
    number_->SetSize(at.x1 - at.x0, at.y1 - at.y0);
    number_->SetPositionF(static_cast<float>(at.x0), static_cast<float>(at.y0), 0);
    number_->SetValue(record.slotNumber, /*animate=*/false);
    AddChild(number_.Get(), kDetailPriority);
  }

  if (exists_) {
    // Frames 0 to 3 of the slot picture serve the four state strings that Update sets.
    parts_ = ref_ptr<IKSpriteParts>(new PartsButton(slotPicture, 0, FrameTable{0, 1, 2, 3, -1, -1}, true));
    AddChild(parts_.Get(), kPartsPriority);

    const KivoRect thumb = LayerRect(info, "%thumb", 0);
    const std::int32_t tw = thumb.x1 - thumb.x0, th = thumb.y1 - thumb.y0;
    // A missing thumbnail leaves the blank image of the right size.
    ref_ptr<IKBg> image = CreateBg(tw, th, 0, 0);
    if (image && record.thumbnail) {
      std::int32_t w = 0, h = 0;
      record.thumbnail->GetSize(&w, &h);
      const KivoRect part{0, 0, std::min(w, tw), std::min(h, th)};
      if (part.x1 > 0 && part.y1 > 0) image->Blt(record.thumbnail.Get(), 0, 0, 255, &part, nullptr, nullptr);
    }
    thumbnail_ = CreateSpriteBg();
    if (thumbnail_) {
      if (image) thumbnail_->SetImage(image.Get());
      thumbnail_->SetPosition(thumb.x0, thumb.y0, 0);
      AddChild(thumbnail_.Get(), kDetailPriority);
    }

    dateText_ = FormatSaveDate(lastWrite);
    date_ = SlotText(LayerRect(info, "%info", 0), dateText_);
    AddChild(date_.Get(), kDetailPriority);
    // A record without info, or a node without the key, gives an empty title.
    IKCDBDataString* title = record.info ? record.info->GetOrCreateString(kChapterTitleKey) : nullptr;
    titleText_ = title ? title->Get() : "";
    title_ = SlotText(LayerRect(info, "%info", 1), titleText_);
    AddChild(title_.Get(), kDetailPriority);
  } else {
    ref_ptr<IKBg> empty = LoadImage(kEmptySlotPicture, kImageMode);
    // The empty slot uses a single picture, yet Update still sets the same state strings on it.
    parts_ = ref_ptr<IKSpriteParts>(new SimplePartsButton(empty.Get(), 0, true));
    AddChild(parts_.Get(), kPartsPriority);
  }
}

SaveSlotButton::~SaveSlotButton() {
  // Detaches the slot's children, leaving the list item's own parts to its base class.
  for (IKJob* child : {static_cast<IKJob*>(parts_.Get()), static_cast<IKJob*>(number_.Get()),
                       static_cast<IKJob*>(thumbnail_.Get()), static_cast<IKJob*>(date_.Get()),
                       static_cast<IKJob*>(title_.Get())})
    if (child) child->Detach();
}

HRESULT SaveSlotButton::Update() {
  // The list item's frame is hidden on every update, so the parts' focus state is all that shows
  // focus.
  if (IKSpriteBg* frame = FrameSprite()) frame->SetVisible(0);
  // A disabled slot keeps whatever state its parts last had.
  if (HasState("disable")) return S_OK;
  if (parts_) {
    const bool focus = HasState("focus");
    const bool chosen = HasState("confirm") || HasState("select");
    // Confirm and select both count as chosen: focus plus chosen gives "on|focus", focus alone
    // "off|focus", chosen alone "on", neither "off".
    parts_->SetStates(focus ? (chosen ? "on|focus" : "off|focus") : (chosen ? "on" : "off"));
  }
  // The veil is hidden too, but only when the slot is not disabled.
  if (IKSpriteBox* veil = Veil()) veil->SetVisible(0);
  return S_OK;
}
