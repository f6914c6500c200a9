#pragma once
// The engine's two default font sets, main text (16 px) and ruby (10 px), both "ＭＳ Ｐゴシック"
// oversampled 4 times and dressed as white text with a half-transparent black outline of one
// pixel. The application registers them at start-up; tools that draw text the way the game does
// register the same.
#include "engine/interfaces/font.h"

// Registers both sets with the maker (lent). A set whose font class is missing is registered
// without a font, as the application does.
void RegisterDefaultFontSets(IKFontMaker* maker);
