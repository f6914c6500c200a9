/*
 * Builds and runs the message window. The constructor loads the text frame layer picture once,
 * creates the page, name and role texts, the two slide-in plates, the window and frame pictures,
 * the wait cursor, the auto-play panel and the role window, and stacks them as children by z
 * order. SetName and SetText then take the speaker and page, and SetName picks a font-set pair per
 * speaker. Each UpdateEffect re-reads three CDB values for opacity, look and auto-play, and ends
 * the text effect when the texts are shown.
 */
#include "game/shell/text_frame.h"

#include <cstring>
#include <string>

#include "adv/scenario/scenario.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/interfaces/ids.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/text_literal.h"
#include "game/shell/text_styles.h"

namespace {

// The alpha text comes from the global CDB, the look number and role switch from the local CDB,
// and the auto-play state from the system CDB.
constexpr char kAlphaPath[] = "/config/screen/textwindow_alpha";
constexpr char kTypePath[] = "/torivane/system/textframe/type";
constexpr char kAutoStatePath[] = "avg/auto_play/state";
constexpr char kRoleEnablePath[] = "/torivane/system/rolewin/enable";

constexpr std::int32_t kTextOffsetX = 7;
constexpr std::int32_t kTextOffsetY = 6;
constexpr std::int32_t kPageSpeed = 50;
constexpr std::int32_t kPageFadeMs = 250;

// The references bind to the inline constexpr GUIDs, which outlive the table.
struct SpeakerStyle {
  const char* speaker;
  const GUID& page;
  const GUID& label;
};

// Compared whole, in this order; anyone else is Dark.
const SpeakerStyle kSpeakers[] = {
    {"ジョリン", font_set::TextJorin, font_set::NameJorin},
    {"ラヴェラ", font_set::TextRavela, font_set::NameRavela},
    {"ルミコ", font_set::TextLumiko, font_set::NameLumiko},
    {"フェンネ", font_set::TextFenne, font_set::NameFenne},
    {"ボダン", font_set::TextBodan, font_set::NameBodan},
    {"エズリ", font_set::TextEzri, font_set::NameEzri},
    {"ギサ", font_set::TextGisa, font_set::NameGisa},
    {"コッブ", font_set::TextCobb, font_set::NameCobb},
    {"リセナ", font_set::TextMinor, font_set::NameMinor},
    {"女生徒Ａ", font_set::TextMinor, font_set::NameMinor},
    {"女生徒Ｂ", font_set::TextMinor, font_set::NameMinor},
    {"女生徒Ｃ", font_set::TextMinor, font_set::NameMinor},
    {"トワラ", font_set::TextMinor, font_set::NameMinor},
    {"ノエリ", font_set::TextMinor, font_set::NameMinor},
    {"ヴェスト先生", font_set::TextMinor, font_set::NameMinor},
};

KivoTextFontInfo FontInfo(const GUID& main, const GUID& ruby) {
  KivoTextFontInfo info;
  info.Set(main, ruby, 0, 10);
  return info;
}

IKScenario* Engine() { return GetAdvEngine(); }

// For example, the rectangle {10,20,110,60} gives a size of 100 x 40.
void SizeTo(KivoTextSprite* text, const KivoRect& r) { text->SetSize(r.x1 - r.x0, r.y1 - r.y0); }

}  // namespace

// Matching is exact, so "-1" gives 204 and "-2" gives 128, while " -1", an unknown text or null
// all give 255.
std::uint8_t TextWindowOpacity(const char* setting) {
  if (!setting) return 255;
  if (std::strcmp(setting, "-1") == 0) return 204;
  if (std::strcmp(setting, "-2") == 0) return 128;
  return 255;
}

