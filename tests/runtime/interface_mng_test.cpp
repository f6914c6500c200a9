/*
 * Tests the global interface manager. Failed CreateInstance and GetInstance calls leave the out
 * pointer as it was. Only one global manager can exist, and the first factory registered for an id
 * is kept. SetInstance counts references, modules load by path or wildcard, and EndEngine tears
 * things down in a fixed order. Order and unloads are seen through a static log and captured debug
 * output; the tracker's report is seen through the fixture's message boxes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/interfaces/ids.h"
#include "engine/interfaces/instance.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/singleton.h"
#include "platform/debug_output.h"
#include "platform/module_loader.h"
#include "tests/runtime/modules/test_widget.h"
#include "tests/support/engine_test.h"

namespace {

class InterfaceMngTest : public EngineTest {
 protected:
  IKInterfaceMng* mng() { return GetInterfaceMng(); }
  TempDir dir_;
};

// A factory whose Create returns null, to reach the result for a factory that made nothing.
struct NullFactory final : KivoPlainRefObject<IKFactory> {
  IUnknown* Create() override { return nullptr; }
};

TEST_F(InterfaceMngTest, CreateInstanceResultCodesLeaveOutUntouched) {
  // A non-null pointer that is only compared, never dereferenced, to show that failed calls leave
  // out untouched.
  IUnknown* sentinel = reinterpret_cast<IUnknown*>(0x5678);
  IUnknown* out = sentinel;
  const GUID unknown = MakeGuid("{12345678-0000-0000-0000-000000000000}");
  // An unregistered class and a factory that returns null give two different failure codes; an id
  // with no instance gives E_FAIL from GetInstance.
  EXPECT_EQ(mng()->CreateInstance(unknown, &out), static_cast<HRESULT>(0x80004005u));
  EXPECT_EQ(out, sentinel);
  mng()->RegisterFactory(unknown, new NullFactory);
  EXPECT_EQ(mng()->CreateInstance(unknown, &out), static_cast<HRESULT>(0x80010002u));
  EXPECT_EQ(out, sentinel);
  EXPECT_EQ(mng()->GetInstance(unknown, &out), E_FAIL);
  EXPECT_EQ(out, sentinel);
}

TEST_F(InterfaceMngTest, SecondGlobalManagerIsRefused) {
  IKInterfaceMng* before = GetInterfaceMng();
  EXPECT_EQ(CreateGlobalInterfaceMng(), E_FAIL);
  EXPECT_EQ(GetInterfaceMng(), before);
}

TEST_F(InterfaceMngTest, FirstRegistrationWins) {
  const GUID id = MakeGuid("{12345678-0000-0000-0000-000000000001}");
  auto* first = new NullFactory;
  mng()->RegisterFactory(id, first);
  // The second registration still returns S_OK, but GetFactory keeps returning the first factory.
  EXPECT_EQ(mng()->RegisterFactory(id, new NullFactory), S_OK);
  EXPECT_EQ(mng()->GetFactory(id), first);
}

// Keys with equal hashes are still two classes.
TEST_F(InterfaceMngTest, CollidingClassIdsAreDistinct) {
  const GUID a = MakeGuid("{00000001-0000-0001-0000-000000000000}");
  const GUID b = MakeGuid("{00000002-0000-0000-0000-000000000000}");
  auto* fa = new NullFactory;
  auto* fb = new NullFactory;
  mng()->RegisterFactory(a, fa);
  mng()->RegisterFactory(b, fb);
  // Each id gets back its own factory, so lookups compare the whole key, not only its hash.
  EXPECT_EQ(mng()->GetFactory(a), fa);
  EXPECT_EQ(mng()->GetFactory(b), fb);
}

struct Counted final : KivoRefObject<IUnknown> {
  int Count() const { return ref_.Get(); }
};

TEST_F(InterfaceMngTest, SetInstanceReplacesAndReleases) {
  const GUID id = MakeGuid("{12345678-0000-0000-0000-000000000002}");
  EXPECT_EQ(mng()->SetInstance(id, nullptr), S_OK);  // missing id: nothing
  auto* a = new Counted;
  auto* b = new Counted;
  // The test holds its own reference to each object, so both outlive the manager's releases.
  a->AddRef();
  b->AddRef();
  mng()->SetInstance(id, a);
  mng()->SetInstance(id, a);  // same object again must survive
  // 2 = the test's reference + the manager's one: setting the same object again does not add a
  // second reference.
  EXPECT_EQ(a->Count(), 2);
  mng()->SetInstance(id, b);
  // Replacing a drops the manager's reference to it. b reads 3: the test, the manager, and the
  // reference GetInstance returned.
  EXPECT_EQ(a->Count(), 1);
  IUnknown* out = nullptr;
  ASSERT_EQ(mng()->GetInstance(id, &out), S_OK);
  EXPECT_EQ(out, b);
  EXPECT_EQ(b->Count(), 3);
  out->Release();
  mng()->SetInstance(id, nullptr);
  // Setting null removes the entry and releases the manager's reference, leaving only the test's.
  EXPECT_EQ(b->Count(), 1);
  a->Release();
  b->Release();
}

TEST_F(InterfaceMngTest, LoadModuleResults) {
  const std::string a = CopyTestModule("testmod_a", dir_.path());
  // A missing file and a library without the expected export give the same failure code. Loading
  // the same path twice gives a separate non-negative code.
  EXPECT_EQ(mng()->LoadModule((dir_.str() + "/missing.so").c_str()), static_cast<HRESULT>(0x80010100u));
  EXPECT_EQ(mng()->LoadModule(a.c_str()), S_OK);
  EXPECT_EQ(mng()->LoadModule(a.c_str()), static_cast<HRESULT>(0x00010100));
  EXPECT_TRUE(plat::IsLibraryLoaded(a.c_str()));

  const std::string noexport = CopyTestModule("testmod_noexport", dir_.path());
  EXPECT_EQ(mng()->LoadModule(noexport.c_str()), static_cast<HRESULT>(0x80010100u));
  EXPECT_FALSE(plat::IsLibraryLoaded(noexport.c_str()));

  const std::string negative = CopyTestModule("testmod_negative", dir_.path());
  // A module that makes LoadModule return a negative code is not kept loaded.
  EXPECT_LT(mng()->LoadModule(negative.c_str()), 0);
  EXPECT_FALSE(plat::IsLibraryLoaded(negative.c_str()));

  // An object made by the module's factory, through the manager.
  ref_ptr<ITestWidget> w;
  // ReceivePointer lets the manager write straight into w; 42 is the value the test module's
  // widget gives.
  ASSERT_EQ(mng()->CreateInstance(CLSID_TestWidgetA, w.ReceivePointer()), S_OK);
  EXPECT_EQ(w->Answer(), 42);
  w.Release();

  EndEngine();
  // EndEngine unloads modules loaded through the manager.
  EXPECT_FALSE(plat::IsLibraryLoaded(a.c_str()));
}

TEST_F(InterfaceMngTest, ClassOfAModuleNotLoadedIsUnknown) {
  IUnknown* out = nullptr;
  // CLSID_TestWidgetB comes from testmod_b, which this test never loads.
  EXPECT_EQ(mng()->CreateInstance(CLSID_TestWidgetB, &out), E_FAIL);
}

TEST_F(InterfaceMngTest, WildcardLoadsEveryMatchNewestFirst) {
  CopyTestModule("testmod_a", dir_.path());
  CopyTestModule("testmod_b", dir_.path());
  // A pattern matching no file returns E_FAIL.
  EXPECT_EQ(LoadModulesMatching((dir_.str() + "/nothing_*.so").c_str()), E_FAIL);
  EXPECT_EQ(LoadModulesMatching((dir_.str() + "/testmod_*.so").c_str()), S_OK);
  ref_ptr<ITestWidget> a = KivoCreate<ITestWidget>(CLSID_TestWidgetA);
  ref_ptr<ITestWidget> b = KivoCreate<ITestWidget>(CLSID_TestWidgetB);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Answer(), 42);
  EXPECT_EQ(b->Answer(), 43);
  a.Release();
  b.Release();
  // Cleared so that the unload order is read only from teardown output.
  debug_.clear();
  EndEngine();
  // The most recently loaded module is freed first.
  const size_t ua = debug_.find("unload testmod_a");
  const size_t ub = debug_.find("unload testmod_b");
  ASSERT_NE(ua, std::string::npos);
  ASSERT_NE(ub, std::string::npos);
  EXPECT_LT(ub, ua);
}

// Teardown order: factories, containers newest first, named instances, the tracker's report,
// modules, the instance manager last.
struct Recorder {
  // A function-local static, so destructors can still log during EndEngine. It lives across tests,
  // which is why TeardownOrder clears it first.
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
};

struct LoggingFactory final : KivoPlainRefObject<IKFactory> {
  IUnknown* Create() override { return nullptr; }
  // The destructor logs, so the log shows when the manager destroys its factories.
  ~LoggingFactory() override { Recorder::Log().push_back("factory"); }
};

struct IKFirstService : IUnknown {};
struct IKSecondService : IUnknown {};

template <class I>
struct LoggingObject final : KivoRefObject<I> {
  explicit LoggingObject(std::string n) : name(std::move(n)) {}
  ~LoggingObject() override { Recorder::Log().push_back("instance " + name); }
  std::string name;
};

TEST_F(InterfaceMngTest, TeardownOrder) {
  Recorder::Log().clear();
  const std::string a = CopyTestModule("testmod_a", dir_.path());
  ASSERT_EQ(mng()->LoadModule(a.c_str()), S_OK);
  mng()->RegisterFactory(MakeGuid("{12345678-0000-0000-0000-000000000003}"), new LoggingFactory);
  const GUID first = MakeGuid("{12345678-0000-0000-0000-000000000004}");
  const GUID second = MakeGuid("{12345678-0000-0000-0000-000000000005}");
  // Two named instances, each owned only by the manager, so their destructors run when the manager
  // releases them.
  mng()->SetInstance(first, new LoggingObject<IKFirstService>("first"));
  mng()->SetInstance(second, new LoggingObject<IKSecondService>("second"));
  ASSERT_NE(KivoIfSingleton<IKFirstService>::Get(first), nullptr);
  ASSERT_NE(KivoIfSingleton<IKSecondService>::Get(second), nullptr);
  // Two live objects left, so that the tracker reports at teardown.
  auto* leak1 = new Counted;
  auto* leak2 = new Counted;
  leak1->AddRef();
  leak2->AddRef();
  // Only debug lines starting with the tracker's report text or "unload " are turned into log
  // entries; rfind at position 0 is a prefix test.
  plat::SetDebugCapture([](const std::string& s) {
    if (s.rfind("DWORD breakpoint", 0) == 0) Recorder::Log().push_back("report");
    if (s.rfind("unload ", 0) == 0) Recorder::Log().push_back("module");
  });
  EndEngine();
  const std::vector<std::string>& log = Recorder::Log();
  // Five entries: one factory, two instances, one report and one module unload, in that order.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0], "factory");
  // The table releases its instances in key order; both go before the report.
  EXPECT_EQ(log[1].rfind("instance ", 0), 0u);
  EXPECT_EQ(log[2].rfind("instance ", 0), 0u);
  EXPECT_NE(log[1], log[2]);
  EXPECT_EQ(log[3], "report");
  EXPECT_EQ(log[4], "module");
  EXPECT_EQ(GetInterfaceMng(), nullptr);
  // The report also shows as a single message box giving the count of objects left.
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "InterfaceResource Left:( 2 )");
  EXPECT_EQ(boxes_[0].caption, "異常");
  delete leak1;  // the manager is gone: freed without reporting
  delete leak2;
}

}  // namespace
