#pragma once
// HistoryItemSprite: the frame drawn around the selected backlog item. Whenever its size differs
// from the size it last built for, it stretches the selection picture to the new size by the
// picture's "%zoom" layer. A missing picture leaves the frame empty.
#include <cstdint>

#include "engine/graphics/widgets/sprite_parts.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"

class HistoryItemSprite final : public KivoSpriteParts {
 public:
  static constexpr const char* kPicturePath = "pic/parts/history/history_select.lyr";

  HistoryItemSprite();
  ~HistoryItemSprite() override = default;

  HRESULT Update() override;

  IKSpriteBg* Frame() const { return frame_.Get(); }

 private:
  ref_ptr<IKBg> picture_;
  ref_ptr<IKSpriteBg> frame_;
  std::int32_t builtWidth_ = -1;
  std::int32_t builtHeight_ = -1;
};
