// The presentation module loaded beside the blit module, as the program loads them.
#include <string>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/draw_target.h"
#include "engine/interfaces/ids.h"
#include "platform/module_loader.h"
#include "tests/support/engine_test.h"

namespace {

// Joins the build-time module directory, the name and ".dll", e.g. "winpresent" gives
// "<dir>/winpresent.dll"; the manual load further down builds its own ".so" path instead.
std::string ModulePath(const char* name) { return std::string(KIVO_MODULE_DIR) + "/" + name + ".dll"; }

class WinPresentModuleTest : public EngineTest {};

TEST_F(WinPresentModuleTest, DrawTargetFromTheModuleClearsItsImage) {
  // With no module loaded yet, no factory answers this class id, so creation yields an empty
  // pointer.
  EXPECT_FALSE(KivoCreate<IKDrawTarget>(kivo_id::CLSID_KivoDrawTarget2D));  // nothing before the entry
  IKInterfaceMng* mng = GetInterfaceMng();
  ASSERT_EQ(mng->LoadModule(ModulePath("blitcore_v2").c_str()), S_OK);
  ASSERT_EQ(mng->LoadModule(ModulePath("winpresent").c_str()), S_OK);

  IKFactory* factory = mng->GetFactory(kivo_id::CLSID_KivoDrawTarget2D);
  ASSERT_NE(factory, nullptr);
  // The pointer aims at itself as a sentinel, so the check below proves that a failing
  // QueryInterface leaves its output untouched.
  void* out = &out;
  EXPECT_EQ(factory->QueryInterface(kivo_id::CLSID_KivoDrawTarget2D, &out), E_FAIL);
  EXPECT_EQ(out, &out);

  ref_ptr<IKDrawTarget> target = KivoCreate<IKDrawTarget>(kivo_id::CLSID_KivoDrawTarget2D);
  ASSERT_TRUE(target);
  const std::int32_t size[2] = {800, 600};
  ASSERT_EQ(target->SetSize(size), S_OK);
  IKBg* image = target->GetImage();
  ASSERT_NE(image, nullptr);
  // The image starts as white with a zero alpha byte, which lets the checks tell cleared pixels
  // from untouched ones.
  image->Fill(0x00FFFFFF, nullptr);
  target->SetClearColor(0xFF00FF00);  // opaque green
  const KivoRect r = {10, 20, 30, 40};
  EXPECT_EQ(target->Clear(&r), S_OK);
  const std::uint32_t* px = image->GetPixels();
  // The pitch is in bytes and pixels are four bytes wide, so this gives pixels per row.
  const int stride = image->GetPitch() / 4;
  // The rect reads as left, top, right, bottom with the right and bottom edges excluded: (10,20)
  // and (29,39) are cleared, (30,40) keeps the fill. The cleared value is the clear colour with
  // its alpha byte zeroed.
  EXPECT_EQ(px[20 * stride + 10], 0x0000FF00u);
  EXPECT_EQ(px[39 * stride + 29], 0x0000FF00u);
  EXPECT_EQ(px[40 * stride + 30], 0x00FFFFFFu);
  target.Release();

  // A second entry call keeps the first manager, registers nothing new and fails.
  HMODULE h = plat::LoadLibrary((std::string(KIVO_MODULE_DIR) + "/winpresent.so").c_str());
  ASSERT_NE(h, nullptr);
  auto entry = reinterpret_cast<KivoInterfaceInitProcFn>(plat::GetProcAddress(h, "KivoInterfaceInitProc"));
  ASSERT_NE(entry, nullptr);
  // The entry is called on a manager that already holds the module's factory.
  EXPECT_EQ(entry(mng), E_FAIL);
  EXPECT_EQ(mng->GetFactory(kivo_id::CLSID_KivoDrawTarget2D), factory);
  EXPECT_TRUE(KivoCreate<IKDrawTarget>(kivo_id::CLSID_KivoDrawTarget2D));
  plat::FreeLibrary(h);
}

}  // namespace
