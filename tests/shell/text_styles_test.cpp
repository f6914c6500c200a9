// The game's text styles: fonts, the heart glyph and the 29 presets, over small font files and a
// heart picture written by the test, and once over the sample game's generated fonts and heart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/font/font_file.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/app/config.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/text_styles.h"
#include "platform/files.h"
#include "platform/png_file.h"
#include "tests/support/game_test.h"

namespace fs = std::filesystem;

namespace {

// The presets' ids as the game's tables give them, in registration order, then the engine's two.
constexpr GUID kExpectedIds[] = {
    MakeGuid("{D2A2290C-D849-4349-BC26-887E356D3C45}"), MakeGuid("{6430FB1E-2EF6-4D47-B8B3-BB558A19598C}"),
    MakeGuid("{5FD45514-03FA-4752-9B77-024CE2B2F26C}"), MakeGuid("{60C39562-B7E0-48B5-8CB1-74B051C0CC53}"),
    MakeGuid("{1726A35E-98D5-4C0D-8C98-61128D74E0E0}"), MakeGuid("{3F8904F8-88E7-4451-BF2F-4A235FA4E4ED}"),
    MakeGuid("{29ECD387-3952-490B-83DE-0D6CF92DC23E}"), MakeGuid("{0C6F64ED-C405-466E-BA28-CBDF37213C88}"),
    MakeGuid("{9C8D5994-A809-4987-9FAE-E31EF11431CB}"), MakeGuid("{B554D071-2FA6-4617-8433-AEC9DA255443}"),
    MakeGuid("{D88F8776-2778-43BA-AC3B-3932CA50CF87}"), MakeGuid("{45F4CA48-B8FE-4034-B926-B9BDC2C0D75B}"),
    MakeGuid("{6648CAA1-6067-4FE3-9B52-A03142700C9A}"), MakeGuid("{AEB559CD-4E3B-4DE6-84F1-B59D3A63B84A}"),
    MakeGuid("{3BE5BB48-47AC-4ED8-B1FF-05450967ED3D}"), MakeGuid("{D9431BD1-4E37-4978-87BD-91413F9F2909}"),
    MakeGuid("{A4736549-AFEF-4A7C-A686-B557579E865A}"), MakeGuid("{1528902F-752B-465F-B2CE-F1EB19780738}"),
    MakeGuid("{A9EF8931-3590-4111-B3F5-2BBE206EF9E0}"), MakeGuid("{99355AFF-3DE3-439D-BBDB-92D925059422}"),
    MakeGuid("{D23451BA-EC6E-4304-9D92-EAF9850CC23B}"), MakeGuid("{8A579024-8E07-427E-A148-7E7F4A722EE8}"),
    MakeGuid("{D92A7506-FB16-405A-9508-EF4C40CFBED9}"), MakeGuid("{4944C45F-BB44-4C1C-A7DD-6FD70690F295}"),
    MakeGuid("{0F13DAE2-1493-46AA-B4D7-F914AA398073}"), MakeGuid("{173F26B6-2BF6-4195-9D5E-D89C117980FD}"),
    MakeGuid("{275272D3-4F5E-48F9-B6B5-E7C6E1114A60}"), MakeGuid("{142A1190-3550-4905-946E-095C3BCFD4B4}"),
    MakeGuid("{48CB402C-9444-42C6-8F14-3F800A785FB3}"), MakeGuid("{583F21A5-7F69-4ECB-A57D-B6EB6EC4EC6C}"),
    MakeGuid("{9DC84D2E-3D74-4B61-ACA5-3227AF9A97E1}"),
};

// Writes a colour as four hex bytes in r, g, b, a order, as in "2F 2F 2F FF"; those 11 characters
// and the terminator fit the 16-byte buffer.
std::string Bytes(const KivoFontColor& c) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X", c.r, c.g, c.b, c.a);
  return text;
}

// Joins advance, height, ascent, originX and inkWidth with commas, so a glyph written by
// WriteFontFile with width 12 reads "12,20,18,0,12".
std::string M(const GlyphMetrics& m) {
  return std::to_string(m.advance) + "," + std::to_string(m.height) + "," + std::to_string(m.ascent) + "," +
         std::to_string(m.originX) + "," + std::to_string(m.inkWidth);
}

