#pragma once
// The gallery's numbers: a NumberSprite over "pic/parts/memory/digit.lyr" (ten cells, 0 to 9).
#include "engine/runtime/object/ref_ptr.h"
#include "game/shell/number_sprite.h"

inline constexpr char kGalleryDigitPicture[] = "pic/parts/memory/digit.lyr";

ref_ptr<NumberSprite> MakeGalleryNumber();
