// The backlog window's frame: the eased scroll to the selected item, placing the items and the
// selection frame, the reader's input, and the voice of the item at rest.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "adv/scenario/scenario.h"
#include "adv/scene/history/history_window.h"
#include "engine/data/cdb_values.h"
#include "engine/graphics/core/easing.h"
#include "engine/interfaces/input.h"
#include "engine/runtime/object/accessors.h"

namespace {

// Logical keys of the scenario's key configuration.
constexpr std::int32_t kPageUpKey = 0x10000015;    // page up, wheel away
constexpr std::int32_t kPageDownKey = 0x10000016;  // page down, wheel towards
constexpr std::int32_t kCancelKey = 0x10000020;    // Escape, right button
constexpr std::int32_t kLeftButtonKey = 1;
constexpr std::int32_t kScrollCurve = 1;

// Keeps the key checks in ReadInput short; the caller checks that input is non-null.
bool Triggered(IKInput* input, std::int32_t key) { return input->IsKeyTriggered(key); }

}  // namespace

// Forgetting the last selection makes the first Update after attaching see a change and scroll to
// the selection again.
HRESULT HistoryWindow::OnAttach() {
  previousSelected_ = -1;
  return KivoJob::OnAttach();
}

// Stops any replayed voice so that none keeps playing after the backlog closes.
HRESULT HistoryWindow::OnDetach() {
  if (voices_) voices_->StopAll(0);
  return KivoJob::OnDetach();
}

// Fill runs first so that new items, and the initial selection 0, exist before the scroll starts.
// previousSelected_ is recorded before ReadInput, so a selection changed by input starts its
// scroll on the next frame.
HRESULT HistoryWindow::Update() {
  Fill();
  if (selected_ != previousSelected_ && HasSelection()) StartScroll();
  if (scrollCounter_.GetState() != 0) {
    StepScroll();
    PlaceItems();
  }
  PlaceSelection();
  previousSelected_ = selected_;
  ReadInput();
  return S_OK;
}

// scroll_ is the list y shown at the middle of the text area, so the target centres the item. With
// item height 60 the long jump is 300: from 0 to -1800 the scroll starts at -1770 and animates
// only 30 pixels. The 64-bit difference keeps extreme values from overflowing.
void HistoryWindow::StartScroll() {
  const HistoryItem& item = items_[static_cast<std::size_t>(selected_)];
  scrollFrom_ = scroll_;
  scrollTo_ = item.y + item.height / 2;
  const std::int32_t longJump = kLongJumpItems * (itemHeight_ != 0 ? itemHeight_ : 40);
  // A long jump starts just short of its end, moving the way the jump goes.
  if (std::abs(static_cast<std::int64_t>(scrollTo_) - scrollFrom_) > longJump)
    scrollFrom_ = scrollTo_ < scroll_ ? scrollTo_ + kJumpTail : scrollTo_ - kJumpTail;
  scrollCounter_.Set(0, 1);
  // Sprites for the whole span exist before the first placement, so none pops in during the
  // animation.
  UpdateSpritesNearView();
  const std::int32_t width = textArea_.x1 - textArea_.x0;
  selectSprite_->SetSize(width, item.height);
  selectButton_->SetSize(width, item.height);
}

// Before kScrollMs the scroll eases from scrollFrom_ to scrollTo_. After that it snaps to the
// target, leaves state 1, and the item at rest settles its voice, once per scroll.
void HistoryWindow::StepScroll() {
  const std::int32_t t = scrollCounter_.Get();
  if (t < kScrollMs) {
    scroll_ = EaseInt(kScrollCurve, kScrollMs, t, scrollFrom_, scrollTo_);
    return;
  }
  scroll_ = scrollFrom_ = scrollTo_;
  scrollCounter_.Set(0, 0);
  SettleVoice();
}

// Each sprite is centred on its item's slot around the middle of the text area. With a text area
// of 100..500, an item at y -120 with height 60 and a sprite 60 high, and scroll -90, the sprite
// sits at 270. This runs only while scrolling, so RestTime counts from the last animated frame.
void HistoryWindow::PlaceItems() {
  const std::int32_t middle = (textArea_.y0 + textArea_.y1) / 2;
  for (std::int32_t i = 0; i < filled_; ++i) {
    HistoryItem& item = items_[static_cast<std::size_t>(i)];
    if (!item.sprite) continue;
    const std::int32_t* size = item.sprite->GetSize();
    const std::int32_t h = size ? size[1] : 0;
    item.sprite->SetPosition(textArea_.x0, middle + item.y + item.height / 2 - h / 2 - scroll_, 0);
    item.sprite->SetClipRect(&textArea_);
  }
  restCounter_.Set(0, 1);
}

