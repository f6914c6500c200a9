// The list's input pass: pointer hover and press, key navigation and reordering, drags, the wheel,
// scroll buttons and sliders, and the scroll animation. Called once a frame by the root job.
#include <algorithm>
#include <cmath>

#include "engine/interfaces/input.h"
#include "engine/interfaces/job.h"
#include "game/shell/list_widget.h"

namespace {

// Key codes read through GetKeyState. Holding Ctrl turns the arrow triggers into reordering, and
// the page keys move the focus by one view of rows.
constexpr std::int32_t kCtrlKey = 17;
constexpr std::int32_t kPageUpKey = 33;
constexpr std::int32_t kPageDownKey = 34;
// A press turns into a drag past this squared distance.
constexpr std::int32_t kDragDistance2 = 100;
// Opacity of the drag sprite while the pointer is over a cell of the grid, and the fainter value
// while it is outside, where a release would restore the saved order.
constexpr std::uint8_t kDragOverCell = 150;
constexpr std::uint8_t kDragOutside = 90;

// True only on a frame whose key state has the trigger bit. Every arrow, page and wheel step in
// the pass is read through this, so each trigger moves one step.
bool Repeat(IKInput* input, std::int32_t key) { return input->GetKeyState(key) & KIVO_KEYSTATE_TRIGGER; }

}  // namespace

// Clears the root's focus lock only when this list is the holder, so a lock held by another job is
// left alone. Each path that ends a press or a drag calls it.
void ListWidget::ReleaseLock() {
  IKRootJob* root = GetRoot();
  if (root && root->GetFocusLock() == static_cast<IKJob*>(this)) root->SetFocusLock(nullptr);
}

// Setting confirmed_ stops hover, key navigation and the wheel in later passes, because those run
// only while confirmed_ is -1. When IsItemEnabled reports false for the focus, nothing is stored
// and OnConfirmRefused gets the index.
void ListWidget::Confirm() {
  if (IsItemEnabled(focus_)) {
    confirmed_ = focus_;
    RequestLayout();
    OnConfirm(focus_);
  } else {
    OnConfirmRefused(focus_);
  }
}

// Column is x / cell width, row is y / cell height, position is row * columns + column. Example:
// 100 x 50 cells, 3 columns, point (250, 120) gives column 2, row 2, position 8, rejected unless
// GetCount() is above 8. The row product is taken in 64 bits.
bool ListWidget::CellAt(KivoPoint content, std::int32_t* cell) {
  const KivoSize size = GetContentSize();
  if (content.x < 0 || content.y < 0 || content.x >= size.cx || content.y >= size.cy) return false;
  if (cell_.cx <= 0 || cell_.cy <= 0) return false;
  const std::int32_t column = content.x / cell_.cx;
  if (column >= columns_) return false;
  const std::int64_t c = static_cast<std::int64_t>(content.y / cell_.cy) * columns_ + column;
  if (c >= GetCount()) return false;
  *cell = static_cast<std::int32_t>(c);
  return true;
}

// Rebuilds order_ from the indexes saved at drag start and skips indexes whose item no longer
// exists. It requests a layout and a follow so the focused item is brought back into view.
void ListWidget::RestoreSavedOrder() {
  std::vector<Item*> order;
  for (std::int32_t index : savedOrder_)
    if (Item* item = Find(index)) order.push_back(item);
  // Items added during the drag keep a place at the end.
  for (Item* item : order_)
    if (std::find(order.begin(), order.end(), item) == order.end()) order.push_back(item);
  order_ = std::move(order);
  RequestLayout();
  followRequest_ = true;
}

