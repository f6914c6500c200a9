// A save into a slot killed at any moment: the slot always reads and restores as the save
// before or the save after, and the temporary file of a cut write is never listed as a slot.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "adv/scenario/scenario.h"
#include "engine/data/cdb_values.h"
#include "engine/data/open_file_stream.h"
#include "platform/clock.h"
#include "platform/dir_list.h"
#include "platform/files.h"
#include "tests/screens/save_test.h"
#include "tests/support/test_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr char kPageText[] = "学院の屋上。";
constexpr char kOld[] = "the save before";
constexpr char kNew[] = "the save after";
constexpr int kKills = 200;

class ScreensSaveKill : public SaveScreenTest {};

// Starts the writer on the image; answers its process once it is about to write, or -1.
pid_t StartWriter(const std::string& image) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const std::string ready = std::to_string(fds[1]);
  char* argv[] = {const_cast<char*>(KIVO_SAVE_WRITER), const_cast<char*>(image.c_str()),
                  const_cast<char*>("save/data001.sav"), const_cast<char*>(ready.c_str()), nullptr};
  pid_t child = -1;
  // posix_spawn does not copy the test's large address space, so each of the many starts is cheap.
  if (posix_spawn(&child, KIVO_SAVE_WRITER, nullptr, nullptr, argv, environ) != 0) child = -1;
  close(fds[1]);
  char byte = 0;
  if (child > 0 && read(fds[0], &byte, 1) != 1) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    child = -1;
  }
  close(fds[0]);
  return child;
}

// The longest of a few whole replaces of the image, in microseconds: each ends in an fsync, whose
// time depends on the disk and on what else the machine writes.
int LongestWriteUs(const std::string& image) {
  std::string bytes;
  if (plat::ReadNativeFile(image, 64u << 20, &bytes) != plat::ReadResult::Ok) return 0;
  long longest = 0;
  for (int i = 0; i < 5; ++i) {
    const std::uint64_t start = plat::WallClockMicros();
    if (!plat::ReplaceFile("calibrate.img", bytes.data(), bytes.size())) return 0;
    longest = std::max<long>(longest, static_cast<long>(plat::WallClockMicros() - start));
  }
  std::remove("calibrate.img");
  return static_cast<int>(std::min<long>(longest, 200000));
}

TEST_F(ScreensSaveKill, ASlotSaveKilledAnywhereLeavesTheOldOrTheNewSave) {
  // Both saves written by the interpreter while the game shows the page: the old one into the
  // slot, the new one as the image the child writes over it.
  SaveAt("1_01", kPageText, {}, {}, [&] {
    IKCDBNode* page = scenario_->GetPageNode();
    page->GetOrCreateString("text/text")->Set(kNew);
    ASSERT_EQ(scenario_->SaveFile("new.img", nullptr), S_OK);
    page->GetOrCreateString("text/text")->Set(kOld);
    ASSERT_EQ(scenario_->SaveFile("save/data001.sav", nullptr), S_OK);
  });
  const std::string image = (fs::current_path() / "new.img").string();
  ASSERT_TRUE(fs::is_regular_file(image));

  std::uint32_t seed = std::random_device{}();
  if (const char* fixed = std::getenv("KIVO_KILL_SEED")) seed = static_cast<std::uint32_t>(std::strtoul(fixed, nullptr, 10));
  std::printf("kill seed %u (KIVO_KILL_SEED repeats it)\n", seed);
  std::mt19937 random(seed);
  // Kills land before, inside and between writes: the window spans a few whole writes as this
  // machine does them now (a few hundred microseconds on a quiet disk, far more on a busy one).
  const int writeUs = LongestWriteUs(image);
  ASSERT_GT(writeUs, 0) << "the image could not be written";
  std::uniform_int_distribution<int> delayUs(0, std::max(1500, 3 * writeUs));
  std::printf("longest whole write %d us\n", writeUs);
  int newSeen = 0;
  std::string checked, checkedText;
  for (int k = 0; k < kKills; ++k) {
    const pid_t child = StartWriter(image);
    ASSERT_GT(child, 0) << "the writer did not start";
    usleep(static_cast<useconds_t>(delayUs(random)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);

    // A file of bytes already checked reads as it did then.
    const std::string bytes = ReadWholeFile("save/data001.sav");
    if (bytes != checked) {
      IKBg* thumbnail = nullptr;
      IKCDBNode* info = nullptr;
      ASSERT_EQ(scenario_->ReadSavePreviewFile("save/data001.sav", nullptr, &thumbnail, &info), S_OK)
          << "kill " << k << ", seed " << seed;
      checkedText = info ? CdbString(info, "page/text/text", "") : "";
      if (thumbnail) thumbnail->Release();
      if (info) info->Release();
      ASSERT_TRUE(checkedText == kOld || checkedText == kNew) << "kill " << k << ", seed " << seed << ": " << checkedText;
      IKCDBNode* tree = nullptr;
      ASSERT_EQ(scenario_->ReadSaveTreeFile("save/data001.sav", nullptr, &tree), S_OK) << "kill " << k;
      if (tree) tree->Release();
      checked = bytes;
    }
    newSeen += checkedText == kNew;

    auto cursor = plat::SaveDirCursor::Open("save");
    ASSERT_TRUE(cursor);
    plat::SaveDirEntry entry;
    while (cursor->Next(&entry))
      ASSERT_TRUE(entry.name == "data001.sav" || entry.name == "data0000.sav") << "listed: " << entry.name;
  }
  EXPECT_GT(newSeen, 0) << "no kill came after a whole write: the kills prove nothing";
  // What the last kill left restores.
  ref_ptr<IKStream> stream = OpenFileStream("save/data001.sav");
  ASSERT_TRUE(stream);
  EXPECT_EQ(scenario_->RestoreState(stream.Get()), S_OK);
}

}  // namespace
