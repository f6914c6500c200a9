/*
 * Reads rectangles from pictures, falling back to all 0.
 */
#include "game/shell/dialog_pictures.h"

#include "engine/graphics/image/bg_info.h"

KivoRect PictureRect(IKBg* picture) {
  KivoRect r{0, 0, 0, 0};
  // GetSize writes the width and height into x1 and y1, leaving x0 and y0 at 0.
  if (picture) picture->GetSize(&r.x1, &r.y1);
  return r;
}

KivoRect LayerRect(IKBg* picture, const char* layer, std::int32_t index) {
  KivoRect r{0, 0, 0, 0};
  // A failed look-up is reset to all 0, whatever it may have written.
  if (picture && GetBgLayerRect(picture, layer, index, &r) < 0) r = KivoRect{0, 0, 0, 0};
  return r;
}

KivoRect LayerRect(KivoBgInfo& info, const char* layer, std::int32_t index) {
  KivoRect r{0, 0, 0, 0};
  if (info.GetLayerRect(layer, index, &r) < 0) r = KivoRect{0, 0, 0, 0};
  return r;
}
