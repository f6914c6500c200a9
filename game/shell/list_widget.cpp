/*
 * Holds a grid list whose items are owned by items_ and keyed by index. order_ holds raw pointers
 * to the shown items in display order, and a position in order_ maps to a cell by columns_. An
 * optional sorter can hide items and reorder order_; its work is deferred through resort_ until
 * Refresh. Refresh creates item sprites lazily, attaches only those cells that meet the view, sets
 * their state names and then calls FollowFocus. FollowFocus scrolls with ScrollBy/ScrollTo so the
 * focused item stays inside the view less margin_.
 */
#include "game/shell/list_widget.h"

#include <algorithm>
#include <cstdlib>

#include "game/shell/list_item_button.h"

// Picks the state names an item sprite shows. For a disabled item, only whether it is focused
// matters. A disabled look replaces focus with disable. Without list focus, a confirmed item is
// "confirm" and a focused one "select". For example, an enabled focused item in a focused list
// while keys select gives "focus|select|keyselect".
const char* ListItemStates(bool enabled, bool disabledLook, bool listHasFocus, ListItemRole role, bool keySelect) {
  if (!enabled) return role == ListItemRole::kFocused ? "disable|select" : "disable";
  if (disabledLook) {
    switch (role) {
      case ListItemRole::kConfirmed: return "confirm|disable";
      case ListItemRole::kFocused: return "disable|select";
      default: return "disable";
    }
  }
  if (listHasFocus) {
    switch (role) {
      case ListItemRole::kConfirmed: return "focus|confirm";
      case ListItemRole::kFocused: return keySelect ? "focus|select|keyselect" : "focus|select";
      default: return "";
    }
  }
  switch (role) {
    case ListItemRole::kConfirmed: return "confirm";
    case ListItemRole::kFocused: return "select";
    default: return "";
  }
}

// Returns the position reached from position p, in n items laid out in c columns, when moving in
// direction d. Examples use n = 10 and c = 3. Up from p = 1 with wrap: q = 9 + 1 = 10 is past the
// end, so the result is 7. Down from p = 8: min(11, 10) reaches n, so with wrap the result is 8 %
// 3 = 2, and without wrap it stays at 8. Right from the last item (p = 9) stays at 9 even with
// wrap.
std::uint32_t ListNeighbour(ListDirection d, std::uint32_t p, std::uint32_t n, std::uint32_t c, bool wrap) {
  // Zero columns count as one.
  if (c == 0) c = 1;
  switch (d) {
    case ListDirection::kUp:
      if (!wrap) return p < c ? p : p - c;
      if (p >= c) return p - c;
      {
        const std::uint32_t q = (n / c) * c + p;
        return q < n ? q : q - c;
      }
    case ListDirection::kDown: {
      const std::uint32_t m = std::min(p + c, n);
      if (m != n) return m;
      return wrap ? p % c : p;
    }
    case ListDirection::kLeft:
      if (p % c != 0) return p - 1;
      if (!wrap) return p;
      {
        // Wrapping left goes to the end of the same row, or to the last item when that row is
        // short. For example, n = 5 and c = 3 with p = 3: min(5, 5) equals n, so the result is 4.
        const std::uint32_t m = std::min(p + c - 1, n);
        return m != n ? m : n - 1;
      }
    case ListDirection::kRight:
      if (p % c == c - 1) return wrap ? p - c + 1 : p;
      return p + 1 < n ? p + 1 : p;
  }
  return p;
}

// Returns how far the window [low, high] must shift so that [pos, pos + size] fits inside it. For
// example, pos 300, size 50, low 0 and high 320 give 30. A span before low gives a negative value.
// A span wider than the window, which overflows on both sides, gives 0.
std::int32_t ListFollowDelta(std::int32_t pos, std::int32_t size, std::int32_t low, std::int32_t high) {
  const bool fitsLow = pos >= low, fitsHigh = pos + size <= high;
  if (fitsLow && fitsHigh) return 0;
  if (fitsLow) return pos + size - high;
  if (fitsHigh) return pos - low;
  return 0;
}

ListWidget::ListWidget(const KivoSize* cellSize, std::int32_t columns) {
  // The reserve only avoids regrowth of order_ for lists of up to 1024 shown items.
  order_.reserve(1024);
  if (cellSize) cell_ = *cellSize;
  columns_ = std::max(columns, 1);
  // The base class is given a pointer to the member links_, so later copies into links_ are seen
  // through it.
  KivoUISprite::SetNavigation(&links_);
}

