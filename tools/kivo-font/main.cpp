// kivo-font: bitmap fonts for the game.
//   kivo-font make --face NAME --size PX [--oversample K] OUT.ft
//   kivo-font dump FILE.ft
//   kivo-font sheet (--face NAME --size PX [--oversample K] | --file FILE.ft) TEXT OUT.png
//   kivo-font sheet --style DESCRIPTION [--style DESCRIPTION ...] TEXT OUT.png
// Arguments are UTF-8 and become the engine's CP932 here. Errors and the engine's reports go to
// stderr (never a message box); a wrong command line exits 2, a failure 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/file_stream.h"
#include "engine/engine_classes.h"
#include "engine/graphics/font/font_file.h"
#include "engine/graphics/text/font_set_description.h"
#include "engine/interfaces/diagnostics.h"
#include "engine/interfaces/font.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/app/default_font_sets.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/ref_count.h"
#include "platform/debug_output.h"
#include "platform/png_file.h"
#include "platform/text_codec.h"
#include "modules/blitcore/blitcore_classes.h"
#include "tools/kivo-font/glyph_sheet.h"
#include "tools/kivo-font/style_sheet.h"

namespace {

// UTF-8 for the terminal, not the engine's CP932.
const char* const kUsage = reinterpret_cast<const char*>(
    u8"usage: kivo-font make --face NAME --size PX [--oversample K] OUT.ft\n"
    "      draw every printable Shift-JIS character of the face into a bitmap font file\n"
    "       kivo-font dump FILE.ft\n"
    "      list the header and every glyph entry of a bitmap font file\n"
    "       kivo-font sheet (--face NAME --size PX [--oversample K] | --file FILE.ft) TEXT OUT.png\n"
    "      draw TEXT at its size and four times larger, with cells and baseline, into a PNG\n"
    "       kivo-font sheet --style DESCRIPTION [--style DESCRIPTION ...] TEXT OUT.png\n"
    "      draw TEXT dressed in the default text set and in each described font set over its font,\n"
    "      on a dark and a light ground, at its size and three times larger, into a PNG\n"
    "Face names are Windows names (\"ＭＳ Ｐゴシック\", \"MS Gothic\" ...) mapped to the IPA fonts.\n"
    "K is the oversampling factor (default 4). A DESCRIPTION is a font-set description, e.g.\n"
    "\"<font color=2F2F2FFF><edge size=1 color=FFffFF08><shadow dx=1 dy=1 color=9E829780>\".\n"
    "Exit status: 0 done, 1 failed, 2 wrong command line.\n");

// The engine's reports as lines on stderr: a tool has no one to click a box.
class StderrOutput final : public KivoPlainRefObject<IKOutputHandler> {
 public:
  // A null message prints as an empty line, and every report ends with a newline.
  void Output(const char* message) override { plat::DebugWrite((std::string(message ? message : "") + "\n").c_str()); }
  // The title becomes the tag of a single stderr line.
  void ErrorBox(const char* title, const char* message) override { OutputTagged(title, message); }
  void OutputTagged(const char* tag, const char* message) override {
    plat::DebugWrite((std::string(tag ? tag : "") + " " + (message ? message : "") + "\n").c_str());
  }
};

// Thrown for command-line mistakes. main catches it, prints the text and exits with 2.
struct UsageError {
  std::string text;
};

// face, file and styles are converted to CP932 as they are parsed. rest keeps the positional words
// as given, in UTF-8, and each is converted where it is used.
struct Options {
  std::string face;  // CP932
  int size = 0;
  int oversample = 4;
  std::string file;  // CP932
  std::vector<std::string> styles;  // CP932
  std::vector<std::string> rest;
};

// The whole text must be a base-10 number within [low, high]. "12px" fails because end stops at
// 'p', an empty string fails, and "0" fails when low is 1.
int Number(const std::string& flag, const char* text, int low, int high) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < low || v > high) {
    throw UsageError{flag + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high)};
  }
  return static_cast<int>(v);
}

// Starts at argv[2] because argv[1] is the command. A flag the command does not allow falls
// through to the unknown-option error. A repeated --face, --size, --oversample or --file keeps its
// last value, while --style values accumulate.
Options Parse(int argc, char** argv, bool faceOrFile, bool styles) {
  Options o;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument by advancing i, so the loop does not see the value as a word of its
    // own.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) throw UsageError{a + " needs a value"};
      return argv[++i];
    };
    if (a == "--face" && faceOrFile) {
      o.face = plat::Utf8ToCp932(value());
    } else if (a == "--size" && faceOrFile) {
      o.size = Number(a, value(), 1, 512);
    } else if (a == "--oversample" && faceOrFile) {
      o.oversample = Number(a, value(), 1, 16);
    } else if (a == "--file" && faceOrFile) {
      o.file = plat::Utf8ToCp932(value());
    } else if (a == "--style" && styles) {
      o.styles.push_back(plat::Utf8ToCp932(value()));
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      throw UsageError{"unknown option " + a};
    } else {
      o.rest.push_back(a);
    }
  }
  return o;
}

