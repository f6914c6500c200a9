/*
 * Supplies the root-job tests with rectangle comparison and printing for gtest, a copy of a
 * rectangle set into a vector, class registration and single-pixel reads. RecSprite appends each
 * hook call to a shared Log and fills its placed area, clipped to the dirty rectangle.
 * LayerEffector keeps its own 800 x 600 draw target and copies the parent target's picture into
 * it. It adds the parent's dirty rectangles to its own in PrepareLayer and empties them in
 * FinishLayer. RootJobTest registers the classes before it creates the root job and gives it its
 * 800 x 600 target.
 */
#include "tests/runtime/root/root_fixture.h"

#include <sstream>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "modules/blitcore/blitcore_classes.h"
#include "modules/winpresent/winpresent_classes.h"

bool operator==(const KivoRect& a, const KivoRect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

std::ostream& operator<<(std::ostream& os, const KivoRect& r) { return os << RectText(r); }

std::string RectText(const KivoRect& r) {
  std::ostringstream os;
  os << "(" << r.x0 << "," << r.y0 << "," << r.x1 << "," << r.y1 << ")";
  return os.str();
}

// Copies GetCount rectangles starting at GetRects; a count of zero gives an empty vector.
Rects ResultsOf(IKMultiRects* set) {
  const std::int32_t n = set->GetCount();
  const KivoRect* r = set->GetRects();
  return Rects(r, r + n);
}

void RegisterDrawClasses() {
  RegisterBlitCoreClasses(GetInterfaceMng());
  RegisterWinPresentClasses(GetInterfaceMng());
}

// Rows are stepped by the pitch divided by 4, giving a count of 32-bit pixels; with a pitch of
// 256, (3, 3) reads index 3 × 64 + 3 = 195.
std::uint32_t PixelAt(IKBg* image, int x, int y) {
  return image->GetPixels()[y * (image->GetPitch() / 4) + x];
}

RecSprite::RecSprite(std::string name, Log* log, std::uint32_t colour)
    : name_(std::move(name)), log_(log), colour_(colour) {
  SetFlags(KIVO_JOB_DRAWABLE | KIVO_JOB_DRAWN);
}

HRESULT RecSprite::PrepareDraw() {
  log_->push_back("prepare:" + name_);
  return S_OK;
}

HRESULT RecSprite::FinishDraw() {
  log_->push_back("finish:" + name_);
  return S_OK;
}

HRESULT RecSprite::Draw(IKBg* image, const SpriteDrawState* state, const KivoRect* rect) {
  log_->push_back("draw:" + name_ + RectText(*rect));
  lastImage = image;
  // Positions are truncated to whole pixels, so x 100.0 and y 0 with a 32 x 32 size fill
  // (100,0,132,32).
  const std::int32_t x = static_cast<std::int32_t>(state->x), y = static_cast<std::int32_t>(state->y);
  const KivoRect area = {x, y, x + state->width, y + state->height};
  return image->FillRect(colour_, 255, &area, rect);
}

LayerEffector::LayerEffector(Log* log) : log_(log) {
  SetFlags(KIVO_JOB_DRAWABLE);
  ref_ptr<IKDrawTarget> own = KivoCreate<IKDrawTarget>(kivo_id::CLSID_KivoDrawTarget2D);
  const std::int32_t size[2] = {800, 600};
  own->SetSize(size);
  SetLayerTarget(own.Get());
}

std::uint32_t LayerEffector::GetFlags() {
  // The flags are built on each call, so the freeze bit follows SetFreeze at once.
  return KIVO_JOB_OWN_LAYER | KIVO_JOB_LAYER | KIVO_JOB_DRAWABLE | KIVO_JOB_DRAWN |
         (freeze_ ? std::uint32_t{KIVO_JOB_FREEZE_BELOW} : 0u);
}

HRESULT LayerEffector::PrepareDraw() {
  log_->push_back("prepare:effector");
  return S_OK;
}

HRESULT LayerEffector::Draw(IKBg* image, const SpriteDrawState*, const KivoRect* rect) {
  log_->push_back("draw:effector" + RectText(*rect));
  // Shows the picture beneath, as the default plug-in does.
  if (parent_) image->Blt(parent_->GetImage(), 0, 0, 255, nullptr, nullptr, rect);
  return S_OK;
}

HRESULT LayerEffector::SetLayerTarget(IKDrawTarget* target) {
  own_.Assign(target);
  return S_OK;
}

HRESULT LayerEffector::SetFreeze(bool on) {
  freeze_ = on;
  return S_OK;
}

HRESULT LayerEffector::SetParentTarget(IKDrawTarget* target) {
  if (target != parent_.Get()) parent_.Assign(target);
  return S_OK;
}

HRESULT LayerEffector::PrepareLayer(IKMultiRects* parentDirty) {
  // A null set marks the layers beneath as frozen.
  log_->push_back(parentDirty ? "layer:below" : "layer:frozen-below");
  // Whatever changed beneath changes the layer too.
  if (parentDirty) own_->GetDirtyRects()->AddRects(parentDirty);
  return S_OK;
}

HRESULT LayerEffector::FinishLayer() {
  ++finishLayers;
  // Empties the layer's dirty set once the layer is done.
  own_->GetDirtyRects()->Clear();
  return S_OK;
}

void RootJobTest::SetUp() {
  EngineTest::SetUp();
  RegisterDrawClasses();
  root_ = KivoCreate<IKRootJob>(kivo_id::CLSID_KivoRootJob);
  ASSERT_TRUE(root_);
  const std::int32_t size[2] = {800, 600};
  ASSERT_EQ(root_->SetDrawTarget(size), S_OK);
}

void RootJobTest::TearDown() {
  root_.Release();
  EngineTest::TearDown();
}
