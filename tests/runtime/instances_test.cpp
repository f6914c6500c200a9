/*
 * Tests the singleton layer. A KivoIfSingleton lookup done before publication keeps returning null
 * until IKInstanceMng::ClearAll runs. The counter set under IID_BaseCounter also answers
 * GetCounter for another id. A lookup given a class id creates the instance once and publishes it
 * under the id. A standalone KivoInstanceMng drops its containers newest first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/services/counter.h"
#include "engine/runtime/object/instance_mng.h"
#include "engine/runtime/object/singleton.h"
#include "tests/support/engine_test.h"

namespace {

// Empty interfaces, used only as distinct types for the singleton template.
struct IKLateService : IUnknown {};
struct IKMadeService : IUnknown {};

struct Service final : KivoRefObject<IKLateService> {};
struct MadeService final : KivoRefObject<IKMadeService> {};

class InstancesTest : public EngineTest {};

TEST_F(InstancesTest, AccessorBeforePublicationStaysNullUntilClearAll) {
  const GUID id = MakeGuid("{312BFAEB-A0C9-4EFB-A898-CD0993E56A3D}");
  EXPECT_EQ(KivoIfSingleton<IKLateService>::Get(id), nullptr);
  ref_ptr<IKLateService> s(new Service);
  GetInterfaceMng()->SetInstance(id, s.Get());
  // Still null after publication: the accessor keeps the result of its earlier lookup.
  EXPECT_EQ(KivoIfSingleton<IKLateService>::Get(id), nullptr);
  IUnknown* im = nullptr;
  ASSERT_EQ(GetInterfaceMng()->GetInstance(kivo_id::IID_InstanceMng, &im), S_OK);
  // The instance manager is itself found by id. ClearAll makes the next lookup see s, and Release
  // returns the reference GetInstance added.
  static_cast<IKInstanceMng*>(im)->ClearAll();
  im->Release();
  EXPECT_EQ(KivoIfSingleton<IKLateService>::Get(id), s.Get());
}

TEST_F(InstancesTest, CounterSlotServesEveryId) {
  ref_ptr<IKCounter> base = KivoCreate<IKCounter>(kivo_id::CLSID_KivoCounter);
  ASSERT_TRUE(base);
  KivoIfSingleton<IKCounter>::Set(kivo_id::IID_BaseCounter, base.Get());
  // The counter set under IID_BaseCounter is what GetCounter returns for IID_InputTimeSource.
  EXPECT_EQ(GetCounter(kivo_id::IID_InputTimeSource), base.Get());
  IUnknown* named = nullptr;
  ASSERT_EQ(GetInterfaceMng()->GetInstance(kivo_id::IID_BaseCounter, &named), S_OK);
  EXPECT_EQ(named, base.Get());
  named->Release();
}

TEST_F(InstancesTest, GetOrCreateMakesTheInstanceOnce) {
  const GUID clsid = MakeGuid("{9ABCDEF0-0000-4000-8000-000000000010}");
  const GUID id = MakeGuid("{9ABCDEF0-0000-4000-8000-000000000011}");
  KivoRegisterClass<MadeService>(GetInterfaceMng(), clsid);
  // The first call creates the instance through the registered class, and the second returns the
  // same pointer; the manager then holds it under id.
  IKMadeService* first = KivoIfSingleton<IKMadeService>::Get(id, clsid);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(KivoIfSingleton<IKMadeService>::Get(id, clsid), first);
  IUnknown* named = nullptr;
  ASSERT_EQ(GetInterfaceMng()->GetInstance(id, &named), S_OK);
  EXPECT_EQ(named, first);
  named->Release();
}

// A container that logs its name when dropped, so the test can see the drop order.
struct RecordingContainer final : KivoPlainRefObject<IKInstance> {
  RecordingContainer(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  HRESULT Drop() override {
    log->push_back(name);
    return S_OK;
  }
  std::string name;
  std::vector<std::string>* log;
};

TEST(InstanceMngTest, ClearAllDropsNewestFirstAndRemoveIsSafe) {
  std::vector<std::string> log;
  ref_ptr<KivoInstanceMng> mng(new KivoInstanceMng);
  ref_ptr<IKInstance> a(new RecordingContainer("A", &log));
  ref_ptr<IKInstance> b(new RecordingContainer("B", &log));
  ref_ptr<IKInstance> c(new RecordingContainer("C", &log));
  ref_ptr<IKInstance> stranger(new RecordingContainer("X", &log));
  mng->Add(a.Get());
  mng->Add(b.Get());
  mng->Add(c.Get());
  // Removing an object that was never added still returns S_OK and drops nothing.
  EXPECT_EQ(mng->Remove(stranger.Get()), S_OK);
  EXPECT_TRUE(log.empty());
  mng->ClearAll();
  // Drop order is the reverse of adding, and a second ClearAll on the now-empty manager also
  // returns S_OK.
  EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(mng->ClearAll(), S_OK);
}

}  // namespace
