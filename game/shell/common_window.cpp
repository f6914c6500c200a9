/*
 * Small picture and easing helpers shared by the windows.
 */
#include "game/shell/common_window.h"

#include "engine/graphics/core/easing.h"
#include "engine/graphics/image/bg_stretch.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

std::uint8_t EaseByte(std::int32_t curve, std::int32_t duration, std::int32_t time, std::uint8_t start,
                      std::uint8_t end) {
  // EaseInt's result is truncated to a byte; ends 255 and 0 keep it in range.
  return static_cast<std::uint8_t>(EaseInt(curve, duration, time, start, end));
}

ref_ptr<IKBg> CreateBg(std::int32_t width, std::int32_t height, std::int32_t alphaMode, std::int32_t useDib) {
  ref_ptr<IKBg> image = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  // A picture whose Create fails is released, so callers only ever receive a picture that was
  // created.
  if (image && image->Create(width, height, alphaMode, useDib) < 0) image.Release();
  return image;
}

ref_ptr<IKBg> MakeZoomedBg(IKBg* image, const KivoRect* cell, std::int32_t width, std::int32_t height) {
  ref_ptr<IKBg> out;
  IKBg* made = nullptr;
  // Adopt takes over the reference that the stretch returned, without adding another.
  if (image && StretchBgByZoomLayer(image, cell, width, height, &made) >= 0 && made) out = ref_ptr<IKBg>::Adopt(made);
  return out;
}
