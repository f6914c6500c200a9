// The backlog window: building it from its pictures, measuring an item, filling the items from
// the history node and keeping text sprites only near the view.
#include "adv/scene/history/history_window.h"

#include <algorithm>
#include <string>

#include "adv/scenario/scenario.h"
#include "engine/data/cdb_values.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/widgets/sprite_parts.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/parts_button.h"
#include "game/shell/text_literal.h"

namespace {

// The base picture is the window's background, and its named layers give the text area, the
// slider's span and each button's position; Build and BuildButtons each load it for their own
// layers.
constexpr const char* kBasePath = "pic/parts/history/history_base.lyr";
constexpr const char* kSliderPickPath = "pic/parts/history/history_slider_pick.lyr";
// A save may claim any capacity; the game keeps a few hundred pages.
constexpr std::int32_t kMaxItems = 10000;
// The item an item height is measured from: a name and a long text of full-width circles.
constexpr const char* kSampleName = "テストの名前";
// MeasureItemHeight appends this run ten times, a text of 100 characters, so the measured height
// is that of a long page; every loaded item takes that height unless the measure came out 0.
constexpr const char* kSampleRun = "○○○○○○○○○●";

// For example, EntryPath(3, "text/name") gives "history/3/text/name", and a null key gives the
// entry node "history/3".
std::string EntryPath(std::int32_t index, const char* key) {
  return "history/" + std::to_string(index) + (key ? std::string("/") + key : std::string());
}

// Lays the sprite out first so that its height reflects the wrapped text; a null sprite or a
// sprite with no size counts as 0.
std::int32_t LaidOutHeight(KivoTextSprite* sprite) {
  if (!sprite) return 0;
  sprite->Layout();
  const std::int32_t* size = sprite->GetSize();
  return size ? size[1] : 0;
}

}  // namespace

// Both nodes are held and everything is built at once, so the pictures, the items and the item
// height exist before the window is attached.
HistoryWindow::HistoryWindow(IKScenario* scenario, IKCDBNode* history) {
  scenario_.Assign(scenario);
  history_.Assign(history);
  Build();
}

// The text sprites are released before the voices stop, so that nothing outlives the window.
HistoryWindow::~HistoryWindow() {
  for (HistoryItem& item : items_) item.sprite.Release();
  if (voices_) voices_->StopAll(0);
}

// The capacity from "info/max" is clamped to 0..kMaxItems: -5 gives an empty backlog and 50000
// gives 10000. items_ holds one unloaded slot per unit of capacity, and Fill loads the slots
// later.
void HistoryWindow::Build() {
  voices_ = ref_ptr<VoicePlayer>(new VoicePlayer(scenario_.Get()));
  max_ = std::clamp(CdbLong(history_.Get(), "info/max"), 0, kMaxItems);
  items_.assign(static_cast<std::size_t>(max_), HistoryItem());
  selected_ = previousSelected_ = -1;
  filled_ = 0;
  scroll_ = scrollFrom_ = scrollTo_ = 0;
  closeRequested_ = 0;
  // Both counters start in state 0, which means not scrolling and no repositioning yet.
  scrollCounter_.Set(0, 0);
  restCounter_.Set(0, 0);

  const ref_ptr<IKBg> base = LoadImage(kBasePath, 5);
  base_ = CreateSpriteBg();
  if (base_) {
    base_->SetImage(base.Get(), nullptr);
    AddChild(base_.Get(), 0);
  }
  // textArea_ clips the selection frame and the items, sets the width of the item sprites, and its
  // middle is where the selected item scrolls to.
  textArea_ = LayerRect(base.Get(), "%text");

  selectSprite_ = ref_ptr<HistoryItemSprite>(new HistoryItemSprite());
  // This is a placeholder size until StartScroll sizes the frame to the selected item.
  selectSprite_->SetSize(100, 100);
  selectButton_ = ref_ptr<KivoBasicButton>(new KivoBasicButton(selectSprite_.Get(), KivoUIButton::kMomentary, false));
  selectButton_->SetClipRect(&textArea_);
  selectButton_->SetVisible(0);
  AddChild(selectButton_.Get(), 20);

  BuildButtons();

  // The slider's track spans the two pick layers.
  const KivoRect up = LayerRect(base.Get(), "%pick_up");
  const KivoRect down = LayerRect(base.Get(), "%pick_down");
  // The track is the bounding box of both pick layers: up (600,100)-(620,120) and down
  // (600,400)-(620,420) give x 600, y 100, w 20, h 320.
  const std::int32_t x = std::min(up.x0, down.x0), y = std::min(up.y0, down.y0);
  const std::int32_t w = std::max(up.x1, down.x1) - x, h = std::max(up.y1, down.y1) - y;
  ref_ptr<KivoSpriteParts> track(new KivoSpriteParts());
  track->SetSize(w, h);
  const ref_ptr<IKBg> pick = LoadImage(kSliderPickPath, 5);
  ref_ptr<PartsStateButton> thumb(new PartsStateButton(pick.Get(), 0, FrameTable{0, 1, 2, 3, -1, -1}));
  slider_ = ref_ptr<KivoBasicSlider>(new KivoBasicSlider(track.Get(), thumb.Get(), false));
  slider_->SetSize(w, h);
  slider_->SetPosition(x, y, 0);
  AddChild(slider_.Get(), 10);

  // The height is measured last because the sample sprite needs textArea_'s width.
  MeasureItemHeight();
}

