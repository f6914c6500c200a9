#pragma once
// ToolMenu: the game's system functions during a story, as two panels of buttons resting at the
// right edge of the screen (ToolMenuPanel) with a small tab beside the first. A panel slides out
// when the pointer moves onto it and back 500 ms after the pointer left it. A picked button acts
// on nothing itself: it posts the request of its command to the scenario interpreter, which runs
// what the game scene registered under that name.
//
// While the interpreter runs a request (a save screen, say) or the script disables requests, the
// panels fade away, and come back afterwards. The interpreter's "system" request (the system-menu
// key) is this menu's own: registered on attach, it opens both panels and holds the game modally
// until a button is picked, a click lands outside both panels or the key is pressed again.
//
// Menu states: 0 normal, 1 hidden, 2 system menu, 3 (never entered), 4 hiding, 5 showing,
// 6 opening the system menu, 7 closing it. In recollection mode the four save and load buttons
// are shown disabled and post nothing. The quick-load button is disabled for the menu's whole
// life when "save/quick.sav" cannot be opened as the menu is made.
#include <cstdint>
#include <vector>

#include "engine/graphics/core/ui_sprite.h"
#include "engine/runtime/object/ref_ptr.h"
#include "engine/runtime/services/counter.h"
#include "game/shell/tool_menu_panel.h"
#include "game/shell/tool_menu_tab.h"

struct IKScenario;

inline constexpr char kToolMenuPicturePath[] = "pic/parts/frame/tool_menu.lyr";
inline constexpr char kQuickSavePath[] = "save/quick.sav";
// The scenario interpreter's logical system-menu key.
inline constexpr std::int32_t kSystemMenuKey = 0x10000013;

class ToolMenu final : public KivoUISprite {
 public:
  enum State : std::int32_t {
    kNormal = 0,
    kHidden = 1,
    kSystemMenu = 2,
    kUnused = 3,
    kHiding = 4,
    kShowing = 5,
    kOpenSystemMenu = 6,
    kCloseSystemMenu = 7,
  };
  static constexpr std::int32_t kLeaveMs = 500;

  explicit ToolMenu(bool recollection);
  ~ToolMenu() override = default;

  // Registers the request "system" with the game's interpreter; detaching registers none.
  HRESULT OnAttach() override;
  HRESULT OnDetach() override;
  HRESULT Update() override;

  // The "system" request: opens both panels and steps frames until the menu is left. 1.
  std::int32_t OnSystemRequest(const char* name, const char* arg, IKScenario* scenario);

  // The request posted for a key (1-11), or null.
  static const char* CommandOfKey(std::int32_t key);

  std::int32_t GetState() const { return state_; }
  bool IsRecollection() const { return recollection_; }
  ToolMenuPanel* Panel(std::size_t i) const { return i < panels_.size() ? panels_[i].panel.Get() : nullptr; }
  ToolMenuTab* Tab() const { return tab_.Get(); }

 private:
  struct PanelEntry {
    ref_ptr<ToolMenuPanel> panel;
    KivoTimeCounter leave;
  };

  void AddPanel(ToolMenuPanel* panel);
  bool PointerOverAPanel();
  void PlaceTab();

  std::int32_t state_ = kHidden;
  bool recollection_;
  std::int32_t lastFocusedKey_ = 0;
  std::vector<PanelEntry> panels_;
  ref_ptr<ToolMenuTab> tab_;
};