// Each test writes its data into a temporary directory used as the data root and resolves font
// sets through the registry; every font handed out is kept in held_ until teardown.
class TextStylesTest : public GameTest {
 protected:
  void TearDown() override {
    held_.clear();  // before the engine ends
    GameTest::TearDown();
  }
  // A ".ft" file holding "A" (width w) and "▼" (w + 2), each height 20, at data/<path>.
  void WriteFontFile(const std::string& path, int w) {
    ref_ptr<IKFont> font = CreateFont();
    ASSERT_TRUE(font);
    // The 'A' glyph is w wide and the heart glyph w + 2, so a width-12 text font without the heart
    // picture answers "14,20,18,0,14" for the heart.
    for (const auto& [code, width] : {std::pair<std::uint32_t, int>{0x41, w}, {kHeartCode, w + 2}}) {
      ref_ptr<IKBg> glyph = NewImage(width, 20, 1);
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < width; ++x) glyph->GetRowTable()[y][x] = (x + y) % 3 ? 0xFFFFFFFFu : 0u;
      // In GlyphMetrics order: advance and ink width both equal the glyph width, with height 20,
      // ascent 18 and origin 0.
      const GlyphMetrics m{static_cast<std::int16_t>(width), 20, 18, 0, static_cast<std::int16_t>(width)};
      font->SetGlyphImage(code, glyph.Get(), &m);
    }
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(KivoFontFile::Encode(font.Get(), &file));
    fs::create_directories((data_.path() / path).parent_path());
    ASSERT_TRUE(plat::ReplaceNativeFile((data_.path() / path).string(), file.data(), file.size()));
  }
  // The heart: a 24 x 24 picture without layers.
  void WriteHeart() {
    std::vector<std::uint32_t> pixels(24 * 24);
    // In every row of 24, columns 3 to 20 are filled and the rest are transparent.
    for (int i = 0; i < 24 * 24; ++i) pixels[i] = (i % 24 > 2 && i % 24 < 21) ? 0xFFE04060u : 0x00000000u;
    WriteLyr(data_.str() + "/pic/parts/gaiji/heart24.lyr", pixels, 24, 24, "");
  }
  IKFont* FontOf(const GUID& set, KivoFontAttrib* attrib = nullptr) {
    IKFont* font = nullptr;
    KivoFontAttrib a;
    // A negative result means the set is not registered, and nullptr is returned; attrib, when
    // given, receives the set's attributes, otherwise a local one does.
    if (GetFontSetRegistry()->GetFontSet(&set, &font, attrib ? attrib : &a) < 0) return nullptr;
    // held_ adopts the returned reference, so it is released in TearDown; each call adds an entry,
    // even for a font already held.
    held_.emplace_back(ref_ptr<IKFont>::Adopt(font));
    return font;
  }
  std::string Glyph(IKFont* font, std::uint32_t code) {
    GlyphMetrics m{};
    // "none" covers both a missing font and a glyph the font cannot answer.
    if (!font || font->GetGlyph(code, nullptr, &m) < 0) return "none";
    return M(m);
  }

  TempDir data_;
  std::vector<ref_ptr<IKFont>> held_;
};

TEST_F(TextStylesTest, RegistersEveryPresetWithItsFontAndTheHeartOnTheTextFontOnly) {
  // Name font glyphs are 10 wide and text font glyphs 12, so the two fonts can be told apart by
  // their 'A'.
  WriteFontFile("pic/font/name.ft", 10);
  WriteFontFile("pic/font/text.ft", 12);
  WriteHeart();
  SetDataRoot(data_.str());
  ASSERT_EQ(SetupTextStyles(), S_OK);

  // kExpectedIds has 31 entries: every one must resolve to a font, but only the first 29 are
  // compared with the preset table in order.
  ASSERT_EQ(TextStylePresets().size(), 29u);
  for (std::size_t i = 0; i < std::size(kExpectedIds); ++i) {
    EXPECT_NE(FontOf(kExpectedIds[i]), nullptr) << "id " << i;
    if (i < 29) {
      EXPECT_TRUE(TextStylePresets()[i].id == kExpectedIds[i]) << TextStylePresets()[i].name;
    }
  }
  IKFont* text = FontOf(font_set::TextDark);
  IKFont* name = FontOf(font_set::NameDark);
  // Sets share font objects: TextGisa resolves to the same font as TextDark, and Choice to the
  // same as NameDark.
  EXPECT_EQ(FontOf(font_set::TextGisa), text);
  EXPECT_EQ(FontOf(font_set::Choice), name);
  EXPECT_EQ(Glyph(text, 0x41), "12,20,18,0,12");
  EXPECT_EQ(Glyph(name, 0x41), "10,20,18,0,10");
  // The heart picture replaces the text font's heart glyph, while the name font keeps the file's
  // glyph of width 10 + 2 = 12.
  EXPECT_EQ(Glyph(text, kHeartCode), "24,24,22,1,22") << "the heart picture";
  EXPECT_EQ(Glyph(name, kHeartCode), "12,20,18,0,12") << "the name font keeps its file glyph";
  const struct {
    const GUID* set;
    std::int32_t size;
  } systemFonts[] = {{&font_set::SmallDark, 10}, {&font_set::MediumLight, 16}, {&font_set::LargeLight, 20}};
  for (const auto& f : systemFonts) {
    IKFont* font = FontOf(*f.set);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetCellSize()[1], f.size);
    EXPECT_TRUE(font->IsGdiFont()) << "a face, not a file";
  }
  // Any message box captured during setup fails the test, as does any debug output.
  for (const CapturedBox& b : boxes_) ADD_FAILURE() << b.caption << ": " << b.text;
  EXPECT_EQ(debug_, "");
}

