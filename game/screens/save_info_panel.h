#pragma once
// SaveInfoPanel: the save and load screen's panel for the focused save: a frame, the slot number
// in large digits, the thumbnail, the chapter title and the page text at which the game was
// saved, placed by the layers "%info", "%info_num", "%info_thumb", "%info_title" and
// "%info_text" of the screen's picture. The page text is clipped to its layer.
#include <cstdint>

#include "engine/graphics/core/sprite.h"
#include "engine/graphics/text/text_sprite.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/cdb.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/shell/number_sprite.h"

class SaveInfoPanel : public KivoSprite {
 public:
  explicit SaveInfoPanel(IKBg* screenPicture);
  ~SaveInfoPanel() override;

  // node null hides the panel and takes its parts out; otherwise shows the node's chapter title
  // and page text, the number (none for 0) and the thumbnail (null: none).
  virtual HRESULT Show(IKCDBNode* node, std::int32_t number, IKBg* thumbnail);

  IKCDBNode* ShownNode() { return node_.Get(); }  // lent
  IKSpriteBg* FrameSprite() { return frame_.Get(); }
  NumberSprite* Number() { return number_.Get(); }
  IKSpriteBg* Thumbnail() { return thumbnail_.Get(); }
  KivoTextSprite* PageText() { return pageText_.Get(); }
  KivoTextSprite* ChapterTitle() { return title_.Get(); }

 private:
  ref_ptr<IKSpriteBg> frame_;
  ref_ptr<NumberSprite> number_;
  ref_ptr<IKSpriteBg> thumbnail_;
  ref_ptr<KivoTextSprite> pageText_;
  ref_ptr<KivoTextSprite> title_;
  ref_ptr<IKCDBNode> node_;
};
