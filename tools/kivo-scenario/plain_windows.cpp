/*
 * Builds a plain text window and a plain choice menu for the page presenter out of engine box
 * sprites and text sprites. PlainTextWindow holds a text pane, a name pane and a blinking wait
 * mark. SetName and SetText fill its two text sprites, and UpdateEffect drives the "text_effect"
 * reveal and the open and close fades, calling ResetEffect once each one ends. PlainChoiceMenu
 * rebuilds its buttons from a menu node in Build and places them with ItemRect. Once no effect is
 * running, it writes the id of the first button found on into the node's "result/id". Both windows
 * fade through StepFade, which turns the elapsed milliseconds into the window's opacity.
 */
#include "tools/kivo-scenario/plain_windows.h"

#include <string>

#include "engine/data/cdb_values.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/text_literal.h"

namespace {

// Length of both fades. UpdateEffect passes this value in place of the elapsed time when a skip is
// requested, so the fade jumps straight to its end state.
constexpr std::int32_t kFadeMs = 200;
// Update shows the mark while (elapsed / 500) is even, so it is on for 500 ms and off for 500 ms;
// at 1200 ms, 1200 / 500 = 2 and the mark is shown.
constexpr std::int32_t kBlinkMs = 500;
constexpr std::int32_t kMarkSize = 12;
constexpr std::int32_t kTextMargin = 14;
constexpr std::int32_t kNameMargin = 6;
constexpr std::int32_t kLineGap = 8;

// Box colours: bytes red, green, blue, alpha.
constexpr std::uint32_t kPaneColour = 0xB4201810u;
constexpr std::uint32_t kMarkColour = 0xFF60D0F0u;
// Item box colour without focus; UpdateAppearance switches to kItemFocusColour while the button is
// focused or pressed.
constexpr std::uint32_t kItemColour = 0xC0403020u;
constexpr std::uint32_t kItemFocusColour = 0xE0A06030u;

// Creation goes through the interface manager and may give a null box, so callers test each box
// before use. The size is x1 - x0 by y1 - y0.
ref_ptr<IKSpriteBox> MakeBox(std::uint32_t colour, const KivoRect& r) {
  ref_ptr<IKSpriteBox> box = KivoCreate<IKSpriteBox>(kivo_id::CLSID_KivoSpriteBox);
  if (!box) return box;
  box->SetColor(colour);
  box->SetPosition(r.x0, r.y0, 0);
  box->SetSize(r.x1 - r.x0, r.y1 - r.y0);
  return box;
}

// The sprite is made with new, so unlike MakeBox this never returns null. Its attributes are saved
// as defaults after the font info is set.
ref_ptr<KivoTextSprite> MakeText(const KivoRect& r, std::int32_t margin) {
  ref_ptr<KivoTextSprite> text(new KivoTextSprite());
  KivoTextFontInfo info;
  info.Set(kivo_id::FontSet_DefaultText, kivo_id::FontSet_DefaultRuby, 0, kLineGap);
  text->SetFontInfo(info);
  text->SaveDefaultAttrib();
  text->SetMargins(margin, margin, margin, margin);
  text->SetPosition(r.x0, r.y0, 0);
  text->SetSize(r.x1 - r.x0, r.y1 - r.y0);
  return text;
}

// An opacity fade over the window's open and close effects; true when it has ended.
bool StepFade(IKSprite* window, const char* effect, std::int32_t t) {
  // Any effect name other than "open" fades out.
  const bool open = std::string(effect) == "open";
  // At or past the end, the opacity snaps to fully shown or fully hidden and the fade reports that
  // it has finished.
  if (t >= kFadeMs) {
    window->SetOpacity(open ? 255 : 0);
    return true;
  }
  // A negative t counts as 0. For example, t = 50 gives 255 * 50 / 200 = 63, so "open" sets
  // opacity 63 and "close" sets 192.
  const std::int32_t shown = 255 * (t < 0 ? 0 : t) / kFadeMs;
  window->SetOpacity(static_cast<std::uint8_t>(open ? shown : 255 - shown));
  return false;
}

}  // namespace

