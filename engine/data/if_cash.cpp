/*
 * Runs the three caches on one template. The hash table owns each entry through ref_ptr, while
 * oldest_, newest_ and each entry's older/newer links form a recency list, and each entry points
 * back at its own table key so a walk of the list can reach the table. Public calls take the
 * recursive lock; Add and Get move an entry to the newest end, and Add ends in Trim. Entries leave
 * both the list and the table before they are destroyed.
 */
#include "engine/data/if_cash.h"

#include <utility>
#include <vector>

// Release returns the count left after the matching AddRef, so 1 means a single reference besides
// this probe.
std::uint8_t KivoIfCashDefMonitor::IsReleasable(IUnknown* object) {
  if (!object) return 0;
  object->AddRef();
  return object->Release() == 1 ? 1 : 0;
}

template <class I, class K>
KivoIfCashBase<I, K>::KivoIfCashBase() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  monitor_.Assign(new KivoIfCashDefMonitor());
}

template <class I, class K>
KivoIfCashBase<I, K>::~KivoIfCashBase() {
  Clear();
}

// The list ends are moved off e before Unlink clears its links; the extracted node still owns the
// entry, which is destroyed with the node.
template <class I, class K>
typename KivoIfCashBase<I, K>::Node KivoIfCashBase<I, K>::Detach(typename Table::iterator it) {
  Entry* e = it->second.Get();
  if (oldest_ == e) oldest_ = e->newer;
  if (newest_ == e) newest_ = e->older;
  e->Unlink();
  return table_.extract(it);
}

template <class I, class K>
void KivoIfCashBase<I, K>::LinkNewest(Entry* e) {
  e->older = newest_;
  e->newer = nullptr;
  if (newest_) newest_->newer = e;
  newest_ = e;
  if (!oldest_) oldest_ = e;
}

template <class I, class K>
HRESULT KivoIfCashBase<I, K>::ClearAndSetLimit(std::uint32_t limit) {
  Reset();
  return SetLimit(limit);
}

template <class I, class K>
HRESULT KivoIfCashBase<I, K>::SetLimit(std::uint32_t limit) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  limit_ = limit;
  return S_OK;
}

template <class I, class K>
std::uint32_t KivoIfCashBase<I, K>::GetLimit() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return limit_;
}

// Entries are swapped out and destroyed when dropped goes at the end of this call, still under the
// lock. The limit also drops to 0, which ClearAndSetLimit then overwrites.
template <class I, class K>
HRESULT KivoIfCashBase<I, K>::Clear() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  Table dropped;
  dropped.swap(table_);
  oldest_ = newest_ = nullptr;
  for (auto& s : stats_) s = 0;
  limit_ = 0;
  for (auto& [key, entry] : dropped) {
    entry->older = entry->newer = nullptr;  // neighbours may already be gone
  }
  return S_OK;  // the objects go with `dropped`
}

template <class I, class K>
HRESULT KivoIfCashBase<I, K>::Add(Arg key, IUnknown* object, std::uint32_t size, std::int32_t tag) {
  if (!K::Valid(key) || !object) return E_FAIL;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  Store stored = K::Make(key);
  // Adding under a key already present first removes the old entry, with OnRemove called for its
  // object.
  RemoveLocked(stored);
  auto* e = new Entry();
  auto it = table_.emplace(std::move(stored), ref_ptr<Entry>(e)).first;  // the table owns it
  e->object.Assign(object);
  LinkNewest(e);
  e->size = size;
  e->tag = tag;
  // An unordered_map element keeps its address across rehashing, so this pointer holds until the
  // entry is detached.
  e->key = &it->first;
  monitor_->OnUse(object);
  Trim();
  return S_OK;
}

// An entry already at the newest end stays put; any other is unlinked and relinked there, with
// oldest_ moved off it first. The caller receives its own AddRef'd reference.
template <class I, class K>
HRESULT KivoIfCashBase<I, K>::Get(Arg key, IUnknown** out) {
  if (!K::Valid(key) || !out) return E_FAIL;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto it = table_.find(K::Make(key));
  if (it == table_.end()) return E_FAIL;
  Entry* e = it->second.Get();
  if (newest_ != e) {
    if (oldest_ == e) oldest_ = e->newer;
    e->Unlink();
    LinkNewest(e);
  }
  IUnknown* object = e->object.Get();
  monitor_->OnUse(object);
  object->AddRef();
  *out = object;
  return S_OK;
}

template <class I, class K>
HRESULT KivoIfCashBase<I, K>::RemoveLocked(const Store& key) {
  auto it = table_.find(key);
  if (it == table_.end()) return S_OK;
  monitor_->OnRemove(it->second->object.Get());
  Node gone = Detach(it);
  return S_OK;
}

template <class I, class K>
HRESULT KivoIfCashBase<I, K>::Remove(Arg key) {
  if (!K::Valid(key)) return S_OK;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return RemoveLocked(K::Make(key));
}

// Walks from newest to oldest, adding up the sizes of releasable entries only. Once the sum passes
// the limit, that entry and every older releasable one are evicted, because the sum only grows.
// Example: with limit 100 and releasable sizes 60, 30, 20 from the newest, 60 and 30 stay (sum 90)
// and 20 goes (sum 110). stats_ ends as entries seen, releasable entries kept, total size and kept
// size.
template <class I, class K>
HRESULT KivoIfCashBase<I, K>::Trim() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (auto& s : stats_) s = 0;
  std::uint64_t sum = 0;
  std::vector<Node> gone;  // destroyed after the walk
  for (Entry* e = newest_; e;) {
    // Saved first, because Detach clears e's links.
    Entry* older = e->older;
    ++stats_[0];
    stats_[2] += e->size;
    if (monitor_->IsReleasable(e->object.Get())) {
      sum += e->size;
      if (sum > limit_) {
        monitor_->OnRemove(e->object.Get());
        gone.push_back(Detach(table_.find(*e->key)));
      } else {
        ++stats_[1];
        stats_[3] += e->size;
      }
    }
    e = older;
  }
  return S_OK;
}

template <class I, class K>
HRESULT KivoIfCashBase<I, K>::GetStats(std::uint32_t stats[4]) {
  if (!stats) return E_FAIL;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (int i = 0; i < 4; ++i) stats[i] = stats_[i];
  return S_OK;
}

template <class I, class K>
bool KivoIfCashBase<I, K>::Contains(Arg key) {
  if (!K::Valid(key)) return false;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return table_.find(K::Make(key)) != table_.end();
}

template <class I, class K>
HRESULT KivoIfCashBase<I, K>::SetMonitor(IKIfCashMonitor* monitor) {
  if (!monitor) return E_FAIL;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  monitor_.Assign(monitor);
  return S_OK;
}

template class KivoIfCashBase<IKIfCash1, KivoCashTextKey>;
template class KivoIfCashBase<IKIfCash2, KivoCashNumberKey>;
template class KivoIfCashBase<IKIfCash3, KivoCashGuidKey>;
