/*
 * Keeps a frame picture and rebuilds its stretched copy only when a new size is requested. The
 * constructor reads the "%zoom" and "%select" margins once. Resize stretches the source to the
 * object's size plus the "%select" margins.
 */
#include "game/shell/zoom_frame.h"

#include "engine/graphics/image/bg_info.h"
#include "engine/graphics/image/bg_stretch.h"

namespace {

// The margins between a layer's rectangle and the picture's edges; 0 without the layer.
void Margins(IKBg* picture, const char* layer, std::int32_t* out) {
  // If GetSize fails, whole stays empty and every margin is taken from the layer rectangle alone.
  // Example: a 100 x 80 picture with a layer at (10, 5, 90, 70) gives 10, 5, 10, 10.
  KivoRect whole = {0, 0, 0, 0};
  std::int32_t w = 0, h = 0;
  if (picture->GetSize(&w, &h) >= 0) whole = {0, 0, w, h};
  KivoRect r = whole;
  if (GetBgLayerRect(picture, layer, 0, &r) < 0) r = whole;
  out[0] = r.x0;
  out[1] = r.y0;
  out[2] = whole.x1 - r.x1;
  out[3] = whole.y1 - r.y1;
}

}  // namespace

ZoomFrame::ZoomFrame(IKBg* picture) : source_(picture) {
  if (!picture) return;
  Margins(picture, "%zoom", zoom_);
  Margins(picture, "%select", select_);
}

bool ZoomFrame::Resize(const KivoSize& size) {
  // requested_ starts at 0 x 0, so a first Resize to 0 x 0 builds nothing and answers false.
  if (size.cx == requested_.cx && size.cy == requested_.cy) return false;
  requested_ = size;
  built_.Release();
  ++builds_;
  // A new size counts as a build even without a source; built_ stays null.
  if (!source_) return true;
  IKBg* out = nullptr;
  // Example: an object of 200 x 50 with "%select" margins 10, 5, 10, 10 is stretched to 220 x 65.
  if (StretchBgByZoomLayer(source_.Get(), nullptr, size.cx + select_[0] + select_[2], size.cy + select_[1] + select_[3],
                           &out) >= 0)
    built_ = ref_ptr<IKBg>::Adopt(out);
  return true;
}