ListWidget::~ListWidget() {
  if (dragSprite_) dragSprite_->Detach();
  for (auto& [key, item] : items_)
    if (item->sprite) item->sprite->Detach();
}

HRESULT ListWidget::OnAttach() {
  // Resets the scroll animation state: start_ and target_ are set to scroll_, and the clock to
  // duration_ rather than the 0 that an animated ScrollTo sets.
  target_ = start_ = scroll_;
  scrollClock_.Set(duration_, 0);
  state_ = kIdle;
  return S_OK;
}

HRESULT ListWidget::OnDetach() {
  ReleaseLock();
  if (IKRootJob* root = GetRoot())
    if (root->GetFocus() == static_cast<IKJob*>(this)) root->SetFocus(nullptr);
  state_ = kIdle;
  return S_OK;
}

HRESULT ListWidget::SetNavigation(const NavigationLinks* links) {
  // A null pointer clears only hasLinks_; links_ and the base class's links keep their last value.
  hasLinks_ = links != nullptr;
  if (links) {
    links_ = *links;
    KivoUISprite::SetNavigation(links);
  }
  return S_OK;
}

const char* ListWidget::GetName(std::int32_t) {
  // Prefers the focused item's non-empty name, then the list's own name; null when neither is set.
  if (Item* item = Find(focus_))
    if (!item->name.empty()) return item->name.c_str();
  return ownName_.empty() ? nullptr : ownName_.c_str();
}

HRESULT ListWidget::SetName(const char* name) { return SetItemName(-1, name); }

HRESULT ListWidget::SetCellLayout(const KivoSize* cellSize, std::int32_t columns) {
  if (cellSize) cell_ = *cellSize;
  columns_ = std::max(columns, 1);
  return S_OK;
}

HRESULT ListWidget::SetSorter(std::unique_ptr<ListSorter> sorter) {
  sorter_ = std::move(sorter);
  // With a sorter, order_ is rebuilt at the next Refresh. Without one, order_ is refilled from
  // items_ in the map's iteration order, and hidden items come back.
  if (sorter_) {
    resort_ = true;
  } else {
    order_.clear();
    for (auto& [key, item] : items_) order_.push_back(item.get());
  }
  RequestLayout();
  return S_OK;
}

ListWidget::Item* ListWidget::Find(std::int32_t index) {
  auto it = items_.find(static_cast<std::uint32_t>(index));
  return it == items_.end() ? nullptr : it->second.get();
}

void ListWidget::PutItem(std::int32_t index, IKBg* image, std::int32_t position, bool replace) {
  const std::int32_t count = GetCount();
  // A position past the end appends; a negative position inserts at the front.
  position = std::clamp(position, 0, count);
  Item* item = Find(index);
  if (!item) {
    auto made = std::make_unique<Item>();
    made->index = index;
    made->image.Assign(image);
    item = made.get();
    items_[static_cast<std::uint32_t>(index)] = std::move(made);
    order_.insert(order_.begin() + position, item);
  } else if (replace) {
    item->image.Assign(image);
    if (item->sprite) {
      item->sprite->Detach();
      item->sprite.Release();
    }
  } else {
    MoveItem(index, position);
  }
  resort_ = true;
  RequestLayout();
}

HRESULT ListWidget::AddItem(std::int32_t index, IKBg* image, std::int32_t) {
  // Both AddItem and SetItem append when the index is new. An existing index is moved to the end
  // by AddItem and has its image replaced in place by SetItem.
  PutItem(index, image, GetCount(), false);
  return S_OK;
}

HRESULT ListWidget::SetItem(std::int32_t index, IKBg* image) {
  PutItem(index, image, GetCount(), true);
  return S_OK;
}

HRESULT ListWidget::MoveItem(std::int32_t index, std::int32_t position) {
  Item* item = Find(index);
  if (!item) return S_OK;
  auto it = std::find(order_.begin(), order_.end(), item);
  if (it != order_.end()) order_.erase(it);
  position = std::clamp(position, 0, GetCount());
  order_.insert(order_.begin() + position, item);
  RequestLayout();
  return S_OK;
}

