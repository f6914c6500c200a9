#pragma once
// What the blit module's entry does once it holds a manager: register KivoBg's factory and build
// the multiply tables. Also used by tests and tools that draw without loading the module.
#include "engine/interfaces/interface_mng.h"

HRESULT RegisterBlitCoreClasses(IKInterfaceMng* mng);
