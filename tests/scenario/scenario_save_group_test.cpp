// Automatic saves, pruning to the trash and the save listing, in a temporary save folder with
// the trash in a temporary XDG_DATA_HOME and the local time fixed.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dir_list.h"
#include "platform/process.h"
#include "tests/data/fake_secure.h"
#include "tests/scenario/save_fixture.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a save folder inside dir_ and a trash under a temporary XDG_DATA_HOME. Local time
// is fixed, so automatic save names and deletion dates can be predicted.
class ScenarioSaveGroupTest : public ScenarioSaveFixture {
 protected:
  void SetUp() override {
    ScenarioSaveFixture::SetUp();
    // The old value is kept so TearDown can put it back; an empty old value is passed back as
    // null.
    oldData_ = plat::GetEnvironment("XDG_DATA_HOME");
    plat::SetEnvironment("XDG_DATA_HOME", data_.str().c_str());
    fs::create_directories(dir_.path() / "save");
    // The folder text ends in a backslash. Listed paths then come out as folder text plus file
    // name, as in ".../save\\a.sav".
    ScenarioTestAccess::SetSaveFolder(*s_, dir_.str() + "/save\\");
    plat::LocalDateTime t;
    t.year = 2026, t.month = 12, t.day = 15, t.hour = 1, t.minute = 2, t.second = 3;
    plat::FixLocalTime(true, t);
    // Builds the scenario state that every save writes.
    MakeState();
  }
  void TearDown() override {
    plat::FixLocalTime(false);
    plat::SetEnvironment("XDG_DATA_HOME", oldData_.empty() ? nullptr : oldData_.c_str());
    ScenarioSaveFixture::TearDown();
  }

  // Limits are texts under /config/system/max_save/<group> in the global data, so "infinite",
  // "-1", "" and numbers can all be tried.
  void SetLimit(const char* group, const char* text) {
    global_->GetOrCreateString((std::string("/config/system/max_save/") + group).c_str())->Set(text);
  }
  // Sorted file names in a folder. A folder that does not exist gives an empty list.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    if (fs::exists(folder))
      for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Saves() { return Names(dir_.path() / "save"); }
  // Runs one listing for the group, keeps the part of each path after its last slash or backslash,
  // and ends the listing. That lets the next call start over.
  std::vector<std::string> Listed(const char* group) {
    s_->SetSaveGroup(group);
    std::vector<std::string> names;
    SaveFileEntry entry;
    while (s_->ListSaveFiles(&entry)) {
      const std::string path = entry.path;
      names.push_back(path.substr(path.find_last_of("/\\") + 1));
    }
    s_->EndSaveListing();
    std::sort(names.begin(), names.end());
    return names;
  }
  // A save of the group, already there, under the given name.
  void PutSave(const char* name, const char* group) {
    // Writes a real save of the given group straight under the given name, without any pruning.
    ASSERT_EQ(s_->SaveFile((dir_.str() + "/save/" + name).c_str(), group), S_OK);
  }

  TempDir data_;
  std::string oldData_;
};

TEST_F(ScenarioSaveGroupTest, SavesInOneSecondTakeTheNextDigitAndAnEleventhIsNotWritten) {
  SetLimit("autosave", "infinite");
  // All eleven calls fall in the same fixed second, so names differ only in the last digit, 0 to
  // 9. The eleventh still answers S_OK but writes no file.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(s_->SaveToGroup("autosave"), S_OK) << i;
  const std::vector<std::string> saves = Saves();
  ASSERT_EQ(saves.size(), 10u);
  EXPECT_EQ(saves.front(), "ss202612150102030.sav");
  EXPECT_EQ(saves[1], "ss202612150102031.sav");
  EXPECT_EQ(saves.back(), "ss202612150102039.sav");
  SaveHeader header;
  IKCDBNode* tree = nullptr;
  // Reads back the second save. Its header title carries the group name.
  ASSERT_EQ(s_->ReadSaveTreeFile((dir_.str() + "/save/" + saves[1]).c_str(), &header, &tree), S_OK);
  // The tree comes out as a raw reference and is released here.
  tree->Release();
  EXPECT_EQ(header.Title(), "autosave") << "the group is the save's title";
}

