/*
 * A music-room page of toggle buttons, one per title in kTitles. Each button is cut from
 * kBgmPicture and carries its title, drawn over the picture's "%text" layer. Build lays the
 * buttons out in the layout's "%bgm" area and marks button 1 as current. On each update,
 * UpdateEffect either plays the piece of a newly switched-on button and switches the previous one
 * off, or fades the page during "open" and "close", where closing also fades the music out.
 */
#include "game/screens/bgm_page.h"

#include <string>

#include "adv/scenario/scenario.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/text/text_sprite.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/accessors.h"
#include "game/screens/gallery_page.h"
#include "game/screens/gallery_rules.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/parts_button.h"
#include "game/shell/text_styles.h"

namespace {

// The titles of the pieces, by button index.
constexpr const char* kTitles[kBgmTitles] = {
    "朝の光", "廊下の足音", "夕暮れの丘", "星の夜", "ルミコのテーマ", "ラヴェラのテーマ",
    "静かな部屋", "別れ", "ふたたび", "決意", "終わりの歌", "トリヴェイン",
};

constexpr std::int32_t kTitlePriority = 10;
constexpr std::int32_t kTitleMargin = 8;

ref_ptr<SimplePartsButton> TitleParts(std::int32_t index) {
  ref_ptr<IKBg> picture = LoadImage(kBgmPicture, 5);
  return ref_ptr<SimplePartsButton>(new SimplePartsButton(picture.Get(), index, true));
}

}  // namespace

BgmButton::BgmButton(std::int32_t index, const char* title)
    : KivoBasicButton(TitleParts(index).Get(), KivoUIButton::kToggle, false) {
  ref_ptr<IKBg> picture = LoadImage(kBgmPicture, 5);
  const KivoRect text = LayerRect(picture.Get(), "%text");
  // The text lands at ("%text" left - 4, top - 4) of an image 8 larger than "%text": it only sits
  // right when "%text" starts near (4, 4), which the picture keeps to.
  ref_ptr<IKBg> image = CreateBg(text.x1 - text.x0 + 8, text.y1 - text.y0 + 8, 1, 0);
  ref_ptr<IKBg> rendered =
      ref_ptr<IKBg>::Adopt(CreateTextImage(title, kTitleMargin, font_set::LargeLight, kivo_id::FontSet_DefaultRuby));
  if (image && rendered) image->Blt(rendered.Get(), text.x0 - 4, text.y0 - 4, 255, nullptr, nullptr, nullptr);
  title_ = CreateSpriteBg();
  if (title_) {
    if (image) title_->SetImage(image.Get());
    AddChild(title_.Get(), kTitlePriority);
    // The button takes the title sprite's size.
    const std::int32_t* size = title_->GetSize();
    SetSize(size[0], size[1]);
  }
  const NavigationLinks search{KIVO_NAV_SEARCH, KIVO_NAV_SEARCH, KIVO_NAV_SEARCH, KIVO_NAV_SEARCH, 0};
  SetNavigation(&search);
}

BgmButton::~BgmButton() {
  if (title_) title_->Detach();
}

BgmPage::~BgmPage() {
  for (auto& b : buttons_) b.Release();
}

void BgmPage::Build() {
  ref_ptr<IKBg> layout = LoadImage(kMemoryPicture, 5);
  const KivoRect area = LayerRect(layout.Get(), "%bgm");
  for (std::int32_t i = 0; i < kBgmTitles; ++i) {
    ref_ptr<BgmButton>& slot = buttons_[static_cast<std::size_t>(i)];
    // A second Build detaches the old buttons before replacing them, so they do not stay in the
    // tree.
    if (slot) slot->Detach();
    slot = ref_ptr<BgmButton>(new BgmButton(i, kTitles[i]));
    AddChild(slot.Get(), 0);
    const std::int32_t h = slot->GetSize()[1];
    slot->SetPosition(area.x0, BgmButtonY(area.y0, area.y1 - area.y0, h, i), 0);
  }
  // Button 1 is switched on without PlayMusic, so nothing plays until another button is chosen.
  current_ = 1;
  buttons_[1]->SetOn(true);
}

void BgmPage::PlayMusic(std::int32_t n) {
  IKScenario* engine = GetAdvEngine();
  IKCDBNode* tables = engine ? engine->GetTableCDB() : nullptr;
  // Entries are read under "music/<n>/" of the table CDB, for example "music/3/" for n = 3.
  // GetOrCreate adds any entry that is missing, and a missing filename plays "music//".
  IKCDBNode* piece = tables ? tables->GetOrCreateNode(("music/" + std::to_string(n) + "/").c_str()) : nullptr;
  std::int32_t start = 0, loop = 0;
  std::string file;
  if (piece) {
    if (IKCDBDataLong* v = piece->GetOrCreateLong("start_pos")) start = v->Get();
    if (IKCDBDataLong* v = piece->GetOrCreateLong("loop")) loop = v->Get();
    if (IKCDBDataString* v = piece->GetOrCreateString("filename")) file = v->Get() ? v->Get() : "";
  }
  const std::string path = "music//" + file;
  // A non-zero loop value plays the piece looping, from start_pos.
  if (IKMusicMng* music = GetMusicMng()) music->Play(path.c_str(), loop != 0, 0, 0, start);
  // playing_ is set true even when there is no music manager.
  playing_ = true;
}

void BgmPage::UpdateEffect(std::int32_t elapsedMs) {
  const std::string name = GetEffectName();
  if (name.empty()) {
    SetMark(false);
    for (std::int32_t i = 0; i < kBgmTitles; ++i) {
      BgmButton* b = buttons_[static_cast<std::size_t>(i)].Get();
      // Example: with current_ 1, switching on button 4 switches button 1 off, plays kBgmPieces[4]
      // and makes current_ 4.
      if (!b || !b->IsOn() || i == current_) continue;
      if (BgmButton* old = Button(current_)) old->SetOn(false);
      PlayMusic(kBgmPieces[static_cast<std::size_t>(i)]);
      current_ = i;
      playing_ = true;
    }
  } else if (name == "open" || name == "close") {
    bool done = false;
    const std::int32_t opacity = GalleryPageFade(name == "open", elapsedMs, &done);
    if (name == "close") {
      SetMark(true);
      // The music fades out with the page.
      if (playing_ && !done) {
        if (IKMusicMng* music = GetMusicMng()) music->Stop(600);
        playing_ = false;
      }
    }
    // The opacity is applied only when it is not negative.
    if (opacity >= 0) SetOpacity(static_cast<std::uint8_t>(opacity));
    if (done) ResetEffect();
  } else {
    // Any other effect name is cleared at once, with the mark set.
    SetMark(true);
    ResetEffect();
  }
}
