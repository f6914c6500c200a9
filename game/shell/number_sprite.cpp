/*
 * Shows a 64-bit value, clamped to its bounds, as a row of digit sprites that the factory makes
 * only when a value first needs them. SetValue sets each digit either at once or through the
 * digit's own ChangeDigit animation. AddValue with animation only stores an amount still to count.
 * CountStep, run at the end of every Update, spends that amount one step at a time, at most once
 * per Update and with more than 40 ms between steps. Update lays out the digits from the units
 * digit leftward by pitch and gap, then places up to five separators. Position and size changes
 * reapply the clip rectangle.
 */
#include "game/shell/number_sprite.h"

#include <algorithm>
#include <limits>

#include "engine/graphics/core/sprite_bg_create.h"
#include "game/shell/frame_helpers.h"

namespace {

// How far a counting step may grow: ten times it must stay clear of the 64-bit range.
constexpr std::int64_t kLargestStep = std::numeric_limits<std::int64_t>::max() / 100;
// The least time between two counting steps.
constexpr std::int32_t kStepMs = 40;
// States of countTimer_: idle, ready to take a step, or waiting since the last step.
enum : std::int32_t { kCountIdle = 0, kCountStep = 1, kCountWait = 2 };

// Negating in unsigned arithmetic keeps the most negative value from overflowing: it gives 2^63.
std::uint64_t Magnitude(std::int64_t v) {
  return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// Counts decimal digits of the magnitude: 0 gives 1 and -123 gives 3.
std::int32_t DigitsOf(std::int64_t v) {
  std::uint64_t m = Magnitude(v);
  std::int32_t n = 1;
  while (m >= 10) {
    m /= 10;
    ++n;
  }
  return n;
}

// Digit i counted from the units digit; past the number's length it is 0, e.g. DigitAt(507, 1) = 0
// and DigitAt(507, 2) = 5.
std::int32_t DigitAt(std::int64_t v, std::int32_t i) {
  std::uint64_t m = Magnitude(v);
  for (std::int32_t k = 0; k < i; ++k) m /= 10;
  return static_cast<std::int32_t>(m % 10);
}

}  // namespace

NumberSprite::NumberSprite(IKDigitFactory* factory, const char* digitPicture, std::int32_t cellWidth,
                           std::int32_t cellHeight)
    : factory_(factory) {
  // No digit sprites exist yet, so this only sets the cell size; the first SetValue makes the
  // digits.
  SetDigitImage(digitPicture, cellWidth, cellHeight);
}

NumberSprite::~NumberSprite() {
  for (auto& separator : separators_)
    if (separator) separator->Detach();
  for (auto& digit : digits_)
    if (digit) digit->Detach();
}

HRESULT NumberSprite::OnAttach() {
  for (auto& separator : separators_)
    if (separator && !separator->HasParent()) AddChild(separator.Get(), 0);
  return S_OK;
}

HRESULT NumberSprite::SetMaxDigits(std::int32_t n) {
  // n is clamped to 1 .. 18 and also caps how many digit positions SetValue touches: n = 3 gives a
  // maximum of 999 and n = 0 gives 9.
  n = std::clamp(n, 1, kMostDigits);
  mostDigits_ = n;
  std::int64_t nines = 0;
  for (std::int32_t i = 0; i < n; ++i) nines = nines * 10 + 9;
  return SetMaximum(nines);
}

HRESULT NumberSprite::SetMinimum(std::int64_t v) {
  minimum_ = v;
  if (value_ < v) SetValue(v, false);
  return S_OK;
}

HRESULT NumberSprite::SetMaximum(std::int64_t v) {
  maximum_ = v;
  if (value_ > v) SetValue(v, false);
  return S_OK;
}

HRESULT NumberSprite::SetDigitImage(const char* name, std::int32_t cellWidth, std::int32_t cellHeight) {
  picture_ = name ? name : "";
  // With a zero size the picture is read: a 200 x 30 strip gives 20 x 30 cells, and a missing
  // picture gives 0 x 0.
  if (cellWidth != 0 && cellHeight != 0) {
    cellW_ = cellWidth;
    cellH_ = cellHeight;
  } else {
    ref_ptr<IKBg> picture = LoadImage(picture_.c_str(), 5);
    std::int32_t w = 0, h = 0;
    if (picture) picture->GetSize(&w, &h);
    cellW_ = w / 10;
    cellH_ = h;
  }
  for (auto& digit : digits_) digit->SetDigitImage(picture_.c_str(), cellW_, cellH_);
  return S_OK;
}

HRESULT NumberSprite::SetSeparator(IKBg* picture, std::int32_t x, std::int32_t y) {
  // All five slots share the one picture; a slot whose sprite cannot be made stays null and Update
  // skips it.
  for (auto& separator : separators_) {
    if (picture) {
      if (!separator) separator = CreateSpriteBg();
      if (!separator) continue;
      separator->SetImage(picture);
      if (!separator->HasParent()) AddChild(separator.Get(), 0);
    } else if (separator) {
      separator->Detach();
      separator.Release();
    }
  }
  sepX_ = x;
  sepY_ = y;
  return S_OK;
}

HRESULT NumberSprite::SetAlignment(std::int32_t mode) {
  alignment_ = mode;
  return S_OK;
}

HRESULT NumberSprite::SetSpacing(std::int32_t pitch, std::int32_t gap) {
  pitch_ = pitch;
  gap_ = gap;
  return S_OK;
}

HRESULT NumberSprite::GetSpacing(std::int32_t* pitch, std::int32_t* gap) {
  if (pitch) *pitch = pitch_;
  if (gap) *gap = gap_;
  return S_OK;
}

HRESULT NumberSprite::SetValue(std::int64_t v, bool animate) {
  // The minimum is applied last, so it wins when the minimum lies above the maximum.
  v = std::max(std::min(v, maximum_), minimum_);
  // A number whose digits were never made does not show its value yet: the first call makes them.
  if (v == value_ && !digits_.empty()) return S_OK;
  // The direction is taken before value_ is overwritten and is passed to ChangeDigit.
  const bool up = v > value_;
  const std::int32_t oldCount = digitCount_;
  value_ = v;
  digitCount_ = DigitsOf(v);
  // Covers the old digit count too, so digits that no longer belong are zeroed and hidden: 1234 to
  // 56 walks 4 positions and hides the top two.
  const std::int32_t end = std::min(std::max(digitCount_, oldCount), mostDigits_);
  for (std::int32_t i = 0; i < end; ++i) {
    // Digits are made lazily; without a factory, or when creation fails, the loop stops early, and
    // Update only walks the digits that exist.
    if (static_cast<std::int32_t>(digits_.size()) < i + 1) {
      ref_ptr<IKDigitSprite> digit;
      if (factory_) digit = ref_ptr<IKDigitSprite>::Adopt(factory_->CreateDigit());
      if (!digit) break;
      digit->SetDigitImage(picture_.c_str(), cellW_, cellH_);
      AddChild(digit.Get(), 0);
      digits_.push_back(digit);
    }
    const std::int32_t d = DigitAt(v, i);
    const bool shown = i < digitCount_;
    if (animate) {
      digits_[i]->SetShown(shown);
      digits_[i]->ChangeDigit(d, up, shown);
    } else {
      digits_[i]->SetDigit(d);
      digits_[i]->SetShown(shown);
    }
  }
  return S_OK;
}

HRESULT NumberSprite::AddValue(std::int64_t delta, bool animate) {
  // The sum is formed in 128 bits and limited to the 64-bit range before SetValue applies the
  // bounds; a pending count in remaining_ is left as it is.
  if (!animate) {
    const __int128 sum = static_cast<__int128>(value_) + delta;
    const __int128 limited = std::clamp<__int128>(sum, std::numeric_limits<std::int64_t>::min(),
                                                  std::numeric_limits<std::int64_t>::max());
    return SetValue(static_cast<std::int64_t>(limited), false);
  }
  countTimer_.Set(0, kCountStep);
  // Computed wide: bounds and deltas may lie anywhere in the 64-bit range.
  __int128 remaining = static_cast<__int128>(remaining_) + delta;
  // low and high are how far the value may still move down or up. Example: value 10, minimum 0 and
  // remaining -50 becomes -10. The min/max with 0 keep the remaining amount from changing sign.
  const __int128 low = static_cast<__int128>(minimum_) - value_, high = static_cast<__int128>(maximum_) - value_;
  if (remaining < 0 && remaining < low) remaining = std::min<__int128>(low, 0);
  if (remaining > 0 && remaining > high) remaining = std::max<__int128>(high, 0);
  remaining_ = static_cast<std::int64_t>(remaining);
  return S_OK;
}

std::int64_t NumberSprite::GetValue() { return value_; }

// With cells narrower than the pitch, each digit takes a full pitch; otherwise the last digit
// takes its whole cell. Example: 7 digits, cell 20, pitch 18, gap 6 gives 20 + 6 * 18 + 2 * 6 =
// 140.
KivoSize NumberSprite::GetWidthFor(std::int32_t n) {
  std::int32_t width = cellW_ < pitch_ ? n * pitch_ : cellW_ + (n - 1) * pitch_;
  width += (n - 1) / 3 * gap_;
  return {width, cellH_};
}

HRESULT NumberSprite::SetClipToBounds(bool clip) {
  clip_ = clip;
  return S_OK;
}

bool NumberSprite::IsBusy() {
  for (auto& digit : digits_)
    if (digit->IsBusy()) return true;
  return false;
}

void NumberSprite::ApplyClip() {
  // With clipping on, the clip rectangle is this sprite's own position and size, truncated to
  // whole pixels.
  if (!clip_) {
    base_.SetClipRect(nullptr);
    return;
  }
  const float* p = GetPosition();
  const std::int32_t* size = GetSize();
  const std::int32_t x = static_cast<std::int32_t>(p[0]), y = static_cast<std::int32_t>(p[1]);
  const KivoRect rect = {x, y, x + size[0], y + size[1]};
  base_.SetClipRect(&rect);
}

HRESULT NumberSprite::SetPosition(const float* xyz) {
  if (!xyz) return E_FAIL;
  return SetPositionF(xyz[0], xyz[1], xyz[2]);
}

HRESULT NumberSprite::SetPositionF(float x, float y, float z) {
  base_.SetPosition(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(z));
  ApplyClip();
  return S_OK;
}

HRESULT NumberSprite::SetSize(std::int32_t width, std::int32_t height) {
  base_.SetSize(width, height);
  ApplyClip();
  return S_OK;
}

HRESULT NumberSprite::SetSize(const std::int32_t* size) {
  if (!size) return E_FAIL;
  return SetSize(size[0], size[1]);
}

void NumberSprite::CountStep() {
  switch (countTimer_.GetState()) {
    case kCountStep: {
      // Nothing left to count sends the timer back to idle, so AddValue(0, true) simply ends.
      if (remaining_ == 0) {
        countTimer_.Set(0, kCountIdle);
        break;
      }
      // Uses the largest power of ten that divides what remains, so lower digits are counted off
      // first. Example: 1230 gives steps of 10 down to 1200, then steps of 100; 1234 first takes 4
      // steps of 1.
      std::int64_t step = remaining_ < 0 ? -1 : 1;
      while ((step < 0 ? -step : step) <= kLargestStep && remaining_ % (step * 10) == 0) step *= 10;
      SetValue(value_ + step, true);
      remaining_ -= step;
      countTimer_.Set(0, kCountWait);
      break;
    }
    case kCountWait:
      // More than kStepMs after the wait began, the counter is ready for the next step.
      if (countTimer_.Get() > kStepMs) countTimer_.Set(0, kCountStep);
      break;
    default:
      break;
  }
}

HRESULT NumberSprite::Update() {
  const std::int32_t width = GetSize()[0];
  const std::int32_t dc = digitCount_;
  std::int32_t x0 = 0;
  switch (alignment_) {
    // 0 puts the units digit one pitch from the right edge. 1 puts the leading digit at x 0: 5
    // digits, pitch 20, gap 8 give x0 = 88. 2 centres the row: width 200 gives t = 108 and x0 =
    // 134, so the row spans 46 .. 154.
    case 0: x0 = width - pitch_; break;
    case 1: x0 = (dc - 1) * pitch_ + (dc - 1) / 3 * gap_; break;
    case 2: {
      const std::int32_t t = (dc - 1) / 3 * gap_ + dc * pitch_;
      x0 = width / 2 + t / 2 - pitch_;
      break;
    }
    default: break;
  }
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(digits_.size()); ++i) {
    if (i < dc) {
      // Each digit moves left one pitch per place and one gap per three places passed; digit 3 is
      // the first one past a gap.
      digits_[i]->SetPosition(x0 - i / 3 * gap_ - i * pitch_, 0, 0);
      digits_[i]->SetShown(true);
    } else {
      digits_[i]->SetShown(false);
    }
  }
  for (std::int32_t k = 0; k < 5; ++k) {
    IKSpriteBg* separator = separators_[k].Get();
    if (!separator) continue;
    // Separator k sits at the gap between digits 3k+2 and 3k+3 and is shown only when the number
    // is longer than 3(k+1) digits; 4 digits show separator 0 only.
    if (3 * (k + 1) < dc) {
      separator->SetPosition(sepX_ + x0 - k * (gap_ + 3 * pitch_), sepY_, 0);
      separator->SetVisible(1);
    } else {
      separator->SetVisible(0);
    }
  }
  // The count step runs after the layout, so a digit count that changes in this step is laid out
  // on the next Update.
  CountStep();
  return S_OK;
}
