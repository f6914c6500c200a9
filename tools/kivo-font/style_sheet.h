#pragma once
// A sheet of dressed text: the text in each font set, one band on a dark ground and one on a light
// ground, each at its own size and three times larger, drawn through the font maker and the
// picture class as the game draws it, so that a person can check colours, edges and shadows.
#include <string>
#include <vector>

#include "engine/interfaces/font.h"
#include "tools/kivo-font/glyph_sheet.h"

// Draws the CP932 text once per font set (top to bottom in the given order); false when no set
// drew any of it. Codes a set could not draw are listed once in out->missing.
bool DrawStyleSheet(IKFontMaker* maker, const std::vector<GUID>& sets, const std::string& cp932Text, GlyphSheet* out);
