#pragma once
// EventGalleryPage: the scene page of the gallery (tab 0). One record per entry of the table
// "/event"; the scenes whose label has been read ("labels/<label>" not 0 in the global data, read
// with get-or-create as the game always has) are listed with their event CG's thumbnail, and can be
// replayed by the screen. The percentage is read scenes over all scenes.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/screens/gallery_list.h"
#include "game/screens/gallery_page.h"
#include "game/screens/thumb_button.h"

class EventGalleryPage final : public GalleryPage {
 public:
  EventGalleryPage();
  ~EventGalleryPage() override = default;

  // Fills the page from the interpreter's table and global data; once, after construction.
  void Build();
  // The record at a list index, or null.
  const EventRecord* Record(std::int32_t index) const;
  std::size_t RecordCount() const { return records_->size(); }

 private:
  std::shared_ptr<std::vector<EventRecord>> records_;
};
