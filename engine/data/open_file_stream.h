#pragma once
// Opens a resource path through the process's stream manager (made on first use).
#include "engine/interfaces/stream.h"
#include "engine/runtime/object/ref_ptr.h"

// The stream of a disk file or an archive member; empty for anything else.
ref_ptr<IKStream> OpenFileStream(const char* path);
