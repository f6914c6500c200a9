#pragma once
// ChoiceMenu: the choices of a scenario menu as a column of wide buttons centred on (400, 240),
// 60 px apart. The presenter builds it from the menu node, requests "open" (a 500 ms fade in),
// steps frames until it is decided and requests "close" (a 1500 ms fade out). The first item
// pressed, in display order, is the answer: its id is written once to "result/id" of the node.
// No item can be picked while an effect runs or while the interpreter runs a request's
// procedure (a save screen, a question) over the menu.
//
// Items: "show" 0 leaves the item out (no gap), 2 shows it disabled, anything else (or nothing)
// shows it; the first item with "default" set takes the focus when the menu enters the tree. Each
// button plays the menu sounds 0 (focus) and 1 (press).
#include <cstdint>
#include <vector>

#include "adv/scene/adv_windows.h"
#include "engine/interfaces/cdb.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/shell/common_window.h"
#include "game/shell/sound_button.h"

class ChoiceMenu final : public CommonWindowOf<IAdvChoiceMenu> {
 public:
  static constexpr std::int32_t kItemWidth = 500;
  static constexpr std::int32_t kOpenMs = 500;
  static constexpr std::int32_t kCloseMs = 1500;

  ChoiceMenu() = default;
  ~ChoiceMenu() override;

  // The first default item takes the focus, as soon as the root lets it (once it is shown).
  HRESULT OnAttach() override;
  void UpdateEffect(std::int32_t elapsedMs) override;

  HRESULT Build(IKCDBNode* menuNode) override;
  bool IsDecided() override { return decided_ != 0; }

  struct Item {
    std::uint8_t isDefault = 0;
    ref_ptr<SoundButton> button;
    std::int32_t id = 0;
  };
  const std::vector<Item>& Items() const { return items_; }

  // Where item k of n sits for a button of width w.
  static KivoPoint ItemPosition(std::int32_t k, std::int32_t n, std::int32_t w);
  // The opacity of the fades at t ms.
  static std::uint8_t OpenOpacity(std::int32_t t);
  static std::uint8_t CloseOpacity(std::int32_t t);

 private:
  void DropItems();
  void PlaceAll(bool shown, std::uint8_t opacity);
  void TakePick();
  void GiveDefaultFocus();

  ref_ptr<IKCDBNode> node_;
  std::uint8_t decided_ = 0;
  std::vector<Item> items_;
  std::int32_t pendingFocus_ = -1;  // the default item still waiting for the focus
};