// The ids the described sets are registered under, one after another.
constexpr GUID kStyleSetBase = MakeGuid("{6B1F0000-5C3A-4E27-9D41-7A0C2E3B9F10}");

// Every missing code is printed in hex before writing, even when the PNG is written. The row
// stride is width * 4 bytes, for 32-bit pixels.
int WriteSheet(const GlyphSheet& sheet, const std::string& utf8Path) {
  for (std::uint32_t code : sheet.missing) std::fprintf(stderr, "kivo-font: no glyph for %04X\n", code);
  if (!plat::WritePng(plat::Utf8ToCp932(utf8Path).c_str(), sheet.pixels.data(), sheet.width, sheet.height,
                      sheet.width * 4, false)) {
    std::fprintf(stderr, "kivo-font: cannot write %s\n", utf8Path.c_str());
    return 1;
  }
  return 0;
}

ref_ptr<IKFont> NewFont() { return KivoCreate<IKFont>(kivo_id::CLSID_KivoFont); }

int Make(const Options& o) {
  // Since Number rejects anything below 1, a size of 0 means --size was never given.
  if (o.face.empty() || o.size == 0) throw UsageError{"make needs --face and --size"};
  if (!o.file.empty()) throw UsageError{"make takes no --file"};
  if (o.rest.size() != 1) throw UsageError{"make needs one output file"};
  ref_ptr<IKFont> font = NewFont();
  font->Create(o.size, o.face.c_str(), o.oversample);
  // The engine receives the CP932 path, while messages show the UTF-8 path as typed.
  const std::string out = plat::Utf8ToCp932(o.rest[0]);
  if (font->BuildFontFile(out.c_str(), 0) < 0) {
    std::fprintf(stderr, "kivo-font: no font file written to %s: the face drew no glyph or the file could not be written\n",
                 o.rest[0].c_str());
    return 1;
  }
  return 0;
}

int Dump(const Options& o) {
  if (o.rest.size() != 1) throw UsageError{"dump needs one font file"};
  // The holder keeps a reference for every return path, and the raw pointer reaches Open, which
  // belongs to the file-stream class.
  KivoFileStream* file = new KivoFileStream();
  ref_ptr<IKStream> holder(file);
  if (!file->Open(plat::Utf8ToCp932(o.rest[0]).c_str(), "rb")) {
    std::fprintf(stderr, "kivo-font: cannot open %s\n", o.rest[0].c_str());
    return 1;
  }
  KivoFontFile::Contents contents;
  if (!KivoFontFile::Read(file, &contents)) {
    std::fprintf(stderr, "kivo-font: %s is not a sound font file\n", o.rest[0].c_str());
    return 1;
  }
  std::size_t count = 0;
  // Entries with code 0 are not counted and are skipped in the listing below.
  for (const KivoFontFileIndex& e : *contents.table) count += e.code != 0;
  std::printf("%s: %zu glyphs, %zu data bytes\n", o.rest[0].c_str(), count, contents.data->size());
  std::printf("code char advance height ascent originX inkWidth offset stored packed\n");
  for (const KivoFontFileIndex& e : *contents.table) {
    if (e.code == 0) continue;
    // Rebuilds the CP932 bytes: a code above 0xFF splits into lead and trail, so 0x82A0 gives 0x82
    // 0xA0. Codes below 0x20 print as "?".
    std::string ch = e.code > 0xFF ? std::string{static_cast<char>(e.code >> 8), static_cast<char>(e.code & 0xFF)}
                                   : std::string(1, static_cast<char>(e.code));
    ch = e.code < 0x20 ? std::string("?") : plat::Cp932ToUtf8(ch);
    std::printf("%04X %s %d %d %d %d %d %u %u %s\n", e.code, ch.c_str(), e.advance, e.height, e.ascent, e.originX,
                e.inkWidth, e.offset, e.storedSize, (e.flags & KivoFontFile::kPacked) ? "yes" : "no");
  }
  return 0;
}