// Lays out again when something requested it or when the state flags differ from the last frame's,
// so a change of the disabled bit redraws with the disabled look.
bool ListWidget::UpdateInput(std::uint32_t state, IKMouse* mouse, IKInput* input) {
  if (layoutDirty_ || state != lastFlags_) {
    Refresh(state & KIVO_UI_DISABLED);
    layoutDirty_ = false;
  }
  lastFlags_ = state;

  KivoPoint local = {0, 0};
  // The pointer goes from screen to the list's local space, and content space adds the scroll
  // offset. Without a mouse, local stays at the origin.
  if (mouse) {
    const std::int32_t* pos = mouse->GetPos();
    const float screen[3] = {static_cast<float>(pos[0]), static_cast<float>(pos[1]), 0};
    float out[3] = {0, 0, 0};
    ScreenToLocal(out, screen);
    local = {static_cast<std::int32_t>(out[0]), static_cast<std::int32_t>(out[1])};
  }
  const KivoPoint content = {local.x + scroll_.x, local.y + scroll_.y};

  // Pointer and keys are handled only while the list has focus, and kKeySelect is treated like
  // idle. Once an item is confirmed, idle hover and keys stop, but a press or drag already under
  // way continues.
  if (HasFocus()) {
    switch (state_) {
      case kIdle:
      case kKeySelect:
        if (confirmed_ == -1) {
          if (mouse) PointerIdle(mouse, local, content);
          KeysIdle(input);
        }
        break;
      case kPressed:
        if (mouse) Pressed(mouse, local);
        break;
      case kDragging:
        if (mouse) Dragging(mouse, content);
        break;
    }
  }
  // Stored after the dispatch, so KeysIdle sees the previous frame's focus and ignores arrows on
  // the first focused frame. The wheel, scrollers and animation run with or without focus.
  hadFocus_ = HasFocus();
  Wheel(state, input);
  CoupleScrollers();
  AnimateScroll();
  return true;
}

// Hover moves the focus only when the pointer moved inside the view and over an item. Comparing
// the cell with the old position keeps OnFocusChanged from firing while the pointer stays on one
// item.
void ListWidget::PointerIdle(IKMouse* mouse, KivoPoint local, KivoPoint content) {
  const KivoSize view = ViewSize();
  if (local.x < 0 || local.y < 0 || local.x >= view.cx || local.y >= view.cy) return;
  std::int32_t cell = 0;
  if (!CellAt(content, &cell)) return;
  if (mouse->HasMoved()) {
    const std::int32_t oldPosition = PositionOf(focus_);
    focus_ = IndexAt(cell);
    if (cell != oldPosition) {
      RequestLayout();
      OnFocusChanged(focus_);
    }
  }
  // A press anywhere on an item enters kPressed and takes the root's focus lock. ReleaseLock gives
  // the lock back when the press or the drag ends.
  const std::int32_t buttons = mouse->GetButton(0);
  if (buttons & KIVO_BUTTON_PRESSED) {
    press_ = local;
    state_ = kPressed;
    followRequest_ = true;
    if (IKRootJob* root = GetRoot()) root->SetFocusLock(this);
    // A quick click, or a press cut short, ended before this frame began: its release or cancel
    // is in these flags and will not come again, so the press ends now.
    if (!(buttons & KIVO_BUTTON_DOWN)) Pressed(mouse, local);
  }
}

