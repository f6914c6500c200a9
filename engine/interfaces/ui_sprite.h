#pragma once
// UI sprites: sprites that take input and keyboard focus through the root job. A UI sprite is
// flagged KIVO_JOB_DRAWABLE and KIVO_JOB_POST from its construction. Main thread only; the state
// setters answer S_OK and, like the sprite's, take effect when the next frame builds the record.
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
  // Asks the root job for the focus now (it may refuse: IKRootJob::SetFocus); nothing outside a
  // running tree. KillFocus gives it up when held. Both answer S_OK.
  virtual HRESULT SetFocus() = 0;
  virtual HRESULT KillFocus() = 0;
  virtual bool HasFocus() = 0;
  // The disabled and marked bits of the requested uiState. A built record with any uiState bit
  // (its own, or its parent's when it has none) is never hit and cannot take the focus.
  virtual HRESULT Enable(bool enabled) = 0;
  virtual bool IsEnabled() = 0;
  virtual HRESULT SetMark(bool marked) = 0;
  virtual bool GetMark() = 0;
  // Copies the record and attaches it; null detaches it. Only a sprite with links takes part in
  // key navigation and is handed the keyboard. Get answers the held copy (lent) or null.
  virtual HRESULT SetNavigation(const NavigationLinks* links) = 0;
  virtual const NavigationLinks* GetNavigation() = 0;
  // Null below the minimum level or without a name; lent until the next SetName.
  virtual const char* GetName(std::int32_t minLevel) = 0;
  virtual HRESULT SetName(const char* name) = 0;  // copied; null removes the name
  // The owner is held (a reference added; null lets go) and lent back; null below the level.
  virtual IUnknown* GetOwner(std::int32_t minLevel) = 0;
  virtual HRESULT SetOwner(IUnknown* owner) = 0;
  virtual HRESULT SetLevel(std::int32_t level) = 0;
  virtual std::int32_t GetLevel() = 0;
  // Called by the root job once a frame for every UI sprite of the frame, topmost first: state is
  // the built uiState, plus 1 outside the focus scope; mouse and input are lent for the call, and
  // input is null unless the sprite has navigation links. True when the sprite used the input
  // (the root job does not read it).
  virtual bool UpdateInput(std::uint32_t state, IKMouse* mouse, IKInput* input) = 0;
  // Called by the root job when the focus arrives or leaves.
  virtual HRESULT OnFocusGained() = 0;
  virtual HRESULT OnFocusLost() = 0;
  ~IKUISprite() override = default;
};
