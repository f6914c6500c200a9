/*
 * Turns Windows Japanese face names into font files in two steps. MappedFamily looks the name up
 * in a fixed alias table and gives the IPA family and its package. MatchFamily asks fontconfig for
 * that family with Japanese as the language, after configuration and default substitution. It
 * accepts the result only when one of the matched pattern's family names equals the request under
 * SameFamily. Pattern owns each fontconfig pattern, so every early return destroys it.
 */
#include "platform/freetype/face_match.h"

#include <fontconfig/fontconfig.h>

#include <memory>

#include "platform/sjis.h"

namespace plat::ft {
namespace {

struct Alias {
  const char* windowsName;  // CP932, as the build compiles narrow literals
  const char* family;
  const char* package;
};

// Full-width forms are what the game writes; the ASCII forms are what Windows shows in English.
constexpr Alias kAliases[] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic", "fonts-ipafont-gothic"},
    {"MS PGothic", "IPAPGothic", "fonts-ipafont-gothic"},
    {"ＭＳ ゴシック", "IPAGothic", "fonts-ipafont-gothic"},
    {"MS Gothic", "IPAGothic", "fonts-ipafont-gothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho", "fonts-ipafont-mincho"},
    {"MS PMincho", "IPAPMincho", "fonts-ipafont-mincho"},
    {"ＭＳ 明朝", "IPAMincho", "fonts-ipafont-mincho"},
    {"MS Mincho", "IPAMincho", "fonts-ipafont-mincho"},
};

// Family names compare as fontconfig compares them: ASCII case and spaces do not count.
bool SameFamily(const char* a, const char* b) {
  auto skip = [](const char*& p) {
    while (*p == ' ') ++p;
  };
  for (;;) {
    skip(a);
    skip(b);
    // A mismatch in length fails here, so "IPA Gothic" equals "ipagothic" but "IPAGothic" does not
    // equal "IPAGothicX".
    if (!*a || !*b) return !*a && !*b;
    char ca = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
    char cb = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (ca != cb) return false;
    ++a;
    ++b;
  }
}

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

const char* MappedFamily(const std::string& cp932Name, const char** package) {
  for (const Alias& a : kAliases) {
    // The first row whose name matches wins; full-width and ASCII spellings each have their own
    // row.
    if (sjis::EqualsNoCase(cp932Name, a.windowsName)) {
      if (package) *package = a.package;
      return a.family;
    }
  }
  return nullptr;
}

bool MatchFamily(const std::string& family, FaceFile* out) {
  if (!FcInit()) return false;
  Pattern pattern(FcPatternCreate());
  if (!pattern) return false;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return false;
  bool same = false;
  FcChar8* name = nullptr;
  // A match can carry several family names; any one equal to the request is enough.
  for (int i = 0; !same && FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    same = SameFamily(reinterpret_cast<const char*>(name), family.c_str());
  }
  FcChar8* file = nullptr;
  if (!same || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return false;
  int index = 0;
  // A pattern without a face index means the file's first face, index 0.
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  out->path = reinterpret_cast<const char*>(file);
  out->index = index;
  // The family is stored as requested, not as fontconfig spelled it.
  out->family = family;
  return true;
}

}  // namespace plat::ft
