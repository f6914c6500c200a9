#pragma once
// ExtraMenu: the bonus-scenario screen that the title's bonus entry opens. Eight items, one per
// bonus scenario, unlocked by the endings' clear bits (extra_item.h); choosing one plays its label
// in a fresh game scene, as the gallery replays a scene, and then rebuilds the screen, so that
// what the run read shows at once.
//
// It is the gallery's class with the gallery's background, frame, return button and replay, and
// items in place of tabs and pages. Main thread only; every call steps frames, so a quit passes through.
// Leaving (cancel key or return button) keeps the screen in the tree with the picture captured by
// the scene fader: the caller lets the screen go and the next screen's fade ends the capture.
#include <array>
#include <cstdint>

#include "engine/runtime/object/ref_ptr.h"
#include "game/screens/extra_item.h"
#include "game/screens/memory_menu.h"

class ExtraMenu final : public MemoryMenu {
 public:
  // makeScene: the scene a bonus scenario plays in (the game's scene in replay mode).
  explicit ExtraMenu(ReplaySceneMaker makeScene) : MemoryMenu(makeScene) {}
  ~ExtraMenu() override;

  // Builds the screen from the current clear bits and read marks and fades it in over 700 ms.
  // The tab is not used.
  void Open(std::int32_t tab) override;
  void Run() override;
  // Takes the items, the return button, the frame and the background out of the tree and lets
  // them go; a later Open builds afresh.
  void Close() override;

  ExtraItem* Item(std::int32_t i) const {
    return i >= 0 && i < kBonusItemCount ? items_[static_cast<std::size_t>(i)].Get() : nullptr;
  }

 private:
  std::array<ref_ptr<ExtraItem>, kBonusItemCount> items_;
};
