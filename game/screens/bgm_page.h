#pragma once
// The music page of the gallery (tab 2): twelve toggle buttons, one per piece of the game's music,
// spread evenly down "%bgm" of "memory.lyr". Clicking a title switches it on; the next idle frame
// switches the previous title off and plays the piece at once. Clicking the current title only
// switches it off: the music goes on. The page plays nothing when it opens (title index 1 is on),
// and nothing of it stops the music when the screen changes tabs or closes.
#include <array>
#include <cstdint>

#include "engine/graphics/widgets/basic_button.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/shell/common_window.h"

inline constexpr char kBgmPicture[] = "pic/parts/memory/thumb_bgm.lyr";
inline constexpr std::int32_t kBgmTitles = 12;
// Piece numbers by button index.
inline constexpr std::array<std::int32_t, kBgmTitles> kBgmPieces = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 90};

// A music title: a toggle on parts index `index` of thumb_bgm.lyr, acting when the press begins,
// with the title text drawn from the picture's "%text" rectangle; its size (and pointer area) is
// that of the title image, ("%text" width + 8) x ("%text" height + 8).
class BgmButton final : public KivoBasicButton {
 public:
  BgmButton(std::int32_t index, const char* title);
  ~BgmButton() override;

  IKSpriteBg* TitleSprite() const { return title_.Get(); }

 private:
  ref_ptr<IKSpriteBg> title_;
};

class BgmPage final : public CommonWindow {
 public:
  BgmPage() = default;
  ~BgmPage() override;

  // Makes and places the twelve titles and switches title 1 on; once, after construction.
  void Build();
  // Plays piece n of the music table: "music//" + its file name, its loop flag and start
  // position, no fades. A piece missing from the table reads as "", no loop, 0 (made so in the
  // table), and the music manager refuses the path.
  void PlayMusic(std::int32_t n);

  // "" (every idle frame): clears the mark, then acts on a newly switched-on title. "open" eases in
  // over 300 ms; "close" marks the page, fades the music out (600 ms) and the page from 200 ms
  // on, ending at 600 ms; any other name marks the page and ends.
  void UpdateEffect(std::int32_t elapsedMs) override;

  BgmButton* Button(std::int32_t i) const {
    return i >= 0 && i < kBgmTitles ? buttons_[static_cast<std::size_t>(i)].Get() : nullptr;
  }
  std::int32_t Current() const { return current_; }
  bool Playing() const { return playing_; }

 private:
  std::array<ref_ptr<BgmButton>, kBgmTitles> buttons_;
  bool playing_ = false;
  std::int32_t current_ = 0;
};
