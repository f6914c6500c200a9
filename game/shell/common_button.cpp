/*
 * Builds the game's text-less buttons on a cell-mode SimplePartsButton with no navigation links.
 * It stores an owned name, and the numbered setters build names such as "item:12".
 */
#include "game/shell/common_button.h"

#include "engine/runtime/services/strings.h"
#include "game/shell/parts_button.h"

CommonButton::CommonButton(IKBg* picture, std::int32_t partsIndex, std::int32_t type, bool actOnRelease)
    : KivoBasicButton(new SimplePartsButton(picture, partsIndex, true), type, actOnRelease) {
  NavigationLinks links;
  links.left = links.right = links.up = links.down = -1;
  links.reserved = 0;
  SetNavigation(&links);
}

// The level argument is ignored.
const char* CommonButton::GetName(std::int32_t) { return name_.empty() ? nullptr : name_.c_str(); }

HRESULT CommonButton::SetName(const char* name) {
  name_ = name ? name : "";
  return S_OK;
}

HRESULT CommonButton::SetNumbered(const char* format, std::int32_t n) {
  // A number at or below 0 clears the name instead of writing "item:0".
  if (n <= 0) return SetName(nullptr);
  // For example, "offer:" with 3 gives "offer:3".
  const std::string text = format + std::to_string(n);
  return SetName(text.c_str());
}

HRESULT CommonButton::SetItemName(std::int32_t n) { return SetNumbered("item:", n); }
HRESULT CommonButton::SetOfferName(std::int32_t n) { return SetNumbered("offer:", n); }
HRESULT CommonButton::SetRecipeName(std::int32_t n) { return SetNumbered("recipe:", n); }
