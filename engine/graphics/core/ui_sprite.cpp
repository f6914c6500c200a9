/*
 * Out-of-line members of KivoUISprite. Focus is held by the root job and compared by identity. The
 * enabled and marked states are bits of the base's requested uiState. Name and owner are answered
 * only when the sprite's level reaches the caller's minimum.
 */
#include "engine/graphics/core/ui_sprite.h"

KivoUISprite::KivoUISprite() { base_.SetFlags(KIVO_JOB_DRAWABLE | KIVO_JOB_POST); }

KivoUISprite::~KivoUISprite() {
  owner_.Release();
  name_.clear();
}

HRESULT KivoUISprite::ReleaseDrawArea(bool reset) {
  // Only a release with reset gives up the focus; a release without reset keeps it.
  if (reset && HasFocus()) KillFocus();
  return base_.ReleaseDrawArea(reset);
}

HRESULT KivoUISprite::SetFocus() {
  if (IKRootJob* root = GetRoot()) root->SetFocus(this);
  return S_OK;
}

HRESULT KivoUISprite::KillFocus() {
  // HasFocus is true only when a root exists, so GetRoot() cannot be null here.
  if (HasFocus()) GetRoot()->SetFocus(nullptr);
  return S_OK;
}

bool KivoUISprite::HasFocus() {
  IKRootJob* root = GetRoot();
  return root && root->GetFocus() == static_cast<IKJob*>(this);
}

HRESULT KivoUISprite::Enable(bool enabled) {
  const std::uint32_t s = base_.GetUIState();
  // For example, from state 0, Enable(false) stores KIVO_UI_DISABLED. Enable(true) then clears
  // just that bit and leaves KIVO_UI_MARKED untouched.
  base_.SetUIState(enabled ? s & ~KIVO_UI_DISABLED : s | KIVO_UI_DISABLED);
  return S_OK;
}

bool KivoUISprite::IsEnabled() { return !(base_.GetUIState() & KIVO_UI_DISABLED); }

HRESULT KivoUISprite::SetMark(bool marked) {
  const std::uint32_t s = base_.GetUIState();
  base_.SetUIState(marked ? s | KIVO_UI_MARKED : s & ~KIVO_UI_MARKED);
  return S_OK;
}

bool KivoUISprite::GetMark() { return base_.GetUIState() & KIVO_UI_MARKED; }

HRESULT KivoUISprite::SetNavigation(const NavigationLinks* links) {
  hasNavigation_ = links != nullptr;
  if (links) navigation_ = *links;
  return S_OK;
}

const char* KivoUISprite::GetName(std::int32_t minLevel) {
  // After SetName(nullptr), hasName_ is false and null is answered at every level.
  return level_ < minLevel || !hasName_ ? nullptr : name_.c_str();
}

HRESULT KivoUISprite::SetName(const char* name) {
  hasName_ = name != nullptr;
  name_ = name ? name : "";
  return S_OK;
}

IUnknown* KivoUISprite::GetOwner(std::int32_t minLevel) { return level_ < minLevel ? nullptr : owner_.Get(); }

HRESULT KivoUISprite::SetOwner(IUnknown* owner) {
  if (owner != owner_.Get()) owner_.Assign(owner);
  return S_OK;
}

HRESULT KivoUISprite::SetLevel(std::int32_t level) {
  level_ = level;
  return S_OK;
}
