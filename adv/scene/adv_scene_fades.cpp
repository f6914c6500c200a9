// The scene fade of a page whose planes changed: the transition chosen by the page's
// "page_setting/scene_fade/..." settings and the player's screen effect, run by the display's
// scene fader, waiting or not.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "adv/scenario/number_text.h"
#include "adv/scene/adv_scene.h"
#include "engine/data/cdb_values.h"
#include "engine/graphics/image/cross_fade.h"
#include "engine/graphics/image/panel_fade.h"
#include "engine/graphics/image/rotate_fade.h"
#include "engine/graphics/image/shading_off_fade.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/stream_mng.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/frame_helpers.h"
#include "platform/sjis.h"

namespace {

// Durations by what changed, when the page gives none.
constexpr std::int32_t kPictureChangeMs = 1200;
constexpr std::int32_t kStandChangeMs = 500;
constexpr std::int32_t kOtherChangeMs = 1000;
// A shading-off started without waiting builds its blurred pictures over the next frames.
constexpr int kShadeOffNoWaitFrames = 3;

// A setting of the page's scene fade parameters; it counts only as a String.
std::string FadeParam(IKCDBNode* page, const char* key, const char* fallback) {
  const std::string path = std::string("page_setting/scene_fade/param/") + key;
  return CdbString(page, path.c_str(), fallback);
}

// |range| as the rule's soft edge: the ramp divides by it, so it stays within 1 ... 255.
std::int32_t Vagueness(std::int32_t range) {
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(range));
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(magnitude, 1, 255));
}

// A number among the page's scene fade parameters, or the default when it is not there.
std::int32_t NumberParam(IKCDBNode* page, const char* key, std::int32_t fallback) {
  return scenario_text::LeadingInt(FadeParam(page, key, std::to_string(fallback).c_str()).c_str());
}

ref_ptr<IKFaderPlugin> CrossFade(IKCDBNode* page) {
  const std::string file = FadeParam(page, "file", "");
  const std::int32_t trans = NumberParam(page, "trans", AdvScene::kDefaultFadeCurve);
  if (file.empty()) return ref_ptr<IKFaderPlugin>(new SfCrossFade(trans));
  const std::int32_t range = NumberParam(page, "range", AdvScene::kDefaultRuleRange);
  const std::string path = "pic/" + file;
  if (ref_ptr<IKFaderPlugin> rule = AdvScene::OpenRuleFade(path.c_str(), Vagueness(range), range < 0, trans)) return rule;
  return ref_ptr<IKFaderPlugin>(new SfCrossFade(kSceneFadeCurve));
}

std::int32_t ShadeOffMode(const std::string& type) {
  const char c = type.empty() ? '\0' : type[0];
  if (c == 'n' || c == 'N') return 0;
  if (c == 'r' || c == 'R') return 1;
  return 2;
}

}  // namespace

HRESULT AdvScene::StartSceneFade(IKCDBNode* page, std::int32_t mask) {
  const std::string type = CdbString(page, "page_setting/scene_fade/type", "");
  const bool wait = CdbLong(page, "page_setting/scene_fade/nonwait", 0) == 0;
  std::int32_t time = CdbLong(page, "page_setting/scene_fade/time", 0);
  if (time == 0)
    time = (mask & (kPlaneCg | kPlaneBg)) ? kPictureChangeMs : (mask & kPlaneStand) ? kStandChangeMs : kOtherChangeMs;

  IKCDBNode* config = scenario_ ? scenario_->GetGlobalCDB() : nullptr;
  const std::string effect = CdbString(config, "config/screen/screen_effect", "");
  if (effect == "none") {
    // The instant fade always waits, so that its effector has left the tree before the page's
    // own transition is handed over: that one then finds no capture and shows nothing.
    const ref_ptr<SfCrossFade> instant(new SfCrossFade(kSceneFadeCurve));
    PlaySceneFade(instant.Get(), 0, true);
  } else if (effect == "high") {
    time /= 2;
  }

  ref_ptr<IKFaderPlugin> plugin;
  bool shadeOff = false;
  if (type == "cross") {
    plugin = CrossFade(page);
  } else if (type == "shadeoff") {
    shadeOff = true;
    const bool flush = sjis::EqualsNoCase(FadeParam(page, "flush", "false"), "true");
    plugin = ref_ptr<IKFaderPlugin>(new SfShadingOffFade(ShadeOffMode(FadeParam(page, "type", "normal")), flush));
  } else if (type == "rotate") {
    plugin = ref_ptr<IKFaderPlugin>(new SfRotateFade());
  } else if (type == "panel") {
    plugin = ref_ptr<IKFaderPlugin>(new SfPanelFade(scenario_text::LeadingInt(FadeParam(page, "type", "0").c_str())));
  } else {
    plugin = ref_ptr<IKFaderPlugin>(new SfCrossFade(kSceneFadeCurve));
  }
  PlaySceneFade(plugin.Get(), time, wait);
  if (!wait && shadeOff)
    for (int i = 0; i < kShadeOffNoWaitFrames; ++i) StepFrame();
  return S_OK;
}

void AdvScene::PlaySceneFade(IKFaderPlugin* plugin, std::int32_t ms, bool wait) {
  if (wait)
    RunSceneFade(plugin, ms);
  else
    StartSceneFadeNoWait(plugin, ms);
}

void AdvScene::StartSceneFadeNoWait(IKFaderPlugin* plugin, std::int32_t ms) {
  StepFrame();
  IKDisplay* display = GetDisplay();
  if (IKSceneFader* fader = display ? display->GetSceneFader() : nullptr) fader->Start(plugin, ms);
  StepFrame();
}

ref_ptr<IKFaderPlugin> AdvScene::OpenRuleFade(const char* path, std::int32_t vagueness, bool reverse,
                                              std::int32_t curve) {
  if (const ref_ptr<IKAlphaMap> rule = OpenAlphaMap(path))
    return ref_ptr<IKFaderPlugin>(new SfCrossFade(rule.Get(), vagueness, reverse, nullptr, curve));
  if (const ref_ptr<IKBg> picture = LoadImage(path, 5))
    return ref_ptr<IKFaderPlugin>(new SfCrossFade(picture.Get(), vagueness, reverse, nullptr, curve));
  return ref_ptr<IKFaderPlugin>();
}

ref_ptr<IKAlphaMap> AdvScene::OpenAlphaMap(const char* path) {
  ref_ptr<IKAlphaMap> map = KivoCreate<IKAlphaMap>(kivo_id::CLSID_KivoAlphaMap);
  IKStreamMng* streams = GetStreamMng();
  if (!map || !streams || !path) return ref_ptr<IKAlphaMap>();
  IKStream* raw = nullptr;
  if (streams->Open(path, &raw) < 0 || !raw) return ref_ptr<IKAlphaMap>();
  const ref_ptr<IKStream> stream = ref_ptr<IKStream>::Adopt(raw);
  if (map->Load(stream.Get()) < 0) return ref_ptr<IKAlphaMap>();
  return map;
}
