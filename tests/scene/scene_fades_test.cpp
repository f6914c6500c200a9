// Scene fades: which transition reaches the display's real fader, for how long, and how many
// frames pass until the fader is idle, for the page settings and the player's screen effect.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <typeinfo>

#include "engine/data/cdb_node.h"
#include "engine/data/mem_stream.h"
#include "engine/graphics/image/cross_fade.h"
#include "engine/graphics/image/panel_fade.h"
#include "engine/graphics/image/rotate_fade.h"
#include "engine/graphics/image/shading_off_fade.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/frame_helpers.h"
#include "tests/scene/effects_fixture.h"

namespace {

// What one hand-over to the fader carried.
struct Handed {
  std::string kind;  // "cross", "rule", "shadeoff", "panel", "rotate"
  std::int32_t ms = 0;
  bool wait = true;
  std::int32_t detail = 0;  // curve (cross), vagueness (rule), mode (shadeoff), order (panel)
  bool inverted = false;    // rule, or shading-off flush
  std::int32_t ruleWidth = 0;

  bool operator==(const Handed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Handed& h) {
  return os << h.kind << " " << h.ms << (h.wait ? " wait" : " nowait") << " d" << h.detail << (h.inverted ? " inv" : "")
            << " w" << h.ruleWidth;
}

Handed Describe(IKFaderPlugin* plugin, std::int32_t ms, bool wait) {
  Handed h;
  h.ms = ms;
  h.wait = wait;
  if (auto* cross = dynamic_cast<SfCrossFade*>(plugin)) {
    if (IKAlphaMap* rule = cross->SourceRule()) {
      h.kind = "rule";
      h.detail = cross->Vagueness();
      h.inverted = cross->Inverted();
      h.ruleWidth = static_cast<std::int32_t>(rule->GetSizePtr()[0]);
    } else {
      h.kind = "cross";
      h.detail = cross->Curve();
    }
  } else if (auto* shade = dynamic_cast<SfShadingOffFade*>(plugin)) {
    h.kind = "shadeoff";
    h.detail = shade->Mode();
    h.inverted = shade->Flush();
  } else if (auto* panel = dynamic_cast<SfPanelFade*>(plugin)) {
    h.kind = "panel";
    h.detail = panel->Pattern();
  } else if (dynamic_cast<SfRotateFade*>(plugin)) {
    h.kind = "rotate";
  }
  return h;
}

// The presenter with every hand-over to the fader written down before it is made.
class FadeScene final : public AdvScene {
 public:
  std::vector<Handed> handed;

