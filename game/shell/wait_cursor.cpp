/*
 * Animates the wait cursor by selecting, every frame, the picture cell that matches the time
 * elapsed since construction. The counter starts in the constructor, and only the displayed cell
 * changes.
 */
#include "game/shell/wait_cursor.h"

#include "engine/graphics/core/sprite_bg_create.h"
#include "game/shell/frame_helpers.h"

WaitCursor::WaitCursor() : picture_(CreateSpriteBg()) {
  counter_.Set(0, 1);
  if (!picture_) return;
  ref_ptr<IKBg> image = LoadImage(kWaitCursorPath, 5);
  picture_->SetImage(image.Get());
  picture_->SetPosition(0, 0, 0);
  AddChild(picture_.Get(), 0);
}

WaitCursor::~WaitCursor() {
  if (picture_) picture_->Detach();
}

std::int32_t WaitCursor::CellAt(std::int32_t elapsedMs) {
  const std::int32_t cycle = kCells * kCellMs;
  std::int32_t e = elapsedMs % cycle;
  // Negative times wrap into the cycle too: -50 becomes 650, which is cell 6.
  if (e < 0) e += cycle;
  return e / kCellMs;
}

HRESULT WaitCursor::Update() {
  if (picture_) picture_->SelectCell(CellAt(counter_.Get()));
  return S_OK;
}