HRESULT ListWidget::RemoveItem(std::int32_t index) {
  Item* item = Find(index);
  if (!item) return S_OK;
  auto it = std::find(order_.begin(), order_.end(), item);
  if (it != order_.end()) order_.erase(it);
  if (item->sprite) item->sprite->Detach();
  // Focus and confirmation are cleared first so they never name a removed index. The sprite is
  // detached before the map entry, which owns the item, is erased.
  if (focus_ == index) focus_ = -1;
  if (confirmed_ == index) confirmed_ = -1;
  items_.erase(static_cast<std::uint32_t>(index));
  resort_ = true;
  RequestLayout();
  return S_OK;
}

HRESULT ListWidget::Clear() {
  for (auto& [key, item] : items_)
    if (item->sprite) item->sprite->Detach();
  order_.clear();
  items_.clear();
  RequestLayout();
  return S_OK;
}

std::int32_t ListWidget::GetCount() { return static_cast<std::int32_t>(order_.size()); }

std::int32_t ListWidget::PositionOf(std::int32_t index) {
  Item* item = Find(index);
  auto it = item ? std::find(order_.begin(), order_.end(), item) : order_.end();
  // An index that is missing or hidden gives GetCount(), one past the last position.
  return static_cast<std::int32_t>(it - order_.begin());
}

IKBg* ListWidget::GetItemImage(std::int32_t index) {
  Item* item = Find(index);
  return item ? item->image.Get() : nullptr;
}

std::int32_t ListWidget::IndexAt(std::int32_t position) {
  return position >= 0 && position < GetCount() ? order_[position]->index : -1;
}

bool ListWidget::Contains(std::int32_t index) { return Find(index) != nullptr; }

HRESULT ListWidget::SetItemEnabled(std::int32_t index, bool enabled) {
  Item* item = Find(index);
  if (!item) return E_FAIL;
  item->enabled = enabled;
  return S_OK;
}

bool ListWidget::IsItemEnabled(std::int32_t index) {
  Item* item = Find(index);
  return item && item->enabled;
}

bool ListWidget::GetFocus(std::int32_t* index) {
  if (focus_ == -1) return false;
  if (index) *index = focus_;
  return true;
}

bool ListWidget::GetConfirmed(std::int32_t* index) {
  if (confirmed_ == -1) return false;
  if (index) *index = confirmed_;
  return true;
}

HRESULT ListWidget::SetFocusItem(std::int32_t index) {
  focus_ = Contains(index) ? index : -1;
  RequestLayout();
  return S_OK;
}

HRESULT ListWidget::SetConfirmed(std::int32_t index) {
  confirmed_ = Contains(index) ? index : -1;
  RequestLayout();
  return S_OK;
}

HRESULT ListWidget::SetReorderable(bool reorderable) {
  reorderable_ = reorderable;
  return S_OK;
}

bool ListWidget::IsReorderable() { return reorderable_; }

bool ListWidget::IsKeySelect() { return state_ == kKeySelect; }

HRESULT ListWidget::SetItemName(std::int32_t index, const char* name) {
  if (index == -1) {
    ownName_ = name ? name : "";
    return S_OK;
  }
  Item* item = Find(index);
  if (!item) return E_FAIL;
  item->name = name ? name : "";
  return S_OK;
}

const char* ListWidget::GetItemName(std::int32_t index) {
  if (index == -1) return ownName_.c_str();
  Item* item = Find(index);
  return item ? item->name.c_str() : nullptr;
}

HRESULT ListWidget::SwapPositions(std::int32_t a, std::int32_t b) {
  const std::int32_t count = GetCount();
  if (count == 0) return S_OK;
  a = std::clamp(a, 0, count - 1);
  b = std::clamp(b, 0, count - 1);
  std::swap(order_[a], order_[b]);
  RequestLayout();
  return S_OK;
}

HRESULT ListWidget::SwapItems(std::int32_t indexA, std::int32_t indexB) {
  return SwapPositions(PositionOf(indexA), PositionOf(indexB));
}

HRESULT ListWidget::ScrollBy(std::int32_t dx, std::int32_t dy, bool animate) {
  return ScrollTo({scroll_.x + dx, scroll_.y + dy}, animate);
}

KivoSize ListWidget::ViewSize() {
  const std::int32_t* size = GetSize();
  return {size[0], size[1]};
}