TextFrame::TextFrame() {
  // One load serves every picture and rectangle below. FollowLook reloads the same path when the
  // look changes.
  ref_ptr<IKBg> picture = LoadImage(kTextFramePath, 5);

  nameText_ = ref_ptr<KivoTextSprite>(new KivoTextSprite());
  nameText_->SetFontInfo(FontInfo(font_set::NameDark, kivo_id::FontSet_DefaultRuby));
  nameText_->SetMargins(0, 0, 0, 0);
  SizeTo(nameText_.Get(), LayerRect(picture.Get(), "%name"));
  namePlate_ = ref_ptr<TextWindowPart>(new TextWindowPart());
  namePlate_->SetPicture(picture.Get(), "%namewin", 0);
  namePlate_->SetVisible(0);

  const KivoRect textRect = LayerRect(picture.Get(), "%text");
  pageText_ = ref_ptr<KivoTextSprite>(new KivoTextSprite());
  pageText_->SetFontInfo(FontInfo(font_set::TextDark, font_set::SmallDark));
  pageText_->SetMargins(0, 10, 0, 0);
  SizeTo(pageText_.Get(), textRect);
  pageText_->SetSqueezeLongLines(false);
  // CreateSpriteBg may return null, so textWindow_ and frame_ are checked at every use. The plates
  // and texts are not checked.
  textWindow_ = CreateSpriteBg();
  if (textWindow_) {
    textWindow_->SetImage(picture.Get(), "%textwin", 0);
    textWindow_->SetVisible(0);
  }

  roleText_ = ref_ptr<KivoTextSprite>(new KivoTextSprite());
  roleText_->SetFontInfo(FontInfo(font_set::NameDark, kivo_id::FontSet_DefaultRuby));
  roleText_->SetMargins(0, 0, 0, 0);
  SizeTo(roleText_.Get(), LayerRect(picture.Get(), "%role"));
  rolePlate_ = ref_ptr<TextWindowPart>(new TextWindowPart());
  rolePlate_->SetPicture(picture.Get(), "%rolewin", 0);
  rolePlate_->SetVisible(0);

  frame_ = CreateSpriteBg();
  if (frame_) {
    frame_->SetImage(picture.Get(), "%frame", 0);
    frame_->SetVisible(0);
  }

  // Z order: window picture 0, frame 1, both plates 2, page text 5, role window 10, auto-play
  // panel 100. The frame draws over the window, and the page text over both.
  if (textWindow_) AddChild(textWindow_.Get(), 0);
  if (frame_) AddChild(frame_.Get(), 1);
  AddChild(namePlate_.Get(), 2);
  AddChild(rolePlate_.Get(), 2);
  AddChild(pageText_.Get(), 5);

  // The texts ride with their plates' slide and are clipped to them. ClipToPart runs here with the
  // plates already sized by their pictures.
  namePlate_->SetTextSprite(nameText_.Get(), kTextOffsetX, kTextOffsetY);
  rolePlate_->SetTextSprite(roleText_.Get(), kTextOffsetX, kTextOffsetY);

  pageText_->SetTextSpeed(kPageSpeed);
  pageText_->SetBackground(ref_ptr<KivoTextSpriteEffector>(), kPageFadeMs);
  nameText_->SetTextSpeed(0);
  roleText_->SetTextSpeed(0);
  pageText_->SaveDefaultAttrib();
  nameText_->SaveDefaultAttrib();
  roleText_->SaveDefaultAttrib();
  look_ = 0;

  waitCursor_ = ref_ptr<WaitCursor>(new WaitCursor());
  // The cursor is a child of the page text, not of the frame. SetWaitMark(false) keeps it hidden
  // until the scene turns the mark on.
  pageText_->AddChild(waitCursor_.Get(), 100);
  SetWaitMark(false);

  autoPanel_ = ref_ptr<AutoPlayPanel>(new AutoPlayPanel());
  AddChild(autoPanel_.Get(), 100);

  // The frame sits at the origin, and each part goes to the top-left of its position layer, so the
  // picture file decides the layout. Null parts are skipped.
  SetPosition(0, 0, 0);
  auto topLeft = [&](const char* layer, IKSprite* sprite) {
    const KivoRect r = LayerRect(picture.Get(), layer);
    if (sprite) sprite->SetPosition(r.x0, r.y0, 0);
  };
  topLeft("%text", pageText_.Get());
  topLeft("%textwin", textWindow_.Get());
  topLeft("%namewin_pos", namePlate_.Get());
  topLeft("%rolewin_pos", rolePlate_.Get());
  topLeft("%auto_sld", autoPanel_.Get());
  topLeft("%frame_pos", frame_.Get());

  roleWindow_ = ref_ptr<RoleWindow>(new RoleWindow());
  AddChild(roleWindow_.Get(), 10);
  roleWindow_->SetPosition(0, 0, 0);

  SetVisible(0);
}

// Children are detached before the members drop their references. Each check skips a member that
// is null.
TextFrame::~TextFrame() {
  // Children leave in the reverse order of the members.
  if (roleWindow_) roleWindow_->Detach();
  if (autoPanel_) autoPanel_->Detach();
  if (waitCursor_) waitCursor_->Detach();
  if (frame_) frame_->Detach();
  if (rolePlate_) rolePlate_->Detach();
  if (textWindow_) textWindow_->Detach();
  if (namePlate_) namePlate_->Detach();
  if (pageText_) pageText_->Detach();
}

void TextFrame::SetPageStyle(const GUID& main) { pageText_->SetFontInfo(FontInfo(main, font_set::SmallDark)); }

void TextFrame::SetLabelStyle(const GUID& main) {
  nameText_->SetFontInfo(FontInfo(main, font_set::SmallDark));
  roleText_->SetFontInfo(FontInfo(main, font_set::SmallDark));
}

