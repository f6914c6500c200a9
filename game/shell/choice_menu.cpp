/*
 * Builds a scenario menu's choice buttons from the menu node and runs their fades, default focus
 * and pick detection. Build fills items_ in display order; OnAttach picks the default index; each
 * frame the window base calls UpdateEffect. During "open" and "close", UpdateEffect places and
 * fades every button. On idle frames it reads a pick through TakePick and keeps asking for the
 * default focus until the menu is decided. The button marks are the lock: they are cleared before
 * a pick is read and set again at the end of every frame.
 */
#include "game/shell/choice_menu.h"

#include <algorithm>
#include <string>

#include "adv/scenario/scenario.h"
#include "engine/data/cdb_values.h"
#include "game/shell/choice_menu_item.h"
#include "game/shell/frame_helpers.h"

namespace {

// The close curve's factor, single precision as the menu has always computed it.
constexpr float kCloseFactor = 0.00000044444445f;

std::string ItemPath(std::int32_t id, const char* key) { return "menu_item/" + std::to_string(id) + "/" + key; }

}  // namespace

ChoiceMenu::~ChoiceMenu() { DropItems(); }

void ChoiceMenu::DropItems() {
  for (Item& item : items_)
    if (item.button) item.button->Detach();
  items_.clear();
}

// Centres the button horizontally on x 400 and the column of n rows on y 240. For example, three
// 500 px buttons give x 150 and y 150, 210 and 270.
KivoPoint ChoiceMenu::ItemPosition(std::int32_t k, std::int32_t n, std::int32_t w) {
  return KivoPoint{400 - w / 2, 240 + 60 * k - (60 * n) / 2};
}

// An ease-out from 0 to 255 over kOpenMs. At t 0, u is -500 and u² × 0.000004 is 1, giving 0. At t
// 250 the factor is 0.25, so 255 × 0.75 gives 191. Times past kOpenMs clamp u to 0, giving 255.
std::uint8_t ChoiceMenu::OpenOpacity(std::int32_t t) {
  if (t < 0) return 0;
  const double u = std::min(t, kOpenMs) - kOpenMs;
  return static_cast<std::uint8_t>(255 * (1 - u * u * 0.000004));
}

// The square of the remaining time is scaled to fall to 0 at kCloseMs. At t 750, u² is 562500,
// which times the factor is about 0.25, giving 63. u² stays below 2250000, so the int product does
// not overflow.
std::uint8_t ChoiceMenu::CloseOpacity(std::int32_t t) {
  if (t < 0) return 255;
  const std::int32_t u = std::min(t, kCloseMs) - kCloseMs;
  return static_cast<std::uint8_t>(255 * (static_cast<double>(u * u) * kCloseFactor));
}

// Rebuilding drops the old buttons first and clears the decision. Items keep the order of
// "menu_info/order", not the order of their ids.
HRESULT ChoiceMenu::Build(IKCDBNode* menuNode) {
  if (!menuNode) {
    ReportError("%s", "ChoiceMenu::Build: no menu node");
    return E_FAIL;
  }
  DropItems();
  pendingFocus_ = -1;
  node_ = ref_ptr<IKCDBNode>(menuNode);
  IKCDBData* data = menuNode->GetData("menu_info/order");
  // A missing order, or one of another type, builds an empty menu and still returns S_OK.
  auto* order = data && data->GetType() == KIVO_CDB_LONG_ARRAY ? static_cast<IKCDBDataLongArray*>(data) : nullptr;
  const std::int32_t count = order ? order->GetCount() : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t id = order->Get(i);
    // Keys are read per id, for example "menu_item/5/show".
    const std::int32_t show = CdbLong(menuNode, ItemPath(id, "show").c_str(), 1);
    if (show == 0) continue;
    const char* text = CdbString(menuNode, ItemPath(id, "text").c_str(), "");
    Item item;
    item.isDefault = CdbLong(menuNode, ItemPath(id, "default").c_str()) != 0 ? 1 : 0;
    item.id = id;
    item.button = ref_ptr<SoundButton>(new SoundButton(new ChoiceMenuItem(text, kItemWidth), KivoUIButton::kLatch, false));
    item.button->SetSoundIds(0, 1);
    item.button->SetVisible(0);
    NavigationLinks links;
    // All links are -1, so there is no directional navigation between the choices.
    links.left = links.right = links.up = links.down = -1;
    links.reserved = 0;
    item.button->SetNavigation(&links);
    if (show == 2) item.button->Enable(false);
    // The buttons stay hidden until the "open" effect places them.
    AddChild(item.button.Get(), 0);
    items_.push_back(std::move(item));
  }
  decided_ = 0;
  return S_OK;
}

