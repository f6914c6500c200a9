#pragma once
// HistoryWindow: the backlog. It lists the pages the reader has read, newest at the bottom, and
// lets the reader move through them with the arrow keys, page keys and wheel, the up and down
// buttons, the slider or a click on an item; the selected item scrolls to the middle of the text
// area, and when it comes to rest after the reader moved it its voice may replay. A job (not a
// sprite): its pictures are children placed in screen coordinates.
//
// Contract
// - Main thread only; acts in its per-frame Update while attached. The history node is outside
//   data (it may come from a save): counts are bounded by the entries present and by the
//   capacity, and missing texts, voices or pictures give empty items and empty sprites.
// - Items load lazily (twelve in the first frame, at most three in each later one) and keep a
//   text sprite only while they lie within half a text area of the view.
// - Texts reach the text sprites literally, never as a format.
// - The owner polls CloseRequested and detaches the window; detaching stops its voices.
#include <cstdint>
#include <vector>

#include "adv/scene/history/history_item.h"
#include "adv/scene/history/history_item_sprite.h"
#include "adv/scene/voice_player.h"
#include "engine/graphics/widgets/basic_button.h"
#include "engine/graphics/widgets/basic_slider.h"
#include "engine/interfaces/cdb.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/jobs/job.h"
#include "engine/runtime/services/counter.h"

struct IKScenario;

class HistoryWindow : public KivoJob {
 public:
  static constexpr std::int32_t kScrollMs = 400;
  // A jump longer than this many item heights animates only its last kJumpTail pixels.
  static constexpr std::int32_t kLongJumpItems = 5;
  static constexpr std::int32_t kJumpTail = 30;
  static constexpr std::int32_t kFastStepHoldMs = 1000;
  static constexpr std::int32_t kFirstFill = 12;
  static constexpr std::int32_t kFillPerFrame = 3;

  // scenario: its configuration and voice volumes (held); history: the backlog node (held).
  HistoryWindow(IKScenario* scenario, IKCDBNode* history);
  ~HistoryWindow() override;

  HRESULT OnAttach() override;
  HRESULT Update() override;
  HRESULT OnDetach() override;

  // A new text sprite for the item: the name (when there is one) on its own line, then the text,
  // wrapped to the text area's width with the item margins.
  virtual ref_ptr<KivoTextSprite> CreateItemTextSprite(const HistoryItem& item);

  bool CloseRequested() const { return closeRequested_ != 0; }
  std::int32_t Selected() const { return selected_; }
  std::int32_t Filled() const { return filled_; }
  std::int32_t Capacity() const { return max_; }
  std::int32_t ItemHeight() const { return itemHeight_; }
  std::int32_t Scroll() const { return scroll_; }
  std::int32_t ScrollFrom() const { return scrollFrom_; }
  std::int32_t ScrollTo() const { return scrollTo_; }
  bool Scrolling() const { return scrollCounter_.GetState() != 0; }
  // Milliseconds since the items were last repositioned (the scroll is at rest once above 0).
  std::int32_t RestTime() { return restCounter_.Get(); }
  const KivoRect& TextArea() const { return textArea_; }
  const std::vector<HistoryItem>& Items() const { return items_; }
  KivoBasicButton* SelectionButton() const { return selectButton_.Get(); }
  KivoBasicButton* UpButton() const { return upButton_.Get(); }
  KivoBasicButton* DownButton() const { return downButton_.Get(); }
  KivoBasicButton* ExitButton() const { return exitButton_.Get(); }
  KivoBasicButton* PlayButton() const { return playButton_.Get(); }
  KivoBasicSlider* Slider() const { return slider_.Get(); }
  VoicePlayer* Voices() const { return voices_.Get(); }

 private:
  void Build();
  void BuildButtons();
  void MeasureItemHeight();
  void Fill();
  std::int32_t EntryCount();
  void LoadItem(std::int32_t i);
  void UpdateSpritesNearView();
  void StartScroll();
  void StepScroll();
  void PlaceItems();
  void PlaceSelection();
  void ReadInput();
  void SettleVoice();
  void PlayVoice(const HistoryItem& item);
  bool HasSelection() const { return selected_ >= 0 && selected_ < filled_; }

  ref_ptr<IKScenario> scenario_;
  ref_ptr<IKCDBNode> history_;
  ref_ptr<VoicePlayer> voices_;
  ref_ptr<IKSpriteBg> base_;
  ref_ptr<KivoBasicButton> selectButton_;
  ref_ptr<HistoryItemSprite> selectSprite_;
  ref_ptr<KivoBasicButton> upButton_;
  ref_ptr<KivoBasicButton> downButton_;
  ref_ptr<KivoBasicButton> exitButton_;
  ref_ptr<KivoBasicButton> playButton_;
  ref_ptr<KivoBasicSlider> slider_;
  std::vector<HistoryItem> items_;
  std::int32_t itemHeight_ = 0;
  KivoRect textArea_ = {0, 0, 0, 0};
  std::int32_t selected_ = -1;
  std::int32_t previousSelected_ = -1;
  std::int32_t filled_ = 0;
  std::int32_t max_ = 0;
  std::int32_t scroll_ = 0;
  std::int32_t scrollFrom_ = 0;
  std::int32_t scrollTo_ = 0;
  KivoTimeCounter scrollCounter_;  // tag 1 while the scroll animates
  KivoTimeCounter restCounter_;
  std::uint8_t closeRequested_ = 0;
  bool readerMoved_ = false;  // the reader changed the selection since the window opened
};
