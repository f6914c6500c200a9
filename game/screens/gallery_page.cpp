/*
 * Builds the parts that a gallery page shares, and animates the page's fades. BuildGrid takes the
 * list and places it, its slider, the slider background and the scroll buttons from layer
 * rectangles of the memory layout. BuildPercent adds the completion number and its window.
 * CellSize gives the cell size a list needs before it is handed to BuildGrid. UpdateEffect runs
 * each frame and gets its opacity from GalleryPageFade, which keeps the fade arithmetic apart from
 * any sprite.
 */
#include "game/screens/gallery_page.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/image/bg_info.h"
#include "game/screens/gallery_digits.h"
#include "game/screens/thumb_button.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/parts_button.h"

namespace {

constexpr char kSliderPick[] = "pic/parts/memory/sld_pick.lyr";
constexpr char kSliderBg[] = "pic/parts/memory/sld_bg.lyr";
constexpr char kButtonUp[] = "pic/parts/memory/btn_up.lyr";
constexpr char kButtonDown[] = "pic/parts/memory/btn_down.lyr";
constexpr char kCompWindow[] = "pic/parts/memory/win_comp.lyr";
// The step from one digit of the percentage to the next, given to SetSpacing.
constexpr std::int32_t kDigitAdvance = 17;

// A picture that fails to load still yields a positioned, empty sprite; only a failed sprite
// creation returns null, which is why callers test the result before adding it.
ref_ptr<IKSpriteBg> PictureAt(const char* path, const KivoRect& at) {
  ref_ptr<IKSpriteBg> sprite = CreateSpriteBg();
  if (!sprite) return sprite;
  ref_ptr<IKBg> picture = LoadImage(path, 5);
  if (picture) sprite->SetImage(picture.Get());
  sprite->SetPosition(at.x0, at.y0, 0);
  return sprite;
}

}  // namespace

GalleryPage::~GalleryPage() {
  // Children go with the page; the references are let go in reverse order of making.
  compWin_.Release();
  percent_.Release();
  down_.Release();
  up_.Release();
  sliderBg_.Release();
  slider_.Release();
  list_.Release();
}

