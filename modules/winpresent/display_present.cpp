// One frame on the window: the layout, the job tree, a pending mode change, the view, then the
// changed part of the back buffer through the window painter, one to one or stretched, with
// black bands where the view does not cover the client area.
#include <algorithm>

#include "engine/graphics/core/sprite_geometry.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/draw_target.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "modules/winpresent/display.h"
#include "modules/winpresent/scene_fader_factory.h"
#include "platform/window_painter.h"

namespace {

// Bands the view leaves uncovered are filled black; the whole client area goes white when the view
// and the image share no pixel.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

bool SameRect(const KivoRect& a, const KivoRect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// Scaled band edges, truncated toward zero and kept in range.
std::int32_t Trunc(double v) { return static_cast<std::int32_t>(std::clamp(v, -1073741824.0, 1073741824.0)); }

plat::Rect ToPlat(const KivoRect& r) { return plat::Rect{r.x0, r.y0, r.x1, r.y1}; }

// Fills the band where it meets the area to repaint.
void Band(plat::WindowPainter& p, const KivoRect& band, const KivoRect& update) {
  KivoRect r;
  if (IntersectRect(&r, band, update)) p.Fill(ToPlat(r), kBlack);
}

// Describes the image to the painter by the pixel pointer, size and pitch the image reports.
plat::PixelSource SourceOf(IKBg* image) {
  std::int32_t w = 0, h = 0;
  image->GetSize(&w, &h);
  return plat::PixelSource{image->GetPixels(), w, h, image->GetPitch()};
}

}  // namespace

// Changes accumulate until the next present clears them: rects (0,0,10,10) then (5,5,20,8) give
// (0,0,20,10), and once the whole is invalid, further rects are ignored.
HRESULT KivoDisplay::Invalidate(const KivoRect* rect) {
  if (!invalid_) {
    invalid_ = 1;
    if (rect)
      invalidRect_ = *rect;
    else
      wholeInvalid_ = 1;
  } else if (!wholeInvalid_) {
    if (rect)
      invalidRect_ = KivoRect{std::min(invalidRect_.x0, rect->x0), std::min(invalidRect_.y0, rect->y0),
                              std::max(invalidRect_.x1, rect->x1), std::max(invalidRect_.y1, rect->y1)};
    else
      wholeInvalid_ = 1;
  }
  return S_OK;
}

IKDrawTarget* KivoDisplay::GetDrawTarget() { return root_ ? root_->GetDrawTarget() : nullptr; }

HRESULT KivoDisplay::CopyFrame(IKBg* destination) {
  IKDrawTarget* target = GetDrawTarget();
  if (!target || !destination || !target->GetImage()) return E_FAIL;
  return destination->CopyFrom(target->GetImage()) < 0 ? E_FAIL : S_OK;
}

HRESULT KivoDisplay::Present(std::uint8_t runJobs) {
  if (currentLayout_.Differs(requestedLayout_)) {
    currentLayout_ = requestedLayout_;
    // The root job is created once and kept; a later layout change only resizes its draw target,
    // while the fader is made again each time.
    if (!root_) root_ = KivoCreate<IKRootJob>(kivo_id::CLSID_KivoRootJob);
    if (root_) {
      const std::int32_t size[2] = {currentLayout_.width, currentLayout_.height};
      root_->SetDrawTarget(size);
    }
    fader_ = MakeSceneFader(this);
  }
  if (runJobs && root_) root_->RunFrame();
  // W and H below are read after this, so a mode applied here already shapes this frame's copy.
  if (requested_.DiffersFrom(current_))
    ApplyRequestedMode();
  else
    pending_ = 0;  // a request taken back before this present leaves nothing waiting
  // A moved or resized view shows different pixels everywhere, so the whole is repainted.
  if (!SameRect(view_, appliedView_)) Invalidate(nullptr);
  appliedView_ = view_;

  const std::int32_t W = current_.width, H = current_.height;
  const KivoRect C = {0, 0, W, H};
  KivoRect V = view_;
  if (runJobs && root_) root_->SetScreenRects(&C, &V);
  const bool oneToOne = V.x1 - V.x0 == W && V.y1 - V.y0 == H;

  IKDrawTarget* target = GetDrawTarget();
  if (!target) return S_OK;
  IKBg* image = target->GetImage();
  // root_ is set here, since GetDrawTarget answers nullptr without it.
  if (IKMultiRects* dirty = root_->GetPresentRects())
    if (const KivoRect* bounds = dirty->GetBounds()) Invalidate(bounds);
  if (!image) return S_OK;

  // Only a one-to-one view with nothing changed is skipped; a stretched view is copied every
  // frame.
  if (!invalid_ && oneToOne) return S_OK;
  // While the view is displaced a partial copy would be taken from the wrong place: the whole
  // view goes every frame.
  const KivoRect U = wholeInvalid_ || !SameRect(V, C) ? *image->GetRect() : invalidRect_;
  // The flags are cleared even when Begin fails below, so that area waits for the next
  // invalidation.
  invalid_ = wholeInvalid_ = 0;

  plat::WindowPainter& painter = plat::Painter();
  const plat::PixelSource src = SourceOf(image);
  if (oneToOne) {
    KivoRect I;
    if (!IntersectRect(&I, V, C)) {
      if (painter.Begin(Hwnd())) {
        painter.Fill(ToPlat(C), kWhite);
        painter.End();
      }
      return S_OK;
    }
    const std::int32_t left = I.x0 - V.x0, top = I.y0 - V.y0, right = V.x1 - I.x1, bottom = V.y1 - I.y1;
    V = I;
    const KivoRect D = {left, top, W + left, H + top};
    if (!painter.Begin(Hwnd())) return S_OK;
    KivoRect R;
    if (IntersectRect(&R, D, U))
      painter.Copy(R.x0, R.y0, R.x1 - R.x0, R.y1 - R.y0, src, R.x0 - D.x0 + V.x0, R.y0 - D.y0 + V.y0);
    // The view is exactly H tall, so at most one of top and bottom can be positive; the same holds
    // for left and right.
    if (top > 0)
      Band(painter, KivoRect{0, 0, W, top}, U);
    else if (bottom > 0)
      Band(painter, KivoRect{0, H - bottom, W, H}, U);
    // Side bands run between the top and bottom bands so that no pixel is filled twice.
    const std::int32_t t = std::max(top, 0), b = std::max(bottom, 0);
    if (left > 0)
      Band(painter, KivoRect{0, t, left, H - b}, U);
    else if (right > 0)
      Band(painter, KivoRect{W - right, t, W, H - b}, U);
    painter.End();
    return S_OK;
  }

  const KivoRect S = {0, 0, currentLayout_.width, currentLayout_.height};
  KivoRect I;
  if (!IntersectRect(&I, S, V)) {
    if (painter.Begin(Hwnd())) {
      painter.Fill(ToPlat(C), kWhite);
      painter.End();
    }
    return S_OK;
  }
  // A view 320 wide on a 640 client gives sx 2: a view starting 10 pixels left of the image leaves
  // a black band 20 pixels wide.
  const double sx = static_cast<double>(W) / (V.x1 - V.x0);
  const double sy = static_cast<double>(H) / (V.y1 - V.y0);
  const std::int32_t dl = Trunc((I.x0 - V.x0) * sx);
  // I.x1 never exceeds V.x1, so dr stays at or left of W.
  const std::int32_t dr = W + Trunc((I.x1 - V.x1) * sx);
  const std::int32_t dt = Trunc((I.y0 - V.y0) * sy);
  const std::int32_t db = H + Trunc((I.y1 - V.y1) * sy);
  if (!painter.Begin(Hwnd())) return S_OK;
  painter.Stretch(dl, dt, dr - dl, db - dt, src, I.x0, I.y0, I.x1 - I.x0, I.y1 - I.y0);
  if (dt > 0) Band(painter, KivoRect{0, 0, W, dt}, U);
  if (H - db > 0) Band(painter, KivoRect{0, db, W, H}, U);
  // Side bands are clamped to the client's rows between the top and bottom bands.
  if (dl > 0) Band(painter, KivoRect{0, std::max(dt, 0), dl, std::min(db, H)}, U);
  if (W - dr > 0) Band(painter, KivoRect{dr, std::max(dt, 0), W, std::min(db, H)}, U);
  painter.End();
  return S_OK;
}