void TextFrame::SetName(const char* name, const char* trueName) {
  nameText_->Clear();
  roleText_->Clear();
  // For narration (null or empty name), the window and frame are shown, both plates slide closed,
  // and the page and name texts return to the dark style.
  if (!name || !*name) {
    if (textWindow_) textWindow_->SetVisible(1);
    namePlate_->Close();
    rolePlate_->Close();
    if (frame_) frame_->SetVisible(1);
    SetPageStyle(font_set::TextDark);
    nameText_->SetFontInfo(FontInfo(font_set::TextDark, font_set::SmallDark));
    return;
  }
  IKScenario* engine = Engine();
  std::string role;
  // The role is looked up only when the local role switch reads exactly 1. Otherwise it stays
  // empty and the role plate closes.
  if (CdbLong(engine ? engine->GetLocalCDB() : nullptr, kRoleEnablePath) == 1)
    role = RoleWindow::RoleTextForSpeaker(name);
  if (textWindow_) textWindow_->SetVisible(1);
  namePlate_->Open();
  if (role.empty())
    rolePlate_->Close();
  else
    rolePlate_->Open();
  if (frame_) frame_->SetVisible(1);

  const char* speaker = trueName && *trueName ? trueName : name;
  const GUID* page = &font_set::TextDark;
  const GUID* label = &font_set::NameDark;
  // The search uses exact strcmp and the first match wins. With no match, TextDark and NameDark
  // stay.
  for (const SpeakerStyle& s : kSpeakers) {
    if (std::strcmp(speaker, s.speaker) != 0) continue;
    page = &s.page;
    label = &s.label;
    break;
  }
  SetPageStyle(*page);
  SetLabelStyle(*label);
  SetTextLiteral(nameText_.Get(), name);
  SetTextLiteral(roleText_.Get(), role.c_str());
}

HRESULT TextFrame::SetText(const char* text) { return SetTextLiteral(pageText_.Get(), text ? text : ""); }

void TextFrame::Clear() {
  pageText_->Clear();
  nameText_->Clear();
  roleText_->Clear();
}

void TextFrame::SetWaitMark(bool on) {
  waitMark_ = on;
  if (waitCursor_) waitCursor_->SetVisible(on ? 1 : 0);
}

bool TextFrame::TextFits() {
  pageText_->Layout();
  return !pageText_->IsOverflowing();
}

bool TextFrame::NameFits() {
  nameText_->Layout();
  return !nameText_->IsOverflowing();
}

// Only the pictures (window, both plates, frame) change. For example, "-2" makes them 128 while
// every text sprite keeps its own opacity.
void TextFrame::ApplyOpacity() {
  IKScenario* engine = Engine();
  const std::uint8_t opacity = TextWindowOpacity(CdbString(engine ? engine->GetGlobalCDB() : nullptr, kAlphaPath));
  if (textWindow_) textWindow_->SetOpacity(opacity);
  namePlate_->SetOpacity(opacity);
  rolePlate_->SetOpacity(opacity);
  if (frame_) frame_->SetOpacity(opacity);
}

void TextFrame::FollowLook() {
  IKScenario* engine = Engine();
  IKCDBDataLong* type = GetLongData(engine ? engine->GetLocalCDB() : nullptr, kTypePath);
  if (!type) return;
  const std::int32_t want = type->Get();
  // Only a real switch between 0 and 1 reloads. Want equal to look_, or any other value (for
  // example want 2 with look 0), returns here.
  if (!((want == 0 && look_ == 1) || (want == 1 && look_ == 0))) return;
  ref_ptr<IKBg> picture = LoadImage(kTextFramePath, 5);
  if (textWindow_) textWindow_->SetImage(picture.Get(), "%textwin", want);
  namePlate_->SetPicture(picture.Get(), "%namewin", want);
  rolePlate_->SetPicture(picture.Get(), "%rolewin", want);
  if (frame_) frame_->SetImage(picture.Get(), "%frame", want);
  look_ = want;
}

// An effect is requested only on a mismatch. A nonzero state opens a closed panel, and state 0
// closes an open one.
void TextFrame::FollowAutoPlay() {
  IKScenario* engine = Engine();
  const std::int32_t state = CdbLong(engine ? engine->GetSystemCDB() : nullptr, kAutoStatePath);
  if (state != 0 && !autoPanel_->IsOpen())
    autoPanel_->RequestEffect("open");
  else if (state == 0 && autoPanel_->IsOpen())
    autoPanel_->RequestEffect("close");
}

// The elapsed time is unused: the text effect ends by the texts' own progress, not by a timer.
void TextFrame::UpdateEffect(std::int32_t) {
  ApplyOpacity();
  const std::string effect = GetEffectName();
  if (effect == "text_effect") {
    // A skip shows the whole page and calls SkipEffect on both plates, then ends at once without
    // waiting on name or role.
    if (IsSkipRequested()) {
      pageText_->ShowAll();
      namePlate_->SkipEffect();
      rolePlate_->SkipEffect();
      ResetEffect();
    } else if (nameText_->IsFullyShown() && pageText_->IsFullyShown() && roleText_->IsFullyShown()) {
      ResetEffect();
    }
  } else if (!effect.empty()) {
    // Any other named effect, such as "open" or "close", ends on its first update.
    ResetEffect();
  }
  FollowLook();
  FollowAutoPlay();
  // While the mark is on, the cursor moves every update to the x, y that GetEndPosition reports
  // for the page text.
  if (waitMark_ && waitCursor_) {
    const std::int32_t* end = pageText_->GetEndPosition();
    waitCursor_->SetPosition(end[0], end[1], 0);
  }
}
