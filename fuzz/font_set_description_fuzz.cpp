// Font-set descriptions come from the game's data: any bytes must give a defined answer, and a
// record that parses must be the same on a second reading.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/graphics/text/font_set_description.h"
#include "engine/graphics/text/text_scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The game hands the parser NUL-terminated text: cut at the first NUL, in an exact block.
  const void* nul = std::memchr(data, 0, size);
  const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data) : size;
  auto text = std::make_unique<char[]>(length + 1);
  if (length) std::memcpy(text.get(), data, length);
  text[length] = '\0';

  KivoFontAttrib first;
  KivoFontAttrib second;
  const bool parsed = ParseFontSetDescription(text.get(), &first);
  if (parsed != ParseFontSetDescription(text.get(), &second)) __builtin_trap();
  if (parsed && std::memcmp(&first, &second, sizeof first) != 0) __builtin_trap();

  // The scanner operations the other parsers build on, over the same bytes.
  KivoTextScanner s(text.get(), true);
  std::string out;
  std::int32_t value = 0;
  while (!s.AtEnd()) {
    s.ReadInt(&value);
    s.Match("<font", false);
    s.SkipLineEnds();
    if (s.ReadUntil(">", &out, false) < 0) break;
    if (s.PeekChar() != '>') __builtin_trap();
    ++s;
  }
  if (s.Cursor() > s.End()) __builtin_trap();
  return 0;
}
