#pragma once
// The appearance sprites of the game's buttons: a KivoBasicButton sets state names ("on",
// "off", "focus", "disable") on its parts sprite, and these pick one cell of a picture whose
// cells are the button's looks side by side.
//
// Frame table: six cell indices for off, on, off + focus, on + focus, disable, disable + on. A -1
// takes a default, applied once in the order entry 2 (from 0), 4 (from 0), 1 (from 0), 5 (from
// 1), 3 (from 1). The button's area is layer "%parts" at the parts index (cell 0 without it);
// frame k is that area moved right by the left edge of cell k. A missing picture gives an empty
// frame sprite and a 0 x 0 button.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/graphics/widgets/sprite_parts.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"

using FrameTable = std::array<std::int32_t, 6>;

// The table with its -1 entries defaulted.
FrameTable ApplyFrameDefaults(const FrameTable& table);
// The table entry for the active state names, or -1 when none of "disable", "on", "off" is
// active (the shown frame stays).
std::int32_t SelectFrameEntry(IKSpriteParts* parts);

class PartsButton : public KivoSpriteParts {
 public:
  // Cell mode shows frames at their own size; zoom mode stretches the frame to the button's
  // size by the first "%zoom" rectangle inside the area.
  PartsButton(IKBg* picture, std::int32_t partsIndex, const FrameTable& frames, bool cellMode);
  ~PartsButton() override = default;

  HRESULT Update() override;

  // The frame index last shown (-1 before the first frame).
  std::int32_t CurrentFrame() const { return current_; }
  // In zoom mode: the last built frame image (lent), else null.
  IKBg* ZoomFrame() const { return zoomFrame_.Get(); }
  IKSpriteBg* FrameSprite() const { return frameSprite_.Get(); }
  bool StretchEdges() const { return stretch_[0]; }
  bool StretchCentre() const { return stretch_[1]; }
  const std::int32_t* ZoomBorders() const { return borders_; }

 protected:
  void ShowFrame(std::int32_t k);

 private:
  bool cellMode_;
  FrameTable frames_;
  ref_ptr<IKBg> picture_;
  ref_ptr<IKBg> zoomFrame_;
  ref_ptr<IKSpriteBg> frameSprite_;
  std::vector<KivoRect> frameRects_;
  bool stretch_[2] = {true, true};
  std::int32_t borders_[4] = {0, 0, 0, 0};
  std::int32_t current_ = -1;
};

// Cells at their own size, always; a frame index of -1 is ignored.
class PartsStateButton : public KivoSpriteParts {
 public:
  PartsStateButton(IKBg* picture, std::int32_t partsIndex, const FrameTable& frames);
  ~PartsStateButton() override = default;

  HRESULT Update() override;
  IKSpriteBg* FrameSprite() const { return frameSprite_.Get(); }

 private:
  FrameTable frames_;
  ref_ptr<IKBg> picture_;
  ref_ptr<IKSpriteBg> frameSprite_;
  std::vector<KivoRect> frameRects_;
};

// A PartsButton over the picture's first six cells in table order.
class SimplePartsButton : public PartsButton {
 public:
  SimplePartsButton(IKBg* picture, std::int32_t partsIndex, bool cellMode);
  ~SimplePartsButton() override = default;
};
