/*
 * Forwards data text to the sprite's unformatted setter, guarding against a null sprite.
 */
#include "game/shell/text_literal.h"

HRESULT SetTextLiteral(KivoTextSprite* sprite, const char* text) {
  return sprite ? sprite->SetTextUnformatted(text) : E_FAIL;
}
