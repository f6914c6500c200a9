#pragma once
// Windows face names to font files through fontconfig. Only the font backend includes this.
#include <string>

namespace plat::ft {

struct FaceFile {
  std::string path;
  int index = 0;
  std::string family;  // as asked for, once the configuration has confirmed it
};

// The IPA family standing for a Windows face name (CP932; ASCII letters in any case), with its
// Debian package; null when the name is not in the table.
const char* MappedFamily(const std::string& cp932Name, const char** package);

// The file of the family as the configuration answers it for Japanese text. False when the
// configuration's best match is another family (or there is none): fontconfig never says "no",
// it substitutes, so the family it returns is compared with the one asked for.
bool MatchFamily(const std::string& family, FaceFile* out);

}  // namespace plat::ft
