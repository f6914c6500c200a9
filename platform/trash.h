#pragma once
// Moving files to the user's trash, the freedesktop.org layout: "$XDG_DATA_HOME/Trash" (default
// "~/.local/share/Trash") with "files/" and "info/<name>.trashinfo" holding the percent-encoded
// absolute path and the local deletion time. A file on another device goes to that device's
// "$topdir/.Trash-$uid" when it can be used. Nothing is ever deleted and no command is run: a
// file that cannot be moved stays where it is and the reason goes to the debug output.
#include "platform/export.h"

namespace plat {

// Moves one regular file (an engine CP932 path) to the trash. False when it stays in place.
PLAT_API bool MoveToTrash(const char* cp932Path);

}  // namespace plat
