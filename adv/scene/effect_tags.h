#pragma once
// The effect tags of a page's %effect% cell as the presenter runs them: one table of tags, each
// with its parameters {key, required, kind, default} in the order they are checked and the
// action it takes. The running presenter and the script check both read this table, so what is
// checked is what runs.
//
// Effect lines are outside data (a save file restores continual entries): every value is
// checked before use, numbers are read with saturation, and no value is ever a format.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/interfaces/cdb.h"

class AdvScene;

enum class EffectParamKind : std::uint8_t {
  kText,
  // Must start with "-", "+" or a digit (reported otherwise); read as a saturated decimal, 0
  // without digits.
  kNumber,
  // At most three comma-separated values (ParseValueList).
  kList,
};

struct EffectTagParam {
  const char* key = nullptr;  // null ends the list
  bool required = false;
  EffectParamKind kind = EffectParamKind::kText;
  const char* fallback = "";
};

// A tag's parameter values after the check: every String of the line's "param" node, and the
// tag's defaults for the optional ones it lacks.
class EffectTagValues {
 public:
  std::map<std::string, std::string> text;

  // "" when absent.
  const std::string& Text(const char* key) const;
  // The value's leading decimal number (saturated); 0 without digits.
  std::int32_t Number(const char* key) const;
};

struct EffectTagCall {
  AdvScene& scene;
  IKCDBNode* line;  // lent
  IKCDBNode* page;  // lent; may be null
  const EffectTagValues& values;
};

struct EffectTag {
  static constexpr std::size_t kMaxParams = 6;
  const char* name;
  EffectTagParam params[kMaxParams];
  // Runs the tag; its answer is the tag's.
  HRESULT (*action)(const EffectTagCall& call);
};

// Every tag, in the order the presenter knows them.
std::span<const EffectTag> EffectTags();
// The tag of that name (exact bytes); null for a name not in the table.
const EffectTag* FindEffectTag(const char* name);

// Checks the given values against the tag's parameters, in the table's order, reporting through
// the scene's ReportScriptError: a missing required one ends the check with E_FAIL at once; a
// number that does not start as one, and a list that does not parse or holds more than three
// values, are reported and kept. A default list that does not parse is shown in an error box.
// values gets the given values and the defaults of the missing optional ones.
HRESULT CheckEffectTag(AdvScene& scene, const EffectTag& tag, const std::map<std::string, std::string>& given,
                       EffectTagValues* values);

// The macro parameter split as the pattern "%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%s"
// reads it: a field ends at a comma, an empty field ends the split, the last one skips leading
// white space and ends at white space; a field holds at most 1023 bytes, and a longer one ends
// the split after its first 1023.
std::vector<std::string> SplitMacroParams(const char* text);
