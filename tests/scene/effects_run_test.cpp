// The real interpreter plays the sample label "effects" through the test scene's fader path:
// every transition type at its half-way frame, the screen shake's view rectangle frame by frame,
// the waits under the skip key, the macro page and the page after it, and the sound calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "engine/data/cdb_values.h"
#include "engine/runtime/object/accessors.h"
#include "platform/clock.h"
#include "engine/interfaces/display.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/jobs/job.h"
#include "engine/runtime/object/accessors.h"
#include "game/shell/frame_helpers.h"
#include "platform/event_injection.h"
#include "tests/scene/adv_run.h"
#include "tests/support/recording_sound.h"

namespace {

constexpr std::uint32_t kFrameMs = 16;

// Writes down the display's view rectangle every frame.
class ViewProbe final : public KivoJob {
 public:
  HRESULT Update() override {
    KivoRect r{};
    if (IKDisplay* display = GetDisplay()) display->GetViewRect(&r);
    rects.push_back(r);
    return S_OK;
  }
  std::vector<KivoRect> rects;
};

bool Full(const KivoRect& r) { return r.x0 == 0 && r.y0 == 0 && r.x1 == 800 && r.y1 == 600; }

}  // namespace

class AdvEffectsRun : public AdvRunTest {
 protected:
  void SetUp() override {
    AdvRunTest::SetUp();
    if (HasFatalFailure()) return;
    scene_->effects = true;
  }
};

TEST_F(AdvEffectsRun, EffectsLabelThroughTheFaderPath) {
  RecordingSound sound;
  sound.Install();
  // Page texts name the golden of the transition each page starts.
  const std::map<std::string, std::string> goldens = {
      {"ただのクロスフェード。", "cross"},          {"アルファマップのルール。", "rule_amap"},
      {"絵のルール。", "rule_picture"},             {"どちらでもないルール。", "rule_fallback"},
      {"ぼかしが晴れる。", "shadeoff_r"},           {"ぼけて消える。", "shadeoff_n"},
      {"パネルが回る。", "panel_2"},                {"回って現れる。", "rotate"},
  };
  std::string pageText;  // the text of the page whose planes are being built
  std::vector<std::string> fadeLog;
  scene_->onFade = [&](IKFaderPlugin* plugin, std::int32_t ms, bool wait) {
    fadeLog.push_back(std::to_string(ms) + (wait ? "" : " nowait"));
    if (!wait) {
      scene_->StartSceneFadeNoWait(plugin, ms);
      return;
    }
    IKSceneFader* fader = GetDisplay()->GetSceneFader();
    StepFrame();
    fader->Start(plugin, ms);
    StepFrame();
    const auto golden = goldens.find(pageText);
    for (std::uint32_t t = kFrameMs; fader->IsBusy(); t += kFrameMs) {
      if (golden != goldens.end() && t == ms / 2 / kFrameMs * kFrameMs) ExpectFrame("adv/fades/" + golden->second);
      StepFrame();
    }
  };
  // The page's text is known before its planes: the effect lines run first, and the fade.
  const ref_ptr<ViewProbe> probe(new ViewProbe());
  GetRootJob()->AddChild(probe.Get(), 0);
  std::map<std::string, std::uint32_t> shownAt;
  std::map<std::string, std::size_t> probeAt;
  std::int32_t settingsHide = 0, settingsVolume = 0, settingsFadeOut = 0, afterMacroBg = -1;
  scene_->onPage = [&](IKCDBNode* page) {
    const std::string text = CdbString(page, "text/text", "");
    shownAt[text] = plat::TimeMs();
    probeAt[text] = probe->rects.size();
    if (text == "設定の頁。") {
      settingsHide = CdbLong(page, "page_setting/window/hide");
      settingsVolume = CdbLong(page, "page_setting/voice_setting/volume");
      settingsFadeOut = CdbLong(page, "page_setting/music_fade/fadeout_time");
    }
    if (text == "マクロのあとの頁。") afterMacroBg = CdbLong(page, "plane/bg/no", -1);
    if (text == "ジョリンが震える。") ExpectFrame("adv/fades/shake_st0");
    // The skip key is held over the two waiting pages.
    if (text == "震えが止まる。") plat::InjectKey(17, true);
    if (text == "待つ頁。") {
      EXPECT_EQ(scene_->masks.back(), 0);
    }
    if (text == "飛ばせない待ち。") plat::InjectKey(17, false);
  };
  // The text of the next page is what the scenario's page node holds while its lines run.
  scene_->onFade = [inner = scene_->onFade, &pageText, this](IKFaderPlugin* p, std::int32_t ms, bool wait) {
    pageText = CdbString(scenario_->GetPageNode(), "text/text", "");
    inner(p, ms, wait);
  };

  ASSERT_EQ(Run("effects"), S_OK);
  probe->Detach();

  // Every page, the macro's among them, in order.
  const std::vector<std::string>& texts = scene_->texts;
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(texts.end() - 4, texts.end()),
            (std::vector<std::string>{"設定の頁。", "a――bが夜空を走った。", "マクロのあとの頁。", "おしまい。"}));
  EXPECT_EQ(settingsHide, 1);
  EXPECT_EQ(settingsVolume, -1000);
  EXPECT_EQ(settingsFadeOut, 1500);
  EXPECT_EQ(afterMacroBg, 1);

  // The screen shake: a view of the screen's size moved by at most the amplitudes, for its 300 ms
  // (the decay shortens the 500), then the whole screen again.
  const std::size_t from = probeAt.at("雨がやむ。"), to = probeAt.at("画面が揺れる。");
  int moved = 0;
  for (std::size_t i = from; i < to; ++i) {
    const KivoRect& r = probe->rects[i];
    EXPECT_EQ(r.x1 - r.x0, 800);
    EXPECT_EQ(r.y1 - r.y0, 600);
    EXPECT_LE(std::abs(r.x0), 8);
    EXPECT_LE(std::abs(r.y0), 4);
    if (!Full(r)) ++moved;
  }
  EXPECT_GE(moved, 10);
  EXPECT_LE(moved, 300 / 16 + 2);
  EXPECT_TRUE(Full(probe->rects[to]));
  EXPECT_TRUE(Full(probe->rects.back()));

  // The skip key cuts the plain wait short but not the one that may not be skipped.
  EXPECT_LT(shownAt.at("待つ頁。") - shownAt.at("震えが止まる。"), 300u);
  EXPECT_GE(shownAt.at("飛ばせない待ち。") - shownAt.at("待つ頁。"), 1000u);

  // Sounds: the one-shot, the knock and its restart, the rain; each continual one stopped.
  EXPECT_EQ(sound.Texts("se.Play"), (std::vector<std::string>{"se.Play se/door.wav 0", "se.Play se/door.wav 0",
                                                              "se.Play se/door.wav 0", "se.Play se/rain.wav 1"}));
  std::vector<std::string> stops = sound.Texts("se.Stop");
  std::sort(stops.begin(), stops.end());
  EXPECT_EQ(stops, (std::vector<std::string>{"se.Stop 2", "se.Stop 3", "se.Stop 4"}));
  EXPECT_EQ(sound.Texts("se.SetSoundLevel 1"), std::vector<std::string>{"se.SetSoundLevel 1 -500"});
  EXPECT_EQ(sound.Texts("se.SetSoundLevel 4").front(), "se.SetSoundLevel 4 -3000");

  // Every waiting transition ran, the non-waiting one was handed over without a wait.
  EXPECT_NE(std::find(fadeLog.begin(), fadeLog.end(), "800 nowait"), fadeLog.end());
  EXPECT_TRUE(boxes_.empty());
}
