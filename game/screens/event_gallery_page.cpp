/*
 * Fills the scene gallery page with one record per child of the table's /event node. A record is
 * unlocked when its scene's label has a non-zero read mark in the global data. Unlocked records
 * then get thumbnails, and the page gets a completion percentage.
 */
#include "game/screens/event_gallery_page.h"

#include <string>

#include "adv/scenario/scenario.h"
#include "engine/data/cdb_values.h"
#include "game/shell/frame_helpers.h"

EventGalleryPage::EventGalleryPage() : records_(std::make_shared<std::vector<EventRecord>>()) {}

void EventGalleryPage::Build() {
  const KivoSize cell = CellSize();
  // The list shares records_, so it sees the records pushed below, after its construction.
  BuildGrid(ref_ptr<ListWidget>(new EventGalleryList(&cell, records_)));

  IKScenario* engine = GetAdvEngine();
  IKCDBNode* tables = engine ? engine->GetTableCDB() : nullptr;
  IKCDBNode* global = engine ? engine->GetGlobalCDB() : nullptr;
  IKCDBNode* events = tables ? tables->GetNode("/event") : nullptr;
  for (const std::int32_t n : ChildNumbers(events)) {
    const std::string label = CdbString(events, (std::to_string(n) + "/label").c_str(), "");
    // An empty label names no read mark: nothing is looked up (or made) for it.
    IKCDBDataLong* read = global && !label.empty() ? global->GetOrCreateLong(("labels/" + label).c_str()) : nullptr;
    records_->push_back(EventRecord{n, static_cast<std::uint8_t>(read && read->Get() != 0)});
  }
  std::uint32_t unlocked = 0;
  // List index i is record i, so SetItem places each thumbnail on the row of its scene; locked
  // rows get no picture.
  for (std::size_t i = 0; i < records_->size(); ++i) {
    const EventRecord& r = (*records_)[i];
    if (!r.unlocked) continue;
    ++unlocked;
    const std::int32_t cg = CdbLong(events, (std::to_string(r.event) + "/cg").c_str(), 0);
    const std::string thumb = CdbString(tables, ("/cg/" + std::to_string(cg) + "/thumbnail").c_str(), "");
    ref_ptr<IKBg> picture = LoadImage(("pic//" + thumb).c_str(), 5);
    GetList()->SetItem(static_cast<std::int32_t>(i), picture.Get());
  }
  // Passes only the counts: with 3 of 12 scenes read, 3 and 12 are passed.
  BuildPercent(CompletionPercent(unlocked, static_cast<std::uint32_t>(records_->size())));
}

const EventRecord* EventGalleryPage::Record(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= records_->size()) return nullptr;
  return &(*records_)[static_cast<std::size_t>(index)];
}
