#pragma once
// KivoUISprite: the base of everything the player can focus or operate. Adds to a sprite the
// enabled and marked states (the requested uiState), keyboard focus through the root job, key
// navigation links, a name, an owner and a level. Widgets override UpdateInput.
//
// KivoUISpriteOf<I> is the same over a sub-interface I of IKUISprite, so that a window class can
// implement its own interface without forwarding every operation by hand.
#include <string>
#include <type_traits>

#include "engine/graphics/core/sprite_forward.h"
#include "engine/interfaces/ui_sprite.h"
#include "engine/runtime/object/ref_ptr.h"

template <class I = IKUISprite>
class KivoUISpriteOf : public KivoSpriteForward<I> {
  static_assert(std::is_base_of_v<IKUISprite, I>, "a UI sprite implements IKUISprite");

 public:
  KivoUISpriteOf() { this->base_.SetFlags(KIVO_JOB_DRAWABLE | KIVO_JOB_POST); }
  ~KivoUISpriteOf() override {
    owner_.Release();
    name_.clear();
  }

  // Leaving the tree for good also gives up the focus.
  HRESULT ReleaseDrawArea(bool reset) override {
    if (reset && HasFocus()) KillFocus();
    return this->base_.ReleaseDrawArea(reset);
  }

  HRESULT SetFocus() override {
    if (IKRootJob* root = this->GetRoot()) root->SetFocus(this);
    return S_OK;
  }
  HRESULT KillFocus() override {
    if (HasFocus()) this->GetRoot()->SetFocus(nullptr);
    return S_OK;
  }
  bool HasFocus() override {
    IKRootJob* root = this->GetRoot();
    return root && root->GetFocus() == static_cast<IKJob*>(this);
  }
  HRESULT Enable(bool enabled) override {
    const std::uint32_t s = this->base_.GetUIState();
    this->base_.SetUIState(enabled ? s & ~KIVO_UI_DISABLED : s | KIVO_UI_DISABLED);
    return S_OK;
  }
  bool IsEnabled() override { return !(this->base_.GetUIState() & KIVO_UI_DISABLED); }
  HRESULT SetMark(bool marked) override {
    const std::uint32_t s = this->base_.GetUIState();
    this->base_.SetUIState(marked ? s | KIVO_UI_MARKED : s & ~KIVO_UI_MARKED);
    return S_OK;
  }
  bool GetMark() override { return this->base_.GetUIState() & KIVO_UI_MARKED; }
  HRESULT SetNavigation(const NavigationLinks* links) override {
    hasNavigation_ = links != nullptr;
    if (links) navigation_ = *links;
    return S_OK;
  }
  const NavigationLinks* GetNavigation() override { return hasNavigation_ ? &navigation_ : nullptr; }
  const char* GetName(std::int32_t minLevel) override {
    return level_ < minLevel || !hasName_ ? nullptr : name_.c_str();
  }
  HRESULT SetName(const char* name) override {
    hasName_ = name != nullptr;
    name_ = name ? name : "";
    return S_OK;
  }
  IUnknown* GetOwner(std::int32_t minLevel) override { return level_ < minLevel ? nullptr : owner_.Get(); }
  HRESULT SetOwner(IUnknown* owner) override {
    if (owner != owner_.Get()) owner_.Assign(owner);
    return S_OK;
  }
  HRESULT SetLevel(std::int32_t level) override {
    level_ = level;
    return S_OK;
  }
  std::int32_t GetLevel() override { return level_; }
  bool UpdateInput(std::uint32_t, IKMouse*, IKInput*) override { return false; }
  HRESULT OnFocusGained() override { return S_OK; }
  HRESULT OnFocusLost() override { return S_OK; }

 private:
  bool hasNavigation_ = false;
  NavigationLinks navigation_;
  std::int32_t level_ = 0;
  bool hasName_ = false;
  std::string name_;
  ref_ptr<IUnknown> owner_;
};

class KivoUISprite : public KivoUISpriteOf<IKUISprite> {
 public:
  KivoUISprite() = default;
  ~KivoUISprite() override = default;
};