PlainTextWindow::PlainTextWindow() {
  textPane_ = MakeBox(kPaneColour, kTextPane);
  namePane_ = MakeBox(kPaneColour, kNamePane);
  // The mark sits 24 px in from the text pane's lower-right corner: x runs from 736 to 748 and y
  // from 560 to 572.
  mark_ = MakeBox(kMarkColour, KivoRect{kTextPane.x1 - 24, kTextPane.y1 - 24, kTextPane.x1 - 24 + kMarkSize,
                                        kTextPane.y1 - 24 + kMarkSize});
  // The mark and the name pane stay hidden until SetWaitMark(true) or a non-empty SetName shows
  // them.
  if (mark_) mark_->SetVisible(0);
  if (namePane_) namePane_->SetVisible(0);
  text_ = MakeText(kTextPane, kTextMargin);
  text_->SetTextSpeed(kRevealSpeed);
  // The default attributes are saved again after the reveal speed is set, so the saved defaults
  // are taken after it.
  text_->SaveDefaultAttrib();
  name_ = MakeText(kNamePane, kNameMargin);
}

PlainTextWindow::~PlainTextWindow() = default;

HRESULT PlainTextWindow::OnAttach() {
  CommonWindowOf<IAdvTextWindow>::OnAttach();
  // The panes go in at 0, the texts at 1 and the mark at 2. Null boxes are skipped, while the text
  // sprites always exist.
  if (textPane_) AddChild(textPane_.Get(), 0);
  if (namePane_) AddChild(namePane_.Get(), 0);
  AddChild(text_.Get(), 1);
  AddChild(name_.Get(), 1);
  if (mark_) AddChild(mark_.Get(), 2);
  return S_OK;
}

HRESULT PlainTextWindow::Update() {
  CommonWindowOf<IAdvTextWindow>::Update();
  // SetWaitMark restarts blink_ when the mark turns on, so each wait starts in the visible
  // half-second.
  if (mark_) mark_->SetVisible(waitMark_ && (blink_.Get() / kBlinkMs) % 2 == 0 ? 1 : 0);
  return S_OK;
}

void PlainTextWindow::UpdateEffect(std::int32_t t) {
  const std::string effect = GetEffectName();
  // An empty name means no effect is running.
  if (effect.empty()) return;
  if (effect == "text_effect") {
    // After ShowAll, the test below can end the effect within this same call.
    if (IsSkipRequested()) text_->ShowAll();
    // The text's own update lays it out and reveals it; the effect lasts until all is shown.
    if (!text_->IsDirty() && text_->IsFullyShown()) ResetEffect();
    return;
  }
  if (effect == "open" || effect == "close") {
    // A skip passes the full fade length, so StepFade sets the end opacity at once.
    if (StepFade(this, effect.c_str(), IsSkipRequested() ? kFadeMs : t)) ResetEffect();
    return;
  }
  // Effects this window does not know end immediately, so the presenter never waits on them.
  ResetEffect();
}

void PlainTextWindow::SetName(const char* name, const char* /*trueName*/) {
  name_->Clear();
  // For a null or empty name, the name sprite stays cleared and the pane is hidden; Layout still
  // runs.
  const bool any = name && *name;
  if (any) SetTextLiteral(name_.Get(), name);
  name_->Layout();
  if (namePane_) namePane_->SetVisible(any ? 1 : 0);
}

HRESULT PlainTextWindow::SetText(const char* text) {
  text_->Clear();
  // A null text is shown as empty. The result of SetTextLiteral is returned after layout.
  const HRESULT hr = SetTextLiteral(text_.Get(), text ? text : "");
  text_->Layout();
  return hr;
}

void PlainTextWindow::Clear() {
  text_->Clear();
  name_->Clear();
  if (namePane_) namePane_->SetVisible(0);
  SetWaitMark(false);
}

void PlainTextWindow::SetWaitMark(bool on) {
  // blink_ restarts only when the mark goes from off to on, so repeated calls with true keep the
  // blink phase.
  if (on && !waitMark_) blink_.Set(0, 1);
  waitMark_ = on;
  if (mark_) mark_->SetVisible(on ? 1 : 0);
}

bool PlainTextWindow::NameFits() {
  // Layout runs first so that the overflow test reflects the current contents.
  name_->Layout();
  return !name_->IsOverflowing();
}

bool PlainTextWindow::TextFits() {
  text_->Layout();
  return !text_->IsOverflowing();
}

namespace {

// One item: a box that lights up with the focus, and the item's text over it.
class ItemButton final : public KivoBasicButton {
 public:
  // The box and the text both cover the whole button from its own origin; the text uses a margin
  // of 10 and is centred.
  ItemButton(const char* text, std::int32_t width, std::int32_t height)
      : KivoBasicButton(nullptr, kMomentary, true) {
    SetSize(width, height);
    box_ = MakeBox(kItemColour, KivoRect{0, 0, width, height});
    text_ = MakeText(KivoRect{0, 0, width, height}, 10);
    text_->SetAlign(KivoTextAttrib::kAlignCentre);
    SetTextLiteral(text_.Get(), text);
    text_->Layout();
  }
  HRESULT OnAttach() override {
    KivoBasicButton::OnAttach();
    if (box_) AddChild(box_.Get(), 0);
    AddChild(text_.Get(), 1);
    return S_OK;
  }
  HRESULT UpdateAppearance() override {
    if (box_) box_->SetColor(GetStatus() & (kFocused | kPressing) ? kItemFocusColour : kItemColour);
    return S_OK;
  }

