// The real program end to end: a copy of the built game (program, modules, data, a fresh
// config.cfg) in a folder of its own, run headless on the fake clock with an input script.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_wait.h"
#include "platform/png_file.h"
#include "platform/process.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {


class GameProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path bin(KIVO_PROGRAM_DIR);
    for (const char* f : {"TorivaneApp", "libkivo_platform.so", "icon.png"}) fs::copy_file(bin / f, dir_.path() / f);
    fs::copy(bin / "module", dir_.path() / "module", fs::copy_options::recursive);
    fs::copy(bin / "data", dir_.path() / "data", fs::copy_options::recursive);
    WriteWholeFile(dir_.path() / "config.cfg",
                   "[archive]\r\npic=data/pic.arc\r\nscenario=data/scenario\r\nse=data/se.arc\r\nvoice=data/voice.arc\r\n"
                   "music=data/music.arc\r\n[system]\r\nmodule=./module/\r\n[setting]\r\nscreen=window\r\n");
    fs::create_directory(dir_.path() / "run");
    fs::create_directory(dir_.path() / "shots");
    setenv("XDG_RUNTIME_DIR", (dir_.str() + "/run").c_str(), 1);
    setenv("KIVO_DEBUG_LOG", (dir_.str() + "/debug.log").c_str(), 1);
    setenv("KIVO_FRAME_MS", "16", 1);
    setenv("KIVO_FAKE_DATE", "2005-04-27", 1);
    setenv("KIVO_SHOT_DIR", (dir_.str() + "/shots").c_str(), 1);
  }
  void TearDown() override {
    for (const char* v : {"KIVO_DEBUG_LOG", "KIVO_INPUT_SCRIPT", "KIVO_FRAME_MS", "KIVO_SHOT_DIR", "KIVO_FAKE_DATE"})
      unsetenv(v);
  }

  void UseScript(const std::string& text) {
    WriteWholeFile(dir_.path() / "script.txt", text);
    setenv("KIVO_INPUT_SCRIPT", (dir_.str() + "/script.txt").c_str(), 1);
  }

  // Runs the copy with the arguments; its exit status, or -1 when it did not end in time.
  int Run(const std::vector<std::string>& args, int seconds) {
    const pid_t pid = fork();
    if (pid == 0) {
      const std::string exe = dir_.str() + "/TorivaneApp";
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    return WaitChildExit(pid, seconds);
  }

  std::string Log() { return ReadWholeFile(dir_.path() / "debug.log"); }

  void UseScriptFile(const char* name) {
    UseScript(ReadWholeFile(fs::path(KIVO_SCRIPT_DIR) / name));
  }

  plat::PngPicture Shot(const std::string& name) {
    plat::PngPicture picture;
    EXPECT_TRUE(plat::ReadPng((dir_.str() + "/shots/" + name + ".png").c_str(), &picture)) << name;
    return picture;
  }

  // The shot against tests/golden/game/<golden>.png, pixel for pixel (KIVO_UPDATE_GOLDEN=1 writes it).
  void ExpectGolden(const std::string& shot, const std::string& golden) {
    const fs::path from = dir_.path() / "shots" / (shot + ".png");
    const fs::path to = fs::path(KIVO_GOLDEN_DIR) / "game" / (golden + ".png");
    if (plat::GetEnvironment("KIVO_UPDATE_GOLDEN") == "1") {
      fs::create_directories(to.parent_path());
      fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    }
    plat::PngPicture want;
    ASSERT_TRUE(plat::ReadPng(to.c_str(), &want)) << "no golden " << to;
    const plat::PngPicture got = Shot(shot);
    EXPECT_EQ(got.width, want.width);
    EXPECT_TRUE(got.pixels == want.pixels) << shot << " differs from the golden " << golden << "; the shot is " << from;
  }

  TempDir dir_;
};

}  // namespace

