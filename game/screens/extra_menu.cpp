/*
 * Runs the bonus scenario screen. Open builds the background, the frame, the return button and the
 * eight items, then fades them in. Run loops one frame at a time until cancel or the return
 * button, replaying any chosen scenario along the way. Close takes everything back out of the
 * tree, and the destructor detaches and releases the items too.
 */
#include "game/screens/extra_menu.h"

#include <string>

#include "adv/scenario/scenario.h"
#include "engine/data/cdb_values.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/image/bg_info.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/parts_button.h"
#include "game/shell/screen_mark.h"

namespace {

constexpr char kLayoutPicture[] = "pic/parts/memory/memory.lyr";
constexpr char kReturnPicture[] = "pic/parts/memory/btn_memory_return.lyr";
constexpr char kClearBits[] = "/torivane/system/clear";
constexpr std::int32_t kMusicInMs = 300;

// Accepts null, and only detaches a job that still has a parent, so repeated teardown skips what
// is already gone.
void Detach(IKJob* job) {
  if (job && job->HasParent()) job->Detach();
}

}  // namespace

ExtraMenu::~ExtraMenu() {
  // Out of the tree with the screen, also when a quit passed through Run.
  for (auto& item : items_) {
    Detach(item.Get());
    item.Release();
  }
}

void ExtraMenu::Open(std::int32_t /*tab*/) {
  ref_ptr<IKBg> layout = LoadImage(kLayoutPicture, 5);
  KivoBgInfo info(layout.Get());

  background_ = CreateSpriteBg();
  if (background_) {
    ref_ptr<IKBg> picture = LoadImage(kMemoryBackground, 5);
    if (picture) background_->SetImage(picture.Get());
  }
  frame_ = CreateSpriteBg();
  if (frame_) {
    // The frame sprite shows only the layout's "win" area, placed at that area's own position.
    const KivoRect win = LayerRect(info, "win", 0);
    if (layout) frame_->SetImage(layout.Get(), &win);
    frame_->SetPosition(win.x0, win.y0, 0);
  }
  {
    ref_ptr<IKBg> picture = LoadImage(kReturnPicture, 5);
    return_ = ref_ptr<KivoBasicButton>(
        new KivoBasicButton(new SimplePartsButton(picture.Get(), 0, true), KivoUIButton::kLatch, false));
    const KivoRect at = LayerRect(info, "%btn_common", 3);
    return_->SetPosition(at.x0, at.y0, 0);
  }

  IKScenario* engine = GetAdvEngine();
  IKCDBNode* global = engine ? engine->GetGlobalCDB() : nullptr;
  // Get-or-create: opening the screen makes the clear-bits Long when it is absent.
  const std::uint32_t clear = global ? static_cast<std::uint32_t>(global->GetOrCreateLong(kClearBits)->Get()) : 0;
  const std::uint32_t read = BonusReadMask(global);
  const std::uint32_t available = BonusAvailability(clear, read);
  for (std::int32_t i = 0; i < kBonusItemCount; ++i) {
    const BonusEntry& entry = kBonusTable[static_cast<std::size_t>(i)];
    ref_ptr<ExtraItem> item(new ExtraItem());
    // Availability is tested before the read mask, so a read item that is not available still
    // shows nothing.
    if (!(available & (1u << i))) {
      item->Enable(false);
    } else if (read & (1u << i)) {
      item->ShowCgThumbnail(entry.cg);
    } else {
      item->ShowDummyThumbnail(i);
    }
    item->SetLabel(entry.label);
    const KivoRect at = LayerRect(info, "%extra", i);
    item->SetPosition(at.x0, at.y0, 0);
    items_[static_cast<std::size_t>(i)] = item;
  }

  // Layers: background 0, frame 1, return button and items 2, all added between starting the fade
  // and running it.
  BeginSceneFade();
  if (IKRootJob* root = GetRootJob()) {
    if (background_) root->AddChild(background_.Get(), 0);
    if (frame_) root->AddChild(frame_.Get(), 1);
    root->AddChild(return_.Get(), 2);
    for (const auto& item : items_) root->AddChild(item.Get(), 2);
  }
  RunCrossFade(kMemoryFadeMs);
}

void ExtraMenu::Close() {
  for (auto& item : items_) {
    Detach(item.Get());
    item.Release();
  }
  Detach(return_.Get());
  return_.Release();
  Detach(frame_.Get());
  frame_.Release();
  Detach(background_.Get());
  background_.Release();
}

void ExtraMenu::Run() {
  PlayMenuMusic(kMusicInMs);
  MarkScreen("extra");
  for (;;) {
    StepFrame();
    // Checked after the frame step, so a cancel or return press seen in that step ends the loop
    // before any item is looked at.
    if (CancelPressed() || (return_ && return_->IsOn())) break;
    for (std::int32_t i = 0; i < kBonusItemCount; ++i) {
      ExtraItem* item = items_[static_cast<std::size_t>(i)].Get();
      if (!item || !item->IsOn()) continue;
      // The rebuild replaces the items: the label outlives the one chosen.
      const std::string label = item->Label();
      // After the replay, the screen mark is set again, and the break goes back to the frame loop
      // rather than leaving it.
      Replay(label.c_str(), 0);
      MarkScreen("extra");
      break;
    }
  }
  // The return button latches, so it is turned off for the next opening.
  if (return_) return_->SetOn(false);
  BeginSceneFade();
}
