#pragma once
// Sprites that carry a set of state names ("on", "focus", "disable", ...). Widgets write the names
// that describe their state; appearance code asks which are present to choose what to show. The
// sprite draws nothing itself.
//
// A names text is a sequence of pieces separated by "|", read character by character (a "|" trail
// byte of a double-byte character never separates). Pieces are not trimmed and empty ones are
// skipped; a null text counts as empty. All operations act at once and answer S_OK.
#include <cstdint>

#include "engine/interfaces/sprite.h"

struct IKSpriteParts : IKSprite {
  // Empties the set (and the part list), then adds every piece.
  virtual HRESULT SetStates(const char* names) = 0;
  virtual HRESULT AddStates(const char* names) = 0;
  // Pieces that are not in the set are ignored.
  virtual HRESULT RemoveStates(const char* names) = 0;
  // The index-th name in ascending byte order (lent, valid until the set changes); null when the
  // index is out of range.
  virtual const char* GetStateName(std::int32_t index) = 0;
  // Exact, case-sensitive match.
  virtual bool HasState(const char* name) = 0;
  virtual std::int32_t GetPartCount() = 0;
  // Reserved in the layout; answers false.
  virtual bool SpareQuery() = 0;
  ~IKSpriteParts() override = default;
};
