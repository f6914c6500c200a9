// kivo-sample: the sample game's data, made from the descriptions under sample/.
//   kivo-sample build SAMPLE_DIR OUT_DIR [--install BIN_DIR]
//   kivo-sample check OUT_DIR
//   kivo-sample sheet OUT_DIR SHEET.png
//   kivo-sample config BIN_DIR
// Arguments are UTF-8. The tool loads secure, blitcore_v2 and loader from the module folder
// beside it. A failed build leaves OUT_DIR (and BIN_DIR's data) as they were.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine_classes.h"
#include "engine/interfaces/bg_mng.h"
#include "engine/interfaces/diagnostics.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/ref_count.h"
#include "platform/debug_output.h"
#include "tools/common/command_line.h"
#include "tools/kivo-sample/sample_build.h"

namespace {

const tool_cli::Usage kUsage{
    "kivo-sample",
    "usage: kivo-sample build SAMPLE_DIR OUT_DIR [--install BIN_DIR]\n"
    "      draw the pictures, make the fonts and sounds, pack the archives and check them against\n"
    "      SAMPLE_DIR/MANIFEST.txt; with --install, also put the game's data beside the program\n"
    "       kivo-sample check OUT_DIR\n"
    "      load every file of OUT_DIR/MANIFEST.txt the way the game does, from folders and archives\n"
    "       kivo-sample sheet OUT_DIR SHEET.png\n"
    "      every picture, small, on one contact sheet\n"
    "       kivo-sample config BIN_DIR\n"
    "      put back the data locations and module folder that BIN_DIR/config.cfg lacks, keeping\n"
    "      its other keys; a file that lacks nothing is left as it is\n"
    "Exit status: 0 done, 1 failed, 2 wrong command line.\n"};

// The engine's reports as lines on stderr: a tool has no one to click a box.
class StderrOutput final : public KivoPlainRefObject<IKOutputHandler> {
 public:
  void Output(const char* message) override { plat::DebugWrite((std::string(message ? message : "") + "\n").c_str()); }
  void ErrorBox(const char* title, const char* message) override { OutputTagged(title, message); }
  void OutputTagged(const char* tag, const char* message) override {
    plat::DebugWrite((std::string(tag ? tag : "") + " " + (message ? message : "") + "\n").c_str());
  }
};

bool LoadModules() {
  for (const char* name : {"module/secure.dll", "module/blitcore_v2.dll", "module/loader.dll"}) {
    if (FAILED(GetInterfaceMng()->LoadModule(name))) {
      std::fprintf(stderr, "kivo-sample: cannot load %s beside the tool\n", name);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (tool_cli::AsksForHelp(kUsage, argc, argv)) return 0;
  if (argc < 3) return tool_cli::WrongCommandLine(kUsage);
  const std::string command = argv[1];
  // Run at every build, so it stays cheap: no engine, no modules.
  if (command == "config" && argc == 3) {
    bool changed = false;
    if (!sample_gen::HealConfig(argv[2], &changed)) return 1;
    if (changed) std::printf("kivo-sample: %s/config.cfg names the game's data again\n", argv[2]);
    return 0;
  }
  const bool build = command == "build" && (argc == 4 || (argc == 6 && std::strcmp(argv[4], "--install") == 0));
  const bool check = command == "check" && argc == 3;
  const bool sheet = command == "sheet" && argc == 4;
  if (!build && !check && !sheet) return tool_cli::WrongCommandLine(kUsage);
  EngineScope engine(&RegisterEngineClasses);
  StderrOutput* output = new StderrOutput();
  ref_ptr<IKOutputHandler> keep(output);
  GetInterfaceMng()->SetInstance(kivo_id::IID_OutputHandler, output);
  if (!LoadModules()) return 1;
  // The image manager the game publishes at start; the check loads pictures through it.
  ref_ptr<IKBgMng> bgMng = KivoCreate<IKBgMng>(kivo_id::CLSID_KivoBgMng);
  if (!bgMng) {
    std::fprintf(stderr, "kivo-sample: no image manager\n");
    return 1;
  }
  GetInterfaceMng()->SetInstance(kivo_id::IID_BgMng, bgMng.Get());
  bool ok;
  if (build) ok = sample_gen::Build(argv[2], argv[3], argc == 6 ? argv[5] : "");
  else if (check) ok = sample_gen::CheckTree(argv[2]);
  else ok = sample_gen::Sheet(argv[2], argv[3]);
  GetInterfaceMng()->SetInstance(kivo_id::IID_BgMng, nullptr);
  return ok ? 0 : 1;
}
