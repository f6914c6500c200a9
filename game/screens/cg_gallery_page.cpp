/*
 * Fills the CG page of the gallery: each child number of the CG table is marked seen or unseen
 * from the global data, the numbers are grouped, and every group with a seen variant and a
 * thumbnail text gets its picture at its list index. The groups live in a vector shared with the
 * list, which reads them as Build fills it.
 */
#include "game/screens/cg_gallery_page.h"

#include <string>

#include "adv/scenario/scenario.h"
#include "engine/data/cdb_values.h"
#include "game/shell/frame_helpers.h"

CgGalleryPage::CgGalleryPage() : groups_(std::make_shared<std::vector<CgGroup>>()) {}

void CgGalleryPage::Build(IKCDBNode* table) {
  const KivoSize cell = CellSize();
  BuildGrid(ref_ptr<ListWidget>(new CgGalleryList(&cell, groups_)));

  IKScenario* engine = GetAdvEngine();
  IKCDBNode* global = engine ? engine->GetGlobalCDB() : nullptr;
  IKCDBNode* cgs = table;
  if (!cgs && engine && engine->GetTableCDB()) cgs = engine->GetTableCDB()->GetNode("/cg");
  std::vector<CgNumber> numbers;
  for (const std::int32_t n : ChildNumbers(cgs)) {
    // Without global data every number counts as unseen.
    IKCDBDataLong* seen = global ? global->GetOrCreateLong(("/cg/" + std::to_string(n)).c_str()) : nullptr;
    numbers.push_back(CgNumber{n, seen && seen->Get() != 0});
  }
  CgGrouping grouping = GroupCgNumbers(std::move(numbers));
  *groups_ = std::move(grouping.groups);
  for (std::size_t i = 0; i < groups_->size(); ++i) {
    const CgGroup& g = (*groups_)[i];
    // Skipped groups keep an empty cell, and i stays the list index.
    if (!g.AnySeen()) continue;
    const std::string thumb = CdbString(cgs, (std::to_string(g.numbers[0]) + "/thumbnail").c_str(), "");
    if (thumb.empty()) continue;
    ref_ptr<IKBg> picture = LoadImage(("pic/" + thumb).c_str(), 5);
    GetList()->SetItem(static_cast<std::int32_t>(i), picture.Get());
  }
  BuildPercent(CompletionPercent(grouping.seen, grouping.total));
}

const CgGroup* CgGalleryPage::Group(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= groups_->size()) return nullptr;
  return &(*groups_)[static_cast<std::size_t>(index)];
}
