// KivoSpriteParts: the sorted set of state names and how names texts are split.
#include <string>
#include <vector>

#include "engine/graphics/widgets/sprite_parts.h"
#include "tests/support/engine_test.h"

namespace {

using Names = std::vector<std::string>;

Names StatesOf(KivoSpriteParts& parts) {
  Names names;
  for (std::int32_t i = 0; const char* n = parts.GetStateName(i); ++i) names.push_back(n);
  return names;
}

class SpritePartsTest : public EngineTest {};

struct SplitCase {
  const char* text;
  Names names;
};

TEST_F(SpritePartsTest, SetStatesSplitsWholeCharactersAndSorts) {
  ref_ptr<KivoSpriteParts> parts(new KivoSpriteParts());
  const SplitCase cases[] = {
      {"focus|select|keyselect", {"focus", "keyselect", "select"}},
      {"", {}},
      {nullptr, {}},
      {"|", {}},
      {"on||focus|", {"focus", "on"}},
      {" on|on", {" on", "on"}},          // nothing is trimmed
      {"on|On|on", {"On", "on"}},         // duplicates collapse; case counts
      {"ポ|ポ", {"ポ"}},                  // ポ is 83 7C: its "|" trail byte never splits
      {"\x83|b|c", {"c", "ポb"}},        // the same pair written as bytes; byte order
      {"aボタン|z", {"aボタン", "z"}},
      {"z|\x83", {"z", "\x83"}},          // a lead byte at the end is a character of its own
  };
  for (const SplitCase& c : cases) {
    parts->SetStates("stale");
    parts->SetStates(c.text);
    EXPECT_EQ(StatesOf(*parts), c.names) << (c.text ? c.text : "(null)");
  }
}

TEST_F(SpritePartsTest, EditsLookupsAndBounds) {
  ref_ptr<KivoSpriteParts> parts(new KivoSpriteParts());
  parts->SetStates("on|focus");
  parts->AddStates("on|select|on");
  EXPECT_EQ(StatesOf(*parts), (Names{"focus", "on", "select"}));
  parts->RemoveStates("select|missing|");
  EXPECT_EQ(StatesOf(*parts), (Names{"focus", "on"}));

  EXPECT_TRUE(parts->HasState("on"));
  EXPECT_FALSE(parts->HasState("ON"));
  EXPECT_FALSE(parts->HasState(" on"));
  EXPECT_FALSE(parts->HasState(nullptr));
  EXPECT_EQ(parts->GetStateName(-1), nullptr);
  EXPECT_EQ(parts->GetStateName(2), nullptr);
  EXPECT_EQ(parts->GetPartCount(), 0);
  EXPECT_FALSE(parts->SpareQuery());
  EXPECT_EQ(parts->GetFlags(), 0x1u);

  // One of its own names as the new text: read before the set is emptied.
  parts->SetStates(parts->GetStateName(1));
  EXPECT_EQ(StatesOf(*parts), (Names{"on"}));
}

}  // namespace
