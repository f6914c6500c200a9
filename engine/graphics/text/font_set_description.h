#pragma once
// Font-set descriptions: the small tag language in which the game writes how the glyphs of a font
// set are dressed, e.g. «<font color=ffffffff color2=c0c0ffff><edge size=2 color=000000c0>».
//
//   <font color=RRGGBBAA color2=...>          text colour(s); color FFFFFFFF, color2 = color
//   <shadow dx=N dy=N color=... color2=...>   first drop shadow; 0, 0, 0000007F, = color
//   <shadow2 dx=N dy=N color=... color2=...>  second drop shadow; the same defaults
//   <edge size=N color=... color2=...>        outline; 0, 0000007F, = color
//
// Tag names are exact; other tags are ignored; a later tag of a name overwrites an earlier one.
// Each tag switches its element on, with two colours (a vertical gradient) when its colours
// differ. Colours are read as the C library's "%x" into one 32-bit RRGGBBAA (shorter values are
// right-aligned: "ff8000" is red 00, green FF, blue 80, alpha 00); numbers as its atoi (overflow
// saturates). An absent key or a colour that does not read keeps its default; sizes and offsets
// are kept as read, negative ones included (the font maker bounds them).
#include "engine/interfaces/font.h"
#include "engine/interfaces/unknown.h"
#include "engine/runtime/app/config.h"

// The record a description gives, starting from the default record (white one-colour text).
// False, with *out untouched, when the text holds no well-formed tag list (or is null).
bool ParseFontSetDescription(const char* text, KivoFontAttrib* out);

// Registers the font (lent; the registry keeps its own reference, null allowed) dressed as the
// description says under id with the font-set registry (GetFontSetRegistry). E_FAIL, with nothing
// registered, when the description yields no tag or no registry is published; else 0 (the
// registry's own answer is not passed on).
HRESULT RegisterFontSet(const GUID* id, IKFont* font, const char* description);
