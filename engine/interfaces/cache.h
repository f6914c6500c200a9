#pragma once
// Interface caches: recency-ordered caches of objects keyed by text, an unsigned 32-bit number or
// a GUID. After every insertion the oldest entries that nothing else holds are dropped once their
// sizes together pass the limit. Each cache guards its operations with its own lock, so any
// thread may call them; every operation acts now.
#include <cstdint>

#include "engine/interfaces/unknown.h"

// Consulted and notified by every cache operation, under the cache's lock.
struct IKIfCashMonitor : IUnknown {
  // Non-zero when the cache may drop the object (the default monitor: nothing else holds it).
  virtual std::uint8_t IsReleasable(IUnknown* object) = 0;
  // An entry left through Remove or Trim.
  virtual HRESULT OnRemove(IUnknown* object) = 0;
  // An object was added or found.
  virtual HRESULT OnUse(IUnknown* object) = 0;
  // Never sent by the caches.
  virtual HRESULT OnNotify(IUnknown* object) = 0;
};

// The operations shared by the three caches; Key is const char*, std::uint32_t or const GUID*.
// Text and GUID keys are copied. Operations answer S_OK unless a failure is named.
template <class Key>
struct IKIfCashOf : IUnknown {
  virtual HRESULT ClearAndSetLimit(std::uint32_t limit) = 0;  // Clear, then SetLimit
  virtual HRESULT Reset() = 0;  // the same as Clear
  virtual HRESULT SetLimit(std::uint32_t limit) = 0;  // applied by the next trim
  // Drops every entry (no notification); the limit and the statistics become 0.
  virtual HRESULT Clear() = 0;
  // Holds the object (a reference added) as the newest entry, replacing any entry of the key,
  // then trims. E_FAIL for a null object or key.
  virtual HRESULT Add(Key key, IUnknown* object, std::uint32_t size, std::int32_t tag) = 0;
  // The object with a reference added, and the entry becomes the newest; E_FAIL when absent or
  // for a null key or out.
  virtual HRESULT Get(Key key, IUnknown** out) = 0;
  virtual HRESULT Remove(Key key) = 0;  // 0, present or not
  // From the newest entry to the oldest, drops each releasable one once the releasable sizes
  // counted so far pass the limit.
  virtual HRESULT Trim() = 0;
  // Entries seen by the last trim, releasable entries it kept, total size seen, kept size.
  // E_FAIL for null.
  virtual HRESULT GetStats(std::uint32_t stats[4]) = 0;
  virtual bool Contains(Key key) = 0;  // does not make the entry newer
  virtual std::uint32_t GetLimit() = 0;
  // The cache keeps a reference to the monitor in place of its own; E_FAIL for null.
  virtual HRESULT SetMonitor(IKIfCashMonitor* monitor) = 0;
};

struct IKIfCash1 : IKIfCashOf<const char*> {};
struct IKIfCash2 : IKIfCashOf<std::uint32_t> {};
struct IKIfCash3 : IKIfCashOf<const GUID*> {};