 private:
  ref_ptr<IKSpriteBox> box_;
  ref_ptr<KivoTextSprite> text_;
};

}  // namespace

PlainChoiceMenu::PlainChoiceMenu() = default;
PlainChoiceMenu::~PlainChoiceMenu() = default;

HRESULT PlainChoiceMenu::Build(IKCDBNode* menuNode) {
  // Old buttons are detached before the list is cleared, and the decision is reset. A null node
  // then gives E_FAIL with no items and not decided.
  for (Item& item : items_) item.button->Detach();
  items_.clear();
  decided_ = false;
  menu_ = ref_ptr<IKCDBNode>(menuNode);
  if (!menuNode) return E_FAIL;
  IKCDBData* order = menuNode->GetData("menu_info/order");
  // If "menu_info/order" is missing or is not a long array, no items are made, and the menu counts
  // as decided below.
  if (order && order->GetType() == KIVO_CDB_LONG_ARRAY) {
    auto* ids = static_cast<IKCDBDataLongArray*>(order);
    for (std::int32_t n = 0; n < ids->GetCount(); ++n) {
      const std::string base = "menu_item/" + std::to_string(ids->Get(n)) + "/";
      // Only a "show" value of 0 hides an item.
      if (CdbLong(menuNode, (base + "show").c_str()) == 0) continue;
      Item item;
      item.id = ids->Get(n);
      item.button = ref_ptr<KivoBasicButton>(
          new ItemButton(CdbString(menuNode, (base + "text").c_str(), ""), kItemWidth, kItemHeight));
      items_.push_back(item);
    }
  }
  for (std::size_t n = 0; n < items_.size(); ++n) {
    const KivoRect r = ItemRect(n);
    items_[n].button->SetPosition(r.x0, r.y0, 0);
    // Buttons are added here only when the menu is already in a tree; otherwise OnAttach adds
    // them.
    if (GetRoot()) AddChild(items_[n].button.Get(), 1);
  }
  // Nothing to pick: the wait must not last for ever.
  if (items_.empty()) decided_ = true;
  return S_OK;
}

KivoRect PlainChoiceMenu::ItemRect(std::size_t n) const {
  if (n >= items_.size()) return KivoRect{0, 0, 0, 0};
  const std::int32_t count = static_cast<std::int32_t>(items_.size());
  // With 3 items, total = 3 * 56 - 12 = 156, x = (800 - 520) / 2 = 140, and y = 222, 278 and 334
  // for n = 0, 1 and 2.
  const std::int32_t total = count * (kItemHeight + kItemGap) - kItemGap;
  const std::int32_t x = (800 - kItemWidth) / 2;
  const std::int32_t y = (600 - total) / 2 + static_cast<std::int32_t>(n) * (kItemHeight + kItemGap);
  return KivoRect{x, y, x + kItemWidth, y + kItemHeight};
}

HRESULT PlainChoiceMenu::OnAttach() {
  CommonWindowOf<IAdvChoiceMenu>::OnAttach();
  for (Item& item : items_) AddChild(item.button.Get(), 1);
  return S_OK;
}

void PlainChoiceMenu::UpdateEffect(std::int32_t t) {
  const std::string effect = GetEffectName();
  if (effect == "open" || effect == "close") {
    if (StepFade(this, effect.c_str(), IsSkipRequested() ? kFadeMs : t)) {
      ResetEffect();
      // The keys start on the first item; the pointer takes the focus where it points.
      if (effect == "open" && !items_.empty() && GetRoot() && !GetRoot()->GetFocus()) items_[0].button->SetFocus();
    }
    return;
  }
  // Any other effect is ended at once.
  if (!effect.empty()) {
    ResetEffect();
    return;
  }
  // Once decided, later button states are ignored.
  if (decided_) return;
  // The first button that is on, in item order, wins.
  for (const Item& item : items_) {
    if (!item.button->IsOn()) continue;
    if (menu_) menu_->GetOrCreateLong("result/id")->Set(item.id);
    decided_ = true;
    break;
  }
}
