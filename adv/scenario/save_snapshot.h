#pragma once
// What the interpreter captures at each shown page for the next save: the save form writes it.
#include <cstdint>
#include <deque>

#include "engine/data/mem_stream.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/cdb.h"
#include "engine/runtime/object/ref_ptr.h"

struct SaveSnapshot {
  static constexpr std::int32_t kDefaultHistoryCount = 10;

  ref_ptr<IKBg> thumbnail;
  ref_ptr<IKCDBNode> page;   // a copy of the page node
  ref_ptr<IKCDBNode> stack;  // "0", "1", ... bottom frame first: Long "lineno", String "label"
  // The newest history entries, newest first: shared with the history, never changed in place.
  std::deque<ref_ptr<IKCDBNode>> history;
  ref_ptr<KivoMemStream> local;  // the local database in its stored form
  std::int32_t historyCount = kDefaultHistoryCount;
  bool thumbnailPending = false;
};
