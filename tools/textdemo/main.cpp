// textdemo: draws a marked-up text in the engine's default font sets (16-px and 10-px IPA
// Gothic, white with a soft black edge) on a dark ground, through the real modules (module/
// beside the program) and one root-job frame, headless, and writes the 800 x 600 frame as a PNG.
// With --at the text is drawn as its reveal stands that many ms after it began (the page text's
// pace: speed 50, 250-ms fade); with --layout every laid-out glyph is printed, so an author can
// see why a line broke where it did.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine_classes.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/text/text_sprite.h"
#include "engine/interfaces/counter.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/window.h"
#include "engine/runtime/app/config.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/singleton.h"
#include "platform/clock.h"
#include "platform/png_file.h"
#include "platform/process.h"
#include "platform/text_codec.h"
#include "platform/window.h"
#include "tools/common/command_line.h"
#include "tools/common/tool_stage.h"

namespace {

constexpr int kW = ToolStage::kWidth, kH = ToolStage::kHeight;
// The --width limit is kW - kLeft, which the error text gives as 760.
constexpr int kLeft = 40, kTop = 40;

const tool_cli::Usage kUsage{
    "textdemo",
    "usage: textdemo [--width PX] [--at MS] [--layout] TEXT OUT.png\n"
    "  draws TEXT (UTF-8, with <#RRGGBB> colour and <base=ruby> tags) in the default font sets,\n"
    "  wrapped at PX pixels (default 480), fully shown or as its reveal stands MS after its start;\n"
    "  --layout prints one laid-out glyph a line: <line> <x> <y> <advance> <code> [ruby], or\n"
    "  <line> break\n"};

struct Options {
  std::string text, out;
  // An at value of -1 means --at was not given, and the text is drawn fully revealed.
  long width = 480, at = -1;
  bool layout = false;
};

// Accepts only a whole base-10 string inside [lo, hi]. Input such as "12px" fails because end
// stops at 'p', and on failure *out is left unchanged.
bool Number(const char* text, long lo, long hi, long* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Returns an empty string on success and the error message otherwise. The first plain argument is
// TEXT, the second OUT, and a third is an error. Only a "--" prefix marks an option, so "-" or
// "-x" counts as a plain argument.
std::string Parse(int argc, char** argv, Options* o) {
  bool haveText = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--layout") {
      o->layout = true;
    } else if (a == "--width" || a == "--at") {
      // The value is taken with ++i so it is not read again as TEXT or OUT.
      if (i + 1 >= argc) return a + " needs a value";
      const char* value = argv[++i];
      if (a == "--width" && !Number(value, 1, kW - kLeft, &o->width)) return "--width is 1 ... 760";
      if (a == "--at" && !Number(value, 0, 600000, &o->at)) return "--at is 0 ... 600000 ms";
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      return "unknown option " + a;
    } else if (!haveText) {
      o->text = a;
      haveText = true;
    } else if (o->out.empty()) {
      o->out = a;
    } else {
      return "more than one OUT.png";
    }
  }
  if (!haveText || o->out.empty()) return "TEXT and OUT.png are needed";
  return std::string();
}


// Each line covers the inclusive glyph range first to last. Glyphs flagged as line breaks print
// only their line number; others print their box origin, advance and code in hex.
void PrintLayout(const KivoTextSprite& text) {
  const auto& lines = text.Lines();
  for (std::size_t n = 0; n < lines.size(); ++n) {
    for (std::size_t i = lines[n].first; i <= lines[n].last; ++i) {
      const TextGlyphRecord& g = text.Glyphs()[i];
      if (g.flags & kGlyphLineBreak) {
        std::printf("%zu break\n", n);
        continue;
      }
      std::printf("%zu %d %d %d %04X%s\n", n, g.box.x0, g.box.y0, g.metrics.advance, g.code,
                  (g.flags & kGlyphRuby) ? " ruby" : "");
    }
  }
}

// Returns 0 when the PNG is written and 1 otherwise. The stage is closed on every return path.
int Draw(const Options& o) {
  ToolStage stage;
  if (!stage.Open("textdemo", plat::ExecutableDir() + "/module/", true)) {
    stage.Close();
    return 1;
  }
  int status = 0;
  {
    ref_ptr<IKBg> ground = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
    ref_ptr<IKBg> frame = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
    ref_ptr<IKSpriteBg> groundSprite = CreateSpriteBg();
    // A missing object and a negative Create result are reported with the same message.
    if (!ground || !frame || !groundSprite || ground->Create(kW, kH, 0, 0) < 0 || frame->Create(1, 1, 0, 0) < 0) {
      std::fprintf(stderr, "textdemo: the presentation module is missing\n");
      stage.Close();
      return 1;
    }
    ground->Fill(0x202630, nullptr);
    groundSprite->SetImage(ground.Get());
    IKRootJob* root = stage.Display()->GetRootJob();
    root->AddChild(groundSprite.Get(), 0);

    ref_ptr<KivoTextSprite> text(new KivoTextSprite());
    KivoTextFontInfo info;
    info.Set(kivo_id::FontSet_DefaultText, kivo_id::FontSet_DefaultRuby, 0, 10);
    text->SetFontInfo(info);
    text->SetTextSpeed(50);
    // An empty effector together with 250 gives the page text's 250-ms fade named in the usage.
    text->SetBackground(ref_ptr<KivoTextSpriteEffector>(), 250);
    text->SetMargins(0, 12, 0, 0);  // room for the first line's ruby
    text->SetPosition(kLeft, kTop, 0);
    text->SetSize(static_cast<std::int32_t>(o.width), kH - 2 * kTop);
    // TEXT is converted from UTF-8 to CP932 first. A negative result only prints a warning, and
    // drawing continues.
    if (text->SetText(plat::Utf8ToCp932(o.text).c_str()) < 0) std::fprintf(stderr, "textdemo: a tag is not closed\n");
    root->AddChild(text.Get(), 10);
    // Without --at, the text is laid out and fully shown before a single frame at 0. With --at,
    // frame 0 lays out the text and starts the reveal, and the second frame moves it to o.at ms.
    if (o.at < 0) {
      text->Layout();
      text->ShowAll();
      stage.Frame(0);
    } else {
      stage.Frame(0);  // lays out and starts the reveal
      stage.Frame(static_cast<std::uint32_t>(o.at));
    }
    // The layout is printed after the frames, so the glyphs exist in both paths.
    if (o.layout) PrintLayout(*text);
    // The display is copied into the 1 x 1 frame and written with that frame's pitch. A failure in
    // either step sets status 1.
    if (stage.Display()->CopyFrame(frame.Get()) != S_OK ||
        !plat::WritePng(o.out.c_str(), frame->GetPixels(), kW, kH, frame->GetPitch(), false)) {
      std::fprintf(stderr, "textdemo: %s could not be written\n", o.out.c_str());
      status = 1;
    }
  }
  // Closing after the inner scope ends means every ref_ptr has been released before the stage
  // closes.
  stage.Close();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (tool_cli::AsksForHelp(kUsage, argc, argv)) return 0;
  Options o;
  const std::string wrong = Parse(argc, argv, &o);
  if (!wrong.empty()) return tool_cli::WrongCommandLine(kUsage, wrong.c_str());
  // The engine classes stay registered for the whole of Draw, because engine lives until main
  // returns.
  EngineScope engine(&RegisterEngineClasses);
  return Draw(o);
}
