#pragma once
// WaitCursor: the animated mark at the end of a page that waits for the reader. Seven cells of
// "parts/frame/waitcur.lyr", 100 ms each, repeating every 700 ms from the cursor's making.
#include <cstdint>

#include "engine/graphics/core/sprite.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "engine/runtime/services/counter.h"

inline constexpr char kWaitCursorPath[] = "parts/frame/waitcur.lyr";

class WaitCursor final : public KivoSprite {
 public:
  static constexpr std::int32_t kCells = 7;
  static constexpr std::int32_t kCellMs = 100;

  WaitCursor();
  ~WaitCursor() override;

  // Shows the cell of the time since the cursor was made.
  HRESULT Update() override;

  // The cell for e ms: floor((e mod 700) / 100).
  static std::int32_t CellAt(std::int32_t elapsedMs);
  IKSpriteBg* Picture() const { return picture_.Get(); }

 private:
  KivoTimeCounter counter_;
  ref_ptr<IKSpriteBg> picture_;
};
