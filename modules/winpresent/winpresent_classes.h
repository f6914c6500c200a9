#pragma once
// The presentation module's public classes, registered in their fixed order. Also used by tests
// that draw without loading the module.
#include "engine/interfaces/interface_mng.h"

HRESULT RegisterWinPresentClasses(IKInterfaceMng* mng);
