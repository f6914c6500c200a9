/*
 * Keeps the sprite's state names as a sorted vector without duplicates. Every text input passes
 * through SplitStateNames, so "a||b|" adds only "a" and "b". Add and Remove use lower_bound to
 * keep that order, and HasState depends on it for its binary search.
 */
#include "engine/graphics/widgets/sprite_parts.h"

#include <algorithm>

#include "platform/sjis.h"

std::vector<std::string_view> SplitStateNames(const char* names) {
  std::vector<std::string_view> pieces;
  if (!names) return pieces;
  const char* start = names;
  const char* p = names;
  for (;;) {
    // A "|" trail byte is inside a character and never reaches this test.
    if (*p == '\0' || *p == '|') {
      // Empty pieces are skipped, so a leading, doubled or trailing "|" never adds an empty name.
      if (p != start) pieces.emplace_back(start, static_cast<std::size_t>(p - start));
      if (*p == '\0') break;
      start = ++p;
      continue;
    }
    p = sjis::Next(p);
  }
  return pieces;
}

void KivoSpriteParts::Add(std::string_view name) {
  auto it = std::lower_bound(states_.begin(), states_.end(), name);
  // Inserting at the lower_bound position keeps the order; a name already present is left alone.
  if (it == states_.end() || *it != name) states_.emplace(it, name);
}

void KivoSpriteParts::Remove(std::string_view name) {
  auto it = std::lower_bound(states_.begin(), states_.end(), name);
  if (it != states_.end() && *it == name) states_.erase(it);
}

HRESULT KivoSpriteParts::SetStates(const char* names) {
  // The text may be one of our own names, which clearing frees.
  const std::string text = names ? names : "";
  states_.clear();
  parts_.clear();
  return AddStates(text.c_str());
}

HRESULT KivoSpriteParts::AddStates(const char* names) {
  for (std::string_view piece : SplitStateNames(names)) Add(piece);
  return S_OK;
}

HRESULT KivoSpriteParts::RemoveStates(const char* names) {
  for (std::string_view piece : SplitStateNames(names)) Remove(piece);
  return S_OK;
}

const char* KivoSpriteParts::GetStateName(std::int32_t index) {
  // A negative or past-the-end index gives null; the pointer returned stays valid only until the
  // states change.
  if (index < 0 || static_cast<std::size_t>(index) >= states_.size()) return nullptr;
  return states_[static_cast<std::size_t>(index)].c_str();
}

bool KivoSpriteParts::HasState(const char* name) {
  if (!name) return false;
  return std::binary_search(states_.begin(), states_.end(), std::string_view(name));
}