TEST_F(ScenarioSaveGroupTest, ALimitOfThreeSendsTheOldestOfFourToTheTrashWithItsInformation) {
  SetLimit("history", "3");
  PutSave("ss202601010000000.sav", "history");
  PutSave("ss202602010000000.sav", "history");
  PutSave("ss202603010000000.sav", "history");
  PutSave("ss202501010000000.sav", "autosave");  // another group is not counted or pruned
  // Three history saves plus the new one exceed the limit of 3, so the first history name in
  // sorted order goes to the trash. The autosave file sorts earlier but is not touched.
  EXPECT_EQ(s_->SaveToGroup("history"), S_OK);
  EXPECT_EQ(Saves(), (std::vector<std::string>{"ss202501010000000.sav", "ss202602010000000.sav",
                                               "ss202603010000000.sav", "ss202612150102030.sav"}));
  const fs::path trash = data_.path() / "Trash";
  EXPECT_EQ(Names(trash / "files"), std::vector<std::string>{"ss202601010000000.sav"});
  ASSERT_EQ(Names(trash / "info"), std::vector<std::string>{"ss202601010000000.sav.trashinfo"});
  // The trash entry records the resolved folder path, so the expected Path= line is built from the
  // canonical folder.
  const std::string saveFolder = fs::canonical(dir_.path() / "save").string();
  EXPECT_EQ(ReadWholeFile(trash / "info" / "ss202601010000000.sav.trashinfo"),
            "[Trash Info]\nPath=" + saveFolder + "/ss202601010000000.sav\nDeletionDate=2026-12-15T01:02:03\n");
}