KivoSize ListWidget::GetContentSize() const {
  const std::int32_t count = static_cast<std::int32_t>(order_.size());
  // Rows are rounded up: 10 items in 3 columns make 4 rows of cell_.cy.
  return {columns_ * cell_.cx, (count + columns_ - 1) / columns_ * cell_.cy};
}

HRESULT ListWidget::ScrollTo(KivoPoint point, bool animate) {
  // A disabled axis keeps its current offset.
  if (!scrollX_) point.x = scroll_.x;
  if (!scrollY_) point.y = scroll_.y;
  const KivoSize view = ViewSize(), content = GetContentSize();
  // The offset is clamped to [0, content - view]. For example, content 400 high with a view of
  // 300: a request for 250 becomes 100, and any request becomes 0 when the content is smaller than
  // the view.
  if (point.x < 0) point.x = 0;
  if (point.x + view.cx > content.cx) point.x = std::max(0, content.cx - view.cx);
  if (point.y < 0) point.y = 0;
  if (point.y + view.cy > content.cy) point.y = std::max(0, content.cy - view.cy);
  // A maxDistance_ of 0 lets every scroll animate. Otherwise a jump larger than maxDistance_ on
  // either axis snaps at once.
  const bool near = maxDistance_ == 0 ||
                    (std::abs(point.x - scroll_.x) <= maxDistance_ && std::abs(point.y - scroll_.y) <= maxDistance_);
  if (animate && near) {
    start_ = scroll_;
    target_ = point;
    scrollClock_.Set(0, 0);
  } else {
    scroll_ = target_ = start_ = point;
  }
  RequestLayout();
  return S_OK;
}

HRESULT ListWidget::ScrollToItem(std::int32_t index, bool animate) {
  Item* item = Find(index);
  if (!item) return S_OK;
  const KivoSize view = ViewSize();
  // Centres the item's cell in the view using the x and y from the last Refresh; ScrollTo then
  // clamps the result to the content.
  const std::int32_t cx = item->x + cell_.cx / 2, cy = item->y + cell_.cy / 2;
  return ScrollBy(cx - scroll_.x - view.cx / 2, cy - scroll_.y - view.cy / 2, animate);
}

HRESULT ListWidget::SetScrollAnimation(std::int32_t durationMs, std::int32_t maxDistance) {
  duration_ = durationMs;
  maxDistance_ = maxDistance;
  return S_OK;
}

std::int32_t ListWidget::GetScrollDuration() { return duration_; }
std::int32_t ListWidget::GetScrollMaxDistance() { return maxDistance_; }

HRESULT ListWidget::SetFocusMargin(std::int32_t px) {
  margin_ = px;
  return S_OK;
}

std::int32_t ListWidget::GetFocusMargin() { return margin_; }

HRESULT ListWidget::SetScrollAxes(bool horizontal, bool vertical) {
  scrollX_ = horizontal;
  scrollY_ = vertical;
  return S_OK;
}

HRESULT ListWidget::SetWrap(bool wrap) {
  wrap_ = wrap;
  return S_OK;
}

bool ListWidget::GetWrap() { return wrap_; }

HRESULT ListWidget::AddSlider(KivoBasicSlider* slider, bool vertical) {
  if (!slider) return E_FAIL;
  // The slider's own navigation is cleared when it is handed to the list.
  slider->SetNavigation(nullptr);
  sliders_.push_back({ref_ptr<KivoBasicSlider>(slider), vertical, false});
  return S_OK;
}

HRESULT ListWidget::AddScrollButton(KivoUIButton* button, std::int32_t rows, std::int32_t pages, std::int32_t columns) {
  if (!button) return E_FAIL;
  button->SetNavigation(nullptr);
  scrollButtons_.push_back({ref_ptr<KivoUIButton>(button), rows, pages, columns});
  return S_OK;
}

HRESULT ListWidget::SetWheelRows(std::int32_t rows) {
  wheelRows_ = rows;
  return S_OK;
}

std::int32_t ListWidget::GetWheelRows() { return wheelRows_; }

// The default item sprite is a ListItemButton sized to the cell and showing the item's image.
ref_ptr<IKSpriteParts> ListWidget::CreateItemSprite(std::int32_t, IKBg* image, const KivoSize& size) {
  ref_ptr<ListItemButton> button(new ListItemButton());
  button->SetSize(size.cx, size.cy);
  button->SetImage(image);
  return ref_ptr<IKSpriteParts>(button.Get());
}

