// A test module whose entry refuses to load.
#include "engine/runtime/object/module_entry.h"

KIVO_MODULE_ENTRY(IKInterfaceMng*) { return -1; }
