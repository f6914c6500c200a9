#pragma once
// The handle types the engine sees. They are our own: a window handle points to a platform window
// record, a module handle to a loaded library.
#include <cstdint>

namespace plat {
struct Window;
}

using HWND = plat::Window*;
using HMODULE = void*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT = unsigned int;
