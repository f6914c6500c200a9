// fade-demo: plays one scene transition through the real modules (module/ beside the program)
// with the scene fader on a fake clock, and writes every frame as OUTDIR/<type>-<frame>.png.
// Without pictures it makes two 800 x 600 scenes and a radial rule. A rule file is read as the
// page presenter reads one ("AMAP" or a picture, tiled from (0, 0) when smaller than the screen);
// the scenes given as PNG files are stretched to the screen.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "adv/scene/adv_scene.h"
#include "engine/engine_classes.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/image/cross_fade.h"
#include "engine/graphics/image/panel_fade.h"
#include "engine/graphics/image/rotate_fade.h"
#include "engine/graphics/image/shading_off_fade.h"
#include "engine/interfaces/bg_mng.h"
#include "engine/interfaces/counter.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/window.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/singleton.h"
#include "game/shell/frame_helpers.h"
#include "platform/clock.h"
#include "platform/png_file.h"
#include "platform/process.h"
#include "platform/text_codec.h"
#include "platform/window.h"
#include "tools/common/command_line.h"
#include "tools/common/tool_stage.h"

namespace {

// Scenes, the rule and every written frame use the stage size of 800 by 600.
constexpr int kW = ToolStage::kWidth, kH = ToolStage::kHeight;

const tool_cli::Usage kUsage{
    "fade-demo",
    "usage: fade-demo --type cross|rule|shadeoff|panel|rotate [--mode N] [--pattern N] [--duration MS] [--fps N] "
    "[--old FILE --new FILE] [--rule FILE] OUTDIR\n"
    "  plays the transition between two scenes (generated unless PNG files are given) and writes\n"
    "  every frame as OUTDIR/<type>-<frame>.png\n"};

// Parsed options with their defaults. Mode, pattern, duration and fps are kept as long until they
// are handed to the fades.
struct Options {
  std::string type, oldFile, newFile, ruleFile, outDir;
  long mode = 0, pattern = 0, duration = 1000, fps = 30;
};

// Accepts a whole-string decimal within [lo, hi]: "30" passes, while "30x", "" or an out-of-range
// value fail. On failure *out is left unchanged.
bool Number(const char* text, long lo, long hi, long* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Empty answer: fine; otherwise what is wrong.
std::string Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    // Any word longer than "--" that starts with "--" and is last on the line is refused here,
    // before it is known to be an option. This guarantees that the argv[++i] below always has a
    // value, and it means a trailing unknown "--x" is reported as needing a value.
    if (a.size() > 2 && a.compare(0, 2, "--") == 0 && !hasValue) return a + " needs a value";
    if (a == "--type") o->type = argv[++i];
    else if (a == "--old") o->oldFile = argv[++i];
    else if (a == "--new") o->newFile = argv[++i];
    else if (a == "--rule") o->ruleFile = argv[++i];
    else if (a == "--mode") { if (!Number(argv[++i], 0, 2, &o->mode)) return "--mode is 0, 1 or 2"; }
    else if (a == "--pattern") { if (!Number(argv[++i], -1000, 1000, &o->pattern)) return "--pattern is not a number"; }
    else if (a == "--duration") { if (!Number(argv[++i], 0, 60000, &o->duration)) return "--duration is 0 ... 60000 ms"; }
    else if (a == "--fps") { if (!Number(argv[++i], 1, 240, &o->fps)) return "--fps is 1 ... 240"; }
    else if (a.compare(0, 1, "-") == 0) return "unknown option " + a;
    else if (o->outDir.empty()) o->outDir = a;
    else return "more than one OUTDIR";
  }
  // --type has no default, so a command line without it fails here.
  if (o->type != "cross" && o->type != "rule" && o->type != "shadeoff" && o->type != "panel" && o->type != "rotate")
    return "--type is cross, rule, shadeoff, panel or rotate";
  if (o->outDir.empty()) return "no OUTDIR";
  // Giving only one of --old and --new is refused; giving both or neither is fine.
  if (o->oldFile.empty() != o->newFile.empty()) return "--old and --new go together";
  return std::string();
}

// Makes a screen-sized image with the given alpha mode and fills it from pixel(x, y). Returns an
// empty reference when the image cannot be made.
template <class F>
ref_ptr<IKBg> Generated(std::uint8_t alpha, F pixel) {
  ref_ptr<IKBg> image = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  if (!image || image->Create(kW, kH, alpha, 0) < 0) return ref_ptr<IKBg>();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) image->GetRowTable()[y][x] = pixel(x, y);
  return image;
}