HRESULT ChoiceMenu::OnAttach() {
  CommonWindowOf<IAdvChoiceMenu>::OnAttach();
  pendingFocus_ = -1;
  // pendingFocus_ is an index into items_, the display order, not an item id.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i].isDefault) continue;
    pendingFocus_ = static_cast<std::int32_t>(i);
    break;
  }
  GiveDefaultFocus();
  return S_OK;
}

void ChoiceMenu::GiveDefaultFocus() {
  if (pendingFocus_ < 0 || pendingFocus_ >= static_cast<std::int32_t>(items_.size())) return;
  IKRootJob* root = GetRoot();
  if (!root) return;
  SoundButton* wanted = items_[static_cast<std::size_t>(pendingFocus_)].button.Get();
  // The player has moved the focus to another choice: that one stays.
  IKJob* focus = root->GetFocus();
  // Only a focus on one of this menu's own buttons cancels the request; a focus elsewhere does
  // not.
  for (const Item& item : items_) {
    if (focus != static_cast<IKJob*>(item.button.Get())) continue;
    if (item.button.Get() != wanted) pendingFocus_ = -1;
  }
  if (pendingFocus_ < 0) return;
  // The root takes the focus only for a button that is drawn, shown and unmarked: the buttons join
  // the tree after the menu and stay hidden and marked while they fade in, so the default is
  // asked for again each frame until it holds.
  if (wanted->HasFocus() || root->SetFocus(wanted) >= 0) pendingFocus_ = -1;
}

void ChoiceMenu::PlaceAll(bool shown, std::uint8_t opacity) {
  const auto n = static_cast<std::int32_t>(items_.size());
  for (std::int32_t k = 0; k < n; ++k) {
    SoundButton* button = items_[static_cast<std::size_t>(k)].button.Get();
    const std::int32_t* size = button->GetSize();
    const KivoPoint p = ItemPosition(k, n, size ? size[0] : 0);
    button->SetVisible(shown ? 1 : 0);
    button->SetPosition(p.x, p.y, 0);
    button->SetOpacity(opacity);
  }
}

void ChoiceMenu::TakePick() {
  // Marks are cleared so that IsOn reflects the player's press; UpdateEffect marks the buttons
  // again at the end of the frame.
  for (Item& item : items_) item.button->SetMark(false);
  if (decided_) return;
  // The first latched button in display order wins. The result is written once, because decided_
  // stops every later call.
  for (Item& item : items_) {
    if (!item.button->IsOn()) continue;
    item.button->SetOn(true);
    decided_ = 1;
    if (node_) node_->GetOrCreateLong("result/id")->Set(item.id);
    break;
  }
}

void ChoiceMenu::UpdateEffect(std::int32_t t) {
  const std::string effect = GetEffectName();
  // Effect frames keep the buttons locked; only idle frames unlock them.
  bool lock = true;
  if (effect == "open") {
    if (t >= kOpenMs) {
      PlaceAll(true, 255);
      ResetEffect();
    } else {
      PlaceAll(true, OpenOpacity(t));
    }
  } else if (effect == "close") {
    if (t >= kCloseMs) {
      PlaceAll(false, 0);
      ResetEffect();
    } else {
      PlaceAll(true, CloseOpacity(t));
    }
  } else if (!effect.empty()) {
    ResetEffect();
  } else {
    TakePick();
    IKScenario* engine = GetAdvEngine();
    // Without an interpreter the menu is unlocked; while the interpreter runs a request, the
    // buttons stay locked.
    lock = engine && engine->IsRequestRunning();
  }
  for (Item& item : items_) item.button->SetMark(lock);
  // The default focus is asked for again each frame, until it holds or a choice is made.
  if (!decided_) GiveDefaultFocus();
}