void HistoryWindow::BuildButtons() {
  const ref_ptr<IKBg> base = LoadImage(kBasePath, 5);
  const struct {
    const char* path;
    const char* layer;
    ref_ptr<KivoBasicButton>* button;
  } buttons[] = {
      {"pic/parts/history/history_btn_up.lyr", "%up", &upButton_},
      {"pic/parts/history/history_btn_down.lyr", "%down", &downButton_},
      {"pic/parts/history/history_btn_exit.lyr", "%exit", &exitButton_},
      {"pic/parts/history/history_btn_play.lyr", "%play", &playButton_},
  };
  // Each button has a six-frame state picture wrapped in a momentary button, placed at the
  // top-left corner of its layer in the base picture at depth 10.
  for (const auto& b : buttons) {
    const ref_ptr<IKBg> picture = LoadImage(b.path, 5);
    ref_ptr<PartsStateButton> parts(new PartsStateButton(picture.Get(), 0, FrameTable{0, 1, 2, 3, 4, 5}));
    *b.button = ref_ptr<KivoBasicButton>(new KivoBasicButton(parts.Get(), KivoUIButton::kMomentary, false));
    const KivoRect at = LayerRect(base.Get(), b.layer);
    (*b.button)->SetPosition(at.x0, at.y0, 0);
    AddChild(b.button->Get(), 10);
  }
}

ref_ptr<KivoTextSprite> HistoryWindow::CreateItemTextSprite(const HistoryItem& item) {
  ref_ptr<KivoTextSprite> sprite(new KivoTextSprite());
  // Only the height grows with the text: the width is fixed to the text area, and the initial
  // height of 1 is replaced by the layout.
  sprite->SetAutoSize(false, true);
  sprite->SetSize(textArea_.x1 - textArea_.x0, 1);
  sprite->SetMargins(10, 10, 5, 5);
  if (!item.name.empty()) {
    SetTextLiteral(sprite.Get(), item.name.c_str());
    sprite->AppendLineBreak();
  }
  SetTextLiteral(sprite.Get(), item.text.c_str());
  return sprite;
}

void HistoryWindow::MeasureItemHeight() {
  HistoryItem sample;
  sample.name = kSampleName;
  for (int i = 0; i < 10; ++i) sample.text += kSampleRun;
  const ref_ptr<KivoTextSprite> sprite = CreateItemTextSprite(sample);
  itemHeight_ = LaidOutHeight(sprite.Get());
}

