#pragma once
// CP932 <-> UTF-8. Invalid input bytes become "?" rather than failing.
#include <string>
#include <string_view>
#include "platform/export.h"

namespace plat {

PLAT_API std::string Cp932ToUtf8(std::string_view cp932);
PLAT_API std::string Utf8ToCp932(std::string_view utf8);

}  // namespace plat
