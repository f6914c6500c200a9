#pragma once
// SaveSlotButton: one slot of the save and load screen, an item of its slot list. A slot whose
// file was read shows the slot picture "pic/parts/save/data.lyr" (cells off, on, off + focus,
// on + focus) with the save's thumbnail, its date and its chapter title; any other slot shows
// "pic/parts/save/data_non.lyr". Numbered slots show their number in small digits; slots of a
// save group have none. The list's own frames are never shown on a slot.
#include <cstdint>
#include <string>

#include "engine/interfaces/bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/screens/save_records.h"
#include "game/shell/number_sprite.h"
#include "game/shell/select_list_item.h"

#include "engine/graphics/text/text_sprite.h"

// The slot date of a file time, in local time: "%-02d月%02d日%02d時%02d分" (January the 5th, 9:07
// gives "1 月05日09時07分"). Empty when the time cannot be represented.
std::string FormatSaveDate(std::uint64_t fileTime);

class SaveSlotButton : public SelectListItem {
 public:
  // The record is read here (its file looked up again for the date); the button keeps no
  // reference to it.
  SaveSlotButton(IKBg* slotPicture, const SaveDataRecord& record, const ref_ptr<ZoomFrame>& selectFrame,
                 const ref_ptr<ZoomFrame>& confirmFrame);
  ~SaveSlotButton() override;

  // The slot picture's cell by the item's states; a disabled slot keeps its look.
  HRESULT Update() override;

  // Read-outs for owners and tests (lent; null where the slot has none).
  bool ShowsSave() const { return exists_; }
  IKSpriteParts* Parts() { return parts_.Get(); }
  NumberSprite* Number() { return number_.Get(); }
  IKSpriteBg* Thumbnail() { return thumbnail_.Get(); }
  KivoTextSprite* DateText() { return date_.Get(); }
  KivoTextSprite* TitleText() { return title_.Get(); }
  const std::string& Date() const { return dateText_; }
  const std::string& ChapterTitle() const { return titleText_; }

 private:
  bool exists_ = false;
  ref_ptr<IKSpriteParts> parts_;
  ref_ptr<NumberSprite> number_;
  ref_ptr<IKSpriteBg> thumbnail_;
  ref_ptr<KivoTextSprite> date_;
  ref_ptr<KivoTextSprite> title_;
  std::string dateText_, titleText_;
};