// Without links or input, the UI sprite's links are cleared. With no focused item, the item at
// position 0 takes the focus and keys wait for a later pass.
void ListWidget::KeysIdle(IKInput* input) {
  if (!hasLinks_ || !input) {
    KivoUISprite::SetNavigation(nullptr);
    return;
  }
  if (focus_ == -1) {
    SetFocusItem(IndexAt(0));
    return;
  }
  if (!hadFocus_) return;
  const std::uint32_t n = static_cast<std::uint32_t>(GetCount()), c = static_cast<std::uint32_t>(columns_);
  const std::uint32_t p = static_cast<std::uint32_t>(PositionOf(focus_));
  const std::uint32_t up = ListNeighbour(ListDirection::kUp, p, n, c, wrap_);
  const std::uint32_t down = ListNeighbour(ListDirection::kDown, p, n, c, wrap_);
  const std::uint32_t left = ListNeighbour(ListDirection::kLeft, p, n, c, wrap_);
  const std::uint32_t right = ListNeighbour(ListDirection::kRight, p, n, c, wrap_);
  // The root moves the focus out of the list only where the list cannot move itself.
  NavigationLinks working = links_;
  if (up != p) working.up = KIVO_NAV_NONE;
  if (down != p) working.down = KIVO_NAV_NONE;
  if (left != p) working.left = KIVO_NAV_NONE;
  if (right != p) working.right = KIVO_NAV_NONE;
  KivoUISprite::SetNavigation(&working);

  // Ctrl held makes the arrows move the focused item instead of the focus, never wrapping. This
  // works only in a reorderable list without a sorter. Arrows triggered in the same frame apply in
  // turn from the running position.
  if (input->GetKeyState(kCtrlKey) & KIVO_KEYSTATE_DOWN) {
    if (sorter_ || !reorderable_) return;
    std::uint32_t r = p;
    const std::pair<std::int32_t, ListDirection> steps[] = {{KIVO_KEY_UP, ListDirection::kUp},
                                                            {KIVO_KEY_DOWN, ListDirection::kDown},
                                                            {KIVO_KEY_LEFT, ListDirection::kLeft},
                                                            {KIVO_KEY_RIGHT, ListDirection::kRight}};
    for (const auto& [key, d] : steps)
      if (Repeat(input, key)) r = ListNeighbour(d, r, n, c, false);
    if (r != p) {
      MoveItem(focus_, static_cast<std::int32_t>(r));
      OnItemMoved(focus_);
      followRequest_ = true;
      RequestLayout();
    }
    return;
  }

  std::uint32_t r = p;
  // One page is as many whole rows as fit in the view, at least one: a 230-pixel view with
  // 50-pixel cells gives 4 rows.
  const std::int32_t rows = cell_.cy > 0 ? std::max(1, ViewSize().cy / cell_.cy) : 1;
  if (Repeat(input, kPageUpKey))
    for (std::int32_t i = 0; i < rows; ++i) r = ListNeighbour(ListDirection::kUp, r, n, c, false);
  if (Repeat(input, kPageDownKey))
    for (std::int32_t i = 0; i < rows; ++i) r = ListNeighbour(ListDirection::kDown, r, n, c, false);
  // Arrows use the neighbours computed above, which may wrap. They are read after the page keys,
  // so an arrow triggered in the same frame as a page key wins.
  if (Repeat(input, KIVO_KEY_UP)) r = up;
  if (Repeat(input, KIVO_KEY_DOWN)) r = down;
  if (Repeat(input, KIVO_KEY_LEFT)) r = left;
  if (Repeat(input, KIVO_KEY_RIGHT)) r = right;
  // focus_ is set even when r is unchanged, while OnFocusChanged fires only when the position
  // changes. The decide key confirms on its release.
  focus_ = IndexAt(static_cast<std::int32_t>(r));
  if (r != p) {
    RequestLayout();
    OnFocusChanged(focus_);
  }
  if (input->GetKeyState(KIVO_KEY_DECIDE) & KIVO_KEYSTATE_RELEASED) Confirm();
}

// Past the squared distance 100 the press becomes a drag: 6 right and 8 down gives 100 and stays a
// press, 7 and 8 gives 113. A list that cannot be reordered drops the press without confirming.
void ListWidget::Pressed(IKMouse* mouse, KivoPoint local) {
  const std::int64_t dx = press_.x - local.x, dy = press_.y - local.y;
  const std::int32_t buttons = mouse->GetButton(0);
  if (dx * dx + dy * dy > kDragDistance2) {
    if (sorter_ || !reorderable_) {
      state_ = kIdle;
      ReleaseLock();
      return;
    }
    // The index order at drag start is saved so that a cancel, or a drop outside the grid, can put
    // it back.
    savedOrder_.clear();
    for (Item* item : order_) savedOrder_.push_back(item->index);
    state_ = kDragging;
    dragSprite_ = CreateDragSprite(focus_, cell_);
    if (dragSprite_) {
      dragSprite_->SetInheritFlags(0);
      dragSprite_->SetOpacity(kDragOverCell);
      const std::int32_t* pos = mouse->GetPos();
      dragSprite_->SetPosition(pos[0], pos[1], 0);
      AddChild(dragSprite_.Get(), 10);
    }
    return;
  }
  // Without a drag, a cancel ends the press silently, and a release confirms the focused item and
  // lays out again.
  if (buttons & KIVO_BUTTON_CANCELLED) {
    state_ = kIdle;
    ReleaseLock();
  } else if (buttons & KIVO_BUTTON_RELEASED) {
    Confirm();
    state_ = kIdle;
    ReleaseLock();
    RequestLayout();
  }
}

// Each frame the pointer moves over a different cell, the item is moved there at once, so the grid
// shows the drop as it would be. Every frame outside the grid restores the saved order.
void ListWidget::Dragging(IKMouse* mouse, KivoPoint content) {
  const std::int32_t p = PositionOf(focus_);
  std::int32_t cell = 0;
  const bool overCell = CellAt(content, &cell);
  if (overCell && mouse->HasMoved() && cell != p) {
    MoveItem(focus_, cell);
    followRequest_ = true;
  }
  if (dragSprite_) {
    const std::int32_t* pos = mouse->GetPos();
    dragSprite_->SetPosition(pos[0], pos[1], 0);
    dragSprite_->SetOpacity(overCell ? kDragOverCell : kDragOutside);
  }
  if (!overCell) RestoreSavedOrder();
  const std::int32_t buttons = mouse->GetButton(0);
  if (buttons & (KIVO_BUTTON_RELEASED | KIVO_BUTTON_CANCELLED)) {
    state_ = kIdle;
    ReleaseLock();
    if (dragSprite_) {
      dragSprite_->Detach();
      dragSprite_.Release();
    }
    // A release over a cell keeps the new order and fires OnItemMoved. A cancel, or a release
    // outside the grid, puts the saved order back.
    if ((buttons & KIVO_BUTTON_CANCELLED) || !overCell)
      RestoreSavedOrder();
    else
      OnItemMoved(focus_);
    savedOrder_.clear();
    followRequest_ = true;
    RequestLayout();
  }
}

