#pragma once
// The item sprites of the two gallery grids: a frame picture ("thumb.lyr", or "thumb_full.lyr" for
// a CG group seen whole) whose cell follows the item's state names, and the item's thumbnail
// centred in the frame's "%thumb" rectangle.
#include <cstdint>

#include "engine/graphics/widgets/sprite_parts.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/screens/gallery_rules.h"

inline constexpr char kThumbPicture[] = "pic/parts/memory/thumb.lyr";
inline constexpr char kThumbFullPicture[] = "pic/parts/memory/thumb_full.lyr";

class ThumbButton : public KivoSpriteParts {
 public:
  ThumbButton();
  ~ThumbButton() override;

  // The frame cell from the state names.
  HRESULT Update() override;

  // Holds the picture and shows it centred in "%thumb" of thumb.lyr; null does nothing. 0.
  virtual HRESULT SetImage(IKBg* picture);
  virtual IKBg* GetImage();  // lent

  bool IsAvailable() const { return available_; }
  IKSpriteBg* FrameSprite() const { return frame_.Get(); }
  IKSpriteBg* PictureSprite() const { return picture_.Get(); }
  std::int32_t FrameCell() const { return cell_; }

 protected:
  // The frame picture, attached first, then the picture sprite at the frame's "%thumb".
  void Setup(const char* framePicture, bool available);

 private:
  ref_ptr<IKBg> image_;
  ref_ptr<IKSpriteBg> picture_;
  ref_ptr<IKSpriteBg> frame_;
  bool available_ = false;
  std::int32_t cell_ = -1;
};

// One scene of the scene page.
struct EventRecord {
  std::int32_t event = 0;
  std::uint8_t unlocked = 0;
};

class EventThumbButton final : public ThumbButton {
 public:
  explicit EventThumbButton(const EventRecord& record);
  ~EventThumbButton() override = default;
};

class CgThumbButton final : public ThumbButton {
 public:
  explicit CgThumbButton(const CgGroup& group);
  ~CgThumbButton() override = default;
  bool IsComplete() const { return complete_; }

 private:
  bool complete_ = false;
};
