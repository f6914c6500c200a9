#pragma once
// ListWidget: the game's scrollable grid of items. Items live under the caller's integer index
// (kept in an order compared unsigned, so -1 sorts last); the display order places them in cells
// row by row. Only cells that meet the view are attached. All work happens in the root job's
// input pass (UpdateInput); the list has no job body of its own.
//
// Terms: an item's index is the caller's key, its position its place in the display order. Content
// coordinates run over the whole grid; the view is the list's own rectangle at the scroll offset.
//
// Derived lists replace CreateItemSprite (their item look) and may replace MakeItemSprite and the
// On* hooks. The operations are listed in their table order.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/core/ui_sprite.h"
#include "engine/graphics/widgets/basic_slider.h"
#include "engine/graphics/widgets/ui_button.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/geometry.h"
#include "engine/interfaces/sprite_parts.h"
#include "engine/runtime/object/ref_ptr.h"
#include "engine/runtime/services/counter.h"

// Filters and orders a list's items by index.
class ListSorter {
 public:
  virtual ~ListSorter() = default;
  // True: the item is left out of the display.
  virtual bool IsHidden(std::int32_t index) = 0;
  // True when a goes before b.
  virtual bool GoesBefore(std::int32_t a, std::int32_t b) = 0;
};

// The look of an item, by the list's state: the state set given to the item sprite.
enum class ListItemRole { kConfirmed, kFocused, kOther };
const char* ListItemStates(bool enabled, bool disabledLook, bool listHasFocus, ListItemRole role, bool keySelect);

// Neighbour positions of the key navigation (N items, C columns), compared unsigned.
enum class ListDirection { kUp, kDown, kLeft, kRight };
std::uint32_t ListNeighbour(ListDirection d, std::uint32_t p, std::uint32_t n, std::uint32_t columns, bool wrap);

// The follow-focus correction of one axis: 0 inside the bounds or when the item sticks out on
// both sides; else how far the view must move.
std::int32_t ListFollowDelta(std::int32_t pos, std::int32_t size, std::int32_t low, std::int32_t high);

// The scroll animation of one axis from s to t over d ms at e ms: f = 1 - ((e - d) / d)^2,
// truncated toward zero.
std::int32_t ListScrollStep(std::int32_t s, std::int32_t t, std::int32_t e, std::int32_t d);

class ListWidget : public KivoUISprite {
 public:
  enum : std::int32_t { kIdle = 0, kPressed = 1, kDragging = 2, kKeySelect = 3 };

  // cellSize null: 0 x 0. Columns below 1 become 1.
  ListWidget(const KivoSize* cellSize, std::int32_t columns);
  ~ListWidget() override;

  HRESULT OnAttach() override;
  HRESULT OnDetach() override;
  // Keeps a copy of the links in the list; the UI sprite's own links are handed over by the input
  // pass. New links also go to the UI sprite at once, so that the root passes keys again.
  HRESULT SetNavigation(const NavigationLinks* links) override;
  // The focused item's name, else the list's own, else null.
  const char* GetName(std::int32_t minLevel) override;
  HRESULT SetName(const char* name) override;
  bool UpdateInput(std::uint32_t state, IKMouse* mouse, IKInput* input) override;

  // Operations in table order.
  virtual HRESULT SetCellLayout(const KivoSize* cellSize, std::int32_t columns);
  // The list owns the sorter; null drops it and rebuilds the order from all items by index.
  virtual HRESULT SetSorter(std::unique_ptr<ListSorter> sorter);
  virtual HRESULT AddItem(std::int32_t index, IKBg* image, std::int32_t ignored = 0);
  virtual HRESULT SetItem(std::int32_t index, IKBg* image);
  virtual HRESULT MoveItem(std::int32_t index, std::int32_t position);
  virtual HRESULT RemoveItem(std::int32_t index);
  virtual HRESULT Clear();
  virtual std::int32_t GetCount();
  virtual std::int32_t PositionOf(std::int32_t index);
  virtual IKBg* GetItemImage(std::int32_t index);  // lent
  virtual std::int32_t IndexAt(std::int32_t position);
  virtual bool Contains(std::int32_t index);
  virtual HRESULT SetItemEnabled(std::int32_t index, bool enabled);
  virtual bool IsItemEnabled(std::int32_t index);
  virtual bool GetFocus(std::int32_t* index);
  virtual bool GetConfirmed(std::int32_t* index);
  virtual HRESULT SetFocusItem(std::int32_t index);
  virtual HRESULT SetConfirmed(std::int32_t index);
  virtual HRESULT SetReorderable(bool reorderable);
  virtual bool IsReorderable();
  virtual bool IsKeySelect();
  virtual HRESULT SetItemName(std::int32_t index, const char* name);
  virtual const char* GetItemName(std::int32_t index);
  virtual HRESULT SwapPositions(std::int32_t a, std::int32_t b);
  virtual HRESULT SwapItems(std::int32_t indexA, std::int32_t indexB);
  virtual HRESULT ScrollBy(std::int32_t dx, std::int32_t dy, bool animate);
  virtual HRESULT ScrollTo(KivoPoint point, bool animate);
  virtual HRESULT ScrollToItem(std::int32_t index, bool animate);
  virtual HRESULT SetScrollAnimation(std::int32_t durationMs, std::int32_t maxDistance);
  virtual std::int32_t GetScrollDuration();
  virtual std::int32_t GetScrollMaxDistance();
  virtual HRESULT SetFocusMargin(std::int32_t px);
  virtual std::int32_t GetFocusMargin();
  virtual HRESULT SetScrollAxes(bool horizontal, bool vertical);
  virtual HRESULT SetWrap(bool wrap);
  virtual bool GetWrap();
  virtual HRESULT AddSlider(KivoBasicSlider* slider, bool vertical);
  virtual HRESULT AddScrollButton(KivoUIButton* button, std::int32_t rows, std::int32_t pages, std::int32_t columns);
  virtual HRESULT SetWheelRows(std::int32_t rows);
  virtual std::int32_t GetWheelRows();
  // The item factory: the list's own makes a ListItemButton of the size showing the image.
  virtual ref_ptr<IKSpriteParts> CreateItemSprite(std::int32_t index, IKBg* image, const KivoSize& size);
  virtual ref_ptr<IKSpriteParts> MakeItemSprite(std::int32_t index, const KivoSize& size);
  virtual ref_ptr<IKSpriteParts> CreateDragSprite(std::int32_t index, const KivoSize& size);
  // Hooks kept for the table order; the list calls none of them.
  virtual HRESULT OnReservedHook1() { return S_OK; }
  virtual HRESULT OnReservedHook2() { return S_OK; }
  virtual HRESULT OnReservedHook3() { return S_OK; }
  virtual HRESULT OnConfirm(std::int32_t /*index*/) { return S_OK; }
  virtual HRESULT OnFocusChanged(std::int32_t /*index*/) { return S_OK; }
  virtual HRESULT OnItemMoved(std::int32_t /*index*/) { return S_OK; }
  // Confirming a disabled item.
  virtual HRESULT OnConfirmRefused(std::int32_t /*index*/) { return S_OK; }
  // The layout pass.
  virtual HRESULT Refresh(bool disabledLook);