std::vector<std::int32_t> GalleryPage::ChildNumbers(IKCDBNode* node) {
  std::vector<std::int32_t> numbers;
  if (!node) return numbers;
  // The cursor from BeginChildren must be handed back to EndChildren once the walk is done.
  KivoCDBCursor* it = node->BeginChildren();
  while (IKCDBNode* child = node->NextChild(it)) {
    const char* name = child->GetName();
    char* end = nullptr;
    // Names are read as base-10 numbers, so "12a" gives 12, while "abc" or a null name gives 0.
    const long v = name ? std::strtol(name, &end, 10) : 0;
    // A value outside the 32-bit range also becomes 0 instead of wrapping; on a 64-bit long,
    // "3000000000" gives 0.
    numbers.push_back(v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<std::int32_t>(v));
  }
  node->EndChildren(it);
  // Sorting makes the order independent of the order in which the database lists children;
  // duplicates are kept.
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// If the thumbnail picture fails to load, the cell rectangle stays 0 x 0, and each cell becomes a
// third of the list's width and height.
KivoSize GalleryPage::CellSize() {
  ref_ptr<IKBg> layout = LoadImage(kMemoryPicture, 5);
  ref_ptr<IKBg> thumb = LoadImage(kThumbPicture, 5);
  KivoRect cell{0, 0, 0, 0};
  if (thumb) KivoBgInfo(thumb.Get()).GetCellRect(0, &cell);
  return GalleryCellSize(LayerRect(layout.Get(), "%list"), cell);
}

// Takes over the list, then places it and its controls by the layers of memory.lyr; the slider and
// the scroll buttons are attached to the list before anything enters the page.
void GalleryPage::BuildGrid(ref_ptr<ListWidget> list) {
  ref_ptr<IKBg> layout = LoadImage(kMemoryPicture, 5);
  list_ = std::move(list);
  const KivoRect l = LayerRect(layout.Get(), "%list");
  list_->SetSize(l.x1 - l.x0, l.y1 - l.y0);
  list_->SetPosition(l.x0, l.y0, 0);
  list_->SetScrollAnimation(200, 1000);
  list_->SetReorderable(false);
  list_->SetScrollAxes(false, true);

  ref_ptr<IKBg> pick = LoadImage(kSliderPick, 5);
  ref_ptr<SimplePartsButton> knob(new SimplePartsButton(pick.Get(), 0, true));
  slider_ = ref_ptr<KivoBasicSlider>(new KivoBasicSlider(nullptr, knob.Get(), false));
  const KivoRect s = LayerRect(layout.Get(), "%sld");
  slider_->SetSize(s.x1 - s.x0, s.y1 - s.y0);
  slider_->SetPosition(s.x0, s.y0, 0);
  // The list sets the range every frame.
  slider_->SetRangeYFloat(100.0f, 0.0f, 0.0f);

  // Null when no sprite could be created, hence the test before AddChild below.
  sliderBg_ = PictureAt(kSliderBg, LayerRect(layout.Get(), "%sld_bg"));

  ref_ptr<IKBg> upPicture = LoadImage(kButtonUp, 5);
  ref_ptr<IKBg> downPicture = LoadImage(kButtonDown, 5);
  up_ = ref_ptr<CommonButton>(new CommonButton(upPicture.Get(), 0, KivoUIButton::kMomentary, true));
  down_ = ref_ptr<CommonButton>(new CommonButton(downPicture.Get(), 0, KivoUIButton::kMomentary, true));
  const KivoRect u = LayerRect(layout.Get(), "%btn_up");
  const KivoRect d = LayerRect(layout.Get(), "%btn_down");
  up_->SetPosition(u.x0, u.y0, 0);
  down_->SetPosition(d.x0, d.y0, 0);

  // The up button is registered with a step of -1 and the down button with +1.
  list_->AddSlider(slider_.Get(), true);
  list_->AddScrollButton(up_.Get(), -1, 0, 0);
  list_->AddScrollButton(down_.Get(), 1, 0, 0);

  // The slider goes in at priority 2, above the list, its background and the buttons at 1.
  AddChild(list_.Get(), 1);
  AddChild(slider_.Get(), 2);
  if (sliderBg_) AddChild(sliderBg_.Get(), 1);
  AddChild(up_.Get(), 1);
  AddChild(down_.Get(), 1);
}

// Keeps the raw value for GetPercent next to the sprite that shows it; the window behind the
// digits is added only if its sprite exists.
void GalleryPage::BuildPercent(std::uint32_t percent) {
  ref_ptr<IKBg> layout = LoadImage(kMemoryPicture, 5);
  percentValue_ = percent;
  percent_ = MakeGalleryNumber();
  const KivoRect p = LayerRect(layout.Get(), "%percent");
  percent_->SetAlignment(0);
  percent_->SetSpacing(kDigitAdvance, 0);
  percent_->SetSize(p.x1 - p.x0, p.y1 - p.y0);
  percent_->SetPositionF(static_cast<float>(p.x0), static_cast<float>(p.y0), 0.0f);
  percent_->SetValue(percent, /*animate=*/false);
  compWin_ = PictureAt(kCompWindow, LayerRect(layout.Get(), "%comp_win"));
  AddChild(percent_.Get(), 2);
  if (compWin_) AddChild(compWin_.Get(), 1);
}

// Opening: eases from 0 toward 255 until 300 ms, then 255 and done. Closing: -1 before 200 ms, so
// the caller leaves the opacity alone; from 200 ms it eases 255 to 0 over 400 ms, so at 400 ms the
// ease is 200 ms in; from 600 ms it returns 0 and done.
std::int32_t GalleryPageFade(bool opening, std::int32_t elapsedMs, bool* done) {
  if (opening) {
    *done = elapsedMs >= 300;
    return *done ? 255 : EaseByte(1, 300, elapsedMs, 0, 255);
  }
  *done = elapsedMs >= 600;
  if (*done) return 0;
  return elapsedMs >= 200 ? EaseByte(1, 400, elapsedMs - 200, 255, 0) : -1;
}

void GalleryPage::UpdateEffect(std::int32_t elapsedMs) {
  const std::string name = GetEffectName();
  // An empty name is the idle state: the mark follows held_ instead of being cleared whenever a
  // hold is on.
  if (name.empty()) {
    SetMark(held_);
    std::int32_t confirmed = -1;
    // SetConfirmed(-1) runs only when GetConfirmed has reported a confirmation.
    if (list_ && list_->GetConfirmed(&confirmed)) list_->SetConfirmed(-1);
  } else if (name == "open" || name == "close") {
    // Close marks the page from its first frame, so its input stays held through the fade; open
    // leaves the mark as it stands.
    if (name == "close") SetMark(true);
    bool done = false;
    const std::int32_t opacity = GalleryPageFade(name == "open", elapsedMs, &done);
    // The -1 of the closing hold leaves the opacity unchanged.
    if (opacity >= 0) SetOpacity(static_cast<std::uint8_t>(opacity));
    // The effect is ended on the frame that sets its last value, 255 or 0.
    if (done) ResetEffect();
  } else {
    // An unknown effect name is not animated: the page is marked and the effect is ended at once.
    SetMark(true);
    ResetEffect();
  }
}
