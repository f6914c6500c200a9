// kivo-scenario: plays a scenario project inside the engine's application (SDL's dummy drivers in
// tests) through a console view, and prints one line per item: pages, unknown commands, menus and
// choices, script errors, and the exit code.
//   kivo-scenario play DATA [--label 00_01] [--choose 1,2,...] [--app-name NAME] [--save-dir DIR]
//                           [--save-at N FILE] [--load FILE] [--dump FILE]
//   kivo-scenario check DATA | test-mode DATA | tables DATA OUT.arc   (dev_commands.h)
//   kivo-scenario show DATA [--label 00_01] [--choose 1,2,...] [--auto] [--frames DIR]
// DATA holds the game's resources as folders (scenario/, pic/, se/, voice/, music/) or, where a
// folder is missing, as archives (pic.arc, ...), as in the built game's bin/data. Nothing is
// written unless --save-dir names a folder for the automatic saves and the global data, or
// --save-at a save file.
// Exit status: 0 played to its end, 1 a file could not be written, 2 a wrong command line or
// project, 3 the choices ran out.
#include <cstdio>
#include <deque>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "adv/scenario/kivo_scenario.h"
#include "engine/data/cdb_node.h"
#include "engine/data/file_stream.h"
#include "engine/engine_classes.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/app/app.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/process.h"
#include "platform/test_channel.h"
#include "platform/text_codec.h"
#include "tools/common/command_line.h"
#include "tools/kivo-scenario/console_view.h"
#include "tools/kivo-scenario/dev_commands.h"
#include "tools/kivo-scenario/show.h"

namespace {

const tool_cli::Usage kUsage{
    "kivo-scenario",
    "usage: kivo-scenario play DATA [--label LABEL] [--choose ID,ID,...] [--app-name NAME] [--save-dir DIR]\n"
    "                          [--save-at N FILE] [--load FILE] [--dump FILE]\n"
    "       kivo-scenario check DATA\n"
    "       kivo-scenario test-mode DATA\n"
    "       kivo-scenario tables DATA OUT.arc\n"
    "  plays the project in DATA from LABEL (default 00_01) and prints its transcript; menus take the\n"
    "  --choose ids in order, then one id a line from standard input. DATA holds scenario, pic, se,\n"
    "  voice and music, each a folder or, where the folder is missing, an archive NAME.arc (the\n"
    "  built game's bin/data).\n"
    "  --app-name NAME  the game's name in the system database (default kivo-scenario)\n"
    "  --save-dir DIR   an existing folder for the automatic saves and the global data; without it\n"
    "                   nothing is written\n"
    "  --save-at N FILE saves the state to FILE after the N-th page and plays on\n"
    "  --load FILE      restores the state saved in FILE and plays on from there (not with --label)\n"
    "  --dump FILE      writes the interpreter's state to FILE at the end (every section)\n"
    "  check      checks every row and every file the tables name; the report goes to debug.txt in\n"
    "             the current folder\n"
    "  test-mode  waits for test data sent with kivo-send-test and plays it; Escape in the window or\n"
    "             Ctrl+C ends it (needs XDG_RUNTIME_DIR)\n"
    "  tables     packs the table database and the scenario files of DATA/scenario into OUT.arc\n"
    "  exit status: 0 played, 1 a file could not be written, 2 wrong command line or project,\n"
    "  3 no choice left\n"
    "usage: kivo-scenario show DATA [--label LABEL] [--choose ID,ID,...] [--auto] [--frames DIR]\n"
    "  shows the pages in the engine's window through the page presenter and plain windows, with\n"
    "  the same transcript and a line per page on how it ended; menus take the --choose ids, then a\n"
    "  person's click (a run without a window stops there).\n"
    "  --auto           automatic reading on every page, even where the script turns it off\n"
    "  --frames DIR     an existing folder that gets a picture of each page as it ends\n"
    "  KIVO_INPUT_SCRIPT plays an input script in a run without a window, as in the program\n"};

constexpr int kNoChoiceLeft = 3;
constexpr std::uint32_t kDumpEverything = KIVO_DUMP_SEQUENCE | KIVO_DUMP_PAGE | KIVO_DUMP_PREV_PAGE | KIVO_DUMP_HISTORY |
                                          KIVO_DUMP_LOCAL | KIVO_DUMP_GLOBAL | KIVO_DUMP_TABLE | KIVO_DUMP_SYSTEM;

struct PlayOptions {
  std::string data;
  std::string label;  // empty: "00_01"
  std::string choose;
  std::string appName = "kivo-scenario";
  std::string saveDir;
  std::int32_t saveAt = 0;
  std::string saveFile;
  std::string load;
  std::string dump;
  bool devCommand = false;  // one of dev_commands.h instead of play
  DevCommand command = DevCommand::kCheck;
  std::string archive;
};

int Fail(const std::string& what) {
  std::fprintf(stderr, "kivo-scenario: %s\n", what.c_str());
  return tool_cli::kWrongCommandLine;
}

// The stream manager takes alias targets relative to the current folder, in CP932.
// The application: the engine's start-up, then one play of the scenario as Main.
class ScenarioApp final : public KivoApp {
 public:
  ScenarioApp(const PlayOptions& options, std::deque<std::int32_t> choices)
      : options_(options), choices_(std::move(choices)) {}
  void Main() override { status_ = Play(); }
  int Status() const { return status_; }

