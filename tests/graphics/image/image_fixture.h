#pragma once
// Pictures for the transition tests: the blit classes registered, plain and noisy pictures, and a
// comparison of the colour bytes (the fourth byte of a screen picture carries nothing).
#include <gtest/gtest.h>

#include <random>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "modules/blitcore/blitcore_classes.h"
#include "tests/support/engine_test.h"

class ImageTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterBlitCoreClasses(GetInterfaceMng());
  }
  static ref_ptr<IKBg> Image(int w, int h, std::uint32_t fill) {
    ref_ptr<IKBg> image = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
    EXPECT_EQ(image->Create(w, h, 0, 0), S_OK);
    image->Fill(fill, nullptr);
    return image;
  }
  static ref_ptr<IKBg> Noise(int w, int h, unsigned seed) {
    ref_ptr<IKBg> image = Image(w, h, 0);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image->GetRowTable()[y][x] = rng() & 0xFFFFFF;
    return image;
  }
  static bool SameColours(IKBg* a, IKBg* b) {
    std::int32_t w = 0, h = 0;
    a->GetSize(&w, &h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((a->GetRowTable()[y][x] & 0xFFFFFF) != (b->GetRowTable()[y][x] & 0xFFFFFF)) return false;
    return true;
  }
};
