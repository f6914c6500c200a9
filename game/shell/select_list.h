#pragma once
// SelectList: a list whose items show a picture framed by their state (SelectListItem), with a
// frame around the whole list while it has the focus. The frames come from the pictures
// "parts/bas/pt_focuslist.lyr", "parts/bas/pt_confirm.lyr" and "parts/bas/pt_select.lyr".
#include "engine/interfaces/bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/shell/focus_frame_sprite.h"
#include "game/shell/list_widget.h"
#include "game/shell/zoom_frame.h"

class SelectList : public ListWidget {
 public:
  // As ListWidget's; loads the three frame pictures (one that cannot be loaded frames nothing).
  SelectList(const KivoSize* cellSize, std::int32_t columns);
  ~SelectList() override;

  // Shows the focus frame, at the list's size, while the list has the focus.
  HRESULT Update() override;
  ref_ptr<IKSpriteParts> CreateItemSprite(std::int32_t index, IKBg* image, const KivoSize& size) override;

  // Replaces the three frames; a null picture frames nothing. 0.
  virtual HRESULT BuildFrames(IKBg* selectPicture, IKBg* confirmPicture, IKBg* focusPicture);

  FocusFrameSprite* GetFocusFrame() { return focusFrame_.Get(); }  // lent
  ZoomFrame* GetSelectFrame() { return selectFrame_.Get(); }
  ZoomFrame* GetConfirmFrame() { return confirmFrame_.Get(); }

 protected:
  // The shared frames as derived lists hand them to their own items.
  const ref_ptr<ZoomFrame>& SelectFrameRef() const { return selectFrame_; }
  const ref_ptr<ZoomFrame>& ConfirmFrameRef() const { return confirmFrame_; }

 private:
  ref_ptr<ZoomFrame> selectFrame_, confirmFrame_;
  ref_ptr<FocusFrameSprite> focusFrame_;
};
