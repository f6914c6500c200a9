// kivo-soak: the endurance run. Copies the built game (program, modules, data) into OUT/game,
// puts a generated scenario of PAGES pages in place of the sample's, starts the real program
// headless on the fake clock with an input script that starts a new game from the title, and
// lets automatic reading play it as fast as the machine allows. The program writes its resident
// memory every 100 pages (KIVO_MEMORY_LOG); when the scenario is over and the title is back, the
// run is closed like the window's close button, and the leak tracker reports at exit.
// Writes OUT/memory.csv, OUT/memory.png and OUT/debug.log; exit 0 when every check held.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tools/common/command_line.h"
#include "tools/soak/memory_plot.h"
#include "tools/soak/soak_scenario.h"

namespace fs = std::filesystem;

namespace {

const tool_cli::Usage kUsage{
    "kivo-soak",
    "usage: kivo-soak [--pages N] [--out DIR] [--frame-ms MS] [--max-growth-kib K] [--flat-kib K]\n"
    "                 [--max-mib M] [--timeout S] [--program-dir DIR]\n"
    "       kivo-soak --replot DIR    draws DIR/memory.png again from DIR/memory.csv\n"
    "  Plays N pages (default 10000) of a generated scenario in the real program under automatic\n"
    "  reading and writes DIR/memory.csv, DIR/memory.png and DIR/debug.log (DIR default \"soak\").\n"
    "  Fails (status 1) on a non-zero exit of the program, a leak or box reported, a missing sample,\n"
    "  no quick save, a lowest live-allocation sample of the last half more than K KiB above the\n"
    "  lowest of the first half, resident memory of the last half spread wider than 2 x --flat-kib, or a resident\n"
    "  sample above M MiB (limits checked only when given). The program, its modules and data\n"
    "  come from --program-dir (default: this tool's folder).\n"};

constexpr char kConfig[] =
    "[archive]\r\npic=data/pic.arc\r\nscenario=data/scenario\r\nse=data/se.arc\r\nvoice=data/voice.arc\r\n"
    "music=data/music.arc\r\n[system]\r\nmodule=./module/\r\n[setting]\r\nscreen=window\r\n";

// The title's "new game" button, then nothing: the scenario plays itself.
constexpr char kScript[] = "screen title\nmove 400 300\nwait 500\nclick 660 317\n";

constexpr char kTitleMark[] = "[screen] title";
// The program writes a memory sample every this many pages.
constexpr int kPagesPerSample = 100;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

double Seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

bool MakeGame(const fs::path& from, const fs::path& game, int pages, std::string* error) {
  std::error_code ec;
  fs::remove_all(game, ec);
  fs::create_directories(game / "run", ec);
  for (const char* f : {"TorivaneApp", "libkivo_platform.so", "icon.png"}) {
    if (!fs::copy_file(from / f, game / f, ec)) return *error = "cannot copy " + (from / f).string(), false;
  }
  for (const char* d : {"module", "data"}) {
    fs::copy(from / d, game / d, fs::copy_options::recursive, ec);
    if (ec) return *error = "cannot copy " + (from / d).string(), false;
  }
  const fs::path scenario = game / "data/scenario";
  for (const auto& e : fs::directory_iterator(scenario)) {
    const std::string name = e.path().filename().string();
    if (!name.empty() && name[0] != '_') fs::remove(e.path(), ec);  // the sample's story files
  }
  if (!WriteText(scenario / "_project.csv", soak::ProjectCsv()) ||
      !WriteText(scenario / "main.csv", soak::ScenarioCsv(pages)) || !WriteText(game / "config.cfg", kConfig) ||
      !WriteText(game / "script.txt", kScript))
    return *error = "cannot write the game folder " + game.string(), false;
  return true;
}

std::vector<soak::Sample> ReadSamples(const fs::path& csv) {
  std::vector<soak::Sample> samples;
  std::istringstream in(ReadText(csv));
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    soak::Sample s;
    if (std::sscanf(line.c_str(), "%lld,%lld,%lld,%lld,%lld", &s.pages, &s.residentKib, &s.clockMs, &s.cpuMs,
                    &s.heapKib) >= 4)
      samples.push_back(s);
  }
  return samples;
}

