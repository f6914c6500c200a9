/*
 * Defines the game's font-set presets and registers them with the engine. SpeakerColours and
 * TextStylePresets each build a function-local static table on first call and hand out a reference
 * to it, so the entries and their GUIDs stay valid for the whole run. SetupTextStyles creates five
 * fonts indexed by the StyleFont value. It fills two from font files and three from the system
 * face, adds the heart glyph, then registers every preset against the font its StyleFont names.
 */
#include "game/shell/text_styles.h"

#include <string>

#include "engine/graphics/text/font_set_description.h"
#include "game/shell/frame_helpers.h"

namespace {

// The dark pattern; only the font colour changes per speaker.
#define KIVO_DARK(c) "<font color=" c "><edge size=1 color=FFffFF08><shadow dx=1 dy=1 color=9E829780>"

// These are the system face and oversampling factor for the three fonts made by Create rather than
// loaded from a file.
constexpr char kSystemFace[] = "ＭＳ ゴシック";
constexpr std::int32_t kOversampling = 4;

}  // namespace

const std::vector<SpeakerColour>& SpeakerColours() {
  // Keys are the suffixes of the Text and Name presets below. Those presets repeat each colour
  // literally, so a colour change belongs in both tables.
  static const std::vector<SpeakerColour> colours = {
      {"Dark", "2F2F2FFF"},
      {"Jorin", "64626CFF"},
      {"Ravela", "6B877AFF"},
      {"Lumiko", "6C566BFF"},
      {"Fenne", "AA6BA0FF"},
      {"Bodan", "7B4675FF"},
      {"Ezri", "A07F55FF"},
      {"Gisa", "5D5374FF"},
      {"Cobb", "61788BFF"},
      {"Minor", "BF8BBDFF"},
      {"Extra", "8E83B7FF"},
  };
  return colours;
}

