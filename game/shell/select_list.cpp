/*
 * Builds the list's three frames once at construction and hands the select and confirm frames,
 * shared, to every item sprite the list creates. The focus frame is a child of the list that
 * Update shows only while the list has the focus. BuildFrames may run again: it detaches the old
 * focus frame first, while items made earlier keep the select and confirm frames they were given.
 */
#include "game/shell/select_list.h"

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/select_list_item.h"

namespace {

constexpr std::int32_t kImageMode = 5;

// The picture, or an empty new image in its place.
ref_ptr<IKBg> OrEmpty(IKBg* picture) {
  // A picture that failed to load still gives the frame an image, an empty one.
  if (picture) return ref_ptr<IKBg>(picture);
  return KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
}

}  // namespace

SelectList::SelectList(const KivoSize* cellSize, std::int32_t columns) : ListWidget(cellSize, columns) {
  ref_ptr<IKBg> focus = LoadImage("parts/bas/pt_focuslist.lyr", kImageMode);
  ref_ptr<IKBg> confirm = LoadImage("parts/bas/pt_confirm.lyr", kImageMode);
  ref_ptr<IKBg> select = LoadImage("parts/bas/pt_select.lyr", kImageMode);
  // The arguments go in BuildFrames' order (select, confirm, focus), not the order the pictures
  // were loaded in.
  BuildFrames(select.Get(), confirm.Get(), focus.Get());
}

SelectList::~SelectList() {
  if (focusFrame_) focusFrame_->Detach();
}

HRESULT SelectList::BuildFrames(IKBg* selectPicture, IKBg* confirmPicture, IKBg* focusPicture) {
  // Without this detach, a second BuildFrames would leave the old focus frame among the list's
  // children.
  if (focusFrame_) focusFrame_->Detach();
  focusFrame_ = ref_ptr<FocusFrameSprite>(new FocusFrameSprite(OrEmpty(focusPicture).Get()));
  AddChild(focusFrame_.Get(), 10);
  // It starts hidden; Update sets its visibility every frame.
  focusFrame_->SetVisible(0);
  selectFrame_ = ref_ptr<ZoomFrame>(new ZoomFrame(OrEmpty(selectPicture).Get()));
  confirmFrame_ = ref_ptr<ZoomFrame>(new ZoomFrame(OrEmpty(confirmPicture).Get()));
  return S_OK;
}

HRESULT SelectList::Update() {
  if (HasFocus()) {
    // Resizing every frame keeps the focus frame matched to the list when the list's size changes.
    focusFrame_->SetSize(GetSize());
    focusFrame_->SetVisible(1);
  } else {
    focusFrame_->SetVisible(0);
  }
  return S_OK;
}

ref_ptr<IKSpriteParts> SelectList::CreateItemSprite(std::int32_t, IKBg* image, const KivoSize& size) {
  // The item keeps its own references to the current frames, so a later BuildFrames does not reach
  // it.
  ref_ptr<SelectListItem> item(new SelectListItem(selectFrame_, confirmFrame_));
  item->SetSize(size.cx, size.cy);
  item->SetImage(image);
  return ref_ptr<IKSpriteParts>(item.Get());
}