TEST_F(GameProgramTest, ScenarioCheckWritesItsReportAndLeaves) {
  // The check waits for a key at its end: the script presses one every second.
  std::string script;
  for (int i = 0; i < 600; ++i) script += "wait 1000\nkey enter\n";
  UseScript(script);
  EXPECT_EQ(Run({"--scenario-check", "--unknown-option"}, 300), 0) << Log();
  const std::string report = ReadWholeFile(dir_.path() / "debug.txt");
  ASSERT_FALSE(report.empty()) << Log();
  // Every existence section of the sample reports its files present.
  const std::size_t existence = report.find("§ファイル存在チェック");
  ASSERT_NE(existence, std::string::npos);
  EXPECT_EQ(report.find("[ファイルが存在しない]", existence), std::string::npos) << report.substr(existence);
  EXPECT_NE(Log().find("unknown start option ignored: --unknown-option"), std::string::npos) << Log();
  EXPECT_TRUE(fs::is_directory(dir_.path() / "save"));
  EXPECT_TRUE(fs::is_directory(dir_.path() / "savestream"));
}

TEST_F(GameProgramTest, NewGameFromTheTitleThroughQuickSaveAndLoadToTheDemoPicture) {
  const std::string config = ReadWholeFile(dir_.path() / "config.cfg");
  UseScriptFile("new_game.txt");
  ASSERT_EQ(Run({}, 300), 0) << Log();
  for (const char* golden : {"title", "role", "choice", "sp01"}) ExpectGolden(golden, golden);
  EXPECT_TRUE(fs::exists(dir_.path() / "save/quick.sav"));

  // The quick load brings back the page of the quick save: the same picture but for the phase of
  // the blinking wait cursor.
  const plat::PngPicture saved = Shot("qsaved"), loaded = Shot("qloaded");
  ASSERT_EQ(saved.pixels.size(), loaded.pixels.size());
  ASSERT_GT(saved.width, 0);
  int x0 = saved.width, y0 = saved.height, x1 = -1, y1 = -1;
  for (int y = 0; y < saved.height; ++y)
    for (int x = 0; x < saved.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * saved.width + x;
      if (saved.pixels[i] == loaded.pixels[i]) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  EXPECT_LE(x1 - x0, 32) << "differences from (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
  EXPECT_LE(y1 - y0, 32) << "differences from (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";

  // The run ended through the title's quit: the configuration and the global data were written.
  EXPECT_NE(ReadWholeFile(dir_.path() / "config.cfg"), config);
  EXPECT_GT(fs::file_size(dir_.path() / "save/data0000.sav"), 0u);
  EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
}

TEST_F(GameProgramTest, EndingAndMuteSurviveClosingAtTheTitle) {
  UseScriptFile("ending_mute_close.txt");
  ASSERT_EQ(Run({}, 300), 0) << Log();
  // The debug log is UTF-8.
  EXPECT_NE(Log().find(reinterpret_cast<const char*>(u8"終了してもよろしいですか")), std::string::npos)
      << "closed through the confirmation";
  // The next start reads the global data back through the real cipher: the ending opened the
  // bonus button, and the mute set on the tool bar just before closing is still on.
  UseScriptFile("title_again.txt");
  ASSERT_EQ(Run({}, 120), 0) << Log();
  ExpectGolden("title_after_ending", "title_after_ending");
  EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
}

TEST_F(GameProgramTest, TheConfigurationScreenOpensFromTheTitleAndFromTheToolMenu) {
  UseScriptFile("config_in_game.txt");
  ASSERT_EQ(Run({}, 300), 0) << Log();
  const std::string log = Log();
  const std::size_t first = log.find("[screen] config");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find("[screen] config", first + 1), std::string::npos) << "the tool menu's volume command opens it too";
  EXPECT_EQ(log.find("no screen in this build"), std::string::npos);
  EXPECT_EQ(log.find("[Error]"), std::string::npos) << log;
}