  // Read-outs for owners and tests.
  KivoPoint GetScrollPosition() const { return scroll_; }
  KivoPoint GetScrollTarget() const { return target_; }
  std::int32_t GetInteractionState() const { return state_; }
  KivoSize GetContentSize() const;
  KivoSize GetCellSize() const { return cell_; }
  std::int32_t GetColumns() const { return columns_; }
  IKSpriteParts* GetItemSprite(std::int32_t index);  // lent; null without one
  IKSprite* GetDragSprite() { return dragSprite_.Get(); }

 protected:
  KivoSize ViewSize();
  void RequestLayout() { layoutDirty_ = true; }

 private:
  struct Item {
    std::int32_t index = -1;
    bool enabled = true;
    ref_ptr<IKBg> image;
    ref_ptr<IKSpriteParts> sprite;
    std::int32_t x = 0, y = 0;
    std::string name;
  };
  struct ScrollButton {
    ref_ptr<KivoUIButton> button;
    std::int32_t rows, pages, columns;
  };
  struct SliderEntry {
    ref_ptr<KivoBasicSlider> slider;
    bool vertical;
    bool changing;
  };

  Item* Find(std::int32_t index);
  void PutItem(std::int32_t index, IKBg* image, std::int32_t position, bool replace);
  void Resort();
  void FollowFocus();
  void ReleaseLock();
  void Confirm();
  // Input steps.
  void PointerIdle(IKMouse* mouse, KivoPoint local, KivoPoint content);
  void KeysIdle(IKInput* input);
  void Pressed(IKMouse* mouse, KivoPoint local);
  void Dragging(IKMouse* mouse, KivoPoint content);
  void Wheel(std::uint32_t flags, IKInput* input);
  void CoupleScrollers();
  void AnimateScroll();
  bool CellAt(KivoPoint content, std::int32_t* cell);
  void RestoreSavedOrder();

  std::map<std::uint32_t, std::unique_ptr<Item>> items_;
  std::vector<Item*> order_;
  std::int32_t columns_ = 1;
  KivoSize cell_ = {0, 0};
  KivoPoint scroll_ = {0, 0}, target_ = {0, 0}, start_ = {0, 0};
  std::int32_t duration_ = 230;
  std::int32_t maxDistance_ = 0;
  std::int32_t margin_ = 20;
  std::int32_t wheelRows_ = 3;
  KivoTimeCounter scrollClock_;
  bool scrollX_ = true, scrollY_ = true;
  bool reorderable_ = false;
  bool wrap_ = false;
  std::int32_t confirmed_ = -1, focus_ = -1, followed_ = -1;
  std::int32_t state_ = kIdle;
  KivoPoint press_ = {0, 0};
  NavigationLinks links_;
  bool hasLinks_ = true;
  bool hadFocus_ = false;
  bool layoutDirty_ = true, resort_ = false, followRequest_ = true;
  std::uint32_t lastFlags_ = 0;
  std::unique_ptr<ListSorter> sorter_;
  std::vector<ScrollButton> scrollButtons_;
  std::vector<SliderEntry> sliders_;
  std::vector<std::int32_t> savedOrder_;
  ref_ptr<IKSpriteParts> dragSprite_;
  std::string ownName_;
};
