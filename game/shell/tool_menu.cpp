/*
 * Builds the two tool-menu panels and their tab from one picture, then runs a per-frame state
 * machine that shows, hides and opens them and posts the scenario request of whichever button is
 * picked. The constructor gives panel one keys 1-7 and panel two keys 8-11 from the key table.
 * Update reads the interpreter's busy state, walks state_, collects the key of a button that is
 * on, posts its command, turns every button off and then lays the tab against the panels.
 * OnSystemRequest, bound on attach, sets the system-menu state and steps frames itself, so Update
 * runs inside it while it waits.
 */
#include "game/shell/tool_menu.h"

#include <algorithm>

#include "adv/scenario/scenario.h"
#include "engine/data/open_file_stream.h"
#include "engine/graphics/image/bg_info.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/input.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/member_request_handler.h"

namespace {

// One button: the logical key the panels report, and the interpreter request that key posts.
struct KeyEntry {
  std::int32_t key;
  const char* command;
  std::int32_t part;  // "%parts" index of the picture
};

// Panel 1, then panel 2, in stacking order.
constexpr KeyEntry kKeys[] = {
    {1, "demo_digest", 2}, {2, "config", 3},        {3, "volume", 4},   {4, "save", 5},
    {5, "load", 6},        {6, "qsave", 7},         {7, "qload", 8},    {8, "win_hide", 9},
    {9, "skip_to_menu", 10}, {10, "history", 11},   {11, "autoplay", 12},
};
// Picture instance used for key 1 in recollection mode in place of its table part.
constexpr std::int32_t kRecollectionDigestPart = 13;
constexpr std::int32_t kQuickLoadKey = 7;
// Picture instances of the two panels' base strips.
constexpr std::int32_t kPanel1Base = 0, kPanel2Base = 1;
// Open positions of the panels; both share the x, and the second sits lower.
constexpr std::int32_t kPanelX = 587, kPanel1Y = 212, kPanel2Y = 450;
// Tab offset to the left of the leftmost panel and above the first panel's top.
constexpr std::int32_t kTabLeft = 34, kTabUp = 24;
// Logical keys of the left and middle mouse buttons.
constexpr std::int32_t kLeftButtonKey = 1, kMiddleButtonKey = 4;
constexpr char kSystemRequest[] = "system";

// A cell-mode button over "%parts" k; empty (0 x 0) when the picture lacks that instance, so a
// short picture lays out what it has and the rest take no room.
PartsButton* MakePart(IKBg* picture, std::int32_t part) {
  KivoRect r{0, 0, 0, 0};
  // Only the presence of the layer instance matters here; the rectangle itself is discarded.
  const bool has = picture && GetBgLayerRect(picture, "%parts", part, &r) >= 0;
  return new SimplePartsButton(has ? picture : nullptr, part, true);
}

// True when the key's state has the pressed bit; a null input counts as not pressed.
bool Pressed(IKInput* input, std::int32_t key) {
  return input && (input->GetKeyState(key) & KIVO_KEYSTATE_PRESSED) != 0;
}

}  // namespace

// Linear search over the table; key 0 (a disabled button) and any key outside 1-11 give null.
const char* ToolMenu::CommandOfKey(std::int32_t key) {
  for (const KeyEntry& e : kKeys)
    if (e.key == key) return e.command;
  return nullptr;
}

ToolMenu::ToolMenu(bool recollection) : recollection_(recollection) {
  Base().SetFlags(0x5001);
  ref_ptr<IKBg> picture = LoadImage(kToolMenuPicturePath, 5);

  ref_ptr<ToolMenuPanel> first(new ToolMenuPanel(kPanelX, kPanel1Y));
  first->SetBase(MakePart(picture.Get(), kPanel1Base));
  for (const KeyEntry& e : kKeys) {
    // The table is ordered by key, so the loop can stop at the first key that belongs to the
    // second panel.
    if (e.key > kQuickLoadKey) break;
    // Recollection: the digest has a picture of its own; saving and loading have no command.
    const bool noCommand = recollection && e.key >= 4;
    const std::int32_t part = recollection && e.key == 1 ? kRecollectionDigestPart : e.part;
    first->AddButton(noCommand ? 0 : e.key, MakePart(picture.Get(), part));
  }
  AddPanel(first.Get());
  if (!OpenFileStream(kQuickSavePath)) first->EnableKey(kQuickLoadKey, false);

  ref_ptr<ToolMenuPanel> second(new ToolMenuPanel(kPanelX, kPanel2Y));
  second->SetBase(MakePart(picture.Get(), kPanel2Base));
  for (const KeyEntry& e : kKeys)
    if (e.key > kQuickLoadKey) second->AddButton(e.key, MakePart(picture.Get(), e.part));
  AddPanel(second.Get());

  tab_ = ref_ptr<ToolMenuTab>(new ToolMenuTab(picture.Get()));
  AddChild(tab_.Get(), 0);
  // Starting hidden means the first idle Update moves to showing, and the next one asks both
  // panels to Show and enters normal.
  state_ = kHidden;
}

