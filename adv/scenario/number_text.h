#pragma once
// The interpreter's ways of reading a number from script text, written once. A table cell's
// integer is KivoCsvRead::GetInt; a node number is the C library's atoi of the cell's text.
#include <cstdint>

#include "engine/data/csv_read.h"

namespace scenario_text {

// The decimal number at the start of the text after optional blanks and one sign (the C
// library's atol on 32 bits): 0 without digits; long digit runs saturate.
inline std::int32_t LeadingInt(const char* text) { return KivoCsvRead::Atol32(text); }

// A command value is a number when its first character is a sign or a digit; anything else (a
// blank or an empty text included) names a variable.
inline bool StartsAsNumber(const char* text) {
  const char c = text ? text[0] : '\0';
  return c == '+' || c == '-' || (c >= '0' && c <= '9');
}

}  // namespace scenario_text
