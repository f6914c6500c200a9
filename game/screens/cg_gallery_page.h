#pragma once
// CgGalleryPage: the CG page of the gallery (tab 1). The CG numbers of the table "/cg" in tens
// groups of up to six; a group with a seen variant ("/cg/<n>" not 0 in the global data, read with
// get-or-create) and a thumbnail text is listed with the thumbnail of its first number, framed by
// "thumb_full.lyr" once every variant has been seen. The percentage is seen numbers over all.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/interfaces/cdb.h"
#include "game/screens/gallery_list.h"
#include "game/screens/gallery_page.h"

class CgGalleryPage final : public GalleryPage {
 public:
  CgGalleryPage();
  ~CgGalleryPage() override = default;

  // Fills the page; table null: the "/cg" node of the interpreter's table data. Once.
  void Build(IKCDBNode* table);
  // The group at a list index, or null.
  const CgGroup* Group(std::int32_t index) const;
  std::size_t GroupCount() const { return groups_->size(); }

 private:
  std::shared_ptr<std::vector<CgGroup>> groups_;
};
