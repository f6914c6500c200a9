#pragma once
// KivoUISprite: the base of everything the player can focus or operate. Adds to a sprite the
// enabled and marked states (the requested uiState), keyboard focus through the root job, key
// navigation links, a name, an owner and a level. Widgets override UpdateInput.
#include <string>

#include "engine/graphics/core/sprite_forward.h"
#include "engine/interfaces/ui_sprite.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoUISprite : public KivoSpriteForward<IKUISprite> {
 public:
  KivoUISprite();
  ~KivoUISprite() override;

  // Leaving the tree for good also gives up the focus.
  HRESULT ReleaseDrawArea(bool reset) override;

  HRESULT SetFocus() override;
  HRESULT KillFocus() override;
  bool HasFocus() override;
  HRESULT Enable(bool enabled) override;
  bool IsEnabled() override;
  HRESULT SetMark(bool marked) override;
  bool GetMark() override;
  HRESULT SetNavigation(const NavigationLinks* links) override;
  const NavigationLinks* GetNavigation() override { return hasNavigation_ ? &navigation_ : nullptr; }
  const char* GetName(std::int32_t minLevel) override;
  HRESULT SetName(const char* name) override;
  IUnknown* GetOwner(std::int32_t minLevel) override;
  HRESULT SetOwner(IUnknown* owner) override;
  HRESULT SetLevel(std::int32_t level) override;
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
