#pragma once
// UI sprites: sprites that take input and keyboard focus through the root job. Operations in
// table order.
#include <cstdint>

#include "engine/interfaces/sprite.h"

struct IKInput;
struct IKMouse;

// uiState bits of a sprite's drawing record.
enum : std::uint32_t {
  KIVO_UI_MARKED = 0x1,
  KIVO_UI_DISABLED = 0x2,
};

// Codes of a navigation link; any other non-zero value is the job to move to.
enum : std::intptr_t {
  KIVO_NAV_NONE = 0,
  KIVO_NAV_SEARCH = -1,        // the nearest candidate in the key's direction
  KIVO_NAV_SEARCH_LEFT = -2,
  KIVO_NAV_SEARCH_RIGHT = -3,
  KIVO_NAV_SEARCH_UP = -4,
  KIVO_NAV_SEARCH_DOWN = -5,
};

// Where the focus goes on each arrow key. Links are pointer-sized so that one can name a job.
struct NavigationLinks {
  std::intptr_t left = KIVO_NAV_SEARCH;
  std::intptr_t right = KIVO_NAV_SEARCH;
  std::intptr_t up = KIVO_NAV_SEARCH;
  std::intptr_t down = KIVO_NAV_SEARCH;
  std::intptr_t reserved = 0;

  static std::intptr_t Link(IKJob* job) { return reinterpret_cast<std::intptr_t>(job); }
};

struct IKUISprite : IKSprite {
  virtual HRESULT SetFocus() = 0;
  virtual HRESULT KillFocus() = 0;
  virtual bool HasFocus() = 0;
  virtual HRESULT Enable(bool enabled) = 0;
  virtual bool IsEnabled() = 0;
  virtual HRESULT SetMark(bool marked) = 0;
  virtual bool GetMark() = 0;
  // Copies the record and attaches it; null detaches it.
  virtual HRESULT SetNavigation(const NavigationLinks* links) = 0;
  virtual const NavigationLinks* GetNavigation() = 0;
  // Null below the minimum level or without a name.
  virtual const char* GetName(std::int32_t minLevel) = 0;
  virtual HRESULT SetName(const char* name) = 0;
  virtual IUnknown* GetOwner(std::int32_t minLevel) = 0;  // lent
  virtual HRESULT SetOwner(IUnknown* owner) = 0;
  virtual HRESULT SetLevel(std::int32_t level) = 0;
  virtual std::int32_t GetLevel() = 0;
  // The frame's input: state bits (uiState, plus 1 outside the focus scope), the mouse, and the
  // keyboard only for a sprite with navigation links. True when the sprite used the input.
  virtual bool UpdateInput(std::uint32_t state, IKMouse* mouse, IKInput* input) = 0;
  virtual HRESULT OnFocusGained() = 0;
  virtual HRESULT OnFocusLost() = 0;
  ~IKUISprite() override = default;
};