 protected:
  void PlaySceneFade(IKFaderPlugin* plugin, std::int32_t ms, bool wait) override {
    handed.push_back(Describe(plugin, ms, wait));
    AdvScene::PlaySceneFade(plugin, ms, wait);
  }
};

Handed Cross(std::int32_t ms, std::int32_t curve = 4, bool wait = true) { return {"cross", ms, wait, curve}; }

}  // namespace

class AdvSceneFades : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    if (HasFatalFailure()) return;
    // Rules: a 64 x 48 "AMAP" file, a picture, and a file that is neither.
    namespace fs = std::filesystem;
    fs::create_directories(data_.path() / "pic" / "rule");
    const ref_ptr<IKAlphaMap> map = KivoCreate<IKAlphaMap>(kivo_id::CLSID_KivoAlphaMap);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->Create(64, 48), S_OK);
    for (std::uint32_t y = 0; y < 48; ++y)
      for (std::uint32_t x = 0; x < 64; ++x) map->GetBits()[y * map->GetPitch() + x] = static_cast<std::uint8_t>(x * 4);
    const ref_ptr<KivoMemStream> bytes(new KivoMemStream());
    ASSERT_EQ(map->Save(bytes.Get()), S_OK);
    std::string amap(bytes->GetSize(), '\0');
    bytes->Seek(0);
    bytes->Read(amap.data(), static_cast<std::uint32_t>(amap.size()));
    std::ofstream(data_.path() / "pic" / "rule" / "r01.amap", std::ios::binary) << amap;
    std::vector<std::uint32_t> grey(32 * 24);
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = 0xFF000000u | static_cast<std::uint32_t>(i % 32) * 0x080808u;
    WriteLyr(data_.str() + "/pic/rule/r02.lyr", grey, 32, 24, "");
    std::ofstream(data_.path() / "pic" / "rule" / "bad.dat", std::ios::binary) << "neither a map nor a picture";

    fades_ = ref_ptr<FadeScene>(new FadeScene());
    UseScene(ref_ptr<AdvScene>(fades_.Get()));
  }
  void TearDown() override {
    fades_.Release();
    EffectsTest::TearDown();
  }

  // A page with the fade settings given as key/value Strings (Longs for time and nonwait).
  static ref_ptr<IKCDBNode> FadePage(const std::string& type, std::int32_t time, bool nonwait, Params params) {
    ref_ptr<IKCDBNode> page = CreateCDBNode();
    if (!type.empty()) page->GetOrCreateString("page_setting/scene_fade/type")->Set(type.c_str());
    page->GetOrCreateLong("page_setting/scene_fade/time")->Set(time);
    page->GetOrCreateLong("page_setting/scene_fade/nonwait")->Set(nonwait ? 1 : 0);
    for (const auto& [key, value] : params)
      page->GetOrCreateString((std::string("page_setting/scene_fade/param/") + key).c_str())->Set(value);
    return page;
  }

  IKSceneFader* Fader() { return Display()->GetSceneFader(); }

  // Captures, runs the fade and answers the frames it took.
  int Fade(IKCDBNode* page, std::int32_t mask) {
    fades_->handed.clear();
    BeginSceneFade();
    const int before = FrameCount();
    EXPECT_EQ(scene_->StartSceneFade(page, mask), S_OK);
    return FrameCount() - before;
  }

  ref_ptr<FadeScene> fades_;
};

