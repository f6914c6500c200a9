// Tag lists: names, the three value forms, escapes, defaults, and the all-or-nothing failures.
#include "engine/graphics/text/tag_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Attributes = std::map<std::string, std::string>;
using Tags = std::vector<std::pair<std::string, Attributes>>;

Tags Parse(const std::string& text) {
  Tags out;
  for (ParsedTag& t : ParseTagList(text.c_str())) out.emplace_back(t.name, t.attributes);
  return out;
}

const std::string kHyo = "表";             // trail byte 0x5C
const std::string kSo = "ソ";              // trail byte 0x5C
const std::string kPair3E = "\x83" "\x3E";  // illegal pair, trail byte ">"

TEST(TagListTest, ParsesTagsValuesAndEscapes) {
  struct Case {
    std::string text;
    Tags tags;
  };
  const Case cases[] = {
      {"<font color=ffffffff><edge size=2 color='ff000080'>",
       {{"font", {{"color", "ffffffff"}}}, {"edge", {{"size", "2"}, {"color", "ff000080"}}}}},
      {"<a x='1\\'2'>", {{"a", {{"x", "1'2"}}}}},
      {"  <a>\r\n<b>  ", {{"a", {}}, {"b", {}}}},
      {"<edge size = 3>", {{"edge", {{"size", "3"}}}}},
      {"<a k k=2>", {{"a", {{"k", "2"}}}}},
      {"<a flag>", {{"a", {{"flag", "true"}}}}},
      {"<a x=\"say \\\"hi\\\"\" y=\\>>", {{"a", {{"x", "say \"hi\""}, {"y", ">"}}}}},
      {"<a x=''>", {{"a", {{"x", ""}}}}},
      {"<a\tb>", {{"a\tb", {}}}},  // a tab belongs to the name
      {"<  a  >", {{"a", {}}}},
      {"", {}},
      {" \t\r\n", {}},
      // Double-byte characters whose trail looks like "\" or ">" are whole characters.
      {"<" + kHyo + " k=" + kSo + ">", {{kHyo, {{"k", kSo}}}}},
      {"<" + kPair3E + " " + kPair3E + "='" + kPair3E + "'>", {{kPair3E, {{kPair3E, kPair3E}}}}},
      {"<a k=" + kPair3E + kHyo + ">", {{"a", {{"k", kPair3E + kHyo}}}}},
      {"<a k=\\" + kHyo + ">", {{"a", {{"k", kHyo}}}}},  // an escape takes a whole character
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.tags) << c.text;
}

TEST(TagListTest, AnyFaultEmptiesTheWholeList) {
  const std::string faults[] = {
      "<a> x <b>",      // text between tags
      "<a><>",          // an empty tag after a good one
      "< >",
      "<a x=1\\",       // a backslash as the last character
      "<a x='1\\",
      "<a",             // the end inside a name, a key or a value
      "<a x",
      "<a x=",
      "<a x='1",
      "<a x=\"1'>",
      "<a x=1",
      "a",
      "<a>x",
      "<" + kPair3E,    // the pair does not close the tag
      "<a k=" + kPair3E,
  };
  for (const std::string& text : faults) EXPECT_TRUE(ParseTagList(text.c_str()).empty()) << text;
  EXPECT_TRUE(ParseTagList(nullptr).empty());
}

}  // namespace