// Runs only when all state flags are zero, the list is visible and nothing is confirmed. Each
// trigger scrolls wheelRows_ cell heights with animation, e.g. 3 rows of 50 pixels is 150 pixels.
void ListWidget::Wheel(std::uint32_t flags, IKInput* input) {
  if (flags != 0 || !IsVisible() || confirmed_ != -1 || !input) return;
  if (Repeat(input, KIVO_VK_WHEEL_AWAY)) ScrollBy(0, -wheelRows_ * cell_.cy, true);
  if (Repeat(input, KIVO_VK_WHEEL_TOWARDS)) ScrollBy(0, wheelRows_ * cell_.cy, true);
}

// A changed scroll button scrolls by its columns in cells across, and by its rows in cells plus
// its pages in view heights down. Each slider's range runs from 0 to content minus view, held at 0
// when the content fits.
void ListWidget::CoupleScrollers() {
  const bool confirmed = confirmed_ != -1;
  const KivoSize view = ViewSize(), content = GetContentSize();
  for (ScrollButton& entry : scrollButtons_) {
    if (entry.button->GetStatus() & KivoUIButton::kChanged) {
      ScrollBy(entry.columns * cell_.cx, entry.rows * cell_.cy + entry.pages * view.cy, true);
      entry.button->SetMark(confirmed);
    }
  }
  for (SliderEntry& entry : sliders_) {
    KivoBasicSlider* slider = entry.slider.Get();
    slider->SetMark(confirmed);
    if (entry.vertical)
      slider->SetRangeYFloat(0, static_cast<float>(std::max(0, content.cy - view.cy)), 1.0f);
    else
      slider->SetRangeXFloat(0, static_cast<float>(std::max(0, content.cx - view.cx)), 1.0f);
    // While a slider changes, its first changed frame animates and later frames jump, because
    // changing is then set. Otherwise the slider follows target_, the scroll's destination rather
    // than the current offset.
    if (slider->GetStatus() & KivoBasicSlider::kValueChanged) {
      KivoPoint to = scroll_;
      if (entry.vertical)
        to.y = static_cast<std::int32_t>(slider->GetValueY());
      else
        to.x = static_cast<std::int32_t>(slider->GetValueX());
      ScrollTo(to, !entry.changing);
      entry.changing = true;
    } else {
      if (entry.vertical)
        slider->SetValueY(static_cast<float>(target_.y));
      else
        slider->SetValueX(static_cast<float>(target_.x));
      entry.changing = false;
    }
  }
}

// f = 1 - ((e - D) / D)^2 per axis, truncated toward zero.
std::int32_t ListScrollStep(std::int32_t s, std::int32_t t, std::int32_t e, std::int32_t d) {
  // Example: s 0, t 100, d 200, e 100 gives u = -0.5, f = 0.75, result 75. At e 0, f is 0 and the
  // result is s, so motion slows near the end. Elapsed times at or past d give t, and negative
  // ones give s.
  if (s == t) return s;
  if (e >= d) return t;
  if (e < 0) return s;
  const double u = static_cast<double>(e - d) / d;
  const double f = 1.0 - u * u;
  return static_cast<std::int32_t>((1.0 - f) * s + f * t);
}

// Both axes share the elapsed time of scrollClock_ and start from start_. A zero duration jumps
// straight to the target. Each moving frame requests layout so the attached items follow the
// offset.
void ListWidget::AnimateScroll() {
  if (scroll_.x == target_.x && scroll_.y == target_.y) return;
  if (duration_ == 0) {
    scroll_ = target_;
  } else {
    const std::int32_t e = scrollClock_.Get();
    scroll_.x = ListScrollStep(start_.x, target_.x, e, duration_);
    scroll_.y = ListScrollStep(start_.y, target_.y, e, duration_);
  }
  RequestLayout();
}