TEST_F(AdvSceneFades, TransitionAndDurationByPageAndMask) {
  struct Row {
    const char* what;
    std::string type;
    std::int32_t time;
    Params params;
    std::int32_t mask;
    Handed handed;
  };
  const Row rows[] = {
      {"background changed", "", 0, {}, 0x2, Cross(1200)},
      {"CG changed", "cross", 0, {}, 0x1, Cross(1200, 1)},
      {"a stand changed", "", 0, {}, 0x4, Cross(500)},
      {"a stand and the background", "", 0, {}, 0x6, Cross(1200)},
      {"only the window", "", 0, {}, 0x8, Cross(1000)},
      {"only the overlay", "", 0, {}, 0x10, Cross(1000)},
      {"a time of its own", "cross", 900, {{"trans", "2"}}, 0x2, Cross(900, 2)},
      {"trans 4 without a file: the game's own fade", "cross", 300, {{"trans", "4"}}, 0x2, Cross(300, 4)},
      {"an unknown type", "wipe", 300, {{"trans", "2"}}, 0x2, Cross(300, 4)},
      {"an alpha-map rule", "cross", 300, {{"file", "rule/r01.amap"}, {"range", "-16"}, {"trans", "4"}}, 0x2,
       {"rule", 300, true, 16, true, 64}},
      {"a picture rule, default range", "cross", 300, {{"file", "rule/r02.lyr"}}, 0x2, {"rule", 300, true, 32, false, 32}},
      {"range -3", "cross", 300, {{"file", "rule/r01.amap"}, {"range", "-3"}}, 0x2, {"rule", 300, true, 3, true, 64}},
      {"range 0 is kept above 0", "cross", 300, {{"file", "rule/r01.amap"}, {"range", "0"}}, 0x2,
       {"rule", 300, true, 1, false, 64}},
      {"range 256 stays a byte", "cross", 300, {{"file", "rule/r01.amap"}, {"range", "256"}}, 0x2,
       {"rule", 300, true, 255, false, 64}},
      {"range -512", "cross", 300, {{"file", "rule/r01.amap"}, {"range", "-512"}}, 0x2, {"rule", 300, true, 255, true, 64}},
      {"a rule that is neither", "cross", 300, {{"file", "rule/bad.dat"}, {"trans", "1"}}, 0x2, Cross(300, 4)},
      {"shadeoff default", "shadeoff", 300, {}, 0x2, {"shadeoff", 300, true, 0, false}},
      {"shadeoff r with flush", "shadeoff", 300, {{"type", "r"}, {"flush", "TRUE"}}, 0x2, {"shadeoff", 300, true, 1, true}},
      {"shadeoff R", "shadeoff", 300, {{"type", "Rev"}}, 0x2, {"shadeoff", 300, true, 1, false}},
      {"shadeoff N", "shadeoff", 300, {{"type", "N"}, {"flush", "yes"}}, 0x2, {"shadeoff", 300, true, 0, false}},
      {"shadeoff other", "shadeoff", 300, {{"type", "x"}}, 0x2, {"shadeoff", 300, true, 2, false}},
      {"panel 2", "panel", 300, {{"type", "2"}}, 0x2, {"panel", 300, true, 2}},
      {"panel not a number", "panel", 300, {{"type", "abc"}}, 0x2, {"panel", 300, true, 0}},
      {"rotate", "rotate", 800, {}, 0x4, {"rotate", 800, true, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const ref_ptr<IKCDBNode> page = FadePage(r.type, r.time, false, r.params);
    const int frames = Fade(page.Get(), r.mask);
    EXPECT_EQ(fades_->handed, std::vector<Handed>{r.handed});
    EXPECT_FALSE(Fader()->IsBusy());
    // A frame of 16 ms, and the capture's and the fader's own start and end frames.
    EXPECT_GE(frames, r.handed.ms / 16 + 2);
    EXPECT_LE(frames, r.handed.ms / 16 + 8);
  }
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(AdvSceneFades, ScreenEffectHighHalvesAndNoneChangesAtOnce) {
  global_->GetOrCreateString("config/screen/screen_effect")->Set("high");
  Fade(FadePage("", 0, false, {}).Get(), 0x2);
  EXPECT_EQ(fades_->handed, std::vector<Handed>{Cross(600)});
  Fade(FadePage("rotate", 701, false, {}).Get(), 0x2);
  EXPECT_EQ(fades_->handed, (std::vector<Handed>{{"rotate", 350, true, 0}}));

  global_->GetOrCreateString("config/screen/screen_effect")->Set("none");
  const int frames = Fade(FadePage("panel", 1000, false, {{"type", "2"}}).Get(), 0x2);
  EXPECT_EQ(fades_->handed, (std::vector<Handed>{Cross(0), {"panel", 1000, true, 2}}));
  EXPECT_FALSE(Fader()->IsBusy());
  // The instant fade's frames and the page's two: its transition finds no capture.
  EXPECT_LE(frames, 8);
  // Not waiting: the instant fade still waits, the page's transition does not run either.
  const int nowait = Fade(FadePage("cross", 1000, true, {}).Get(), 0x2);
  EXPECT_EQ(fades_->handed, (std::vector<Handed>{Cross(0), Cross(1000, 1, false)}));
  EXPECT_FALSE(Fader()->IsBusy());
  EXPECT_LE(nowait, 8);
}

TEST_F(AdvSceneFades, NonWaitReturnsAfterTwoFramesWhileTheTransitionRuns) {
  struct Row {
    const char* type;
    int frames;
  };
  for (const Row& r : {Row{"cross", 2}, Row{"panel", 2}, Row{"rotate", 2}, Row{"shadeoff", 5}}) {
    SCOPED_TRACE(r.type);
    EXPECT_EQ(Fade(FadePage(r.type, 1000, true, {}).Get(), 0x2), r.frames);
    ASSERT_EQ(fades_->handed.size(), 1u);
    EXPECT_FALSE(fades_->handed[0].wait);
    EXPECT_TRUE(Fader()->IsBusy());
    EXPECT_TRUE(RunUntil([&] { return !Fader()->IsBusy(); }, 1000 / 16 + 5));
  }
}
