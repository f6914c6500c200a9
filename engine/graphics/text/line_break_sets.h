#pragma once
// The default Japanese line-breaking sets (kinsoku) as CP932 character codes: characters that
// may not start a line (closing brackets and punctuation, small kana, the long-vowel mark) and
// characters that may not end one (opening brackets, currency signs).
#include <cstdint>
#include <vector>

namespace line_break_sets {

const std::vector<std::uint16_t>& NoStart();
const std::vector<std::uint16_t>& NoEnd();

// The codes of a CP932 text, one per character (lead byte times 256 plus trail byte).
std::vector<std::uint16_t> Codes(const char* text);

}  // namespace line_break_sets