void ToolMenu::AddPanel(ToolMenuPanel* panel) {
  AddChild(panel, 0);
  PanelEntry entry;
  entry.panel.Assign(panel);
  // Restarted on each hover, this timer measures how long the pointer has been away and feeds the
  // kLeaveMs close delay.
  entry.leave.Set(0, 1);
  panels_.push_back(std::move(entry));
}

HRESULT ToolMenu::OnAttach() {
  KivoUISprite::OnAttach();
  if (IKScenario* engine = GetAdvEngine()) {
    // The handler is bound to this menu; OnDetach clears the registration with a null handler.
    ref_ptr<IKRequestHandler> handler = BindMemberCallback(this, &ToolMenu::OnSystemRequest);
    engine->RegisterSubObject(kSystemRequest, handler.Get());
  }
  return S_OK;
}

HRESULT ToolMenu::OnDetach() {
  if (IKScenario* engine = GetAdvEngine()) engine->RegisterSubObject(kSystemRequest, nullptr);
  return KivoUISprite::OnDetach();
}

HRESULT ToolMenu::Update() {
  Base().SetFlags(0x5001);
  // Every panel starts the frame suppressed, and only the normal and system-menu states lift it,
  // so buttons cannot be taken while the menu is changing state.
  for (PanelEntry& e : panels_) e.panel->SetSuppress(true);
  std::int32_t key = 0;

  IKScenario* engine = GetAdvEngine();
  // Without an interpreter nothing could be posted: the menu stays away.
  const bool busy = !engine || engine->IsRequestRunning() || !engine->AreRequestsEnabled();
  switch (state_) {
    case kNormal: {
      if (busy) {
        state_ = kHiding;
        break;
      }
      for (PanelEntry& e : panels_) e.panel->SetSuppress(false);
      std::int32_t width = 800, height = 600;
      if (IKDisplay* display = GetDisplay()) display->GetMode(&width, &height, nullptr, nullptr);
      IKMouse* mouse = GetMouse();
      const std::int32_t* pos = mouse ? mouse->GetPos() : nullptr;
      // A position outside the display mode (800 x 600 when there is no display) never opens a
      // panel, so a pointer off the screen does not count as a hover.
      const bool inside = pos && pos[0] >= 0 && pos[1] >= 0 && pos[0] < width && pos[1] < height;
      for (PanelEntry& e : panels_) {
        // Example: the pointer leaves at t = 0; Close is asked on the first frame after 500 ms
        // unless it hovers again first.
        if (inside && e.panel->IsHovered()) {
          e.leave.Set(0, 1);
          e.panel->Open();
        } else if (e.leave.Get() > kLeaveMs) {
          e.panel->Close();
        }
        // If both panels report a button that is on, the later panel's key wins.
        if (const std::int32_t k = e.panel->GetOnKey()) key = k;
      }
      break;
    }
    case kHidden:
      if (engine && !engine->IsRequestRunning() && engine->AreRequestsEnabled()) state_ = kShowing;
      break;
    case kSystemMenu:
      Base().SetFlags(0x7001);
      // The request ended without a pick, so the panels are closed.
      if (!engine || !engine->IsRequestRunning()) state_ = kCloseSystemMenu;
      for (PanelEntry& e : panels_) e.panel->SetSuppress(false);
      for (PanelEntry& e : panels_) {
        if (const std::int32_t k = e.panel->GetOnKey()) {
          key = k;
          state_ = kCloseSystemMenu;
        }
        // Remembered so the next system menu can give the focus back to the same button.
        if (const std::int32_t k = e.panel->GetFocusedKey()) lastFocusedKey_ = k;
      }
      break;
    case kUnused:
    case kShowing:
      // Panels animate in through their own phases while the menu is already normal.
      for (PanelEntry& e : panels_) e.panel->Show();
      state_ = kNormal;
      break;
    case kHiding:
      for (PanelEntry& e : panels_) e.panel->Hide();
      state_ = kHidden;
      break;
    // Opens every panel with arrow navigation; when no button holds the focus, the last focused
    // key is passed to every panel, and only the panel that owns it keeps it, because
    // SetSelectedKey ignores other keys.
    case kOpenSystemMenu: {
      bool focused = false;
      for (PanelEntry& e : panels_) {
        e.leave.Set(0, 1);
        e.panel->Open();
        e.panel->SetNavigationAll(true);
        if (e.panel->GetFocusedKey() != 0) focused = true;
      }
      if (!focused && lastFocusedKey_ != 0)
        for (PanelEntry& e : panels_) e.panel->SetSelectedKey(lastFocusedKey_);
      state_ = kSystemMenu;
      break;
    }
    case kCloseSystemMenu:
      // Panels slide back to rest and lose their navigation links; the menu then follows the
      // pointer again.
      for (PanelEntry& e : panels_) {
        e.panel->Close();
        e.panel->SetNavigationAll(false);
      }
      state_ = kNormal;
      break;
    default:
      // Any value outside the listed states falls back to hidden.
      state_ = kHidden;
      break;
  }

  if (key != 0) {
    // The interpreter drops it while requests are disabled or the name is locked; the buttons
    // are turned off all the same.
    if (const char* command = CommandOfKey(key); command && engine) engine->Request(command, nullptr);
    // Latching buttons stay on until turned off here, so each pick is posted once; suppression
    // keeps the buttons marked for the rest of the frame.
    for (PanelEntry& e : panels_) {
      e.panel->SetSuppress(true);
      e.panel->TurnOffAll();
    }
  }

  if (engine) {
    if (IKCDBNode* local = engine->GetLocalCDB()) {
      // Ensures the two mask values exist in the local store; they are not read here.
      local->GetOrCreateLong("/torivane/toolmenu/mask_avg");
      local->GetOrCreateLong("/torivane/toolmenu/mask_status");
    }
  }
  PlaceTab();
  return S_OK;
}

