#pragma once
// TextFrame: the game's message window at the bottom of the screen, as the page presenter's text
// window. The text window picture with the page text, the frame picture over it, a name plate and
// a role plate that slide in above it while someone speaks, the wait cursor at the end of the
// text, the auto-play panel and the role window.
//
// The layout is the layers of "pic/parts/frame/textframe.lyr": "%name", "%text", "%role" give
// the texts' areas; instances 0 (normal) and 1 (other view) of "%textwin", "%namewin", "%rolewin"
// and "%frame" the pictures of the two looks; "%textwin", "%namewin_pos", "%rolewin_pos",
// "%frame_pos" and "%auto_sld" the positions. A missing picture or layer lays out as 0 x 0.
//
// Every frame the window follows the global "/config/screen/textwindow_alpha" (the pictures'
// opacity; the texts stay opaque), the local "/torivane/system/textframe/type" (0 normal, 1 other
// view; other values keep the look) and the system "avg/auto_play/state" (the auto-play panel).
#include <cstdint>

#include "adv/scene/adv_windows.h"
#include "engine/graphics/text/text_sprite.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "engine/runtime/services/counter.h"
#include "game/shell/auto_play_panel.h"
#include "game/shell/common_window.h"
#include "game/shell/role_window.h"
#include "game/shell/text_window_part.h"
#include "game/shell/wait_cursor.h"

inline constexpr char kTextFramePath[] = "pic/parts/frame/textframe.lyr";

class TextFrame final : public CommonWindowOf<IAdvTextWindow> {
 public:
  // Built hidden; the scene shows it.
  TextFrame();
  ~TextFrame() override;

  // "open" and "close" end at once; "text_effect" runs until the three texts are shown whole
  // (a skip shows them at once and ends the plates' slides).
  void UpdateEffect(std::int32_t elapsedMs) override;

  using CommonWindowOf<IAdvTextWindow>::SetName;
  // The speaker's styles by the true name (else the name), the role by the shown name; an empty
  // name closes the plates. Both are plain text.
  void SetName(const char* name, const char* trueName) override;
  HRESULT SetText(const char* text) override;
  void Clear() override;
  void SetWaitMark(bool on) override;
  bool IsWaitMarkOn() const { return waitMark_; }
  bool TextFits() override;
  bool NameFits() override;

  // The look now shown: 0 normal, 1 other view.
  std::int32_t Look() const { return look_; }

  KivoTextSprite* NameText() const { return nameText_.Get(); }
  KivoTextSprite* PageText() const { return pageText_.Get(); }
  KivoTextSprite* RoleText() const { return roleText_.Get(); }
  TextWindowPart* NamePlate() const { return namePlate_.Get(); }
  TextWindowPart* RolePlate() const { return rolePlate_.Get(); }
  IKSpriteBg* TextWindowPicture() const { return textWindow_.Get(); }
  IKSpriteBg* FramePicture() const { return frame_.Get(); }
  WaitCursor* Cursor() const { return waitCursor_.Get(); }
  AutoPlayPanel* AutoPanel() const { return autoPanel_.Get(); }
  RoleWindow* Roles() const { return roleWindow_.Get(); }

 private:
  void ApplyOpacity();
  void FollowLook();
  void FollowAutoPlay();
  void SetPageStyle(const GUID& main);
  void SetLabelStyle(const GUID& main);

  KivoTimeCounter counter_;
  ref_ptr<KivoTextSprite> nameText_;
  ref_ptr<KivoTextSprite> pageText_;
  ref_ptr<TextWindowPart> namePlate_;
  ref_ptr<IKSpriteBg> textWindow_;
  std::int32_t look_ = 0;
  ref_ptr<KivoTextSprite> roleText_;
  ref_ptr<TextWindowPart> rolePlate_;
  ref_ptr<IKSpriteBg> frame_;
  ref_ptr<WaitCursor> waitCursor_;
  ref_ptr<AutoPlayPanel> autoPanel_;
  bool waitMark_ = false;
  ref_ptr<RoleWindow> roleWindow_;
};

// The window opacity a "/config/screen/textwindow_alpha" text stands for: "0" 255, "-1" 204,
// "-2" 128, anything else (null included) 255.
std::uint8_t TextWindowOpacity(const char* setting);
