/*
 * Shows each character's role for the current episode. It reads the enable flag, the episode and
 * each character's step from the scenario's local database, and the show-list setting from the
 * global one. UpdateEffect runs every frame: it plays the current effect ("open", "close",
 * "change_role", "change_role2"), or when no effect runs it lets StepIdle watch for step changes
 * and the hide button. Afterwards it requests "open" or "close" when the enable flag and closed_
 * disagree. While an effect animates, the local "effecting" value is 1.
 */
#include "game/shell/role_window.h"

#include <cmath>
#include <cstring>

#include "adv/scenario/scenario.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/interfaces/ids.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/parts_button.h"
#include "game/shell/role_texts.h"
#include "game/shell/text_literal.h"
#include "game/shell/text_styles.h"

namespace {

// Index i names the same character in kIds, kNames and the role table's character index.
constexpr const char* kIds[RoleWindow::kCharacters] = {"jorin", "ravela", "lumiko", "fenne", "bodan", "ezri", "gisa"};
constexpr const char* kNames[RoleWindow::kCharacters] = {"ジョリン", "ラヴェラ", "ルミコ", "フェンネ",
                                                         "ボダン", "エズリ", "ギサ"};

constexpr char kEnablePath[] = "/torivane/system/rolewin/enable";
constexpr char kEpisodePath[] = "/torivane/system/rolewin/episode";
constexpr char kEffectingPath[] = "/torivane/system/rolewin/effecting";
constexpr char kShowListPath[] = "config/torivane/show_rolelist";

constexpr std::int32_t kOpenMs = 400;
constexpr std::int32_t kCloseMs = 300;
constexpr std::int32_t kChangeOutMs = 200;
constexpr std::int32_t kChangeInMs = 400;
constexpr std::int32_t kSlideIn = 80;
// The close curve's factor, single precision as the window has always computed it.
constexpr float kCloseFactor = 0.000011111111f;

IKCDBNode* LocalNode() {
  IKScenario* engine = GetAdvEngine();
  return engine ? engine->GetLocalCDB() : nullptr;
}

IKCDBNode* GlobalNode() {
  IKScenario* engine = GetAdvEngine();
  return engine ? engine->GetGlobalCDB() : nullptr;
}

std::string StepPath(std::int32_t i) { return std::string("/torivane/system/rolewin/step/") + kIds[i]; }

KivoTextFontInfo RoleFont() {
  KivoTextFontInfo info;
  info.Set(font_set::MediumLight, kivo_id::FontSet_DefaultRuby, 0, 10);
  return info;
}

ref_ptr<KivoTextSprite> MakeText(const KivoRect& r) {
  ref_ptr<KivoTextSprite> text(new KivoTextSprite());
  text->SetFontInfo(RoleFont());
  text->SetTextSpeed(0);
  text->SetMargins(0, 0, 0, 0);
  text->SetSize(r.x1 - r.x0, r.y1 - r.y0);
  text->SetPosition(r.x0, r.y0, 0);
  return text;
}

}  // namespace

const char* RoleCharacterId(std::int32_t i) { return i >= 0 && i < RoleWindow::kCharacters ? kIds[i] : ""; }
const char* RoleCharacterName(std::int32_t i) { return i >= 0 && i < RoleWindow::kCharacters ? kNames[i] : ""; }