// The dressed sheet: the default text set as the application registers it, then each description
// registered over the default set's font, as the game registers its presets.
int StyleSheet(const Options& o) {
  if (!o.face.empty() || o.size != 0 || !o.file.empty()) throw UsageError{"sheet --style takes no --face, --size or --file"};
  if (o.rest.size() != 2) throw UsageError{"sheet needs the text and one output file"};
  // Each description is parsed once only to reject one with no tag before any engine object is
  // made. The parsed attributes are thrown away.
  for (const std::string& d : o.styles) {
    KivoFontAttrib attrib;
    if (!ParseFontSetDescription(d.c_str(), &attrib)) throw UsageError{"a --style holds no font-set tag"};
  }
  ref_ptr<IKFontMaker> maker = KivoCreate<IKFontMaker>(kivo_id::CLSID_KivoFontMaker);
  IKInterfaceMng* mng = GetInterfaceMng();
  // The maker is registered as both font maker and font-set registry while the sheet is drawn, and
  // both registrations are cleared after drawing, whether or not it drew anything.
  mng->SetInstance(kivo_id::IID_FontMaker, maker.Get());
  mng->SetInstance(kivo_id::IID_FontSetRegistry, maker.Get());
  RegisterDefaultFontSets(maker.Get());
  IKFont* raw = nullptr;
  maker->GetFontSet(&kivo_id::FontSet_DefaultText, &raw, nullptr);
  ref_ptr<IKFont> font = ref_ptr<IKFont>::Adopt(raw);
  // The default text set comes first, so the sheet's top pair of bands shows it.
  std::vector<GUID> sets{kivo_id::FontSet_DefaultText};
  for (std::size_t i = 0; i < o.styles.size(); ++i) {
    // The first style uses the base id itself, and each later one adds its index to Data1: base,
    // base + 1, and so on. Every set is registered over the default text set's font.
    GUID id = kStyleSetBase;
    id.Data1 += static_cast<std::uint32_t>(i);
    RegisterFontSet(&id, font.Get(), o.styles[i].c_str());
    sets.push_back(id);
  }
  GlyphSheet sheet;
  const bool drawn = DrawStyleSheet(maker.Get(), sets, plat::Utf8ToCp932(o.rest[0]), &sheet);
  mng->SetInstance(kivo_id::IID_FontSetRegistry, nullptr);
  mng->SetInstance(kivo_id::IID_FontMaker, nullptr);
  if (!drawn) {
    std::fprintf(stderr, "kivo-font: the default font drew none of the text\n");
    return 1;
  }
  return WriteSheet(sheet, o.rest[1]);
}

int Sheet(const Options& o) {
  // Any --style switches to the dressed sheet, which then rejects --face, --size and --file.
  if (!o.styles.empty()) return StyleSheet(o);
  // Giving either --face or --size counts as choosing a face. The check fails when a face and
  // --file are both given, or when neither is: --file alone passes, --face with --file does not.
  const bool byFace = !o.face.empty() || o.size != 0;
  if (byFace == !o.file.empty()) throw UsageError{"sheet needs either --face and --size or --file"};
  if (byFace && (o.face.empty() || o.size == 0)) throw UsageError{"sheet needs both --face and --size"};
  if (o.rest.size() != 2) throw UsageError{"sheet needs the text and one output file"};
  ref_ptr<IKFont> font = NewFont();
  if (byFace) {
    font->Create(o.size, o.face.c_str(), o.oversample);
  } else if (font->LoadFontFileFrom(o.file.c_str()) < 0) {
    std::fprintf(stderr, "kivo-font: cannot load the font file\n");
    return 1;
  }
  GlyphSheet sheet;
  if (!DrawGlyphSheet(font.Get(), plat::Utf8ToCp932(o.rest[0]), &sheet)) {
    std::fprintf(stderr, "kivo-font: the font drew none of the text\n");
    return 1;
  }
  return WriteSheet(sheet, o.rest[1]);
}

}  // namespace

int main(int argc, char** argv) {
  // With no command given, the command is empty and is reported as "no command".
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  try {
    if (command != "make" && command != "dump" && command != "sheet") {
      throw UsageError{command.empty() ? std::string("no command") : "unknown command " + command};
    }
    // dump enables neither flag group, so any option it is given is unknown. Only sheet accepts
    // --style.
    const Options o = Parse(argc, argv, command != "dump", command == "sheet");
    // The engine starts only after the command line is fully parsed, so most usage errors exit
    // without starting it. It stays up until the command returns.
    EngineScope engine(&RegisterEngineClasses);
    RegisterBlitCoreClasses(GetInterfaceMng());  // dressed glyphs are pictures
    // Registered before any command runs, so the engine's reports become stderr lines. keep holds
    // a reference for the rest of main.
    StderrOutput* output = new StderrOutput();
    ref_ptr<IKOutputHandler> keep(output);
    GetInterfaceMng()->SetInstance(kivo_id::IID_OutputHandler, output);
    int status = 1;
    if (command == "make") status = Make(o);
    if (command == "dump") status = Dump(o);
    if (command == "sheet") status = Sheet(o);
    return status;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "kivo-font: %s (kivo-font --help shows the usage)\n", e.text.c_str());
    return 2;
  }
}
