/*
 * Holds the shared frame-stepping fades, picture loading, the font factory and the lent
 * interpreter pointer. A screen change calls BeginSceneFade, then RunSceneFade or RunCrossFade;
 * both step frames around each call to the fader.
 */
#include "game/shell/frame_helpers.h"

#include <cmath>

#include "engine/graphics/image/cross_fade.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"

namespace {

// Lent: the game application owns the interpreter and clears this before releasing it.
IKScenario* g_advEngine = nullptr;

IKSceneFader* Fader() {
  IKDisplay* display = GetDisplay();
  return display ? display->GetSceneFader() : nullptr;
}

// NaN becomes 0 and values out of range saturate, because converting them to int directly would be
// undefined.
std::int32_t Truncate(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

}  // namespace

void BeginSceneFade() {
  // The frame before Begin lets the last drawing reach the screen; the frame after lets the fader
  // take hold.
  StepFrame();
  if (IKSceneFader* fader = Fader()) fader->Begin();
  StepFrame();
}

void RunSceneFade(IKFaderPlugin* plugin, std::int32_t durationMs) {
  StepFrame();
  IKSceneFader* fader = Fader();
  if (fader) fader->Start(plugin, durationMs);
  StepFrame();
  // The fader is looked up again each frame: a frame may replace the display's services.
  while ((fader = Fader()) && fader->IsBusy()) StepFrame();
}

void RunCrossFade(std::int32_t durationMs) {
  // This reference keeps the fade alive through RunSceneFade; it is released when the function
  // returns.
  ref_ptr<SfCrossFade> fade(new SfCrossFade(kSceneFadeCurve));
  RunSceneFade(fade.Get(), durationMs);
}

ref_ptr<IKBg> LoadImage(const char* path, std::int32_t mode) {
  ref_ptr<IKBg> image;
  IKBgMng* mng = GetBgMng();
  if (!mng || !path) return image;
  IKBg* loaded = nullptr;
  // A failed load or a null result gives an empty picture; Adopt takes over the loaded reference.
  if (mng->Load(path, &loaded, mode) >= 0 && loaded) image = ref_ptr<IKBg>::Adopt(loaded);
  return image;
}

ref_ptr<IKFont> CreateFont() { return KivoCreate<IKFont>(kivo_id::CLSID_KivoFont); }

IKScenario* GetAdvEngine() { return g_advEngine; }

// Not reference-counted: the caller must clear this before the interpreter is released.
void SetAdvEngine(IKScenario* engine) { g_advEngine = engine; }

KivoPoint FloatPoint::ToPoint() const { return KivoPoint{Truncate(x), Truncate(y)}; }
