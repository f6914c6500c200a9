#pragma once
// Tag lists: a line of tags «<name key=value key2='v' key3="v" flag>» read into names and
// attribute maps. Blanks (spaces, tabs, line ends) may stand between tags and around "="; nothing
// else may stand outside a tag. A name ends at a space or ">" (a tab belongs to the name); a key
// ends at "=", a space or ">". A value is double-quoted, single-quoted or bare (ending before a
// space or ">"); in all three a backslash takes the next character as it is. A key without "="
// has the value "true"; a repeated key keeps its last value. Characters are whole Shift-JIS
// characters, so a trail byte 0x5C or 0x3E is never an escape or an end.
#include <map>
#include <string>
#include <vector>

struct ParsedTag {
  std::string name;
  // Keys ordered byte by byte.
  std::map<std::string, std::string> attributes;
};

// The tags of the text in order. Any fault (text outside a tag, an empty tag «<>», the end of the
// text inside a tag, a backslash as the last character) gives the empty list and no message:
// the text is outside data and the caller decides what an empty list means. Null: empty.
std::vector<ParsedTag> ParseTagList(const char* text);