// The layers "%title", "%role" 0 .. 6 and "%hide" of the window picture give the texts' and the
// button's places.
RoleWindow::RoleWindow() {
  ref_ptr<IKBg> picture = LoadImage(kRoleWindowPath, 5);
  background_ = CreateSpriteBg();
  if (background_) {
    background_->SetImage(picture.Get(), nullptr);
    AddChild(background_.Get(), 0);
  }
  title_ = MakeText(LayerRect(picture.Get(), "%title"));
  AddChild(title_.Get(), 0);
  for (std::int32_t i = 0; i < kCharacters; ++i) {
    KivoRect r = LayerRect(picture.Get(), "%role", i);
    rolePos_[static_cast<std::size_t>(i)] = r;
    ref_ptr<KivoTextSprite>& text = roles_[static_cast<std::size_t>(i)];
    text = MakeText(r);
    // Each role text is clipped to its own rectangle, so sliding it right by its width hides it.
    text->SetClipRect(&r);
    AddChild(text.Get(), 0);
    // After the loop, slide_ is the width of the last role rectangle, which every role slide uses.
    slide_ = r.x1 - r.x0;
  }
  title_->SaveDefaultAttrib();
  for (auto& text : roles_) text->SaveDefaultAttrib();

  ref_ptr<IKBg> buttonPicture = LoadImage(kRoleHideButtonPath, 5);
  hide_ = ref_ptr<KivoBasicButton>(new KivoBasicButton(
      new PartsButton(buttonPicture.Get(), 0, FrameTable{0, 1, 2, 3, 4, 5}, true), KivoUIButton::kLatch, false));
  const KivoRect hideRect = LayerRect(picture.Get(), "%hide");
  hide_->SetPosition(hideRect.x0, hideRect.y0, 0);
  AddChild(hide_.Get(), 0);

  const KivoRect whole = PictureRect(picture.Get());
  SetSize(whole.x1, whole.y1);
  // Stays hidden until the "open" effect shows it.
  SetVisible(0);
}

RoleWindow::~RoleWindow() {
  if (hide_) hide_->Detach();
  for (auto& text : roles_)
    if (text) text->Detach();
  if (title_) title_->Detach();
  if (background_) background_->Detach();
}

std::string RoleWindow::RoleTextForSpeaker(const char* displayName) {
  IKCDBNode* local = LocalNode();
  // Empty unless the enable flag is 1, the episode is 0 .. 6 and the speaker's step is 0 .. 3.
  // Example: character 2, episode 1, step 3 reads entry 2 * 4 + 28 + 3 = 39.
  if (!displayName || CdbLong(local, kEnablePath) != 1) return "";
  const std::int32_t episode = CdbLong(local, kEpisodePath);
  if (episode < 0 || episode > 6) return "";
  for (std::int32_t i = 0; i < kCharacters; ++i) {
    if (std::strcmp(displayName, kNames[i]) != 0) continue;
    const std::int32_t step = CdbLong(local, StepPath(i).c_str());
    if (step < 0 || step > 3) return "";
    return RoleText(i * 4 + episode * 28 + step);
  }
  return "";
}

void RoleWindow::Refresh() {
  title_->Clear();
  for (auto& text : roles_) text->Clear();
  IKCDBNode* local = LocalNode();
  const std::int32_t episode = CdbLong(local, kEpisodePath);
  // Episode 0 has no theme, so its title stays empty.
  if (episode >= 1 && episode <= 6) SetTextLiteral(title_.Get(), EpisodeTheme(episode));
  for (std::int32_t i = 0; i < kCharacters; ++i) {
    SetTextLiteral(roles_[static_cast<std::size_t>(i)].Get(), RoleTextForSpeaker(kNames[i]).c_str());
    // Recording the steps lets StepIdle notice when the database changes them.
    steps_[static_cast<std::size_t>(i)] = CdbLong(local, StepPath(i).c_str());
  }
}

void RoleWindow::SetEffecting(std::int32_t value) {
  if (IKCDBNode* local = LocalNode()) local->GetOrCreateLong(kEffectingPath)->Set(value);
}

void RoleWindow::PlaceRole(std::int32_t d) {
  // Uses changing_, which StepIdle sets before it requests "change_role".
  const KivoRect& r = rolePos_[static_cast<std::size_t>(changing_)];
  roles_[static_cast<std::size_t>(changing_)]->SetPosition(r.x0 + d, r.y0, 0);
}

