#pragma once
// Random numbers that need no quality: filler words in stored forms and the like. Not for keys.
#include "platform/export.h"

namespace plat {

// The C library's rand(): 0 to 32767, from the process's one shared sequence.
PLAT_API int RandomWord();

}  // namespace plat
