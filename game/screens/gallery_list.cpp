/*
 * Gives each gallery grid its item factory. Both lists hand their shared record vector to one
 * template, which turns an item index into a thumbnail button built from that record, sized to the
 * cell and given the picture. An index outside the vector yields an empty reference instead of a
 * button.
 */
#include "game/screens/gallery_list.h"

#include <utility>

namespace {

template <class Button, class Record>
ref_ptr<IKSpriteParts> MakeThumb(const std::vector<Record>* records, std::int32_t index, IKBg* image,
                                 const KivoSize& size) {
  // A null vector, a negative index or one at or past the end gives an empty reference; with 12
  // records, index 12 is already outside.
  if (!records || index < 0 || static_cast<std::size_t>(index) >= records->size()) return {};
  // The button is built from the record at the same index in the vector the list shares.
  ref_ptr<Button> button(new Button((*records)[static_cast<std::size_t>(index)]));
  button->SetSize(size.cx, size.cy);
  button->SetImage(image);
  return ref_ptr<IKSpriteParts>(button.Get());
}

}  // namespace

EventGalleryList::EventGalleryList(const KivoSize* cellSize, std::shared_ptr<const std::vector<EventRecord>> records)
    : ListWidget(cellSize, kGalleryColumns), records_(std::move(records)) {}

ref_ptr<IKSpriteParts> EventGalleryList::CreateItemSprite(std::int32_t index, IKBg* image, const KivoSize& size) {
  return MakeThumb<EventThumbButton>(records_.get(), index, image, size);
}

CgGalleryList::CgGalleryList(const KivoSize* cellSize, std::shared_ptr<const std::vector<CgGroup>> groups)
    : ListWidget(cellSize, kGalleryColumns), groups_(std::move(groups)) {}

ref_ptr<IKSpriteParts> CgGalleryList::CreateItemSprite(std::int32_t index, IKBg* image, const KivoSize& size) {
  return MakeThumb<CgThumbButton>(groups_.get(), index, image, size);
}
