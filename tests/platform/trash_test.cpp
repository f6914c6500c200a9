// Moving files to the freedesktop trash in a temporary XDG_DATA_HOME: the information file, name
// clashes, names that need percent-encoding, and what is never moved.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/debug_output.h"
#include "platform/dir_list.h"
#include "platform/process.h"
#include "platform/text_codec.h"
#include "platform/trash.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own data home and its own folder of files, so the trash the code under test
// finds is always Trash() inside data_ and starts out absent.
class TrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old value is kept so TearDown can put it back; an empty string is treated as unset, and
    // passing nullptr then removes the variable instead of leaving it set to an empty value.
    old_ = plat::GetEnvironment("XDG_DATA_HOME");
    plat::SetEnvironment("XDG_DATA_HOME", data_.str().c_str());
    plat::LocalDateTime t;
    t.year = 2026, t.month = 1, t.day = 2, t.hour = 3, t.minute = 4, t.second = 5;
    // With local time frozen, the DeletionDate line of every information file is an exact string
    // the tests can compare whole.
    plat::FixLocalTime(true, t);
    plat::SetDebugCapture([this](const std::string& text) { log_ += text; });
  }
  void TearDown() override {
    // The capture lambda holds this, so it is cleared before the fixture and its log_ go away.
    plat::SetDebugCapture(nullptr);
    plat::FixLocalTime(false);
    plat::SetEnvironment("XDG_DATA_HOME", old_.empty() ? nullptr : old_.c_str());
  }
  fs::path Trash() const { return data_.path() / "Trash"; }

  TempDir data_;
  TempDir files_;
  std::string old_;
  std::string log_;
};

// The same name trashed twice: the first copy keeps "a.sav", the second gets a number before the
// extension ("a.2.sav"), and its information file takes the trashed name while Path still records
// the original location.
TEST_F(TrashTest, AFileMovesWithItsInformationAndAClashGetsASuffix) {
  const fs::path folder = files_.path() / "with space";
  WriteWholeFile(folder / "a.sav", "first");
  ASSERT_TRUE(plat::MoveToTrash((folder / "a.sav").c_str()));
  WriteWholeFile(folder / "a.sav", "second");
  ASSERT_TRUE(plat::MoveToTrash((folder / "a.sav").c_str()));
  EXPECT_FALSE(fs::exists(folder / "a.sav"));
  EXPECT_EQ(ReadWholeFile(Trash() / "files" / "a.sav"), "first");
  EXPECT_EQ(ReadWholeFile(Trash() / "files" / "a.2.sav"), "second");
  const std::string path = fs::canonical(folder).string();
  std::string encoded;
  // Only spaces are encoded here, so the expected Path holds only if the temporary folder's
  // canonical path has no other character the trash would percent-encode.
  for (char c : path) encoded += c == ' ' ? std::string("%20") : std::string(1, c);
  EXPECT_EQ(ReadWholeFile(Trash() / "info" / "a.2.sav.trashinfo"),
            "[Trash Info]\nPath=" + encoded + "/a.sav\nDeletionDate=2026-01-02T03:04:05\n");
  struct stat st;
  ASSERT_EQ(::stat(Trash().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the trash is private";
}

TEST_F(TrashTest, AJapaneseNameIsPercentEncodedAsUtf8) {
  // The engine path is CP932; the trash sees the file's UTF-8 name ("セーブ.sav", spelt in bytes
  // because narrow literals are compiled to CP932).
  const std::string utf8 = "\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96.sav";
  WriteWholeFile(files_.path() / utf8, "x");
  // The trash is handed the CP932 form of the path, and it has to turn it back into the UTF-8 name
  // both for the file in files/ and for the encoded Path.
  const std::string cp932 = files_.str() + "/" + plat::Utf8ToCp932(utf8);
  ASSERT_TRUE(plat::MoveToTrash(cp932.c_str()));
  EXPECT_TRUE(fs::exists(Trash() / "files" / utf8));
  const std::string info = ReadWholeFile(Trash() / "info" / (utf8 + ".trashinfo"));
  EXPECT_NE(info.find("/%E3%82%BB%E3%83%BC%E3%83%96.sav\n"), std::string::npos) << info;
}

// A folder, a symlink, a missing file and an empty path each return false, and none of the three
// existing entries is touched.
TEST_F(TrashTest, FoldersLinksAndMissingFilesStayWhereTheyAre) {
  fs::create_directories(files_.path() / "folder");
  WriteWholeFile(files_.path() / "target.sav", "kept");
  // The link points at a real file, so the link stays in place and its target keeps its contents
  // only if the trash inspects the link itself rather than the file it leads to.
  fs::create_symlink(files_.path() / "target.sav", files_.path() / "link.sav");
  EXPECT_FALSE(plat::MoveToTrash((files_.path() / "folder").c_str()));
  EXPECT_FALSE(plat::MoveToTrash((files_.path() / "link.sav").c_str()));
  EXPECT_FALSE(plat::MoveToTrash((files_.path() / "none.sav").c_str()));
  EXPECT_FALSE(plat::MoveToTrash(""));
  EXPECT_TRUE(fs::exists(files_.path() / "folder"));
  EXPECT_TRUE(fs::is_symlink(files_.path() / "link.sav"));
  EXPECT_EQ(ReadWholeFile(files_.path() / "target.sav"), "kept");
  EXPECT_NE(log_.find("[trash] not a file, left alone"), std::string::npos);
}

TEST_F(TrashTest, AnUnusableTrashLeavesTheFileAndLeavesNoInformationBehind) {
  // The trash's "files" is a plain file: nothing can be moved in.
  fs::create_directories(Trash() / "info");
  // A plain file where files/ should be makes the move fail; info/ must stay empty, so no
  // information file is left behind for a file that was never trashed.
  WriteWholeFile(Trash() / "files", "in the way");
  WriteWholeFile(files_.path() / "a.sav", "kept");
  EXPECT_FALSE(plat::MoveToTrash((files_.path() / "a.sav").c_str()));
  EXPECT_EQ(ReadWholeFile(files_.path() / "a.sav"), "kept");
  EXPECT_TRUE(fs::is_empty(Trash() / "info"));
}

}  // namespace