// Colour bars over a gradient.
ref_ptr<IKBg> OldScene() {
  const std::uint32_t bars[7] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF};
  return Generated(0, [&](int x, int y) {
    // Rows 200 to 399 show seven bars; x * 7 / kW maps 0..799 onto 0..6, so x = 400 gives bar 3.
    if (y >= 200 && y < 400) return bars[x * 7 / kW];
    // Outside the band, red rises with x, green rises with y, and blue stays at 0x40; (400, 300)
    // gives 0x7F7F40.
    return static_cast<std::uint32_t>((x * 255 / kW) << 16 | (y * 255 / kH) << 8 | 0x40);
  });
}

// A checker with three soft discs mixed in.
ref_ptr<IKBg> NewScene() {
  // With r = 200, the discs are centred at (200, 200), (600, 200) and (400, 400), each with radius
  // 200.
  const int r = kH / 3;
  const int centres[3][2] = {{r, r}, {kW - r, r}, {kW / 2, kH - r}};
  const std::uint32_t colours[3] = {0xFF2020, 0x20FF20, 0x2020FF};
  return Generated(0, [&](int x, int y) {
    std::uint32_t c = ((x / 50 + y / 50) % 2) ? 0x303030u : 0xC0C0C0u;
    for (int i = 0; i < 3; ++i) {
      const int dx = x - centres[i][0], dy = y - centres[i][1];
      const int d2 = dx * dx + dy * dy;
      if (d2 >= r * r) continue;
      // Alpha falls linearly with the squared distance: 255 at the centre, and d2 = 20000 gives
      // 255 - 127 = 128.
      const std::uint32_t a = static_cast<std::uint32_t>(255 - 255 * d2 / (r * r));
      std::uint32_t out = 0;
      // Each channel is blended on its own, and c carries over, so a later disc is mixed over the
      // result of the earlier ones.
      for (int s : {0, 8, 16}) {
        const std::uint32_t fg = (colours[i] >> s) & 0xFF, bg = (c >> s) & 0xFF;
        out |= ((fg * a + bg * (255 - a)) / 255) << s;
      }
      c = out;
    }
    return c;
  });
}

// A PNG stretched to the screen.
ref_ptr<IKBg> FromPng(const std::string& path) {
  plat::PngPicture png;
  if (!plat::ReadPng(path.c_str(), &png) || png.width <= 0 || png.height <= 0) return ref_ptr<IKBg>();
  ref_ptr<IKBg> picture = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg), screen = Generated(0, [](int, int) { return 0u; });
  if (!picture || !screen || picture->Create(png.width, png.height, 0, 0) < 0) return ref_ptr<IKBg>();
  // Rows in png.pixels are width elements apart, and 4 bytes are copied for each pixel.
  for (int y = 0; y < png.height; ++y)
    std::memcpy(picture->GetRowTable()[y], png.pixels.data() + static_cast<std::size_t>(y) * png.width,
                static_cast<std::size_t>(png.width) * 4);
  const KivoSize size{kW, kH};
  // Stretching to kW x kH makes every scene screen-sized whatever the size of the PNG; screen
  // starts out black.
  screen->Blt(picture.Get(), 0, 0, 255, nullptr, &size, nullptr);
  return screen;
}

// Chooses the fader plugin from --type. A type that reaches the end is "rule", because Parse
// allows only five types. Mode is used only by shadeoff and pattern only by panel.
ref_ptr<IKFaderPlugin> MakeFade(const Options& o) {
  if (o.type == "cross") return ref_ptr<IKFaderPlugin>(new SfCrossFade(kSceneFadeCurve));
  if (o.type == "shadeoff") return ref_ptr<IKFaderPlugin>(new SfShadingOffFade(static_cast<std::int32_t>(o.mode), false));
  if (o.type == "panel") return ref_ptr<IKFaderPlugin>(new SfPanelFade(static_cast<std::int32_t>(o.pattern)));
  if (o.type == "rotate") return ref_ptr<IKFaderPlugin>(new SfRotateFade());
  // A rule fade as a page plays one without settings of its own: the rule read as the presenter
  // reads it ("AMAP" or a picture, a smaller one tiled), the default curve and soft edge.
  if (!o.ruleFile.empty())
    return AdvScene::OpenRuleFade(plat::Utf8ToCp932(o.ruleFile).c_str(), AdvScene::kDefaultRuleRange, false,
                                  AdvScene::kDefaultFadeCurve);
  // Without a rule file, a radial rule is generated: 255 at the centre (400, 300) falling to 0 at
  // the corners, where the distance equals maxR = 500.
  ref_ptr<IKBg> rule = Generated(0, [](int x, int y) {
    const double maxR = std::hypot(kW / 2.0, kH / 2.0);
    const auto v = static_cast<std::uint32_t>(255.0 * (1.0 - std::hypot(x - kW / 2.0, y - kH / 2.0) / maxR));
    return v << 16 | v << 8 | v;
  });
  if (!rule) return ref_ptr<IKFaderPlugin>();
  return ref_ptr<IKFaderPlugin>(
      new SfCrossFade(rule.Get(), AdvScene::kDefaultRuleRange, false, nullptr, AdvScene::kDefaultFadeCurve));
}


