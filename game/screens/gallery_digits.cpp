/*
 * Makes a number sprite over the gallery's digit picture.
 */
#include "game/screens/gallery_digits.h"

#include "game/screens/digit_sprite.h"

ref_ptr<NumberSprite> MakeGalleryNumber() {
  return ref_ptr<NumberSprite>(new NumberSprite(MakeDigitFactory().Get(), kGalleryDigitPicture, 0, 0));
}
