#pragma once
// Texts from data (messages, questions, list items) go to a text sprite literally: they are never
// a format. "%%" still shows one "%", so texts written for the printf-style setter read the same;
// every other "%" sequence stays as written and no argument is ever read.
#include "engine/graphics/text/text_sprite.h"

// SetTextUnformatted on the sprite; E_FAIL for a null sprite.
HRESULT SetTextLiteral(KivoTextSprite* sprite, const char* text);