// Opens the stage and builds both scenes and the fade, then shows the old scene. The scene fader
// is begun on it, the sprite is switched to the new scene, and the fade is run while each frame is
// copied out and written as a PNG.
int Play(const Options& o) {
  ToolStage stage;
  if (!stage.Open("fade-demo", plat::ExecutableDir() + "/module/", false)) {
    stage.Close();
    return 1;
  }
  // The image manager the game publishes: a rule that is no alpha map is loaded as a picture.
  ref_ptr<IKBgMng> pictures = KivoCreate<IKBgMng>(kivo_id::CLSID_KivoBgMng);
  // The manager is published before MakeFade runs below. If creating it fails, that is not an
  // error by itself.
  if (pictures) GetInterfaceMng()->SetInstance(kivo_id::IID_BgMng, pictures.Get());
  ref_ptr<IKBg> oldScene = o.oldFile.empty() ? OldScene() : FromPng(o.oldFile);
  ref_ptr<IKBg> newScene = o.newFile.empty() ? NewScene() : FromPng(o.newFile);
  ref_ptr<IKFaderPlugin> fade = MakeFade(o);
  ref_ptr<IKSpriteBg> bg = CreateSpriteBg();
  ref_ptr<IKBg> frame = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  IKSceneFader* fader = stage.Display()->GetSceneFader();
  int status = 0;
  if (!oldScene || !newScene) {
    std::fprintf(stderr, "fade-demo: a picture could not be read\n");
    status = 1;
  } else if (!fade) {
    std::fprintf(stderr, "fade-demo: the rule %s opens neither as an alpha map nor as a picture\n", o.ruleFile.c_str());
    status = 1;
  } else if (!bg || !frame || !fader || frame->Create(1, 1, 0, 0) < 0) {
    std::fprintf(stderr, "fade-demo: the presentation module is missing\n");
    status = 1;
  } else {
    bg->SetImage(oldScene.Get());
    stage.Display()->GetRootJob()->AddChild(bg.Get(), 0);
    // The frame step in ms is 1000 / fps with a floor of 1: 30 fps gives 33 and 240 gives 4.
    const auto step = static_cast<std::uint32_t>(1000 / o.fps > 0 ? 1000 / o.fps : 1);
    for (int i = 0; i < 2; ++i) stage.Frame(step);
    // Begin is called while the old scene is still showing; the new scene is set and presented
    // before Start runs the fade over duration ms.
    fader->Begin();
    stage.Frame(step);
    bg->SetImage(newScene.Get());
    stage.Frame(step);
    fader->Start(fade.Get(), static_cast<std::int32_t>(o.duration));
    // The loop ends when the fader is no longer busy, after at most 100000 frames, or on the first
    // failed write. A failed CopyFrame also ends it, without setting an error status.
    for (int n = 0; fader->IsBusy() && n < 100000 && status == 0; ++n) {
      stage.Frame(step);
      if (stage.Display()->CopyFrame(frame.Get()) != S_OK) break;
      char name[32];
      // Frames are numbered from 0 with four digits, as in OUTDIR/cross-0007.png.
      std::snprintf(name, sizeof name, "-%04d.png", n);
      const std::string path = o.outDir + "/" + o.type + name;
      if (!plat::WritePng(path.c_str(), frame->GetPixels(), kW, kH, frame->GetPitch(), false)) {
        std::fprintf(stderr, "fade-demo: %s could not be written\n", path.c_str());
        status = 1;
      } else {
        std::printf("%s\n", path.c_str());
      }
    }
  }
  // Teardown order: the sprite and the fade go first, then the image manager is withdrawn and
  // released, and the stage is closed last.
  bg.Release();
  fade.Release();
  GetInterfaceMng()->SetInstance(kivo_id::IID_BgMng, nullptr);
  pictures.Release();
  stage.Close();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Help is checked before parsing, and the engine is started only once the command line is valid.
  if (tool_cli::AsksForHelp(kUsage, argc, argv)) return 0;
  Options o;
  const std::string wrong = Parse(argc, argv, &o);
  if (!wrong.empty()) return tool_cli::WrongCommandLine(kUsage, wrong.c_str());
  EngineScope engine(&RegisterEngineClasses);
  return Play(o);
}
