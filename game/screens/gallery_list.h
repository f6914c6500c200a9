#pragma once
// The two gallery grids: four-column lists whose items are thumbnail buttons made from the page's
// records. An item's index is the place of its record in the page's vector (the vector is shared
// with the list, so an item never outlives its record).
#include <cstdint>
#include <memory>
#include <vector>

#include "game/screens/gallery_rules.h"
#include "game/screens/thumb_button.h"
#include "game/shell/list_widget.h"

inline constexpr std::int32_t kGalleryColumns = 4;

class EventGalleryList final : public ListWidget {
 public:
  EventGalleryList(const KivoSize* cellSize, std::shared_ptr<const std::vector<EventRecord>> records);
  ~EventGalleryList() override = default;
  // An EventThumbButton of the record at index, sized, with the picture; null past the records.
  ref_ptr<IKSpriteParts> CreateItemSprite(std::int32_t index, IKBg* image, const KivoSize& size) override;

 private:
  std::shared_ptr<const std::vector<EventRecord>> records_;
};

class CgGalleryList final : public ListWidget {
 public:
  CgGalleryList(const KivoSize* cellSize, std::shared_ptr<const std::vector<CgGroup>> groups);
  ~CgGalleryList() override = default;
  ref_ptr<IKSpriteParts> CreateItemSprite(std::int32_t index, IKBg* image, const KivoSize& size) override;

 private:
  std::shared_ptr<const std::vector<CgGroup>> groups_;
};
