#pragma once
// The game's text styles: five fonts and 29 font-set presets registered once at start-up, plus
// the heart picture that stands for "▼" (0x81A5) in the page text. Windows name the presets by
// these GUIDs.
#include <cstdint>
#include <vector>

#include "engine/interfaces/unknown.h"

namespace font_set {
inline constexpr GUID SmallDark = MakeGuid("{D2A2290C-D849-4349-BC26-887E356D3C45}");
inline constexpr GUID TextDark = MakeGuid("{6430FB1E-2EF6-4D47-B8B3-BB558A19598C}");
inline constexpr GUID TextJorin = MakeGuid("{5FD45514-03FA-4752-9B77-024CE2B2F26C}");
inline constexpr GUID TextRavela = MakeGuid("{60C39562-B7E0-48B5-8CB1-74B051C0CC53}");
inline constexpr GUID TextLumiko = MakeGuid("{1726A35E-98D5-4C0D-8C98-61128D74E0E0}");
inline constexpr GUID TextFenne = MakeGuid("{3F8904F8-88E7-4451-BF2F-4A235FA4E4ED}");
inline constexpr GUID TextBodan = MakeGuid("{29ECD387-3952-490B-83DE-0D6CF92DC23E}");
inline constexpr GUID TextEzri = MakeGuid("{0C6F64ED-C405-466E-BA28-CBDF37213C88}");
inline constexpr GUID TextGisa = MakeGuid("{9C8D5994-A809-4987-9FAE-E31EF11431CB}");
inline constexpr GUID TextCobb = MakeGuid("{B554D071-2FA6-4617-8433-AEC9DA255443}");
inline constexpr GUID TextMinor = MakeGuid("{D88F8776-2778-43BA-AC3B-3932CA50CF87}");
inline constexpr GUID TextExtra = MakeGuid("{45F4CA48-B8FE-4034-B926-B9BDC2C0D75B}");
inline constexpr GUID NameDark = MakeGuid("{6648CAA1-6067-4FE3-9B52-A03142700C9A}");
inline constexpr GUID NameJorin = MakeGuid("{AEB559CD-4E3B-4DE6-84F1-B59D3A63B84A}");
inline constexpr GUID NameRavela = MakeGuid("{3BE5BB48-47AC-4ED8-B1FF-05450967ED3D}");
inline constexpr GUID NameLumiko = MakeGuid("{D9431BD1-4E37-4978-87BD-91413F9F2909}");
inline constexpr GUID NameFenne = MakeGuid("{A4736549-AFEF-4A7C-A686-B557579E865A}");
inline constexpr GUID NameBodan = MakeGuid("{1528902F-752B-465F-B2CE-F1EB19780738}");
inline constexpr GUID NameEzri = MakeGuid("{A9EF8931-3590-4111-B3F5-2BBE206EF9E0}");
inline constexpr GUID NameGisa = MakeGuid("{99355AFF-3DE3-439D-BBDB-92D925059422}");
inline constexpr GUID NameCobb = MakeGuid("{D23451BA-EC6E-4304-9D92-EAF9850CC23B}");
inline constexpr GUID NameMinor = MakeGuid("{8A579024-8E07-427E-A148-7E7F4A722EE8}");
inline constexpr GUID NameExtra = MakeGuid("{D92A7506-FB16-405A-9508-EF4C40CFBED9}");
inline constexpr GUID Choice = MakeGuid("{4944C45F-BB44-4C1C-A7DD-6FD70690F295}");
inline constexpr GUID SmallLight = MakeGuid("{0F13DAE2-1493-46AA-B4D7-F914AA398073}");
inline constexpr GUID MediumLight = MakeGuid("{173F26B6-2BF6-4195-9D5E-D89C117980FD}");
inline constexpr GUID MediumGlow = MakeGuid("{275272D3-4F5E-48F9-B6B5-E7C6E1114A60}");
inline constexpr GUID MediumBlue = MakeGuid("{142A1190-3550-4905-946E-095C3BCFD4B4}");
inline constexpr GUID LargeLight = MakeGuid("{48CB402C-9444-42C6-8F14-3F800A785FB3}");
}  // namespace font_set

// The five fonts, in the order they are made.
enum class StyleFont : std::int32_t { kSmall, kMedium, kName, kLarge, kText };

// Where the two bitmap fonts and the heart come from (through the "pic" and "parts" aliases).
inline constexpr char kNameFontPath[] = "pic/font/name.ft";
inline constexpr char kTextFontPath[] = "pic/font/text.ft";
inline constexpr char kHeartPicturePath[] = "parts/gaiji/heart24.lyr";
inline constexpr std::uint32_t kHeartCode = 0x81A5;

// The font colour of each speaker key, "RRGGBBAA", in table order: Dark, Jorin, Ravela, Lumiko,
// Fenne, Bodan, Ezri, Gisa, Cobb, Minor, Extra.
struct SpeakerColour {
  const char* key;
  const char* colour;
};
const std::vector<SpeakerColour>& SpeakerColours();

// One preset, in registration order.
struct TextStylePreset {
  const char* name;
  GUID id;
  StyleFont font;
  const char* description;
};
const std::vector<TextStylePreset>& TextStylePresets();

// Makes the five fonts, gives the text font the heart glyph (after its file is loaded, which
// drops earlier overrides) and registers the 29 presets in table order. A font file or heart
// that cannot be read leaves that font without those glyphs; the presets are registered all the
// same. The registry keeps the fonts alive. 0.
HRESULT SetupTextStyles();