void ToolMenu::PlaceTab() {
  if (!tab_ || panels_.empty()) return;
  float left = 0;
  bool any = false;
  for (PanelEntry& e : panels_) {
    const float x = e.panel->GetPosition()[0];
    // Leftmost x over all panels, seeded by the first panel.
    left = any ? std::min(left, x) : x;
    any = true;
  }
  ToolMenuPanel* first = panels_.front().panel.Get();
  // Example: a first panel at rest sits at 587 + 184 = 771, which puts the tab at x 737 and y 212
  // - 24 = 188.
  tab_->SetPosition(static_cast<std::int32_t>(left) - kTabLeft, static_cast<std::int32_t>(first->GetPosition()[1]) - kTabUp,
                    0);
  // The tab copies the first panel's fade and visibility, so it vanishes along with it.
  tab_->SetOpacity(first->GetOpacity());
  tab_->SetVisible(first->IsVisible());
}

bool ToolMenu::PointerOverAPanel() {
  IKMouse* mouse = GetMouse();
  if (!mouse) return false;
  const std::int32_t* pos = mouse->GetPos();
  for (PanelEntry& e : panels_)
    if (e.panel->HitTest(pos)) return true;
  return false;
}

std::int32_t ToolMenu::OnSystemRequest(const char*, const char*, IKScenario*) {
  // Update runs inside StepFrame, so the state machine opens the panels while this call is still
  // waiting.
  state_ = kOpenSystemMenu;
  StepFrame();
  // If the system key still reads pressed after the opening frame, the wait loop is skipped and
  // the request ends after one more frame.
  if (!Pressed(GetInput(), kSystemMenuKey)) {
    for (;;) {
      IKInput* input = GetInput();
      // A left or middle click outside every panel leaves the menu; clicks on a panel go to its
      // buttons.
      if (!PointerOverAPanel() && (Pressed(input, kLeftButtonKey) || Pressed(input, kMiddleButtonKey))) break;
      // Once Update has passed through closing back to normal, after a pick or because the request
      // stopped running, the wait ends at once.
      if (state_ != kSystemMenu && state_ != kOpenSystemMenu && state_ != kCloseSystemMenu) return 1;
      StepFrame();
      if (Pressed(GetInput(), kSystemMenuKey)) break;
    }
  }
  // One more frame is stepped before control returns to the interpreter; closing then follows in
  // Update once the request is no longer running.
  StepFrame();
  return 1;
}