TEST_F(ScenarioSaveGroupTest, LimitTextsThatSaveNothingOrPruneNothing) {
  struct Case {
    const char* what;
    const char* limit;  // null: never configured
    std::size_t savesAfter;
    std::size_t trashed;
  } cases[] = {
      {"infinite never prunes", "infinite", 4, 0},
      {"-1 neither saves nor prunes", "-1", 3, 0},
      {"an empty text neither saves nor prunes", "", 3, 0},
      {"an absent text neither saves nor prunes", nullptr, 3, 0},
      {"an explicit 0 saves nothing and prunes the whole group", "0", 0, 3},
      {"a limit of 5 keeps all four", "5", 4, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The folder and the trash are emptied before every case. Each case also uses a fresh group
    // name, g0, g1 and so on, so limits set by earlier cases cannot apply.
    for (const auto& e : fs::directory_iterator(dir_.path() / "save")) fs::remove(e.path());
    fs::remove_all(data_.path() / "Trash");
    const std::string group = "g" + std::to_string(n++);
    if (c.limit) SetLimit(group.c_str(), c.limit);
    PutSave("ss202601010000000.sav", group.c_str());
    PutSave("ss202602010000000.sav", group.c_str());
    PutSave("ss202603010000000.sav", group.c_str());
    // Three saves already exist. savesAfter 4 means the new save was written and nothing pruned, 3
    // means no save was written, and 0 means the new save was skipped and all three were trashed.
    EXPECT_EQ(s_->SaveToGroup(group.c_str()), S_OK) << c.what;
    EXPECT_EQ(Saves().size(), c.savesAfter) << c.what;
    EXPECT_EQ(Names(data_.path() / "Trash" / "files").size(), c.trashed) << c.what;
  }
}

TEST_F(ScenarioSaveGroupTest, AFailedAutomaticSaveLeavesNoFileAndAnswersFailure) {
  SetLimit("autosave", "2");
  // Makes enciphering fail, so the automatic save answers E_FAIL and must leave no file behind.
  fake_secure::Log().failEncipher = true;
  EXPECT_EQ(s_->SaveToGroup("autosave"), E_FAIL);
  EXPECT_TRUE(Saves().empty());
  fake_secure::Log().failEncipher = false;
  ScenarioTestAccess::SetSaveFolder(*s_, "");
  EXPECT_EQ(s_->SaveToGroup("autosave"), S_OK) << "saving to files is off";
}

TEST_F(ScenarioSaveGroupTest, TheListingFiltersByGroupAndPassesOverForeignAndDamagedFiles) {
  PutSave("a.sav", "history");
  PutSave("b.SAV", "autosave");
  PutSave("c.sav", "");
  WriteWholeFile(dir_.path() / "save" / "d.sav", "not a save");
  PutSave("e.txt", "history");
  // A save written while the app name is different counts as another game's file and must not be
  // listed. The name is put back right after.
  system_->GetOrCreateString("app/name")->Set("another game");
  PutSave("f.sav", "history");
  system_->GetOrCreateString("app/name")->Set("torivane");
  // A folder whose name ends in .sav must be passed over, not opened as a save.
  fs::create_directories(dir_.path() / "save" / "g.sav");
  // Names with no CP932 form (an emoji; bytes that are not UTF-8) cannot be named by the engine.
  const std::string good = ReadWholeFile(dir_.path() / "save" / "a.sav");
  WriteWholeFile(dir_.path() / "save" / "\xF0\x9F\x98\x80.sav", good);
  WriteWholeFile(dir_.path() / "save" / "\xFF\xFE.sav", good);

  // A null group lists every readable save of this game, whatever its group. The uppercase .SAV
  // extension and the empty group are both accepted.
  EXPECT_EQ(Listed(nullptr), (std::vector<std::string>{"a.sav", "b.SAV", "c.sav"}));
  EXPECT_EQ(Listed("history"), std::vector<std::string>{"a.sav"});
  EXPECT_EQ(Listed("autosave"), std::vector<std::string>{"b.SAV"});

  s_->SetSaveGroup("history");
  SaveFileEntry entry;
  ASSERT_TRUE(s_->ListSaveFiles(&entry));
  EXPECT_EQ(std::string(entry.path), dir_.str() + "/save\\a.sav");
  struct stat st;
  ASSERT_EQ(::stat((dir_.path() / "save" / "a.sav").c_str(), &st), 0);
  // lastWrite is the file's modification time from stat, seconds and nanoseconds, converted by
  // FileTimeFromUnix.
  EXPECT_EQ(entry.lastWrite, plat::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
  EXPECT_GT(entry.lastWrite, plat::FileTimeFromUnix(1700000000, 0)) << "a file time of this century";
  EXPECT_FALSE(s_->ListSaveFiles(&entry));
  EXPECT_FALSE(s_->ListSaveFiles(&entry)) << "the search stays at its end until it is ended";
  s_->EndSaveListing();
  ASSERT_TRUE(s_->ListSaveFiles(&entry)) << "a new listing starts over";
  s_->EndSaveListing();
}

TEST_F(ScenarioSaveGroupTest, APathThatDoesNotFitTheEntryIsPassedOverNotCut) {
  // A folder of exactly 2040 bytes: "s.sav" fits the 2048-byte entry with its NUL, a longer
  // name does not.
  fs::path deep = dir_.path() / "save";
  while (deep.string().size() + 201 < 2040) deep /= std::string(200, 'd');
  // This pads the path to exactly 2040 bytes: /= adds a separator, and the name takes the 2040 - L
  // - 1 bytes left after a path of length L.
  deep /= std::string(2040 - deep.string().size() - 1, 'e');
  ASSERT_EQ(deep.string().size(), 2040u);
  fs::create_directories(deep);
  // Folder text plus "/" is 2041 bytes. "s.sav" makes 2046, plus the NUL 2047, which fits. The
  // 23-byte long name reaches 2064 and is passed over.
  ScenarioTestAccess::SetSaveFolder(*s_, deep.string() + "/");
  ASSERT_EQ(s_->SaveFile((deep / "long_name_of_a_save.sav").c_str(), nullptr), S_OK);
  ASSERT_EQ(s_->SaveFile((deep / "s.sav").c_str(), nullptr), S_OK);
  EXPECT_EQ(Listed(nullptr), std::vector<std::string>{"s.sav"});
}

TEST_F(ScenarioSaveGroupTest, FileTimesAndLocalTime) {
  // Units are 100 ns ticks from a fixed base. One second adds 10,000,000 ticks, and 999 ns adds 9
  // because the nanoseconds are divided by 100.
  EXPECT_EQ(plat::FileTimeFromUnix(0, 0), 116444736000000000ull);
  EXPECT_EQ(plat::FileTimeFromUnix(1, 999), 116444736010000009ull);
  plat::LocalDateTime t;
  // A year of seconds past the Unix epoch lands in 1970 or 1971 depending on the local zone.
  // 250,000,000 ns reads back as 250 ms.
  ASSERT_TRUE(plat::FileTimeToLocalTime(plat::FileTimeFromUnix(86400 * 365, 250000000), &t));
  EXPECT_EQ(t.millisecond, 250);
  EXPECT_TRUE(t.year == 1971 || t.year == 1970);
  EXPECT_EQ(plat::LocalTime().second, 3) << "fixed by the test";
  plat::FixLocalTime(false);
  EXPECT_GE(plat::LocalTime().year, 2024);
}

}  // namespace
