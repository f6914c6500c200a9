/*
 * Keeps a 2D target's size, back buffer and dirty grid together: SetSize replaces the buffer and
 * lays the grid over its rectangle, and Clear fills with the stored colour.
 */
#include "modules/winpresent/draw_target_2d.h"

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

KivoDrawTarget2D::KivoDrawTarget2D() : dirty_(new KivoMultiRects()) {}

HRESULT KivoDrawTarget2D::SetSize(const std::int32_t* size) {
  if (!size) return E_FAIL;
  size_[0] = size[0];
  size_[1] = size[1];
  // The old buffer goes whether or not a new one can be made.
  image_.Release();
  ref_ptr<IKBg> image = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  // On failure the answer is still S_OK with no image held, so Clear does nothing.
  if (!image || image->Create(size_[0], size_[1], 0, 1) < 0) return S_OK;
  image_ = image;
  static constexpr std::int32_t kCell[2] = {16, 32};
  dirty_->Setup(image_->GetRect(), kCell);
  dirty_->Clear();
  return S_OK;
}

HRESULT KivoDrawTarget2D::SetClearColor(std::uint32_t color) {
  clearColor_ = color;
  return S_OK;
}

HRESULT KivoDrawTarget2D::Clear(const KivoRect* rect) {
  const std::uint32_t alpha = clearColor_ >> 24;
  if (alpha == 0 || !image_) return S_OK;
  const std::uint32_t r = clearColor_ & 0xFF, g = (clearColor_ >> 8) & 0xFF, b = (clearColor_ >> 16) & 0xFF;
  // Bytes R, G, B, A reorder to 0xRRGGBB: 0x800000FF fills 0xFF0000 at alpha 0x80.
  return image_->FillRect((r << 16) | (g << 8) | b, alpha, rect, nullptr);
}