 private:
  int Play() {
    RegisterScenarioFactory(GetInterfaceMng());
    ref_ptr<IKScenario> scenario = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
    if (!scenario) return Fail("no scenario interpreter");
    auto* s = static_cast<KivoScenario*>(scenario.GetPointer());
    Transcript out;
    s->SetErrorLog(out.ErrorLog(), false);
    ref_ptr<IKCDBNode> system = MakeToolSystemDB(options_.data, options_.appName, options_.saveDir);
    if (FAILED(s->Initialize(system.GetPointer(), true))) return Fail("the project in " + options_.data + " does not load");
    if (options_.devCommand) {
      // The test mode's usual end without a person is the close (a signal): not a failure.
      if (options_.command == DevCommand::kTestMode) status_ = 0;
      const int status = RunDevCommand(options_.command, s, &out, {options_.data, options_.archive});
      s->Terminate();
      return status;
    }
    if (!options_.load.empty()) {
      ref_ptr<KivoFileStream> file(new KivoFileStream());
      if (!file->Open(plat::Utf8ToCp932(options_.load).c_str(), "rb") || FAILED(s->RestoreState(file.Get())))
        return Fail("the save " + options_.load + " does not load");
    } else {
      const std::string wanted = options_.label.empty() ? "00_01" : options_.label;
      const std::string label = plat::Utf8ToCp932(wanted);
      if (!s->FindLabel(label)) return Fail("no label " + wanted + " in " + options_.data);
      s->Reset(label.c_str());
    }
    ref_ptr<ConsoleView> view(new ConsoleView(&out, choices_));
    if (options_.saveAt > 0) view->SaveAfterPage(options_.saveAt, plat::Utf8ToCp932(options_.saveFile));
    s->Play(view.Get());
    out.FlushErrors();
    if (!options_.dump.empty()) s->DumpInfoToFile(plat::Utf8ToCp932(options_.dump).c_str(), kDumpEverything);
    int status = 0;
    if (view->SaveFailed()) {
      std::fprintf(stderr, "kivo-scenario: the save %s could not be written\n", options_.saveFile.c_str());
      status = 1;
    } else if (view->Stopped() == ConsoleView::Stop::kNoChoice) {
      out.Line("stop no-choice");
      status = kNoChoiceLeft;
    } else if (view->Stopped() == ConsoleView::Stop::kBadChoice) {
      status = Fail("the choice \"" + view->BadChoice() + "\" is not a number");
    } else {
      IKCDBData* code = system->GetData("exit/code");
      out.Line(std::string("exit ") +
               (code && code->GetType() == KIVO_CDB_STRING ? static_cast<IKCDBDataString*>(code)->Get() : ""));
    }
    s->Terminate();
    return status;
  }

