// A test module whose entry refuses to load.
#include "engine/runtime/module_entry.h"

KIVO_MODULE_ENTRY(IKInterfaceMng*) { return -1; }