const std::vector<TextStylePreset>& TextStylePresets() {
  using enum StyleFont;
  // SetupTextStyles registers in this order. The SmallDark, Text and Name rows (23 of 29) share
  // one pattern that varies only the font colour. The last six carry their own full descriptions.
  static const std::vector<TextStylePreset> presets = {
      {"FontSetSmallDark", font_set::SmallDark, kSmall, KIVO_DARK("2F2F2FFF")},
      {"FontSetTextDark", font_set::TextDark, kText, KIVO_DARK("2F2F2FFF")},
      {"FontSetTextJorin", font_set::TextJorin, kText, KIVO_DARK("64626CFF")},
      {"FontSetTextRavela", font_set::TextRavela, kText, KIVO_DARK("6B877AFF")},
      {"FontSetTextLumiko", font_set::TextLumiko, kText, KIVO_DARK("6C566BFF")},
      {"FontSetTextFenne", font_set::TextFenne, kText, KIVO_DARK("AA6BA0FF")},
      {"FontSetTextBodan", font_set::TextBodan, kText, KIVO_DARK("7B4675FF")},
      {"FontSetTextEzri", font_set::TextEzri, kText, KIVO_DARK("A07F55FF")},
      {"FontSetTextGisa", font_set::TextGisa, kText, KIVO_DARK("5D5374FF")},
      {"FontSetTextCobb", font_set::TextCobb, kText, KIVO_DARK("61788BFF")},
      {"FontSetTextMinor", font_set::TextMinor, kText, KIVO_DARK("BF8BBDFF")},
      {"FontSetTextExtra", font_set::TextExtra, kText, KIVO_DARK("8E83B7FF")},
      {"FontSetNameDark", font_set::NameDark, kName, KIVO_DARK("2F2F2FFF")},
      {"FontSetNameJorin", font_set::NameJorin, kName, KIVO_DARK("64626CFF")},
      {"FontSetNameRavela", font_set::NameRavela, kName, KIVO_DARK("6B877AFF")},
      {"FontSetNameLumiko", font_set::NameLumiko, kName, KIVO_DARK("6C566BFF")},
      {"FontSetNameFenne", font_set::NameFenne, kName, KIVO_DARK("AA6BA0FF")},
      {"FontSetNameBodan", font_set::NameBodan, kName, KIVO_DARK("7B4675FF")},
      {"FontSetNameEzri", font_set::NameEzri, kName, KIVO_DARK("A07F55FF")},
      {"FontSetNameGisa", font_set::NameGisa, kName, KIVO_DARK("5D5374FF")},
      {"FontSetNameCobb", font_set::NameCobb, kName, KIVO_DARK("61788BFF")},
      {"FontSetNameMinor", font_set::NameMinor, kName, KIVO_DARK("BF8BBDFF")},
      {"FontSetNameExtra", font_set::NameExtra, kName, KIVO_DARK("8E83B7FF")},
      {"FontSetChoice", font_set::Choice, kName,
       "<font color=DFC3EAFF color2=F7F1FAFF><edge size=1 color=6039A38F><shadow dx=1 dy=1 color=331E4A5F>"},
      {"FontSetSmallLight", font_set::SmallLight, kSmall,
       "<font color=FFFFFFFF color2=FFFFFFFF><edge size=1 color=7C63388F><shadow dx=1 dy=1 color=7155257F>"},
      {"FontSetMediumLight", font_set::MediumLight, kMedium,
       "<font color=FFFFFFFF color2=FFFFFFFF><edge size=1 color=342F66AF><shadow dx=1 dy=1 color=0000004B>"},
      {"FontSetMediumGlow", font_set::MediumGlow, kMedium,
       "<font color=FFFFFFFF color2=FFFFFFFF><edge size=1 color=B8B8B899><shadow dx=3 dy=3 color=0000004B>"},
      {"FontSetMediumBlue", font_set::MediumBlue, kMedium,
       "<font color=FFFFFFFF color2=A5AAC5FF><edge size=1 color=969BB77F><shadow dx=1 dy=1 color=62769B7F>"},
      {"FontSetLargeLight", font_set::LargeLight, kLarge,
       "<font color=FFFFFFFF color2=FFFFFFFF><edge size=1 color=7C63388F><shadow dx=1 dy=1 color=7155257F>"},
  };
  return presets;
}
#undef KIVO_DARK

HRESULT SetupTextStyles() {
  // The array is indexed by the StyleFont value, so the five enum entries must stay in step with
  // its size.
  ref_ptr<IKFont> fonts[5];
  // CreateFont may yield null. Each use below is checked, yet a null font is still passed on to
  // RegisterFontSet.
  for (auto& font : fonts) font = CreateFont();
  auto font = [&](StyleFont f) { return fonts[static_cast<int>(f)].Get(); };
  // Small, medium and large take sizes 10, 16 and 20 from the system face. Name and text come from
  // font files.
  if (IKFont* f = font(StyleFont::kSmall)) f->Create(10, kSystemFace, kOversampling);
  if (IKFont* f = font(StyleFont::kMedium)) f->Create(16, kSystemFace, kOversampling);
  if (IKFont* f = font(StyleFont::kName)) f->LoadFontFileFrom(kNameFontPath);
  if (IKFont* f = font(StyleFont::kLarge)) f->Create(20, kSystemFace, kOversampling);
  if (IKFont* f = font(StyleFont::kText)) f->LoadFontFileFrom(kTextFontPath);
  // After the file: loading a file drops every registered image.
  if (IKFont* f = font(StyleFont::kText)) {
    ref_ptr<IKBg> heart = LoadImage(kHeartPicturePath, 5);
    f->SetGlyphImage(kHeartCode, heart.Get(), nullptr);
  }
  // The address of p.id points into the static preset table, so it stays valid after this returns.
  for (const TextStylePreset& p : TextStylePresets()) RegisterFontSet(&p.id, font(p.font), p.description);
  // Always returns S_OK: failed loads are not reported.
  return S_OK;
}
