#pragma once
// One running copy of the program per user: an exclusive lock on a file in the user's runtime
// folder ($XDG_RUNTIME_DIR, else ~/.cache). The lock dies with the process.
#include "platform/export.h"

namespace plat {

enum class InstanceGuard {
  Taken,      // this process now holds the lock
  Held,       // another process holds it: a copy is running
  Unguarded,  // no lock file could be used anywhere: run without the guard (one debug line says why)
};

// Takes the lock named name (ASCII). A runtime folder that cannot hold the lock file (missing,
// not writable, no locking there) falls back to ~/.cache before giving up. Calling again with
// the same name while held answers Taken.
PLAT_API InstanceGuard AcquireSingleInstance(const char* name);
// Gives the lock up (tests; the program keeps it until it exits).
PLAT_API void ReleaseSingleInstance();

}  // namespace plat
