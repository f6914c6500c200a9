#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/data/file_stream.h"
#include "platform/files.h"
#include "platform/module_loader.h"
#include "tests/support/engine_test.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// Engine paths are CP932 (literals are compiled to CP932); the disk holds UTF-8 names.
std::string EnginePath(const TempDir& dir, const char* rest) { return dir.str() + "/" + rest; }

TEST(PlatformFilesTest, OpensUtf8NameThroughCp932PathWithOtherCase) {
  TempDir dir;
  fs::create_directories(dir.path() / "data");
  WriteText(dir.path() / "data" / u8"表示テスト.txt", "hello");
  // 表 is 0x95 0x5C in CP932: its trail byte must not split the name.
  const std::string path = EnginePath(dir, "Data\\表示テスト.TXT");
  ASSERT_EQ(std::string("\x95\x5C"), std::string("表"));
  EXPECT_EQ(plat::ProbePath(path.c_str()), plat::PathKind::File);
  EXPECT_EQ(plat::ProbePath(EnginePath(dir, "DATA").c_str()), plat::PathKind::Directory);
  EXPECT_EQ(plat::ProbePath(EnginePath(dir, "data/missing.txt").c_str()), plat::PathKind::Missing);
  EXPECT_EQ(plat::ProbePath(EnginePath(dir, "data/*.txt").c_str()), plat::PathKind::Missing);
  EXPECT_EQ(plat::ProbePath(""), plat::PathKind::Missing);

  ref_ptr<KivoFileStream> f(new KivoFileStream());
  ASSERT_TRUE(f->Open(path.c_str(), "rb"));
  char buf[8] = {};
  EXPECT_EQ(f->Read(buf, sizeof(buf)), 5u);
  EXPECT_STREQ(buf, "hello");
  EXPECT_STREQ(f->GetPath(), path.c_str());
}

TEST(PlatformFilesTest, FoldersAreNotFiles) {
  TempDir dir;
  EXPECT_EQ(plat::OpenFile(dir.str().c_str(), "rb"), nullptr);
  EXPECT_EQ(plat::OpenFile(dir.str().c_str(), "wb"), nullptr);
}

// A path from a table or a save that names a pipe or a device must not block or read forever.
TEST(PlatformFilesTest, PipesAndDevicesAreNotFiles) {
  TempDir dir;
  const std::string fifo = dir.str() + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(plat::ProbePath(fifo.c_str()), plat::PathKind::Missing);
  EXPECT_EQ(plat::OpenFile(fifo.c_str(), "rb"), nullptr);  // would block without a writer
  EXPECT_EQ(plat::ProbePath("/dev/zero"), plat::PathKind::Missing);
  EXPECT_EQ(plat::OpenFile("/dev/zero", "rb"), nullptr);
}

TEST(PlatformFilesTest, WriteReplacesOnlyOnClose) {
  TempDir dir;
  const fs::path target = dir.path() / "save.dat";
  WriteText(target, "old");
  std::FILE* f = plat::OpenFile(target.string().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("new contents", f);
  EXPECT_EQ(ReadText(target), "old");  // readers see the old file until the replacement
  EXPECT_TRUE(plat::CloseFile(f));
  EXPECT_EQ(ReadText(target), "new contents");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(PlatformFilesTest, FailedWriteKeepsOldFile) {
  TempDir dir;
  const fs::path target = dir.path() / "save.dat";
  WriteText(target, "old");
  std::FILE* f = plat::OpenFile(target.string().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  char c;
  std::fread(&c, 1, 1, f);  // reading a write-only file sets the error flag
  ASSERT_TRUE(std::ferror(f));
  EXPECT_FALSE(plat::CloseFile(f));
  EXPECT_EQ(ReadText(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  // A missing folder cannot be written.
  EXPECT_EQ(plat::OpenFile((dir.path() / "nofolder" / "x").string().c_str(), "wb"), nullptr);
  EXPECT_FALSE(plat::ReplaceFile((dir.path() / "nofolder" / "x").string().c_str(), "a", 1));
}

TEST(PlatformFilesTest, ReplaceFileWritesThroughCaseInsensitiveFolder) {
  TempDir dir;
  fs::create_directories(dir.path() / "Save");
  ASSERT_TRUE(plat::ReplaceFile(EnginePath(dir, "save/global.sav").c_str(), "abc", 3));
  EXPECT_EQ(ReadText(dir.path() / "Save" / "global.sav"), "abc");
  // An existing file of another case is replaced, as a case-insensitive file system would.
  ASSERT_TRUE(plat::ReplaceFile(EnginePath(dir, "SAVE/GLOBAL.SAV").c_str(), "xy", 2));
  EXPECT_EQ(ReadText(dir.path() / "Save" / "global.sav"), "xy");
}

TEST(PlatformFilesTest, ModulePathsUseTheSameResolution) {
  TempDir dir;
  fs::create_directories(dir.path() / "Module");
  WriteText(dir.path() / "Module" / "blit.so", "");
  const std::string resolved = plat::ResolveModulePath(EnginePath(dir, "module\\BLIT.dll").c_str());
  EXPECT_EQ(resolved, (dir.path() / "Module" / "blit.so").string());
}

}  // namespace
