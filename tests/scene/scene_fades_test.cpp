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
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/runtime/jobs/job.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/frame_helpers.h"
#include "platform/png_file.h"
#include "tests/scene/effects_fixture.h"
#include "tests/support/test_files.h"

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

namespace {

// Frames with their colour bytes only (the alpha byte of a frame means nothing on screen).
using Picture = std::vector<std::uint32_t>;

Picture Pixels(IKBg* image) {
  std::int32_t w = 0, h = 0;
  image->GetSize(&w, &h);
  Picture out;
  out.reserve(static_cast<std::size_t>(w) * h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) out.push_back(image->GetRowTable()[y][x] & 0xFFFFFFu);
  return out;
}

// The frames between the first scene and the second: consecutive repeats, and the two scenes
// themselves at either end, left out.
std::vector<Picture> Between(const std::vector<Picture>& frames, const Picture& first, const Picture& second) {
  std::vector<Picture> out;
  for (const Picture& f : frames)
    if (f != first && f != second && (out.empty() || out.back() != f)) out.push_back(f);
  return out;
}

// Copies what the display shows into a list, once a frame.
class FrameRecorder final : public KivoJob {
 public:
  HRESULT Update() override {
    IKDisplay* display = GetDisplay();
    ref_ptr<IKBg> frame = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
    if (display && frame && frame->Create(1, 1, 0, 0) >= 0 && display->CopyFrame(frame.Get()) == S_OK)
      frames.push_back(Pixels(frame.Get()));
    return S_OK;
  }
  std::vector<Picture> frames;
};

}  // namespace

// An author previews a rule with fade-demo: a rule smaller than the screen, as a picture or as an
// "AMAP" file, must play as a page plays it (tiled, the page's default curve), not stretched.
TEST_F(AdvSceneFades, FadeDemoPlaysASmallRuleAsAPageDoes) {
  namespace fs = std::filesystem;
  constexpr int kRuleW = 97, kRuleH = 61;
  constexpr std::int32_t kMs = 300;
  const fs::path rules = data_.path() / "pic" / "rule";
  std::vector<std::uint32_t> grey(kRuleW * kRuleH);
  for (int y = 0; y < kRuleH; ++y)
    for (int x = 0; x < kRuleW; ++x) grey[y * kRuleW + x] = 0xFF000000u | ((x * 5 + y * 3) % 256) * 0x010101u;
  ASSERT_TRUE(plat::WritePng((rules / "small.png").c_str(), grey.data(), kRuleW, kRuleH, kRuleW * 4, false));
  // The same rule as an alpha map, written by the map's own Save.
  {
    const ref_ptr<IKBg> picture = LoadImage("pic/rule/small.png", 5);
    const ref_ptr<IKAlphaMap> map = KivoCreate<IKAlphaMap>(kivo_id::CLSID_KivoAlphaMap);
    ASSERT_TRUE(picture && map);
    ASSERT_EQ(map->FromImage(picture.Get()), S_OK);
    const ref_ptr<KivoMemStream> bytes(new KivoMemStream());
    ASSERT_EQ(map->Save(bytes.Get()), S_OK);
    std::string amap(bytes->GetSize(), '\0');
    bytes->Seek(0);
    bytes->Read(amap.data(), static_cast<std::uint32_t>(amap.size()));
    WriteWholeFile(rules / "small.amap", amap);
  }
  const ref_ptr<IKBg> oldScene = Gradient(800, 600), newScene = Checker(800, 600, 50);
  ASSERT_TRUE(oldScene && newScene);
  const fs::path oldPng = data_.path() / "old.png", newPng = data_.path() / "new.png";
  ASSERT_TRUE(plat::WritePng(oldPng.c_str(), oldScene->GetRowTable()[0], 800, 600, oldScene->GetPitch(), false));
  ASSERT_TRUE(plat::WritePng(newPng.c_str(), newScene->GetRowTable()[0], 800, 600, newScene->GetPitch(), false));
  const Picture first = Pixels(oldScene.Get()), second = Pixels(newScene.Get());

  for (const char* file : {"small.png", "small.amap"}) {
    SCOPED_TRACE(file);
    // The page's own path: the old scene captured, the new one built, the page's fade through the
    // rule with no settings of its own, each frame recorded.
    const ref_ptr<IKSpriteBg> scene = CreateSpriteBg();
    ASSERT_TRUE(scene);
    scene->SetImage(oldScene.Get());
    Root()->AddChild(scene.Get(), 0);
    Frames(2);
    BeginSceneFade();
    scene->SetImage(newScene.Get());
    const ref_ptr<FrameRecorder> recorder(new FrameRecorder());
    Root()->AddChild(recorder.Get(), -100);
    fades_->handed.clear();
    scene_->StartSceneFade(FadePage("cross", kMs, false, {{"file", (std::string("rule/") + file).c_str()}}).Get(), 0x2);
    Frames(2);
    recorder->Detach();
    scene->Detach();
    ASSERT_EQ(fades_->handed.size(), 1u);
    EXPECT_EQ(fades_->handed[0].kind, "rule");
    const std::vector<Picture> page = Between(recorder->frames, first, second);
    // Enough distinct steps that a stretched rule or another curve would show.
    ASSERT_GE(page.size(), 8u);

    const TempDir out;
    int code = -1;
    const std::string output = RunCommand(std::string("'") + KIVO_FADE_DEMO_TOOL + "' --type rule --duration " +
                                              std::to_string(kMs) + " --fps 60 --old '" + oldPng.string() +
                                              "' --new '" + newPng.string() + "' --rule '" + (rules / file).string() +
                                              "' '" + out.str() + "' 2>&1",
                                          &code);
    ASSERT_EQ(code, 0) << output;
    std::vector<Picture> demo;
    for (int n = 0;; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "rule-%04d.png", n);
      plat::PngPicture png;
      if (!plat::ReadPng((out.path() / name).c_str(), &png)) break;
      for (std::uint32_t& p : png.pixels) p &= 0xFFFFFFu;
      demo.push_back(std::move(png.pixels));
    }
    const std::vector<Picture> preview = Between(demo, first, second);
    ASSERT_EQ(preview.size(), page.size());
    for (std::size_t i = 0; i < page.size(); ++i) EXPECT_TRUE(preview[i] == page[i]) << "step " << i;
  }
}
