/*
 * Holds the two kinsoku code tables and the conversion that builds one of them. Codes walks a
 * CP932 string, using sjis::CharLen to step one character at a time. Each table is a
 * function-local static, built on its first call and shared after that.
 */
#include "engine/graphics/text/line_break_sets.h"

#include "platform/sjis.h"

namespace line_break_sets {

std::vector<std::uint16_t> Codes(const char* text) {
  std::vector<std::uint16_t> out;
  for (const char* p = text; *p;) {
    const auto lead = static_cast<unsigned char>(*p);
    const std::size_t n = sjis::CharLen(p);
    // A two-byte character is packed as lead times 256 plus trail (bytes 0x81 0x41 give 0x8141); a
    // one-byte character keeps its own value.
    out.push_back(n == 2 ? static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(p[1])) : lead);
    p += n;
  }
  return out;
}

// Written as characters: the build turns them into CP932.
const std::vector<std::uint16_t>& NoStart() {
  static const std::vector<std::uint16_t> codes =
      Codes("━─―、。，．・：；？！゛゜ヽヾゝゞ々ー’”）〕］｝〉》」』】°′″℃￠％ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ!%),.:;?]}｡｣､･ｧｨｩｪｫｬｭｮｯｰﾞﾟ");
  return codes;
}

// ‘ “ （ 〔 ［ ｛ 〈 《 「 『 【 ￥ ＄ $ ( [ \ { ｢ "
const std::vector<std::uint16_t>& NoEnd() {
  // Listed as codes in the same packed form that Codes produces, so both tables compare alike.
  static const std::vector<std::uint16_t> codes = {0x8165, 0x8167, 0x8169, 0x816B, 0x816D, 0x816F, 0x8171,
                                                   0x8173, 0x8175, 0x8177, 0x8179, 0x818F, 0x8190, 0x24,
                                                   0x28,   0x5B,   0x5C,   0x7B,   0xA2,   0x22};
  return codes;
}

}  // namespace line_break_sets
