#pragma once
// The background sprite: a picture, or one rectangle of it (given, a cell of a horizontal strip,
// or a named layer of the picture's information), drawn at the sprite's size. Operations follow
// IKSprite's in table order.
#include <cstdint>

#include "engine/interfaces/sprite.h"

struct IKBg;
struct IKSpriteBg;

// A per-frame hook of a background sprite: called once per frame, before the sprite compares its
// drawing record, with the sprite itself. Its answer is not looked at. The engine has no
// implementation of its own.
struct IKImage : IUnknown {
  virtual HRESULT UpdateSprite(IKSpriteBg* sprite) = 0;
  virtual ~IKImage() = default;
};

struct IKSpriteBg : IKSprite {
  // Each form holds the picture (null releases the picture and the hook and answers 0), then runs
  // its selection, even when the picture was held already, and answers the selection's result.
  virtual HRESULT SetImage(IKBg* image, const char* layer, std::int32_t index) = 0;
  virtual HRESULT SetImage(IKBg* image, const KivoRect* rect) = 0;  // rect null: the whole picture
  virtual HRESULT SetImage(IKBg* image) = 0;                        // cell 0
  // A reference is added to *image. E_FAIL without a picture.
  virtual HRESULT GetImage(IKBg** image, KivoRect* rect) = 0;
  // The rectangle of "LayerInfo/<layer>/<index>"; an empty one when the picture has no such layer.
  virtual HRESULT SelectLayer(const char* layer, std::int32_t index) = 0;
  // Sets the sprite's size to the rectangle's. E_FAIL without a picture.
  virtual HRESULT SetSourceRect(const KivoRect* rect) = 0;
  // Cell n of a strip described by "LyrInfo" (n limited to the strip); the whole picture
  // without that description.
  virtual HRESULT SelectCell(std::int32_t index) = 0;
  virtual HRESULT GetSourceRect(KivoRect* rect) = 0;  // E_FAIL without a picture
  virtual HRESULT SetImageSource(IKImage* source) = 0;
  virtual IKImage* GetImageSource() = 0;  // lent
  virtual HRESULT SetHitFlag(std::uint8_t flag) = 0;
  virtual std::uint8_t GetHitFlag() = 0;
  virtual HRESULT SetAdditive(std::int32_t additive) = 0;
  virtual std::int32_t GetAdditive() = 0;
  virtual ~IKSpriteBg() = default;
};