TEST_F(TextStylesTest, PresetDressingsParseAsTheTablesSay) {
  // No font files are written here and the setup result is not checked; the attributes below still
  // come from the registered sets.
  SetDataRoot(data_.str());
  SetupTextStyles();
  KivoFontAttrib a;
  ASSERT_NE(FontOf(font_set::SmallDark, &a), nullptr);
  EXPECT_EQ(a.flags, 0x1011u);
  EXPECT_EQ(Bytes(a.text1), "2F 2F 2F FF");
  EXPECT_EQ(Bytes(a.edge1), "FF FF FF 08");
  EXPECT_EQ(a.edgeSize, 1);
  EXPECT_EQ(a.shadowX, 1);
  EXPECT_EQ(a.shadowY, 1);
  EXPECT_EQ(Bytes(a.shadow1), "9E 82 97 80");

  const struct {
    const GUID* set;
    const char* colour;
  } speakers[] = {{&font_set::TextJorin, "64 62 6C FF"}, {&font_set::NameRavela, "6B 87 7A FF"},
                  {&font_set::TextMinor, "BF 8B BD FF"}, {&font_set::NameExtra, "8E 83 B7 FF"}};
  // Each speaker set has its own text colour but the same flags and edge colour as SmallDark.
  for (const auto& s : speakers) {
    ASSERT_NE(FontOf(*s.set, &a), nullptr);
    EXPECT_EQ(Bytes(a.text1), s.colour);
    EXPECT_EQ(a.flags, 0x1011u);
    EXPECT_EQ(Bytes(a.edge1), "FF FF FF 08");
  }
  ASSERT_NE(FontOf(font_set::Choice, &a), nullptr);
  EXPECT_EQ(a.flags, 0x1013u);
  EXPECT_EQ(Bytes(a.text1), "DF C3 EA FF");
  EXPECT_EQ(Bytes(a.text2), "F7 F1 FA FF");
  ASSERT_NE(FontOf(font_set::MediumGlow, &a), nullptr);
  EXPECT_EQ(a.shadowX, 3);
  EXPECT_EQ(a.shadowY, 3);
  ASSERT_EQ(SpeakerColours().size(), 11u);
  EXPECT_STREQ(SpeakerColours()[7].key, "Gisa");
  EXPECT_STREQ(SpeakerColours()[7].colour, "5D5374FF");
}

TEST_F(TextStylesTest, MissingFilesLeaveFontsWithoutGlyphsAndStillRegisterEveryPreset) {
  // Only the text font file exists, with width 12, so the name font has no 'A' and the text font's
  // heart is the file's own 12 + 2 = 14 glyph.
  WriteFontFile("pic/font/text.ft", 12);  // no name font, no heart
  SetDataRoot(data_.str());
  ASSERT_EQ(SetupTextStyles(), S_OK);
  for (const TextStylePreset& p : TextStylePresets()) EXPECT_NE(FontOf(p.id), nullptr) << p.name;
  EXPECT_EQ(Glyph(FontOf(font_set::NameDark), 0x41), "none");
  EXPECT_EQ(Glyph(FontOf(font_set::TextDark), kHeartCode), "14,20,18,0,14") << "without the heart: the file's glyph";
}

TEST_F(TextStylesTest, SampleFontsGiveTheHeartToTheTextFontAndKeepTheNameFontsGlyph) {
  // Runs over the generated sample data instead of files written by the test, and fails if that
  // data is absent.
  ASSERT_TRUE(UseSampleData()) << "no generated sample data in " << SampleDataDir();
  ASSERT_EQ(SetupTextStyles(), S_OK);
  EXPECT_EQ(Glyph(FontOf(font_set::TextDark), kHeartCode), "24,24,22,1,22") << "the heart picture";
  // The name font answers the glyph its file holds, as a font that only read the file does.
  ref_ptr<IKFont> fileOnly = CreateFont();
  ASSERT_TRUE(fileOnly);
  ASSERT_EQ(fileOnly->LoadFontFileFrom(kNameFontPath), S_OK);
  const std::string fileGlyph = Glyph(fileOnly.Get(), kHeartCode);
  // The file's heart must exist and differ from the heart picture's metrics, so the comparisons
  // below can tell the two sources apart.
  EXPECT_NE(fileGlyph, "none") << "the sample's name font has its own glyph";
  EXPECT_NE(fileGlyph, "24,24,22,1,22");
  EXPECT_EQ(Glyph(FontOf(font_set::NameDark), kHeartCode), fileGlyph);
  EXPECT_EQ(Glyph(FontOf(font_set::Choice), kHeartCode), fileGlyph);
  for (const CapturedBox& b : boxes_) ADD_FAILURE() << b.caption << ": " << b.text;
  EXPECT_EQ(debug_, "");
}

}  // namespace
