// A save over a slot while the cipher module is missing: the save fails, the slot's file stays
// byte for byte, the slot keeps its date, and no automatic history save follows.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "adv/scenario/scenario.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/interface_mng.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/ref_count.h"
#include "game/screens/save_load_screen.h"
#include "game/screens/save_slot_button.h"
#include "game/shell/screen_mark.h"
#include "platform/module_loader.h"
#include "tests/screens/save_test.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPageText[] = "学院の屋上。";

// The cipher module's factory, captured from its entry, behind a switch: while missing, no
// manager can be made, as when the module file is not there.
bool g_missing = false;
ref_ptr<IKFactory> g_cipherFactory;

class SwitchableFactory final : public KivoPlainRefObject<IKFactory> {
 public:
  IUnknown* Create() override { return g_missing || !g_cipherFactory ? nullptr : g_cipherFactory->Create(); }
};

// Hands the module's entry the process's manager, keeping the factory it registers for itself.
class CapturingMng final : public IKInterfaceMng {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override { return Mng()->QueryInterface(iid, out); }
  std::int32_t AddRef() override { return 1; }
  std::int32_t Release() override { return 1; }
  HRESULT RegisterFactory(const GUID& clsid, IKFactory* factory) override {
    if (std::memcmp(&clsid, &kivo_id::CLSID_SecureMng, sizeof(GUID)) != 0) return Mng()->RegisterFactory(clsid, factory);
    g_cipherFactory = ref_ptr<IKFactory>(factory);
    return S_OK;
  }
  HRESULT CreateInstance(const GUID& clsid, IUnknown** out) override { return Mng()->CreateInstance(clsid, out); }
  IKFactory* GetFactory(const GUID& clsid) override { return Mng()->GetFactory(clsid); }
  HRESULT LoadModule(const char* path) override { return Mng()->LoadModule(path); }
  HRESULT SetInstance(const GUID& id, IUnknown* object) override { return Mng()->SetInstance(id, object); }
  HRESULT GetInstance(const GUID& id, IUnknown** out) override { return Mng()->GetInstance(id, out); }
  void* Alloc(std::size_t bytes) override { return Mng()->Alloc(bytes); }
  void Free(void* block) override { Mng()->Free(block); }
  IKIfDebug* GetIfDebug() override { return Mng()->GetIfDebug(); }

 private:
  static IKInterfaceMng* Mng() { return GetInterfaceMng(); }
};

class ScreensSaveNoCipher : public SaveScreenTest {
 protected:
  ScreensSaveNoCipher() { useSecureModule_ = false; }
  void SetUp() override {
    g_missing = false;
    g_cipherFactory.Release();
    SaveScreenTest::SetUp();
    if (HasFatalFailure()) return;
    GetInterfaceMng()->RegisterFactory(kivo_id::CLSID_SecureMng, new SwitchableFactory());
    // The module stays loaded for the process: its code may be called until the manager goes.
    static CapturingMng capturing;
    const HMODULE module = plat::LoadLibrary(KIVO_MODULE_DIR "/secure.dll");
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<KivoInterfaceInitProcFn>(plat::GetProcAddress(module, "KivoInterfaceInitProc"));
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry(&capturing), S_OK);
    ASSERT_TRUE(g_cipherFactory);
  }
  void TearDown() override {
    SaveScreenTest::TearDown();
    g_missing = false;
  }
};

TEST_F(ScreensSaveNoCipher, AFailedSaveKeepsTheSlotAndWritesNoHistorySave) {
  resetAfterSave_ = false;
  SaveAt("1_01", kPageText, {"save/data003.sav"});
  SetTime("save/data003.sav", 3, 1, 10, 0);
  const std::string before = ReadWholeFile("save/data003.sav");
  ASSERT_FALSE(before.empty());
  g_missing = true;

  answers_ = {Answer::kYes};
  std::string dateAfter;
  bool showsSave = false;
  onFrame = [&](int frame) {
    AnswerQuestions(frame);
    if (LatestScreenMark().name == kSaveScreenMark && SinceMark(frame) == 200) {
      if (SaveSlotList* list = ShownList()) {
        if (auto* slot = dynamic_cast<SaveSlotButton*>(list->GetItemSprite(2))) {
          dateAfter = slot->Date();
          showsSave = slot->ShowsSave();
        }
      }
    }
  };
  const KivoPoint slot3 = SlotCentre(2);
  const std::string script = "screen save\nwait 300\nclick " + std::to_string(slot3.x) + " " +
                             std::to_string(slot3.y) + "\nwait 3000\nkey escape\n";
  bool result = false;
  const ScreenRun run = RunScreen([&] { result = OpenSaveLoadScreen(0); }, script, 1000);
  EXPECT_FALSE(run.quit) << run.error;
  EXPECT_TRUE(result);
  EXPECT_EQ(questions_, std::vector<std::string>{"上書きセーブしてもよろしいですか？"});
  EXPECT_EQ(ReadWholeFile("save/data003.sav"), before);
  EXPECT_TRUE(showsSave);
  EXPECT_EQ(dateAfter, "3 月01日10時00分");
  EXPECT_TRUE(StreamFiles().empty());
}

}  // namespace
