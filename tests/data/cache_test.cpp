// Interface caches: trim rule, recency, replacement, statistics, the three key kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/data/if_cash.h"
#include "engine/data/key_name.h"
#include "engine/interfaces/ids.h"
#include "tests/support/engine_test.h"

namespace {

// A counted object whose Release answers the real new count; says when it is destroyed.
class Probe final : public KivoPlainRefObject<IUnknown> {
 public:
  explicit Probe(std::vector<int>* gone, int id) : gone_(gone), id_(id) {}
  ~Probe() override { gone_->push_back(id_); }

 private:
  std::vector<int>* gone_;
  int id_;
};

// Records the notifications; releasable like the default monitor.
class RecordingMonitor final : public KivoPlainRefObject<IKIfCashMonitor> {
 public:
  std::uint8_t IsReleasable(IUnknown* o) override { return def_.IsReleasable(o); }
  HRESULT OnRemove(IUnknown* o) override {
    removed.push_back(o);
    return S_OK;
  }
  HRESULT OnUse(IUnknown* o) override {
    used.push_back(o);
    return S_OK;
  }
  HRESULT OnNotify(IUnknown*) override { return S_OK; }

  std::vector<IUnknown*> removed;
  std::vector<IUnknown*> used;

 private:
  KivoIfCashDefMonitor def_;
};

class CacheTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Every test starts from a fresh cache whose limit is 0, so each Add trims away every unheld
    // entry unless the test sets a limit first.
    cache_ = KivoCreate<IKIfCash1>(kivo_id::CLSID_KivoIfCash);
    ASSERT_TRUE(cache_);
  }
  void TearDown() override {
    // The cache is dropped here, before the engine's own teardown, so any entries it still holds
    // are released while `gone_` is alive to record them.
    cache_ = ref_ptr<IKIfCash1>();
    EngineTest::TearDown();
  }

  // Adds a new probe under key, held by the caller or only by the cache (then the pointer is
  // only good for comparing).
  Probe* AddProbe(const char* key, int id, std::uint32_t size, bool held = false) {
    auto* p = new Probe(&gone_, id);
    // The extra reference makes the probe unreleasable for the cache's trims until the test calls
    // Release on it.
    if (held) p->AddRef();
    EXPECT_EQ(cache_->Add(key, p, size, 5), S_OK);
    return p;
  }
  // Besides testing presence, a successful Get makes the entry the newest, so calling Has changes
  // which entries a later trim keeps.
  bool Has(const char* key) {
    IUnknown* out = nullptr;
    if (FAILED(cache_->Get(key, &out))) return false;
    out->Release();
    return true;
  }

  ref_ptr<IKIfCash1> cache_;
  std::vector<int> gone_;
};

TEST_F(CacheTest, LimitZeroDropsUnheldObjectsAndKeepsHeldOnes) {
  EXPECT_EQ(cache_->GetLimit(), 0u);
  Probe* held = AddProbe("held", 1, 10, true);
  Probe* a = AddProbe("a", 2, 10, true);
  a->Release();  // now only the cache holds it
  EXPECT_TRUE(gone_.empty());
  // With limit 0, the trim run by this Add drops `b` as well as `a`, because neither has an
  // outside holder.
  AddProbe("b", 3, 10);  // its own trim drops both unheld objects, in no promised order
  std::vector<int> sorted = gone_;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{2, 3}));
  EXPECT_TRUE(Has("held"));
  EXPECT_FALSE(Has("a"));
  held->Release();
  // Releasing the test's reference destroys nothing, because the cache's reference remains.
  EXPECT_TRUE(gone_.size() == 2);  // the cache still holds it
}