void RoleWindow::StepIdle(bool listAllowed) {
  SetPosition(kX, kY, 0);
  if (closed_) return;
  SetVisible(listAllowed ? 1 : 0);
  IKCDBNode* local = LocalNode();
  for (std::int32_t i = 0; i < kCharacters; ++i) {
    // Only the first changed character starts a slide; the Refresh inside that effect records
    // every step, so other changes appear with it.
    if (CdbLong(local, StepPath(i).c_str()) == steps_[static_cast<std::size_t>(i)]) continue;
    changing_ = i;
    RequestEffect("change_role");
    break;
  }
  // The latched hide button turns the show list off in the global database and unlatches.
  if (hide_->IsOn()) {
    if (IKCDBNode* global = GlobalNode()) global->GetOrCreateString(kShowListPath)->Set("disable");
    hide_->SetOn(false);
  }
}

void RoleWindow::UpdateEffect(std::int32_t t) {
  const char* list = CdbString(GlobalNode(), kShowListPath, "");
  // The window only shows when the global value is exactly "enable"; otherwise open and close go
  // straight to their end state.
  const bool allowed = std::strcmp(list, "enable") == 0;
  const std::string effect = GetEffectName();
  if (effect.empty()) {
    StepIdle(allowed);
  } else if (effect == "open") {
    closed_ = 0;
    SetVisible(allowed ? 1 : 0);
    if (t <= kOpenMs && allowed) {
      // Opacity rises linearly: t = 200 gives 127.
      SetOpacity(static_cast<std::uint8_t>(255 * t * 0.0025));
      // Eases in from 80 pixels right: t = 0 gives 80, t = 200 gives 20 and t = 400 gives 0.
      const std::int32_t d = static_cast<std::int32_t>(kSlideIn * double(t - kOpenMs) * (t - kOpenMs) * 0.00000625);
      SetPosition(kX + d, kY, 0);
      SetEffecting(1);
    } else {
      SetOpacity(255);
      SetPosition(kX, kY, 0);
      SetEffecting(0);
      ResetEffect();
    }
  } else if (effect == "close") {
    closed_ = 1;
    if (t <= kCloseMs && allowed) {
      SetVisible(1);
      SetOpacity(EaseByte(0, kCloseMs, t, 255, 0));
      // (t - 300)² times the factor is about 1 at t = 0 and 0 at t = 300, so the window moves out
      // from kX to kX + 80 while it fades.
      const double u = 1.0 - static_cast<double>((t - kCloseMs) * (t - kCloseMs)) * kCloseFactor;
      SetPosition(kX + static_cast<std::int32_t>(kSlideIn * u), kY, 0);
      SetEffecting(1);
    } else {
      SetVisible(0);
      SetEffecting(0);
      ResetEffect();
    }
  } else if (effect == "change_role") {
    SetEffecting(1);
    const std::int32_t s = t > kChangeOutMs ? kChangeOutMs : t;
    // Slides the changing role right from 0 to slide_ over 200 ms (s = 0 gives 0). Refresh then
    // loads the new texts, and "change_role2" brings them back.
    PlaceRole(static_cast<std::int32_t>(slide_ * (1.0 - double(s - kChangeOutMs) * (s - kChangeOutMs) * 0.000025)));
    if (t > kChangeOutMs) {
      Refresh();
      ResetEffect();
      RequestEffect("change_role2");
    }
  } else if (effect == "change_role2") {
    SetEffecting(1);
    if (t > kChangeInMs) {
      PlaceRole(0);
      ResetEffect();
      SetEffecting(0);
    } else {
      // Slides back in: t = 0 gives slide_ and t = 400 gives 0.
      PlaceRole(static_cast<std::int32_t>(slide_ * double(t - kChangeInMs) * (t - kChangeInMs) * 0.00000625));
    }
  } else {
    // An unknown effect name is cleared.
    ResetEffect();
  }

  const bool enabled = CdbLong(LocalNode(), kEnablePath) == 1;
  // closed_ changes only when the open or close effect runs, so the request matches the flag from
  // the next frame on. Refresh fills the texts before the window appears.
  if (enabled && closed_) {
    RequestEffect("open");
    Refresh();
  } else if (!enabled && !closed_) {
    RequestEffect("close");
  }
}
