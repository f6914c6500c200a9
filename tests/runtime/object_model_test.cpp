/*
 * Checks GUID hashing and ordering, ref_ptr's reference handling and the interface tracker.
 * ref_ptr keeps one shared holder per object: copies raise the holder's strong count while the
 * object sees a single AddRef, and its Release comes only when the last pointer lets go.
 * CountingObject records those calls directly. The engine tests reach the tracker through the
 * interface manager and check that its live count moves only on an object's first AddRef and last
 * Release, including under two threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/guid.h"
#include "engine/runtime/services/output.h"
#include "engine/runtime/object/ref_ptr.h"
#include "tests/support/engine_test.h"

namespace {

// One GUID paired with the value GetHash must return for it.
struct GuidHashCase {
  GUID guid;
  std::uint32_t hash;
};

TEST(KivoGUIDTest, HashMatchesKnownValues) {
  const GuidHashCase cases[] = {
      {MakeGuid("{466C2E43-D97D-47C5-8071-125E458654EF}"), 0xE5E0DD55u},
      {MakeGuid("{0E40FCAF-C5E0-491E-ADA3-8169C3E0C735}"), 0x45A58E6Bu},
      {MakeGuid("{6D0C70E4-81EE-44A4-9BE0-E7FB5EBD5EBB}"), 0xE998FC3Eu},
      {MakeGuid("{379E9049-F8A7-44D8-A265-4D3ED0CE4A09}"), 0xA3796C68u},
      {MakeGuid("{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"), 0xFFFFFFFCu},
  };
  for (const auto& c : cases) EXPECT_EQ(KivoGUID(c.guid).GetHash(), c.hash);
}

// Both keys hash to 2 yet differ, and std::map keeps two entries, so KivoGUID's ordering tells
// them apart despite equal hashes.
TEST(KivoGUIDTest, CollidingHashesAreTwoKeys) {
  const KivoGUID a(MakeGuid("{00000001-0000-0001-0000-000000000000}"));
  const KivoGUID b(MakeGuid("{00000002-0000-0000-0000-000000000000}"));
  ASSERT_EQ(a.GetHash(), 2u);
  ASSERT_EQ(b.GetHash(), 2u);
  std::map<KivoGUID, int> table;
  table[a] = 1;
  table[b] = 2;
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table[a], 1);
  EXPECT_FALSE(a == b);
}

// An interface object that counts calls and never reports to a tracker.
struct CountingObject : IUnknown {
  // count is the live reference count; addRefs and releases are call totals; destroyed, when set,
  // is flagged just before deletion.
  int count = 0;
  int addRefs = 0;
  int releases = 0;
  bool* destroyed = nullptr;
  HRESULT QueryInterface(const GUID&, void**) override { return E_FAIL; }
  std::int32_t AddRef() override {
    ++addRefs;
    return ++count;
  }
  std::int32_t Release() override {
    ++releases;
    // Deletes itself when the count reaches zero, so a test must not touch the object after its
    // last Release.
    if (--count == 0) {
      if (destroyed) *destroyed = true;
      delete this;
      return 0;
    }
    return count;
  }
  virtual ~CountingObject() = default;
};

// Only constructing from the raw pointer calls AddRef; the copy and the assignment share its
// holder. Releasing a and b only lowers strong, and the object's single Release comes when c
// leaves scope.
TEST(RefPtrTest, CopiesShareOneReference) {
  bool destroyed = false;
  auto* obj = new CountingObject;
  obj->destroyed = &destroyed;
  {
    ref_ptr<CountingObject> a(obj);
    ref_ptr<CountingObject> b(a);
    ref_ptr<CountingObject> c;
    c = b;
    EXPECT_EQ(obj->addRefs, 1);
    // Three users of one holder: a, b and c.
    EXPECT_EQ(a.Holder()->strong, 3);
    a.Release();
    b.Release();
    EXPECT_EQ(obj->releases, 0);
    EXPECT_EQ(c.Get(), obj);
  }
  EXPECT_TRUE(destroyed);
}

// The slot takes a pointer that already carries a reference; the ref_ptr adopts it without AddRef,
// so its Release takes the count from 1 to 0.
TEST(RefPtrTest, ReceivePointerAdoptsTheCreatorsReference) {
  bool destroyed = false;
  auto* obj = new CountingObject;
  obj->destroyed = &destroyed;
  obj->AddRef();  // the creator's reference
  ref_ptr<CountingObject> p;
  *p.ReceivePointer() = obj;
  EXPECT_TRUE(p.IsValid());
  EXPECT_EQ(p.Get(), obj);
  p.Release();
  EXPECT_TRUE(destroyed);
}

TEST(RefPtrTest, ReceivePointerLeftEmptyCallsNothing) {
  ref_ptr<CountingObject> p;
  IUnknown** slot = p.ReceivePointer();
  EXPECT_EQ(*slot, nullptr);
  EXPECT_FALSE(p.IsValid());
  EXPECT_EQ(p.GetPointer(), nullptr);
  // Copying a pointer whose holder has a null slot gives an empty pointer; no holder is shared.
  ref_ptr<CountingObject> copy(p);
  EXPECT_EQ(copy.Holder(), nullptr);
  // The holder was made for the slot but is used only by p, since the copy shared nothing.
  EXPECT_EQ(p.Holder()->total, 1);
}

// Assign(nullptr) drops the only reference, destroying the object, and also leaves no holder.
TEST(RefPtrTest, AssignNullReleasesAndEmpties) {
  bool destroyed = false;
  auto* obj = new CountingObject;
  obj->destroyed = &destroyed;
  ref_ptr<CountingObject> p(obj);
  p.Assign(nullptr);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(p.Holder(), nullptr);
  ref_ptr<CountingObject> empty;
  ref_ptr<CountingObject> copy(empty);
  EXPECT_FALSE(copy.IsValid());
}

TEST(RefPtrTest, AdoptTakesTheCountedReferenceWithoutAddingOne) {
  bool destroyed = false;
  auto* obj = new CountingObject;
  obj->destroyed = &destroyed;
  obj->AddRef();  // what an out parameter hands over
  {
    // addRefs stays 1, the manual AddRef, so leaving scope takes the count to zero.
    ref_ptr<CountingObject> p = ref_ptr<CountingObject>::Adopt(obj);
    EXPECT_EQ(obj->addRefs, 1);
    EXPECT_EQ(p.Get(), obj);
  }
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(ref_ptr<CountingObject>::Adopt(nullptr).IsValid());
}

// Moving hands the holder over with its counts unchanged. Move assignment releases the target's
// old object, here its last reference, and obj sees no Release until c lets go.
TEST(RefPtrTest, MoveLeavesTheSourceEmptyAndTheCountsAlone) {
  bool destroyed = false;
  auto* obj = new CountingObject;
  obj->destroyed = &destroyed;
  ref_ptr<CountingObject> a(obj);
  ref_ptr<CountingObject> b(std::move(a));
  EXPECT_EQ(a.Holder(), nullptr);
  EXPECT_FALSE(a.IsValid());
  EXPECT_EQ(b.Holder()->strong, 1);
  EXPECT_EQ(b.Holder()->total, 1);

  // Move assignment releases what the target held before.
  bool otherDestroyed = false;
  auto* other = new CountingObject;
  other->destroyed = &otherDestroyed;
  ref_ptr<CountingObject> c(other);
  c = std::move(b);
  EXPECT_TRUE(otherDestroyed);
  EXPECT_EQ(b.Holder(), nullptr);
  EXPECT_EQ(c.Get(), obj);
  EXPECT_EQ(obj->addRefs, 1);
  EXPECT_EQ(obj->releases, 0);
  c.Release();
  EXPECT_TRUE(destroyed);
}

TEST(RefPtrTest, CopyToHandsOutItsOwnReference) {
  auto* obj = new CountingObject;
  const ref_ptr<CountingObject> p(obj);
  CountingObject* out = nullptr;
  // CopyTo AddRefs for the receiver, giving count 2; from an empty pointer it writes null over the
  // old value.
  p.CopyTo(&out);
  EXPECT_EQ(out, obj);
  EXPECT_EQ(obj->count, 2);
  out->Release();
  const ref_ptr<CountingObject> empty;
  out = obj;
  empty.CopyTo(&out);
  EXPECT_EQ(out, nullptr);
  // Reached through a const pointer as well.
  EXPECT_EQ(p->count, 1);
}

// A plain KivoObject with no interface is deleted when the last ref_ptr sharing it goes.
TEST(RefPtrTest, PlainClassIsDeletedWithTheLastPointer) {
  struct Plain : KivoObject {
    bool* gone;
    explicit Plain(bool* g) : gone(g) {}
    ~Plain() override { *gone = true; }
  };
  bool gone = false;
  {
    ref_ptr<Plain> a(new Plain(&gone));
    ref_ptr<Plain> b(a);
    a.Release();
    EXPECT_FALSE(gone);
  }
  EXPECT_TRUE(gone);
}

class TrackedThing final : public KivoRefObject<IUnknown> {};

class ObjectModelEngineTest : public EngineTest {};

// The live count rises on the AddRef returning 1 and falls only on the Release returning 0.
TEST_F(ObjectModelEngineTest, TrackedCountReportsFirstAddRefAndLastRelease) {
  auto* tracker = static_cast<KivoIfDebug*>(GetInterfaceMng()->GetIfDebug());
  ASSERT_NE(tracker, nullptr);
  const int before = tracker->LiveCount();
  auto* t = new TrackedThing;
  EXPECT_EQ(t->AddRef(), 1);
  EXPECT_EQ(tracker->LiveCount(), before + 1);
  EXPECT_EQ(t->AddRef(), 2);
  EXPECT_EQ(tracker->LiveCount(), before + 1);
  EXPECT_EQ(t->Release(), 1);
  EXPECT_EQ(tracker->LiveCount(), before + 1);
  EXPECT_EQ(t->Release(), 0);
  EXPECT_EQ(tracker->LiveCount(), before);
  EXPECT_TRUE(boxes_.empty());
}

// The sound module's feeder thread makes and drops block buffers while the main thread makes its
// own objects: the tracker must count both without losing or doubling an entry.
TEST_F(ObjectModelEngineTest, TrackerCountsObjectsMadeOnTwoThreadsAtOnce) {
  auto* tracker = static_cast<KivoIfDebug*>(GetInterfaceMng()->GetIfDebug());
  ASSERT_NE(tracker, nullptr);
  const int before = tracker->LiveCount();
  std::atomic<int> ready{0};
  auto churn = [&ready] {
    ready.fetch_add(1);
    while (ready.load() < 2) std::this_thread::yield();  // both threads start together
    std::vector<TrackedThing*> held;
    // Each thread makes 2000 rounds of 100 objects and releases each round before the next, so
    // every entry should be gone when both threads finish.
    for (int round = 0; round < 2000; ++round) {
      for (int i = 0; i < 100; ++i) {
        held.push_back(new TrackedThing);
        held.back()->AddRef();
      }
      for (TrackedThing* t : held) t->Release();
      held.clear();
    }
  };
  std::thread other(churn);
  churn();
  other.join();
  EXPECT_EQ(tracker->LiveCount(), before);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(debug_.find("リソース取り扱い異常"), std::string::npos) << "the tracker lost or doubled an entry";
}

// A failed QueryInterface must leave the out parameter as it was, checked by seeding it with an
// arbitrary non-null value.
TEST_F(ObjectModelEngineTest, QueryInterfaceFailsAndLeavesOutUntouched) {
  auto* t = new TrackedThing;
  t->AddRef();
  void* sentinel = reinterpret_cast<void*>(0x1234);
  void* out = sentinel;
  EXPECT_EQ(t->QueryInterface(kivo_id::CLSID_KivoBuffer, &out), static_cast<HRESULT>(0x80004005u));
  EXPECT_EQ(out, sentinel);
  IUnknown* mngOut = reinterpret_cast<IUnknown*>(sentinel);
  EXPECT_EQ(GetInterfaceMng()->QueryInterface(kivo_id::CLSID_KivoBuffer, reinterpret_cast<void**>(&mngOut)), E_FAIL);
  EXPECT_EQ(mngOut, sentinel);
  t->Release();
}

}  // namespace