  PlayOptions options_;
  std::deque<std::int32_t> choices_;
  int status_ = 1;
};

bool ParseChoices(const std::string& list, std::deque<std::int32_t>* out) {
  if (list.empty()) return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    std::int32_t id = 0;
    if (!ParseChoice(list.substr(start, comma - start), &id)) return false;
    out->push_back(id);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

static int ShowCommand(int argc, char** argv) {
  ShowOptions options;
  options.data = argv[2];
  std::string choose;
  bool autoPlay = false;
  std::string what;
  if (!tool_cli::ReadOptions(argc, argv, 3,
                             {{"--label", &options.label},
                              {"--choose", &choose},
                              {"--auto", nullptr, &autoPlay},
                              {"--frames", &options.frames}},
                             &what))
    return tool_cli::WrongCommandLine(kUsage, what.c_str());
  options.autoPlay = autoPlay;
  std::deque<std::int32_t> choices;
  if (!ParseChoices(choose, &choices)) return Fail("--choose takes numbers separated by commas");
  std::error_code ec;
  if (!std::filesystem::is_directory(options.data, ec)) return Fail("no data folder " + options.data);
  if (!options.frames.empty() && !std::filesystem::is_directory(options.frames, ec))
    return Fail("no frames folder " + options.frames);
  return RunShow(options, std::move(choices));
}

int main(int argc, char** argv) {
  if (tool_cli::AsksForHelp(kUsage, argc, argv)) return 0;
  if (argc >= 3 && std::string(argv[1]) == "show") return ShowCommand(argc, argv);
  PlayOptions options;
  options.devCommand = argc >= 2 && ParseDevCommand(argv[1], &options.command);
  if (options.devCommand) {
    // The developer commands take no options: DATA, and for tables the archive.
    if (argc != (options.command == DevCommand::kTables ? 4 : 3)) return tool_cli::WrongCommandLine(kUsage);
    if (options.command == DevCommand::kTables) options.archive = argv[3];
  } else if (argc < 3 || std::string(argv[1]) != "play") {
    return tool_cli::WrongCommandLine(kUsage);
  }
  options.data = argv[2];
  // --save-at takes two values; the other options one each.
  std::vector<char*> rest(argv, argv + (options.devCommand ? 3 : argc));
  for (std::size_t i = 3; i < rest.size(); ++i) {
    if (std::string(rest[i]) != "--save-at") continue;
    if (i + 2 >= rest.size()) return tool_cli::WrongCommandLine(kUsage, "--save-at needs N and FILE");
    char* end = nullptr;
    const long n = std::strtol(rest[i + 1], &end, 10);
    if (end == rest[i + 1] || *end || n < 1 || n > 1000000)
      return tool_cli::WrongCommandLine(kUsage, "--save-at N is a page number from 1");
    options.saveAt = static_cast<std::int32_t>(n);
    options.saveFile = rest[i + 2];
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i), rest.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    break;
  }
  std::string what;
  if (!tool_cli::ReadOptions(static_cast<int>(rest.size()), rest.data(), 3,
                             {{"--label", &options.label},
                              {"--choose", &options.choose},
                              {"--app-name", &options.appName},
                              {"--save-dir", &options.saveDir},
                              {"--load", &options.load},
                              {"--dump", &options.dump}},
                             &what))
    return tool_cli::WrongCommandLine(kUsage, what.c_str());
  std::deque<std::int32_t> choices;
  if (!ParseChoices(options.choose, &choices)) return Fail("--choose takes numbers separated by commas");
  if (!options.load.empty() && !options.label.empty()) return Fail("--load and --label do not go together");
  std::error_code ec;
  if (!std::filesystem::is_directory(options.data, ec)) return Fail("no data folder " + options.data);
  if (!options.saveDir.empty() && !std::filesystem::is_directory(options.saveDir, ec))
    return Fail("no save folder " + options.saveDir);
  if (!options.dump.empty() &&
      !std::filesystem::is_directory(std::filesystem::absolute(options.dump, ec).parent_path(), ec))
    return Fail("no folder for the dump " + options.dump);
  if (options.devCommand && options.command == DevCommand::kTestMode && plat::TestChannel::DefaultPath().empty())
    return Fail("no XDG_RUNTIME_DIR: the test mode cannot receive test data");
  // The check and the test mode step frames until they end: Ctrl+C closes them like the window.
  if (options.devCommand && options.command != DevCommand::kTables) plat::InstallTerminationHandlers();

  EngineScope engine(&RegisterEngineClasses);
  AppStartParams params;
  params = "kivo-scenario";
  params.className = "WENDAL_APP_CLASS";
  params.moduleFolder = (plat::ExecutableDir() + "/module/").c_str();
  ref_ptr<ScenarioApp> app(new ScenarioApp(options, std::move(choices)));
  app->SetAppInfo(&params, nullptr);
  app->Run();
  return app->Status();
}