TEST_F(CacheTest, TrimKeepsNewestReleasableEntriesUpToTheLimit) {
  struct Case {
    std::vector<std::uint32_t> sizes;
    std::vector<bool> kept;
  };
  const Case cases[] = {
      {{60, 60, 60}, {false, false, true}},
      {{50, 50}, {true, true}},                // a sum equal to the limit is kept
      {{1, 60, 50}, {false, false, true}},     // once past the limit, older small ones go too
      {{120}, {false}},
  };
  for (const Case& c : cases) {
    // Emptying the cache between cases stops keys like "0" and "1" from the previous case being
    // replaced or trimmed here.
    cache_->ClearAndSetLimit(100);
    for (std::size_t i = 0; i < c.sizes.size(); ++i) AddProbe(std::to_string(i).c_str(), int(i), c.sizes[i]);
    for (std::size_t i = 0; i < c.sizes.size(); ++i)
      EXPECT_EQ(Has(std::to_string(i).c_str()), c.kept[i]) << "entry " << i << " of " << c.sizes.size();
  }
}

TEST_F(CacheTest, GetMakesAnEntryTheNewest) {
  cache_->SetLimit(100);
  AddProbe("old", 1, 50);
  AddProbe("mid", 2, 50);
  // The Get moves "old" ahead of "mid". Adding "new" keeps 50 + 50 = 100 of the newest, and the
  // third, "mid", is the one destroyed.
  EXPECT_TRUE(Has("old"));
  AddProbe("new", 3, 50);
  EXPECT_EQ(gone_, (std::vector<int>{2}));
  EXPECT_TRUE(Has("old"));
  EXPECT_TRUE(Has("new"));
}

TEST_F(CacheTest, AddingAKeyAgainReplacesAndNotifies) {
  auto* monitor = new RecordingMonitor();
  ASSERT_EQ(cache_->SetMonitor(monitor), S_OK);
  cache_->SetLimit(1000);
  Probe* first = AddProbe("k", 1, 10);
  Probe* second = AddProbe("k", 2, 10);
  // Replacing a key notifies OnRemove for the old object and releases it, so probe 1 is destroyed.
  EXPECT_EQ(monitor->removed, (std::vector<IUnknown*>{first}));
  EXPECT_EQ(gone_, (std::vector<int>{1}));
  IUnknown* out = nullptr;
  ASSERT_EQ(cache_->Get("k", &out), S_OK);
  EXPECT_EQ(out, second);
  out->Release();
  // Each of the two Adds and the one Get reports its object through OnUse.
  EXPECT_EQ(monitor->used, (std::vector<IUnknown*>{first, second, second}));
  EXPECT_EQ(cache_->Remove("k"), S_OK);
  EXPECT_EQ(cache_->Remove("k"), S_OK);  // absent: still 0
  // Only the first Remove found an entry, so the count is the replacement plus that one.
  EXPECT_EQ(monitor->removed.size(), 2u);
  // Refusing a null monitor leaves the recording monitor installed.
  EXPECT_EQ(cache_->SetMonitor(nullptr), E_FAIL);
}

TEST_F(CacheTest, StatisticsCountTheLastTrim) {
  cache_->SetLimit(100);
  Probe* held = AddProbe("held", 1, 30, true);
  AddProbe("a", 2, 60);
  AddProbe("b", 3, 60);  // a goes: 120 > 100
  // Filling with 9 shows any slot that GetStats leaves unwritten.
  std::uint32_t stats[4] = {9, 9, 9, 9};
  EXPECT_EQ(cache_->GetStats(stats), S_OK);
  // seen 3 (the removed one too), one releasable kept, total size 150, kept size 60
  EXPECT_EQ((std::vector<std::uint32_t>(stats, stats + 4)), (std::vector<std::uint32_t>{3, 1, 150, 60}));
  EXPECT_TRUE(cache_->Contains("b"));
  EXPECT_FALSE(cache_->Contains("a"));
  EXPECT_FALSE(cache_->Contains("never"));

  // Clear drops every entry, including the held one. It also zeroes the limit and the statistics.
  cache_->Clear();
  EXPECT_EQ(cache_->GetLimit(), 0u);
  EXPECT_EQ(cache_->GetStats(stats), S_OK);
  EXPECT_EQ((std::vector<std::uint32_t>(stats, stats + 4)), (std::vector<std::uint32_t>{0, 0, 0, 0}));
  EXPECT_FALSE(cache_->Contains("held"));
  held->Release();
  // The three are `a` from the trim, then `b` from Clear, then `held` once its last reference goes
  // here.
  EXPECT_EQ(gone_.size(), 3u);
}

