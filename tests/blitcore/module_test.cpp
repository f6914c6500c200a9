// The real modules, loaded the way the program loads them.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/module_loader.h"
#include "tests/blitcore/bg_test_util.h"
#include "tests/blitcore/blit_corpus.h"
#include "tests/support/engine_test.h"

using namespace bgtest;

namespace {

// The path joins KIVO_MODULE_DIR, the name and the suffix, which defaults to ".so".
// V2LoadsByItsDllNameAndDraws passes ".dll" to load the module under that name.
std::string ModulePath(const char* name, const char* suffix = ".so") {
  return std::string(KIVO_MODULE_DIR) + "/" + name + suffix;
}

// Forwards to the program's manager and counts the allocator calls that reach it.
class CountingMng final : public IKInterfaceMng {
 public:
  // real_ is not owned and must outlive this object. The object lives on the test's stack, which
  // is why AddRef and Release just return 1.
  explicit CountingMng(IKInterfaceMng* real) : real_(real) {}
  // Always fails, so nothing can reach the real manager through QueryInterface on this wrapper.
  HRESULT QueryInterface(const GUID&, void**) override { return E_FAIL; }
  std::int32_t AddRef() override { return 1; }
  std::int32_t Release() override { return 1; }
  HRESULT RegisterFactory(const GUID& clsid, IKFactory* f) override { return real_->RegisterFactory(clsid, f); }
  HRESULT CreateInstance(const GUID& clsid, IUnknown** out) override { return real_->CreateInstance(clsid, out); }
  IKFactory* GetFactory(const GUID& clsid) override { return real_->GetFactory(clsid); }
  HRESULT LoadModule(const char* path) override { return real_->LoadModule(path); }
  HRESULT SetInstance(const GUID& id, IUnknown* o) override { return real_->SetInstance(id, o); }
  HRESULT GetInstance(const GUID& id, IUnknown** out) override { return real_->GetInstance(id, out); }
  // Only Alloc and Free are counted; every other method forwards unchanged.
  void* Alloc(std::size_t n) override {
    ++allocs;
    return real_->Alloc(n);
  }
  void Free(void* p) override {
    ++frees;
    real_->Free(p);
  }
  IKIfDebug* GetIfDebug() override { return real_->GetIfDebug(); }

  // Public so the test can read the counters before and after each step.
  int allocs = 0;
  int frees = 0;

 private:
  IKInterfaceMng* real_;
};

}  // namespace

class BlitModuleTest : public EngineTest {};

TEST_F(BlitModuleTest, V2LoadsByItsDllNameAndDraws) {
  // Before the module is loaded, no factory answers the image class, so KivoCreate returns null.
  EXPECT_FALSE(KivoCreate<IKBg>(kivo_id::CLSID_KivoBg));
  // The module loads under the ".dll" name.
  ASSERT_EQ(GetInterfaceMng()->LoadModule(ModulePath("blitcore_v2", ".dll").c_str()), S_OK);
  ref_ptr<IKBg> dst = MakeImage(4, 2, 0, 1);
  ref_ptr<IKBg> src = MakeImage(2, 2, 1);
  ASSERT_TRUE(dst);
  ASSERT_NE(dst->GetDC(), nullptr);
  // The source is filled with 0x80000000, and one pixel, (1, 1), is then made 0xFF102030.
  src->Fill(0x80000000, nullptr);
  Put(src, 1, 1, 0xFF102030);
  dst->FillRect(0xFFFFFF, 255, nullptr, nullptr);
  // The source lands at x = 1, covering destination columns 1 and 2. White under the half-alpha
  // black turns to 0x7F7F7F, and source pixel (1, 1) appears at destination (2, 1).
  EXPECT_EQ(dst->Blt(src.Get(), 1, 0, 255, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Pixels(dst), (std::vector<std::uint32_t>{0xFFFFFF, 0x7F7F7F, 0x7F7F7F, 0xFFFFFF, 0xFFFFFF, 0x7F7F7F,
                                                     0xFF102030, 0xFFFFFF}));

  // The entry keeps the manager it was first given.
  HMODULE h = plat::LoadLibrary(ModulePath("blitcore_v2").c_str());
  ASSERT_NE(h, nullptr);
  auto entry = reinterpret_cast<KivoInterfaceInitProcFn>(plat::GetProcAddress(h, "KivoInterfaceInitProc"));
  ASSERT_NE(entry, nullptr);
  // A second init call returns E_FAIL, because the module was already initialised by LoadModule.
  EXPECT_EQ(entry(GetInterfaceMng()), E_FAIL);
  plat::FreeLibrary(h);
}

TEST_F(BlitModuleTest, ModuleAllocatesThroughTheManagerItWasGiven) {
  CountingMng counting(GetInterfaceMng());
  HMODULE h = plat::LoadLibrary(ModulePath("blitcore_v1").c_str());
  ASSERT_NE(h, nullptr);
  auto entry = reinterpret_cast<KivoInterfaceInitProcFn>(plat::GetProcAddress(h, "KivoInterfaceInitProc"));
  ASSERT_NE(entry, nullptr);
  // The first init call gets the counting manager, so every allocation the module makes from now
  // on is counted.
  EXPECT_EQ(entry(&counting), S_OK);
  // A later init call fails, so the module keeps the counting manager.
  EXPECT_EQ(entry(GetInterfaceMng()), E_FAIL);
  {
    // The counts are snapshotted so that only this block's allocations are compared.
    const int allocs = counting.allocs, frees = counting.frees;
    ref_ptr<IKBg> img = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
    ASSERT_TRUE(img);
    img->Create(16, 16, 0, 0);
    // The second Create with other arguments accounts for the second pixel block in the count
    // below.
    img->Create(8, 8, 0, 1);
    EXPECT_GE(counting.allocs - allocs, 4);  // the object, two pixel blocks, the section record
    img.Release();
    // Releasing the last reference must free exactly what the block allocated.
    EXPECT_EQ(counting.frees - frees, counting.allocs - allocs);
  }
  EndEngine();  // the factory goes while the module is still mapped
  // After the engine ends, the counting manager's totals must balance too.
  EXPECT_EQ(counting.frees, counting.allocs);
  // The library is freed only after EndEngine, as the comment above requires.
  plat::FreeLibrary(h);
}

TEST_F(BlitModuleTest, V1InAnotherProcessDrawsTheSamePixelsAsV2) {
  // V2 is loaded in this process, and its corpus output is the reference.
  ASSERT_EQ(GetInterfaceMng()->LoadModule(ModulePath("blitcore_v2").c_str()), S_OK);
  const std::vector<std::uint32_t> v2 = RunBlitCorpus();
  ASSERT_FALSE(v2.empty());

  TempDir dir;
  const std::string out = (dir.path() / "v1.bin").string();
  // The runner path and both arguments are wrapped in single quotes for the shell. The runner gets
  // the V1 module path and the output file.
  const std::string cmd =
      std::string("'") + KIVO_CORPUS_RUNNER + "' '" + ModulePath("blitcore_v1") + "' '" + out + "'";
  // A nonzero exit status from the runner fails the test before the file is read.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(out, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file must hold exactly 4 bytes per pixel of the V2 result.
  ASSERT_EQ(bytes.size(), v2.size() * 4);
  std::vector<std::uint32_t> v1(v2.size());
  // The raw bytes are copied into 32-bit pixels for a whole-vector comparison.
  std::memcpy(v1.data(), bytes.data(), bytes.size());
  EXPECT_TRUE(v1 == v2);
}
