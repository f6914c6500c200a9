/*
 * Moves a layer or the screen by an offset on each axis every frame. Setup parses the tag's time,
 * axis and edge values, Update computes both offsets from the clock with an optional decay and
 * applies them, and OnDetach returns the target to rest. The clock's tag holds 0 until the first
 * Update, which only sets it to 1 and restarts the time.
 */
#include "adv/scene/shake_effect_job.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "adv/scenario/number_text.h"
#include "adv/scenario/scenario.h"
#include "adv/scene/adv_scene.h"
#include "engine/graphics/core/easing.h"
#include "engine/interfaces/display.h"
#include "engine/runtime/object/accessors.h"

namespace {

// The motion's constants, short as the shake was tuned with.
constexpr double kTwoPi = 6.28318;
constexpr double kHalfPi = 1.570795;
// A shake without an id and without a time lasts this long (it blocks the page).
constexpr std::int32_t kBlockingMs = 1000;
constexpr const char* kScreen = "sc";

// NaN gives 0 and values beyond the int32 range saturate; all others truncate toward zero.
std::int32_t Truncate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The size starts at 800x600 before GetMode is asked for it.
void ScreenSize(IKDisplay* display, std::int32_t* w, std::int32_t* h) {
  *w = 800;
  *h = 600;
  display->GetMode(w, h, nullptr, nullptr);
}

}  // namespace

void ShakeEffectJob::ScanInts(const char* text, std::int32_t* out, int count) {
  // Clearing first means a field that fails to parse, and every field after it, reads 0.
  for (int i = 0; i < count; ++i) out[i] = 0;
  const char* p = text ? text : "";
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      if (*p != ',') return;
      ++p;
    }
    while (IsBlank(*p)) ++p;
    const char* digits = p;
    if (*digits == '-' || *digits == '+') ++digits;
    if (*digits < '0' || *digits > '9') return;
    std::int64_t v = 0;
    // Capping at 2^32 keeps the 64-bit value from overflowing on long digit runs; the clamp below
    // then saturates to int32, so "99999999999" gives 2147483647.
    for (; *digits >= '0' && *digits <= '9'; ++digits) v = std::min<std::int64_t>(v * 10 + (*digits - '0'), 1LL << 32);
    // p still points at the sign, so a leading '-' negates the digits read.
    if (*p == '-') v = -v;
    out[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    p = digits;
  }
}

std::int32_t ShakeEffectJob::Offset(const Axis& axis, std::int32_t edge, std::int64_t t, double f) {
  const std::int64_t at = t + axis.phase;
  if (edge == 0) {
    if (axis.period == 0) return 0;
    return Truncate(axis.amplitude * std::sin(kTwoPi * static_cast<double>(at) / axis.period) * f);
  }
  // Edged motion: each quarter period ramps the magnitude from 0 to the amplitude or back, by
  // sin(rise*k*pi/2)/sin(k*pi/2), which reaches the amplitude at rise 1 and bends less as edge
  // grows and k shrinks. For example, period 400 at time 150 gives q 100, n 1, u 0.5 and rise 0.5,
  // the falling half of the positive lobe.
  const std::int64_t q = axis.period / 4;
  if (q == 0) return 0;
  const double k = 1.0 / (5.0 * edge);
  const double s = std::sin(k * kHalfPi);
  std::int64_t n = (at / q) % 4;
  if (n < 0) n += 4;
  // A real fraction: integer division would flatten the motion into a square wave.
  const double u = static_cast<double>(at % q) / static_cast<double>(q);
  const double rise = n == 0 || n == 2 ? u : 1.0 - u;
  const double v = axis.amplitude / s * std::sin(rise * k * kHalfPi) * f;
  return Truncate(n < 2 ? v : -v);
}

HRESULT ShakeEffectJob::Setup(IKCDBNode* line, IKCDBNode* page) {
  if (!line) {
    Detach();
    return S_OK;
  }
  if (LineLong(line, "sys/lifetime") == 0 && LineCommand(line) == "shake") {
    target_ = Param(line, "target", kScreen);
    std::int32_t v[3];
    ScanInts(Param(line, "time", "").c_str(), v, 3);
    duration_ = v[0];
    decay_ = v[1];
    decayCurve_ = v[2];
    // A nonzero duration is cut to the decay time, by which the amplitude has eased to 0; a
    // duration of 0 stays 0.
    if (decay_ != 0) duration_ = std::min(duration_, decay_);
    ScanInts(Param(line, "x", "").c_str(), v, 3);
    x_ = Axis{v[0], v[1], v[2]};
    ScanInts(Param(line, "y", "").c_str(), v, 3);
    y_ = Axis{v[0], v[1], v[2]};
    edge_ = scenario_text::LeadingInt(Param(line, "edge", "0").c_str());
    // Otherwise, a duration of 0 means the shake runs until Setup is called with null.
    if (Param(line, "id", "").empty() && duration_ == 0) duration_ = kBlockingMs;
    clock_.Set(0, 0);
  }
  if (page && target_ != kScreen) page->GetOrCreateLong("page_setting/scene_fade/dynamic")->Set(1);
  return S_OK;
}

void ShakeEffectJob::Apply(std::int32_t x, std::int32_t y) {
  if (target_ == kScreen) {
    IKDisplay* display = GetDisplay();
    if (!display) return;
    std::int32_t w, h;
    ScreenSize(display, &w, &h);
    const auto clamp = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    // The view rectangle is the screen moved by the offset, with its far corner clamped to int32.
    const KivoRect view = {x, y, clamp(std::int64_t{x} + w), clamp(std::int64_t{y} + h)};
    display->SetViewRect(&view);
    return;
  }
  if (CrossFadeLayerSprite* layer = scene_ ? scene_->FindLayer(target_.c_str()) : nullptr) layer->SetPosition(x, y, 0);
}

HRESULT ShakeEffectJob::Update() {
  if (clock_.GetState() == 0) {
    clock_.Set(0, 1);
    return S_OK;
  }
  const std::int32_t t = clock_.Get();
  // f eases from 1 to 0 over the decay time along the given curve; without a decay the amplitude
  // stays full.
  const double f = decay_ != 0 ? EaseFloat(decayCurve_, decay_, t, 1.0f, 0.0f) : 1.0;
  std::int32_t x = Offset(x_, edge_, t, f);
  std::int32_t y = Offset(y_, edge_, t, f);
  // A system action (the backlog, a dialog) runs over a still scene.
  IKScenario* scenario = scene_ ? scene_->Scenario() : nullptr;
  if (scenario && scenario->IsRequestRunning()) x = y = 0;
  Apply(x, y);
  if (duration_ != 0 && t > duration_) Detach();
  return S_OK;
}

HRESULT ShakeEffectJob::OnDetach() {
  if (target_ == kScreen) {
    if (IKDisplay* display = GetDisplay()) {
      std::int32_t w, h;
      ScreenSize(display, &w, &h);
      const KivoRect view = {0, 0, w, h};
      display->SetViewRect(&view);
    }
  } else if (CrossFadeLayerSprite* layer = scene_ ? scene_->FindLayer(target_.c_str()) : nullptr) {
    layer->SetPosition(0, 0, 0);
  }
  return AdvEffectJob::OnDetach();
}