// The probe starts at filled_, so each call checks only the entries after those already loaded,
// and it stops at the first missing entry. With info/num 20 and capacity 10, num is 10; if only
// entries 0..6 exist, the result is 7.
std::int32_t HistoryWindow::EntryCount() {
  // The stored count, bounded by the capacity and by the entries actually present.
  const std::int32_t num = std::clamp(CdbLong(history_.Get(), "info/num"), 0, max_);
  IKCDBNode* history = history_.Get();
  std::int32_t n = filled_;
  while (n < num && history && history->GetNode(EntryPath(n, nullptr).c_str())) ++n;
  return n;
}

// A missing entry gives an empty item that still takes a slot and a height. Items stack upwards
// from 0, so item i needs item i-1 loaded first, which Fill ensures by loading in order. With
// height 60, item 0 sits at y -60 and item 1 at -120.
void HistoryWindow::LoadItem(std::int32_t i) {
  HistoryItem& item = items_[static_cast<std::size_t>(i)];
  IKCDBNode* entry = history_ ? history_->GetNode(EntryPath(i, nullptr).c_str()) : nullptr;
  item.loaded = true;
  item.index = i;
  item.name = CdbString(entry, "text/name", "");
  item.text = CdbString(entry, "text/text", "");
  item.voice = CdbString(entry, "text/voice", "");
  const std::string trueName = CdbString(entry, "text/true_name", "");
  item.speaker = trueName.empty() ? item.name : trueName;
  item.volume = CdbLong(entry, "page_setting/voice_setting/volume");
  item.height = itemHeight_;
  if (item.height == 0) {
    const ref_ptr<KivoTextSprite> sprite = CreateItemTextSprite(item);
    item.height = LaidOutHeight(sprite.Get());
  }
  item.y = (i == 0 ? 0 : items_[static_cast<std::size_t>(i - 1)].y) - item.height;
  filled_ = std::max(filled_, i + 1);
}

// The slider runs from num-1 down to 0, so its value is the item index.
void HistoryWindow::Fill() {
  if (items_.empty() || filled_ >= max_) return;
  const std::int32_t num = EntryCount();
  if (filled_ >= num && filled_ > 0) return;
  if (slider_) {
    slider_->SetRangeYFloat(static_cast<float>(num - 1), 0.0f, 1.0f);
    slider_->SetValueY(static_cast<float>(selected_));
  }
  std::int32_t loadedNow = 0;
  // On the first call, where filled_ is 0, the break cannot fire before index 11, so twelve items
  // load. After that, filled_ is at least 12, so each call breaks after three. With 20 entries
  // this loads 0..11, then 12..14, 15..17 and 18..19.
  for (std::int32_t i = filled_; i < num; ++i) {
    if (items_[static_cast<std::size_t>(i)].loaded) continue;
    LoadItem(i);
    ++loadedNow;
    // Twelve items in the first call, at most three in each later one.
    if (i >= kFirstFill - 1 && loadedNow >= kFillPerFrame) break;
  }
  // The backlog opens on the newest page.
  if (selected_ < 0 && filled_ > 0) selected_ = 0;
}

// Items overlapping the scroll span widened by half the text area keep a sprite, and the others
// lose theirs. With a text area 400 high, scrolling from -1000 to -600 keeps items overlapping
// -1200..-400. New sprites are laid out here but positioned only by PlaceItems.
void HistoryWindow::UpdateSpritesNearView() {
  const std::int32_t margin = (textArea_.y1 - textArea_.y0) / 2;
  // The view jumps to scrollFrom at once, so the animated span is scrollFrom..scrollTo.
  const std::int32_t lo = std::min(scrollFrom_, scrollTo_) - margin;
  const std::int32_t hi = std::max(scrollFrom_, scrollTo_) + margin;
  for (std::int32_t i = 0; i < filled_; ++i) {
    HistoryItem& item = items_[static_cast<std::size_t>(i)];
    const bool near = item.y < hi && item.y + item.height > lo;
    if (!near) {
      if (item.sprite) item.sprite->Detach();
      item.sprite.Release();
    } else if (!item.sprite) {
      item.sprite = CreateItemTextSprite(item);
      item.sprite->Layout();
      AddChild(item.sprite.Get(), 10);
    }
  }
}
