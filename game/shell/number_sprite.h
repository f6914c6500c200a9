#pragma once
// NumberSprite: a non-negative whole number (up to 18 digits) as a row of digit sprites, aligned
// right, left or centred in its own width, with an optional separator picture after every third
// digit, counting towards a new value one step at a time when asked to animate. The digit sprites
// come from a factory the owner gives, so each game can draw its digits its own way.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/core/sprite.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "engine/runtime/services/counter.h"

// One digit position of a NumberSprite.
struct IKDigitSprite : IKSprite {
  // The strip of ten cells (0 to 9) and the size of one cell.
  virtual HRESULT SetDigitImage(const char* name, std::int32_t cellWidth, std::int32_t cellHeight) = 0;
  virtual HRESULT SetShown(bool shown) = 0;
  virtual HRESULT SetDigit(std::int32_t digit) = 0;
  // A change shown with an animation of the digit's own; countingUp says which way.
  virtual HRESULT ChangeDigit(std::int32_t digit, bool countingUp, bool shown) = 0;
  virtual bool IsBusy() = 0;
  ~IKDigitSprite() override = default;
};

// Makes the digit sprites: a new one with one reference for the caller, or null.
struct IKDigitFactory : IUnknown {
  virtual IKDigitSprite* CreateDigit() = 0;
  virtual ~IKDigitFactory() = default;
};

class NumberSprite : public KivoSprite {
 public:
  static constexpr int kMostDigits = 18;
  static constexpr std::int64_t kLargest = 999999999999999999;  // 18 nines

  // cellWidth or cellHeight 0: the cell is a tenth of the picture's width by its height.
  NumberSprite(IKDigitFactory* factory, const char* digitPicture, std::int32_t cellWidth, std::int32_t cellHeight);
  ~NumberSprite() override;

  HRESULT OnAttach() override;
  HRESULT Update() override;
  HRESULT SetPosition(const float* xyz) override;
  HRESULT SetSize(std::int32_t width, std::int32_t height) override;
  HRESULT SetSize(const std::int32_t* size) override;

  // Operations in table order.
  // n above 17 counts as 18; the maximum becomes n nines.
  virtual HRESULT SetMaxDigits(std::int32_t n);
  // Stores the bound and moves the value inside it at once.
  virtual HRESULT SetMinimum(std::int64_t v);
  virtual HRESULT SetMaximum(std::int64_t v);
  virtual HRESULT SetDigitImage(const char* name, std::int32_t cellWidth, std::int32_t cellHeight);
  // picture null removes the separators.
  virtual HRESULT SetSeparator(IKBg* picture, std::int32_t x, std::int32_t y);
  // 0 right, 1 left, 2 centre.
  virtual HRESULT SetAlignment(std::int32_t mode);
  virtual HRESULT SetSpacing(std::int32_t pitch, std::int32_t gap);
  virtual HRESULT GetSpacing(std::int32_t* pitch, std::int32_t* gap);
  virtual HRESULT SetValue(std::int64_t value, bool animate);
  virtual HRESULT AddValue(std::int64_t delta, bool animate);
  virtual std::int64_t GetValue();
  virtual KivoSize GetWidthFor(std::int32_t digits);
  virtual HRESULT SetClipToBounds(bool clip);
  virtual bool IsBusy();
  // Truncates to whole pixels.
  virtual HRESULT SetPositionF(float x, float y, float z);

  // Read-outs for owners and tests.
  std::int32_t GetDigitCount() const { return digitCount_; }
  std::int32_t GetDigitObjectCount() const { return static_cast<std::int32_t>(digits_.size()); }
  IKDigitSprite* GetDigitObject(std::int32_t i) { return digits_[i].Get(); }  // lent
  IKSpriteBg* GetSeparator(std::int32_t k) { return separators_[k].Get(); }  // lent; may be null
  KivoSize GetCellSize() const { return {cellW_, cellH_}; }
  std::int64_t GetRemaining() const { return remaining_; }

 private:
  void ApplyClip();
  void CountStep();

  std::int32_t alignment_ = 0;
  std::int32_t pitch_ = 0, gap_ = 0;
  std::int32_t sepX_ = 0, sepY_ = 0;
  std::int32_t mostDigits_ = kMostDigits;
  ref_ptr<IKDigitFactory> factory_;
  std::string picture_;
  std::int32_t cellW_ = 0, cellH_ = 0;
  std::int64_t value_ = 0, maximum_ = kLargest, minimum_ = 0;
  std::int32_t digitCount_ = 1;
  std::vector<ref_ptr<IKDigitSprite>> digits_;
  std::array<ref_ptr<IKSpriteBg>, 5> separators_;
  bool clip_ = true;
  KivoTimeCounter countTimer_;
  std::int64_t remaining_ = 0;
};
