#pragma once
// KivoMultiRects: the areas to redraw in one frame, kept per grid cell (the union of everything
// added inside the cell) and handed out as rectangles, with horizontal neighbours of equal height
// merged into runs. Created with new, held by reference.
#include <cstdint>
#include <vector>

#include "engine/interfaces/sprite.h"
#include "engine/runtime/object/ref_count.h"

class KivoMultiRects final : public KivoRefObject<IKMultiRects> {
 public:
  KivoMultiRects();
  ~KivoMultiRects() override = default;

  HRESULT Clear() override;
  bool AddRect(const KivoRect* rect) override;
  HRESULT AddRects(IKMultiRects* other) override;
  bool AddQuad(const float (*points)[3]) override;
  bool AddRecord(const SpriteDrawState* state) override;
  std::int32_t GetCount() override;
  const KivoRect* GetRects() override;
  const KivoRect* GetBounds() override;
  HRESULT Setup(const KivoRect* bounds, const std::int32_t* cellSize) override;

 private:
  // A cell's state: empty, or holding the union of what was added inside it.
  static constexpr std::int16_t kCellEmpty = 0;
  static constexpr std::int16_t kCellHeld = 1;

  struct Cell {
    std::int16_t state = kCellEmpty;
    KivoRect rect = {0, 0, 0, 0};  // relative to the bounds' top-left corner
  };

  void Build();

  bool needsBuild_ = true;
  bool whole_ = false;
  KivoRect bounds_ = {0, 0, 0, 0};
  std::int32_t cellWidth_ = 0, cellHeight_ = 0;
  std::int32_t columns_ = 0, rows_ = 0;
  std::vector<Cell> cells_;
  std::vector<KivoRect> results_;
  KivoRect resultBounds_ = {0, 0, 0, 0};
};
