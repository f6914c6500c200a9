#pragma once
// GalleryPage: what the scene page and the CG page of the gallery share. A CommonWindow holding a
// four-column grid inside "%list" of "memory.lyr", its slider with a background and up and down
// buttons, and the completion percentage over its window. The screen fades a page with "open"
// (300 ms in) and "close" (held 200 ms, then 400 ms out); while idle a page clears its grid's
// confirmation every frame, so that a confirmation lives for the one frame after the grid's
// input pass, which is when the screen reads it.
#include <cstdint>
#include <vector>

#include "engine/graphics/widgets/basic_slider.h"
#include "engine/interfaces/cdb.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/screens/gallery_rules.h"
#include "game/shell/common_button.h"
#include "game/shell/common_window.h"
#include "game/shell/list_widget.h"
#include "game/shell/number_sprite.h"

inline constexpr char kMemoryPicture[] = "pic/parts/memory/memory.lyr";

// A gallery page's opacity elapsedMs into its "open" (300 ms in) or "close" (held 200 ms, then
// 400 ms out), or -1 while the closing holds; *done once the effect has run its course.
std::int32_t GalleryPageFade(bool opening, std::int32_t elapsedMs, bool* done);

class GalleryPage : public CommonWindow {
 public:
  GalleryPage() = default;
  ~GalleryPage() override;

  // "" clears the mark and the confirmation; "open" eases in over 300 ms; "close" marks the page,
  // holds 200 ms and eases out over 400 ms, ending after 599 ms; any other name marks the page
  // and ends.
  void UpdateEffect(std::int32_t elapsedMs) override;

  // While held, idle frames keep the page marked instead of clearing the mark (the screen holds
  // the CG page's input for the whole time its viewer is up).
  void HoldMark(bool hold) {
    held_ = hold;
    SetMark(hold);
  }

  ListWidget* GetList() const { return list_.Get(); }
  NumberSprite* GetPercentSprite() const { return percent_.Get(); }
  std::uint32_t GetPercent() const { return percentValue_; }

 protected:
  // The names of the node's children as numbers, ascending; a name that is not a number counts
  // as 0. None for a null node.
  static std::vector<std::int32_t> ChildNumbers(IKCDBNode* node);
  // The cell size of the grid from "%list" and thumb.lyr's cell 0.
  static KivoSize CellSize();
  // The grid inside "%list" with its slider, slider background and scroll buttons, all children
  // of the page.
  void BuildGrid(ref_ptr<ListWidget> list);
  // The percentage and its window.
  void BuildPercent(std::uint32_t percent);

 private:
  ref_ptr<ListWidget> list_;
  ref_ptr<KivoBasicSlider> slider_;
  ref_ptr<IKSpriteBg> sliderBg_;
  ref_ptr<CommonButton> up_, down_;
  ref_ptr<NumberSprite> percent_;
  ref_ptr<IKSpriteBg> compWin_;
  std::uint32_t percentValue_ = 0;
  bool held_ = false;
};