void HistoryWindow::PlaceSelection() {
  // Shown only on an item that exists: an empty backlog has nothing to frame.
  if (!HasSelection()) {
    selectButton_->SetVisible(0);
    return;
  }
  const HistoryItem& item = items_[static_cast<std::size_t>(selected_)];
  // The frame's top follows the item's top at the current scroll, every frame, so it moves with
  // the eased scroll.
  selectButton_->SetPosition(textArea_.x0, (textArea_.y0 + textArea_.y1) / 2 - scroll_ + item.y, 0);
  selectButton_->SetVisible(1);
}

// A slider change takes priority over keys. Down and page down move towards index 0, and up and
// page up move away from it; a key held more than kFastStepHoldMs steps by 2. The buttons and a
// click then override, and a click selects only items near the view, since only those have
// sprites. Any change syncs the slider and marks the reader as having moved.
void HistoryWindow::ReadInput() {
  IKInput* input = GetInput();
  const std::int32_t before = selected_;
  // An empty backlog: nothing to select, only closing.
  if (input && filled_ > 0) {
    if (!(slider_->GetStatus() & KivoBasicSlider::kValueChanged)) {
      auto step = [&](std::int32_t key) { return input->GetKeyHoldTime(key) > kFastStepHoldMs ? 2 : 1; };
      std::int32_t next = selected_;
      if (Triggered(input, KIVO_KEY_DOWN))
        next -= step(KIVO_KEY_DOWN);
      else if (Triggered(input, kPageDownKey))
        next -= step(kPageDownKey);
      else if (Triggered(input, KIVO_KEY_UP))
        next += step(KIVO_KEY_UP);
      else if (Triggered(input, kPageUpKey))
        next += step(kPageUpKey);
      if (next != selected_) selected_ = std::clamp(next, 0, filled_ - 1);
    } else {
      selected_ = std::clamp(static_cast<std::int32_t>(slider_->GetValueY()), 0, filled_ - 1);
    }
    if (upButton_->IsOn()) {
      selected_ = std::min(selected_ + 1, filled_ - 1);
    } else if (downButton_->IsOn()) {
      selected_ = std::max(selected_ - 1, 0);
    } else if (input->GetKeyState(kLeftButtonKey) & KIVO_KEYSTATE_PRESSED) {
      const std::int32_t* pos = input->GetMousePos();
      if (pos && textArea_.x0 <= pos[0] && pos[0] < textArea_.x1 && textArea_.y0 <= pos[1] && pos[1] < textArea_.y1)
        for (std::int32_t i = 0; i < filled_; ++i) {
          const HistoryItem& item = items_[static_cast<std::size_t>(i)];
          if (item.sprite && item.sprite->HitTest(pos)) {
            selected_ = i;
            break;
          }
        }
    }
    if (selected_ != before) {
      slider_->SetValueY(static_cast<float>(selected_));
      readerMoved_ = true;
    }
  }

  // Closing is checked even on an empty backlog, so the window can always be left.
  if (input && ((input->GetKeyState(kCancelKey) & KIVO_KEYSTATE_PRESSED) || Triggered(input, KIVO_KEY_LEFT) ||
                Triggered(input, KIVO_KEY_RIGHT)))
    closeRequested_ = 1;
  if (exitButton_->IsOn()) closeRequested_ = 1;

  // A press of the play button replays the voice regardless of the auto-replay setting.
  if (playButton_->IsOn() && HasSelection()) {
    const HistoryItem& item = items_[static_cast<std::size_t>(selected_)];
    if (!item.voice.empty()) PlayVoice(item);
  }
}

// Runs once per finished scroll. An item without a voice disables the play button. Otherwise the
// voice replays automatically only when the setting is exactly "enable" and the reader has moved.
void HistoryWindow::SettleVoice() {
  if (!HasSelection()) return;
  const HistoryItem& item = items_[static_cast<std::size_t>(selected_)];
  if (item.voice.empty()) {
    playButton_->Enable(false);
    return;
  }
  // The page the backlog opens on was just heard: it replays only once the reader has moved.
  IKCDBNode* config = scenario_ ? scenario_->GetGlobalCDB() : nullptr;
  const char* autoReplay = CdbString(config, "config/history/voice_auto_replay", "");
  if (readerMoved_ && std::strcmp(autoReplay, "enable") == 0) PlayVoice(item);
  playButton_->Enable(true);
}

// Stopping all voices first means only one voice plays at a time, at the speaker and volume stored
// with the entry.
void HistoryWindow::PlayVoice(const HistoryItem& item) {
  voices_->StopAll(0);
  voices_->Play(item.voice.c_str(), item.speaker.c_str(), item.volume);
  voices_->Start();
}
