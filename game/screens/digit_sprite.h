#pragma once
// DigitSprite: one digit of a NumberSprite on the save screen and the gallery, a single cell of a
// ten-cell digit strip. The picture shows only while the shown value is exactly 1, and a digit
// never animates: the animated change keeps the cell and applies only the shown flag.
#include <cstdint>

#include "engine/interfaces/sprite_bg.h"
#include "engine/graphics/core/sprite_forward.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/shell/number_sprite.h"

class DigitSprite : public KivoSpriteForward<IKDigitSprite> {
 public:
  DigitSprite();
  ~DigitSprite() override;

  // Shows the picture while shown is 1.
  HRESULT Update() override;

  // Named operations. The two sizes of SetImageFile and the two values of SetShownAndCell are
  // not used.
  virtual HRESULT SetImageFile(const char* path, std::int32_t cellWidth, std::int32_t cellHeight);
  virtual HRESULT SetShown(std::int32_t shown);  // kept as given: 2 hides like 0
  virtual std::int32_t GetShown();
  virtual HRESULT SetCell(std::int32_t n);
  virtual std::int32_t GetCell();
  virtual HRESULT SetShownAndCell(std::int32_t ignoredDigit, std::int32_t ignoredUp, std::int32_t shown);
  bool IsBusy() override { return false; }

  // The number sprite's calls, answered by the named operations above.
  HRESULT SetDigitImage(const char* name, std::int32_t cellWidth, std::int32_t cellHeight) override {
    return SetImageFile(name, cellWidth, cellHeight);
  }
  HRESULT SetShown(bool shown) override { return SetShown(static_cast<std::int32_t>(shown ? 1 : 0)); }
  HRESULT SetDigit(std::int32_t digit) override { return SetCell(digit); }
  HRESULT ChangeDigit(std::int32_t digit, bool countingUp, bool shown) override {
    return SetShownAndCell(digit, countingUp ? 1 : 0, shown ? 1 : 0);
  }

  IKSpriteBg* Picture() { return picture_.Get(); }  // lent

 private:
  std::int32_t shown_ = 0;
  std::int32_t cell_ = 0;
  ref_ptr<IKSpriteBg> picture_;
};

// The factory a NumberSprite is given: each digit it asks for is a new DigitSprite.
template <>
class KivoFactory<DigitSprite> final : public KivoPlainRefObject<IKDigitFactory> {
 public:
  IKDigitSprite* CreateDigit() override {
    auto* digit = new DigitSprite();
    digit->AddRef();
    return digit;
  }
};

// A new factory with one reference held by the answer.
ref_ptr<IKDigitFactory> MakeDigitFactory();