TEST_F(CacheTest, TextsWithEqualHashesAreDifferentKeys) {
  const char* one = "B\xEC";
  const char* two = "AM";
  // Both texts land in the same hash slot, so the lookups below only succeed if keys are compared
  // by their text.
  ASSERT_EQ(keyName::HashOf(one), keyName::HashOf(two));
  cache_->SetLimit(1000);
  Probe* a = AddProbe(one, 1, 1);
  Probe* b = AddProbe(two, 2, 1);
  IUnknown* out = nullptr;
  ASSERT_EQ(cache_->Get(one, &out), S_OK);
  EXPECT_EQ(out, a);
  out->Release();
  ASSERT_EQ(cache_->Get(two, &out), S_OK);
  EXPECT_EQ(out, b);
  out->Release();
  // Neither Add replaced the other, so no probe was destroyed.
  EXPECT_TRUE(gone_.empty());
}

TEST_F(CacheTest, NumberKeysIncludingZero) {
  ref_ptr<IKIfCash2> cache = KivoCreate<IKIfCash2>(kivo_id::CLSID_KivoIfCash2);
  ASSERT_TRUE(cache);
  cache->SetLimit(10);
  Probe* a = new Probe(&gone_, 1);
  Probe* b = new Probe(&gone_, 2);
  // Zero is an ordinary number key here, not a marker for "no key".
  EXPECT_EQ(cache->Add(0, a, 1, 0), S_OK);
  EXPECT_EQ(cache->Add(7, b, 1, 0), S_OK);
  IUnknown* out = nullptr;
  ASSERT_EQ(cache->Get(0, &out), S_OK);
  EXPECT_EQ(out, a);
  out->Release();
  EXPECT_EQ(cache->Get(8, &out), E_FAIL);
  EXPECT_EQ(cache->Add(1, nullptr, 1, 0), E_FAIL);
  // Dropping the last reference to this cache releases both probes, which only the cache held.
  cache = ref_ptr<IKIfCash2>();
  EXPECT_EQ(gone_.size(), 2u);
}

TEST_F(CacheTest, GuidKeysCompareAllSixteenBytes) {
  ref_ptr<IKIfCash3> cache = KivoCreate<IKIfCash3>(kivo_id::CLSID_KivoIfCash3);
  ASSERT_TRUE(cache);
  cache->SetLimit(10);
  GUID g1 = kivo_id::CLSID_KivoIfCash3;
  GUID g2 = g1;
  g2.Data4[7] -= 1;
  g2.Data1 += 1;  // the same hash: Data1 and Data4[7] are summed into it
  ASSERT_EQ(KivoGUID::Hash(g1), KivoGUID::Hash(g2));
  Probe* a = new Probe(&gone_, 1);
  Probe* b = new Probe(&gone_, 2);
  // The Add results go unchecked. The Get and Contains below show both GUIDs stored under separate
  // entries.
  cache->Add(&g1, a, 1, 0);
  cache->Add(&g2, b, 1, 0);
  IUnknown* out = nullptr;
  ASSERT_EQ(cache->Get(&g2, &out), S_OK);
  EXPECT_EQ(out, b);
  out->Release();
  EXPECT_TRUE(cache->Contains(&g1));
  // A null GUID pointer is refused instead of being read.
  EXPECT_EQ(cache->Get(nullptr, &out), E_FAIL);
}

}  // namespace
