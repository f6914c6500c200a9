#pragma once
// One running copy of the program per user: an exclusive lock on a file in the user's runtime
// folder ($XDG_RUNTIME_DIR, else ~/.cache). The lock dies with the process.
#include "platform/export.h"

namespace plat {

// True when this process now holds the lock named name (ASCII); false when another process holds
// it. Calling again with the same name while held answers true.
PLAT_API bool AcquireSingleInstance(const char* name);
// Gives the lock up (tests; the program keeps it until it exits).
PLAT_API void ReleaseSingleInstance();

}  // namespace plat
