#pragma once
// KivoIfCash (text keys), KivoIfCash2 (unsigned 32-bit keys) and KivoIfCash3 (GUID keys): one
// cache design over a hash table that owns the entries and a recency list that links them.
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "engine/data/hash_string.h"
#include "engine/interfaces/cache.h"
#include "engine/runtime/object/guid.h"
#include "engine/runtime/object/kivo_object.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

// The default monitor: an object is releasable when the cache holds its only reference.
class KivoIfCashDefMonitor final : public KivoRefObject<IKIfCashMonitor> {
 public:
  std::uint8_t IsReleasable(IUnknown* object) override;
  HRESULT OnRemove(IUnknown*) override { return S_OK; }
  HRESULT OnUse(IUnknown*) override { return S_OK; }
  HRESULT OnNotify(IUnknown*) override { return S_OK; }
};

// One cached object. The table owns it; the recency list only links it.
template <class Store>
class KivoCashData final : public KivoObject {
 public:
  ~KivoCashData() override { Unlink(); }
  void Unlink() {
    if (older) older->newer = newer;
    if (newer) newer->older = older;
    older = newer = nullptr;
  }

  KivoCashData* older = nullptr;
  KivoCashData* newer = nullptr;
  const Store* key = nullptr;  // the key of the table element holding this entry
  std::int32_t tag = 0;        // stored for the caller, never read
  std::uint32_t size = 0;
  ref_ptr<IUnknown> object;
};

// Key policies: the argument type, the stored key and its hash.
struct KivoCashTextKey {
  using Arg = const char*;
  using Store = hash_string;
  static bool Valid(Arg a) { return a != nullptr; }
  static Store Make(Arg a) { return hash_string(a); }
  static std::size_t HashOf(const Store& s) { return s.Hash(); }
};
struct KivoCashNumberKey {
  using Arg = std::uint32_t;
  using Store = std::uint32_t;
  static bool Valid(Arg) { return true; }
  static Store Make(Arg a) { return a; }
  static std::size_t HashOf(const Store& s) { return s; }
};
struct KivoCashGuidKey {
  using Arg = const GUID*;
  using Store = KivoGUID;
  static bool Valid(Arg a) { return a != nullptr; }
  static Store Make(Arg a) { return KivoGUID(*a); }
  static std::size_t HashOf(const Store& s) { return s.GetHash(); }
};

template <class I, class K>
class KivoIfCashBase : public KivoRefObject<I> {
 public:
  using Arg = typename K::Arg;
  using Store = typename K::Store;
  using Entry = KivoCashData<Store>;

  KivoIfCashBase();
  ~KivoIfCashBase() override;

  HRESULT ClearAndSetLimit(std::uint32_t limit) override;
  HRESULT Reset() override { return Clear(); }
  HRESULT SetLimit(std::uint32_t limit) override;
  HRESULT Clear() override;
  HRESULT Add(Arg key, IUnknown* object, std::uint32_t size, std::int32_t tag) override;
  HRESULT Get(Arg key, IUnknown** out) override;
  HRESULT Remove(Arg key) override;
  HRESULT Trim() override;
  HRESULT GetStats(std::uint32_t stats[4]) override;
  bool Contains(Arg key) override;
  std::uint32_t GetLimit() override;
  HRESULT SetMonitor(IKIfCashMonitor* monitor) override;

 private:
  struct Hasher {
    std::size_t operator()(const Store& s) const { return K::HashOf(s); }
  };
  using Table = std::unordered_map<Store, ref_ptr<Entry>, Hasher>;
  using Node = typename Table::node_type;

  // Takes the entry out of the list and the table; the caller destroys the returned node once
  // the cache is consistent again, so an object's destructor never sees a half-edited table.
  Node Detach(typename Table::iterator it);
  void LinkNewest(Entry* e);
  HRESULT RemoveLocked(const Store& key);

  std::recursive_mutex lock_;
  std::uint32_t stats_[4] = {0, 0, 0, 0};
  Entry* oldest_ = nullptr;
  Entry* newest_ = nullptr;
  std::uint32_t limit_ = 0;
  Table table_;
  ref_ptr<IKIfCashMonitor> monitor_;
};

class KivoIfCash final : public KivoIfCashBase<IKIfCash1, KivoCashTextKey> {};
class KivoIfCash2 final : public KivoIfCashBase<IKIfCash2, KivoCashNumberKey> {};
class KivoIfCash3 final : public KivoIfCashBase<IKIfCash3, KivoCashGuidKey> {};

extern template class KivoIfCashBase<IKIfCash1, KivoCashTextKey>;
extern template class KivoIfCashBase<IKIfCash2, KivoCashNumberKey>;
extern template class KivoIfCashBase<IKIfCash3, KivoCashGuidKey>;