// Lines of the debug log other than the screen marks, the start-up line and the shell's note that
// its frame loop runs: boxes, errors, leak reports.
std::vector<std::string> UnexpectedLines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("[screen] ", 0) == 0 || line.rfind("[start] ", 0) == 0 || line == "[shell] frame loop running" ||
        line.empty())
      continue;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (tool_cli::AsksForHelp(kUsage, argc, argv)) return 0;
  if (argc == 3 && std::string(argv[1]) == "--replot") {
    const std::vector<soak::Sample> samples = ReadSamples(fs::path(argv[2]) / "memory.csv");
    if (!samples.empty() && soak::WriteMemoryPlot(samples, 80.0, (fs::path(argv[2]) / "memory.png").string())) return 0;
    std::fprintf(stderr, "kivo-soak: no samples in %s/memory.csv, or the plot cannot be written\n", argv[2]);
    return 1;
  }
  std::string pagesText = "10000", out = "soak", frameMs = "16", growthText, flatText, maxMibText, timeoutText = "7200",
              programDir = plat::ExecutableDir();
  std::string what;
  if (!tool_cli::ReadOptions(argc, argv, 1,
                             {{"--pages", &pagesText},
                              {"--out", &out},
                              {"--frame-ms", &frameMs},
                              {"--max-growth-kib", &growthText},
                              {"--flat-kib", &flatText},
                              {"--max-mib", &maxMibText},
                              {"--timeout", &timeoutText},
                              {"--program-dir", &programDir}},
                             &what))
    return tool_cli::WrongCommandLine(kUsage, what.c_str());
  const int pages = std::atoi(pagesText.c_str());
  const int timeout = std::atoi(timeoutText.c_str());
  if (pages < kPagesPerSample || pages > 1000000 || timeout <= 0)
    return tool_cli::WrongCommandLine(kUsage, "--pages must be 100-1000000 and --timeout positive");

  const fs::path outDir = fs::absolute(out), game = outDir / "game";
  const fs::path log = outDir / "debug.log", csv = outDir / "memory.csv", png = outDir / "memory.png";
  std::error_code ec;
  fs::create_directories(outDir, ec);
  for (const fs::path& p : {log, csv, png}) fs::remove(p, ec);
  std::string error;
  if (!MakeGame(programDir, game, pages, &error)) {
    std::fprintf(stderr, "kivo-soak: %s\n", error.c_str());
    return 1;
  }

  const double started = Seconds();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("KIVO_HEADLESS", "1", 1);
    setenv("KIVO_FRAME_MS", frameMs.c_str(), 1);
    setenv("KIVO_FAKE_DATE", "2005-04-27", 1);
    setenv("KIVO_INPUT_SCRIPT", (game / "script.txt").c_str(), 1);
    setenv("KIVO_DEBUG_LOG", log.c_str(), 1);
    setenv("KIVO_MEMORY_LOG", csv.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (game / "run").c_str(), 1);
    const std::string exe = (game / "TorivaneApp").string();
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) {
    std::fprintf(stderr, "kivo-soak: cannot start the program\n");
    return 1;
  }
  // The scenario ends with "$exit": the second title screen is the end of the run.
  int status = 0;
  bool closed = false, timedOut = false;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    const double seconds = Seconds() - started;
    if (!closed && Count(ReadText(log), kTitleMark) >= 2) {
      kill(pid, SIGTERM);
      closed = true;
    }
    if (seconds > timeout && !timedOut) {
      kill(pid, SIGKILL);
      timedOut = true;
    }
    usleep(100000);
  }
  const double seconds = Seconds() - started;
  const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);

  const std::vector<soak::Sample> samples = ReadSamples(csv);
  const bool plotted = !samples.empty() && soak::WriteMemoryPlot(samples, 80.0, png.string());
  const std::string logText = ReadText(log);
  const std::vector<std::string> unexpected = UnexpectedLines(logText);

  std::vector<std::string> faults;
  if (timedOut) faults.push_back("the run did not end within " + timeoutText + " s");
  if (exitCode != 0) faults.push_back("the program ended with status " + std::to_string(exitCode));
  if (!closed) faults.push_back("the title never came back after the scenario");
  if (logText.find("InterfaceResource Left") != std::string::npos || logText.find("DWORD breakpoint") != std::string::npos)
    faults.push_back("the leak tracker reported objects left at exit");
  // The quick saves of the run land where the game's quick save writes them.
  if (pages >= soak::kPagesPerSave && !fs::exists(game / "save/quick.sav"))
    faults.push_back("no quick save was written");
  if (logText.find("[start] first frame presented at ") == std::string::npos)
    faults.push_back("no start-up line: the first frame was never presented");
  if (!unexpected.empty()) faults.push_back(std::to_string(unexpected.size()) + " unexpected debug line(s), boxes among them");
  const long long expected = pages / kPagesPerSample;
  if (static_cast<long long>(samples.size()) != expected)
    faults.push_back("memory samples: " + std::to_string(samples.size()) + " of " + std::to_string(expected));

  // Resident memory moves within a band as the allocator keeps or returns freed large blocks, and
  // the live allocations within a narrower one as the picture cache changes what it holds; a leak
  // lifts the floor of the band. Growth is the lowest live-allocation sample of the last half over
  // the lowest of the first half (samples up to half the pages); the resident floors are reported.
  struct Floors {
    long long first = -1, last = -1, lastMax = 0;
  };
  auto floorsOf = [&](long long soak::Sample::*field) {
    Floors f;
    const long long halfway = samples.empty() ? 0 : samples.back().pages / 2;
    for (const soak::Sample& s : samples) {
      long long& floor = s.pages <= halfway ? f.first : f.last;
      floor = floor < 0 ? s.*field : std::min(floor, s.*field);
      if (s.pages > halfway) f.lastMax = std::max(f.lastMax, s.*field);
    }
    return f;
  };
  const Floors resident = floorsOf(&soak::Sample::residentKib), heap = floorsOf(&soak::Sample::heapKib);
  long long peak = 0;
  for (const soak::Sample& s : samples) peak = std::max(peak, s.residentKib);
  const long long halfMin = resident.last, halfMax = resident.lastMax, firstFloor = resident.first;
  const long long heapGrowth = heap.first >= 0 && heap.last >= 0 ? heap.last - heap.first : 0;
  if (!growthText.empty() && heapGrowth > std::atoll(growthText.c_str()))
    faults.push_back("the floor of the live allocations grew by " + std::to_string(heapGrowth) + " KiB (limit " +
                     growthText + ")");
  if (!flatText.empty() && halfMax - halfMin > 2 * std::atoll(flatText.c_str()))
    faults.push_back("the last half spans " + std::to_string(halfMax - halfMin) + " KiB (limit 2 x " + flatText + ")");
  if (!maxMibText.empty() && peak > std::atoll(maxMibText.c_str()) * 1024)
    faults.push_back("resident memory peaked at " + std::to_string(peak) + " KiB");

  std::printf("kivo-soak: %d pages in %.1f s, exit %d\n", pages, seconds, exitCode);
  if (!samples.empty())
    std::printf("resident: first %lld KiB (page %lld), last %lld KiB (page %lld), peak %lld KiB; floor of the first "
                "half %lld KiB, last half %lld-%lld KiB\n"
                "live allocations: floor of the first half %lld KiB, last half %lld-%lld KiB, floor growth %+lld KiB\n",
                samples.front().residentKib, samples.front().pages, samples.back().residentKib, samples.back().pages,
                peak, firstFloor, halfMin, halfMax, heap.first, heap.last, heap.lastMax, heapGrowth);
  if (samples.size() >= 2) {
    // Frames between the first and the last sample, at the fake clock's step.
    const soak::Sample &a = samples.front(), &b = samples.back();
    const double frames = static_cast<double>(b.clockMs - a.clockMs) / std::atoi(frameMs.c_str());
    if (frames > 0)
      std::printf("processor time: %.3f ms a frame over %.0f frames (%.1f ms a page)\n", (b.cpuMs - a.cpuMs) / frames,
                  frames, static_cast<double>(b.cpuMs - a.cpuMs) / static_cast<double>(b.pages - a.pages));
  }
  std::printf("csv %s%s%s\n", csv.c_str(), plotted ? ", plot " : "", plotted ? png.c_str() : "");
  for (const std::string& line : unexpected) std::printf("log: %s\n", line.c_str());
  for (const std::string& f : faults) std::printf("FAIL: %s\n", f.c_str());
  if (faults.empty()) {
    std::printf("OK\n");
    fs::remove_all(game, ec);
  }
  return faults.empty() ? 0 : 1;
}
