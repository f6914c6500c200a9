#pragma once
// For modules: the one exported symbol.
#include "engine/interfaces/interface_mng.h"
#include "engine/runtime/object/interface_mng.h"

#define KIVO_MODULE_ENTRY extern "C" __attribute__((visibility("default"))) HRESULT KivoInterfaceInitProc
