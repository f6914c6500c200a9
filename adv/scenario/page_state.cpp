/*
 * Holds the page node, the previous page and the page-setting template. Reset rebuilds all three
 * with their defaults. ResetPage moves on to a new page: it copies the page into the previous
 * page, drops the per-page subtrees and refills "page_setting" from the template.
 */
#include "adv/scenario/page_state.h"

#include "engine/data/cdb_node.h"

void PageState::Reset() {
  page_ = CreateCDBNode();
  prevPage_ = CreateCDBNode();
  template_ = CreateCDBNode();
  // Defaults are written only when node creation yielded a node. The second argument of an array
  // Set is the entry index, so both entries of pos and zoom are set.
  if (IKCDBNode* page = page_.GetPointer()) {
    page->GetOrCreateLong("plane/bg/no")->Set(0);
    IKCDBDataLongArray* pos = page->GetOrCreateLongArray("plane/bg/plane_info/pos");
    pos->Set(0, 0);
    pos->Set(0, 1);
    IKCDBDataLongArray* zoom = page->GetOrCreateLongArray("plane/bg/plane_info/zoom");
    zoom->Set(4096, 0);
    zoom->Set(4096, 1);
    page->GetOrCreateLong("plane/bg/plane_info/alpha")->Set(0);
    page->GetOrCreateLong("music/no")->Set(0);
    page->GetOrCreateLong("music/volume")->Set(0);
  }
  if (IKCDBNode* t = template_.GetPointer()) {
    t->GetOrCreateLong("music_fade/fadeout_time")->Set(700);
    t->GetOrCreateLong("music_fade/fadein_time")->Set(0);
  }
}

void PageState::ResetPage() {
  IKCDBNode* page = page_.GetPointer();
  if (!page) return;
  // The copy comes before the deletions, so the previous page keeps the whole last page.
  if (IKCDBNode* prev = prevPage_.GetPointer()) prev->CopyFrom(page);
  for (const char* path : {"info", "sequence", "effect/line", "text", "page_setting", "plane/cg", "plane/stand",
                           "plane/overlap"})
    page->DeleteNode(path);
  // "page_setting" was just deleted, so afterwards it holds only the template's contents.
  if (IKCDBNode* t = template_.GetPointer()) page->GetOrCreateNode("page_setting")->CopyFrom(t);
}
