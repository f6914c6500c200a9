// The real program walked through every menu, headless on the fake clock: a copy of the built game
// (program, modules, data, a fresh config.cfg, empty save folders but for two damaged files) runs
// tests/game/scripts/menu_walk.txt with the real sound module. Afterwards the files it wrote are
// read back through an interpreter of the menu kit.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_wait.h"
#include "adv/scenario/save_form.h"
#include "engine/data/cdb_values.h"
#include "engine/runtime/object/interface_mng.h"
#include "tests/support/menu_test.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr char kGarbageStream[] = "ss200501010000000.sav";


class MenuWalkTest : public MenuScreenTest {
 protected:
  void SetUp() override {
    MenuScreenTest::SetUp();
    if (HasFatalFailure()) return;
    // The program's global data is enciphered through this module.
    ASSERT_GE(GetInterfaceMng()->LoadModule(KIVO_MODULE_DIR "/secure.dll"), 0);
    const fs::path bin(KIVO_PROGRAM_DIR), dir = walk_.path();
    for (const char* f : {"TorivaneApp", "libkivo_platform.so", "icon.png"}) fs::copy_file(bin / f, dir / f);
    fs::copy(bin / "module", dir / "module", fs::copy_options::recursive);
    fs::copy(bin / "data", dir / "data", fs::copy_options::recursive);
    config_ =
        "[archive]\r\npic=data/pic.arc\r\nscenario=data/scenario\r\nse=data/se.arc\r\nvoice=data/voice.arc\r\n"
        "music=data/music.arc\r\n[system]\r\nmodule=./module/\r\n[setting]\r\nscreen=window\r\n";
    WriteWholeFile(dir / "config.cfg", config_);
    for (const char* d : {"save", "savestream", "run", "shots"}) fs::create_directory(dir / d);
    // Outside damage the walk must pass by and leave alone: a slot whose header is cut short of
    // its checksum, and a file in the automatic-save folder named like a save that is none.
    damagedSlot_ = std::string(save_form::kMagic) + std::string(600, '\0') + "not a save";
    WriteWholeFile(dir / "save/data002.sav", damagedSlot_);
    garbage_ = "\x89PNG garbage\r\n\x1a\n";
    for (int i = 0; i < 64; ++i) garbage_ += static_cast<char>(i * 37);
    WriteWholeFile(dir / "savestream" / kGarbageStream, garbage_);
  }

  // Runs the copy; its exit status, or -1 when it did not end in time.
  int Run(int seconds) {
    const std::string dir = walk_.str();
    const pid_t pid = fork();
    if (pid == 0) {
      // The program's own environment; the test process keeps its own.
      setenv("XDG_RUNTIME_DIR", (dir + "/run").c_str(), 1);
      setenv("KIVO_DEBUG_LOG", (dir + "/debug.log").c_str(), 1);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("KIVO_HEADLESS", "1", 1);
      setenv("KIVO_FRAME_MS", "16", 1);
      setenv("KIVO_FAKE_DATE", "2005-04-27", 1);
      setenv("KIVO_INPUT_SCRIPT", KIVO_SCRIPT_DIR "/menu_walk.txt", 1);
      setenv("KIVO_SHOT_DIR", (dir + "/shots").c_str(), 1);
      const std::string exe = dir + "/TorivaneApp";
      if (chdir(dir.c_str()) != 0) _exit(126);
      char* const argv[] = {const_cast<char*>(exe.c_str()), nullptr};
      execv(exe.c_str(), argv);
      _exit(127);
    }
    return WaitChildExit(pid, seconds);
  }

  std::string Log() { return ReadWholeFile(walk_.path() / "debug.log"); }

  // A file of the walk's folder, copied into the kit's game folder so that the kit's interpreter
  // reads it at the same relative path.
  void TakeFile(const std::string& relative) {
    fs::copy_file(walk_.path() / relative, GameFolder() / relative, fs::copy_options::overwrite_existing);
  }

  TempDir walk_;
  std::string config_;
  std::string damagedSlot_;
  std::string garbage_;
};

TEST_F(MenuWalkTest, FromTheTitleThroughEveryMenuToQuit) {
  const int status = Run(240);
  const std::string log = Log();
  ASSERT_EQ(status, 0) << log;
  for (const char* bad : {"[SystemError]", "Error", "InterfaceResource Left"})
    EXPECT_EQ(log.find(bad), std::string::npos) << bad << " in\n" << log;
  for (const char* screen : {"[screen] save", "[screen] extra", "[screen] gallery-viewer", "[screen] config",
                             "[screen] load"})
    EXPECT_NE(log.find(screen), std::string::npos) << screen;
  EXPECT_NE(ReadWholeFile(walk_.path() / "config.cfg"), config_) << "the configuration is written back at the end";

  // The global data as the next start would read it.
  TakeFile("save/data0000.sav");
  ASSERT_EQ(scenario_->LoadGlobalData(), S_OK);
  IKCDBNode* global = Global();
  IKCDBDataLong* clear = GetLongData(global, "/torivane/system/clear");
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->Get() & 1, 1) << "the ending \"ravela\" was reached";
  for (const char* label : {"/labels/00_01", "/labels/m_ravela"}) {
    IKCDBDataLong* mark = GetLongData(global, label);
    EXPECT_TRUE(mark && mark->Get() != 0) << label << " is marked read";
  }
  IKCDBDataLong* cg = GetLongData(global, "/cg/511");
  EXPECT_TRUE(cg && cg->Get() == 1) << "the bonus scenario showed CG 511";
  IKCDBDataString* speed = GetStringData(global, "/config/screen/text_speed");
  ASSERT_NE(speed, nullptr);
  EXPECT_STREQ(speed->Get(), "high");

  // Slot 1 holds the page saved from the tool menu, in the first chapter.
  TakeFile("save/data001.sav");
  SaveHeader header;
  IKBg* image = nullptr;
  IKCDBNode* node = nullptr;
  ASSERT_EQ(scenario_->ReadSavePreviewFile("save/data001.sav", &header, &image, &node), S_OK);
  const ref_ptr<IKBg> thumbnail = ref_ptr<IKBg>::Adopt(image);
  const ref_ptr<IKCDBNode> info = ref_ptr<IKCDBNode>::Adopt(node);
  IKCDBDataString* chapter = GetStringData(info.Get(), "chaptor/title");
  ASSERT_NE(chapter, nullptr);
  EXPECT_STREQ(chapter->Get(), "序章　星降る寮");
  EXPECT_TRUE(thumbnail);

  // The visit that saved wrote one automatic save of the group "history".
  int history = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(walk_.path() / "savestream")) {
    if (e.path().filename() == kGarbageStream) continue;
    const std::string name = "savestream/" + e.path().filename().string();
    TakeFile(name);
    SaveHeader h;
    if (scenario_->ReadSavePreviewFile(name.c_str(), &h, nullptr, nullptr) == S_OK && h.Title() == "history") ++history;
  }
  EXPECT_EQ(history, 1);

  // The damaged files were passed by and left as they were.
  EXPECT_EQ(ReadWholeFile(walk_.path() / "save/data002.sav"), damagedSlot_);
  EXPECT_EQ(ReadWholeFile(walk_.path() / "savestream" / kGarbageStream), garbage_);
}

}  // namespace
