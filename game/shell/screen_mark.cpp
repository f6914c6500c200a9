#include "game/shell/screen_mark.h"

#include "engine/graphics/image/bg_info.h"
#include "game/shell/frame_helpers.h"
#include "platform/debug_output.h"

namespace {
// Main thread only, like the screens that write it.
ScreenMark g_latest{"", 0};
}  // namespace

void MarkScreen(const char* name) {
  g_latest.name = name ? name : "";
  ++g_latest.number;
  const std::string line = "[screen] " + g_latest.name + "\n";
  plat::DebugWrite(line.c_str());
}

ScreenMark LatestScreenMark() { return g_latest; }

bool LayerCentre(const char* picture, const char* layer, std::int32_t index, KivoPoint* centre) {
  if (!picture || !layer || !centre || index < 0) return false;
  ref_ptr<IKBg> image = LoadImage(picture, 5);
  KivoRect r{0, 0, 0, 0};
  if (!image || GetBgLayerRect(image.Get(), layer, index, &r) < 0) return false;
  // In 64 bits: the rectangle comes from a picture file.
  centre->x = static_cast<std::int32_t>((std::int64_t{r.x0} + r.x1) / 2);
  centre->y = static_cast<std::int32_t>((std::int64_t{r.y0} + r.y1) / 2);
  return true;
}
