#pragma once
// Text sprites over the real modules (blitcore, loader, winpresent) and the real root job on the
// fake clock, with fonts made only of registered glyph pictures (no rasterizer): every
// full-width character the tests use is 20 x 20 (ascent 16), ASCII and half-width kana are
// 10 x 20, "W" is 50 x 20, and ruby characters are 10 x 10 (ascent 8). Each glyph picture is a
// solid white square inset by one pixel, so glyph boxes are visible on the screen.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/text/text_sprite.h"
#include "engine/interfaces/font.h"
#include "engine/interfaces/ids.h"
#include "tests/support/screen_test.h"

namespace text_fixture {

inline constexpr GUID kMainSet = MakeGuid("{A1A1A1A1-0000-4000-8000-000000000001}");
inline constexpr GUID kRubySet = MakeGuid("{A1A1A1A1-0000-4000-8000-000000000002}");
inline constexpr GUID kSet16 = MakeGuid("{A1A1A1A1-0000-4000-8000-000000000003}");
inline constexpr GUID kUnknownSet = MakeGuid("{A1A1A1A1-0000-4000-8000-0000000000FF}");

// The codes of a CP932 text, one per character.
std::vector<std::uint16_t> Codes(const char* text);

}  // namespace text_fixture

class TextSpriteTest : public ScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A text sprite of the fixture's font sets, not attached, w x h.
  ref_ptr<KivoTextSprite> NewText(std::int32_t w, std::int32_t h);
  // Registers a font set whose font draws the codes at the given metrics.
  void RegisterSet(const GUID& id, const std::vector<std::uint16_t>& codes, GlyphMetrics metrics);
  // Boxes raised so far whose text contains the words.
  int BoxesSaying(const char* words) const;

  ref_ptr<IKFontMaker> maker_;
};
