#pragma once
// A fresh engine with KivoBg registered in-process (the reference build, no module loaded).
#include "modules/blitcore/blitcore_classes.h"
#include "tests/blitcore/bg_test_util.h"
#include "tests/support/engine_test.h"

class BgTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterBlitCoreClasses(GetInterfaceMng());
  }
};