ref_ptr<IKSpriteParts> ListWidget::MakeItemSprite(std::int32_t index, const KivoSize& size) {
  return CreateItemSprite(index, GetItemImage(index), size);
}

ref_ptr<IKSpriteParts> ListWidget::CreateDragSprite(std::int32_t index, const KivoSize& size) {
  return MakeItemSprite(index, size);
}

IKSpriteParts* ListWidget::GetItemSprite(std::int32_t index) {
  Item* item = Find(index);
  return item ? item->sprite.Get() : nullptr;
}

// Hidden items get their sprite made invisible and are left out of order_, so GetCount counts only
// shown items. The stable sort keeps items the sorter treats as equal in items_ iteration order.
void ListWidget::Resort() {
  std::vector<Item*> shown;
  for (auto& [key, item] : items_) {
    if (sorter_->IsHidden(item->index)) {
      if (item->sprite) item->sprite->SetVisible(0);
    } else {
      shown.push_back(item.get());
    }
  }
  std::stable_sort(shown.begin(), shown.end(),
                   [this](Item* a, Item* b) { return sorter_->GoesBefore(a->index, b->index); });
  order_ = std::move(shown);
  resort_ = false;
}

HRESULT ListWidget::Refresh(bool disabledLook) {
  if (sorter_ && resort_) Resort();
  const KivoSize view = ViewSize();
  const bool listFocus = HasFocus();
  const KivoRect clip = {0, 0, view.cx, view.cy};
  for (std::size_t i = 0; i < order_.size(); ++i) {
    Item* item = order_[i];
    if (!item->sprite) item->sprite = MakeItemSprite(item->index, cell_);
    if (!item->sprite) continue;
    IKSpriteParts* sprite = item->sprite.Get();
    const std::int32_t c = static_cast<std::int32_t>(i);
    // Grid cell from the display position. For example, position 7 with 3 columns and a 100 x 40
    // cell lands at (100, 80).
    item->x = c % columns_ * cell_.cx;
    item->y = c / columns_ * cell_.cy;
    const std::int32_t vx = item->x - scroll_.x, vy = item->y - scroll_.y;
    // The test is on whole cells: a cell that overlaps the view by even one pixel is kept.
    const bool meets = vx < view.cx && vx + cell_.cx > 0 && vy < view.cy && vy + cell_.cy > 0;
    if (!meets) {
      // Cells outside the view are taken off the list and hidden. Their sprites are kept and
      // attached again when they scroll back in.
      sprite->Detach();
      sprite->SetVisible(0);
      continue;
    }
    if (sprite->GetParent() != static_cast<IKJob*>(this)) AddChild(sprite, 0);
    sprite->SetVisible(1);
    // Each sprite is clipped to the view so that partly visible cells do not draw outside the
    // list.
    sprite->SetClipRect(&clip);
    sprite->SetPosition(vx, vy, 0);
    const ListItemRole role = item->index == confirmed_ ? ListItemRole::kConfirmed
                              : item->index == focus_   ? ListItemRole::kFocused
                                                        : ListItemRole::kOther;
    sprite->SetStates(ListItemStates(item->enabled, disabledLook, listFocus, role, state_ == kKeySelect));
  }
  FollowFocus();
  // Recording the followed focus makes the next Refresh skip following until the focus changes or
  // followRequest_ is set again.
  followed_ = focus_;
  followRequest_ = false;
  return S_OK;
}

void ListWidget::FollowFocus() {
  if (focus_ == followed_ && !followRequest_) return;
  Item* item = Find(focus_);
  if (!item || !item->sprite) return;
  const std::int32_t* size = item->sprite->GetSize();
  const KivoSize view = ViewSize();
  // Uses the sprite's own size rather than the cell size. The margin shrinks the window on both
  // sides, so the item is kept margin_ pixels inside the view where it fits.
  const std::int32_t dx = ListFollowDelta(item->x, size[0], scroll_.x + margin_, scroll_.x + view.cx - margin_);
  const std::int32_t dy = ListFollowDelta(item->y, size[1], scroll_.y + margin_, scroll_.y + view.cy - margin_);
  if (dx != 0 || dy != 0) ScrollBy(dx, dy, true);
}
