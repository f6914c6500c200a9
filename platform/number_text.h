#pragma once
// Numbers read from text in the C conventions ("." as the decimal point), whatever locale the
// process runs under.
#include "platform/export.h"

namespace plat {

// strtod of text in the C numeric locale: the longest prefix that reads as a number, 0 when none.
PLAT_API double ParseDoubleC(const char* text);

}  // namespace plat
