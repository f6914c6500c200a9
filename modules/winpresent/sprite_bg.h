#pragma once
// KivoSpriteBg: shows a picture, or one rectangle of it, stretched to the sprite's size. The
// rectangle is given directly, chosen as a cell of a horizontal strip ("LyrInfo/width", "height",
// "num") or as a named layer ("LayerInfo/<name>/<index>/rect") of the picture's information node.
// Those reads create missing values in the picture's shared node, where later readers see them.
#include <cstdint>

#include "engine/graphics/core/sprite_forward.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/cdb.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoSpriteBg final : public KivoSpriteForward<IKSpriteBg> {
 public:
  KivoSpriteBg();
  ~KivoSpriteBg() override;

  HRESULT SetImage(IKBg* image, const char* layer, std::int32_t index) override;
  HRESULT SetImage(IKBg* image, const KivoRect* rect) override;
  HRESULT SetImage(IKBg* image) override;
  HRESULT GetImage(IKBg** image, KivoRect* rect) override;
  HRESULT SelectLayer(const char* layer, std::int32_t index) override;
  HRESULT SetSourceRect(const KivoRect* rect) override;
  HRESULT SelectCell(std::int32_t index) override;
  HRESULT GetSourceRect(KivoRect* rect) override;
  HRESULT SetImageSource(IKImage* source) override;
  IKImage* GetImageSource() override { return source_.Get(); }
  HRESULT SetHitFlag(std::uint8_t flag) override;
  std::uint8_t GetHitFlag() override { return hitFlag_; }
  HRESULT SetAdditive(std::int32_t additive) override;
  std::int32_t GetAdditive() override { return additive_; }

  bool UpdateDrawState(const SpriteDrawState* parent, IKDrawTarget* target) override;
  HRESULT Draw(IKBg* image, const SpriteDrawState* state, const KivoRect* rect) override;

 private:
  // False when the picture has no information node (or there is no picture).
  IKCDBNode* InfoNode();
  // Holds image (dropping the cached node when it is another picture); false for null, after
  // releasing the picture and the hook.
  bool Hold(IKBg* image);

  ref_ptr<IKImage> source_;
  ref_ptr<IKBg> drawnImage_;
  KivoRect drawnRect_ = {0, 0, 0, 0};
  std::int32_t drawnAdditive_ = 0;
  ref_ptr<IKBg> image_;
  KivoRect rect_ = {0, 0, 0, 0};
  std::int32_t additive_ = 0;
  std::uint8_t hitFlag_ = 0;
  ref_ptr<IKCDBNode> info_;
};
