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

// Where a tag list went wrong, numbered as the scenario's effect column reports it.
enum TagListFault : int {
  kTagListOk = -1,
  kTagFaultOutsideTag = 0,     // text other than blanks where a tag must begin
  kTagFaultEmptyTag = 1,       // '>' right after '<'
  kTagFaultEndInName = 2,      // the text ends inside a tag name
  kTagFaultEndInKey = 4,       // ... inside a key, or where a key must begin
  kTagFaultEndInDouble = 6,    // ... inside a double-quoted value
  kTagFaultEndAfterEscapeInDouble = 7,
  kTagFaultEndInSingle = 8,    // ... inside a single-quoted value
  kTagFaultEndAfterEscapeInSingle = 9,
  kTagFaultEndInBare = 10,     // ... inside a bare value (no closing '>')
  kTagFaultEndAfterEscapeInBare = 11,
  kTagFaultEndAfterKey = 12,   // ... right after a key
};

// The tags of the text in order, appended to tags; kTagListOk, or the first fault with the tags
// completed before it left in the list. Null: no tag.
int ParseTagList(const char* text, std::vector<ParsedTag>* tags);

// The tags of the text in order. Any fault (text outside a tag, an empty tag «<>», the end of the
// text inside a tag, a backslash as the last character) gives the empty list and no message:
// the text is outside data and the caller decides what an empty list means. Null: empty.
std::vector<ParsedTag> ParseTagList(const char* text);
