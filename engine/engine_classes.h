#pragma once
#include "engine/interfaces/interface_mng.h"

// Registers the engine's own classes, in their fixed order, on a new interface manager.
HRESULT RegisterEngineClasses(IKInterfaceMng* mng);
