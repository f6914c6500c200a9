#include "game/screens/gallery_digits.h"

ref_ptr<NumberSprite> MakeGalleryNumber() {
  return ref_ptr<NumberSprite>(new NumberSprite(nullptr, kGalleryDigitPicture, 0, 0));
}
