// The stream manager over a generated folder: disk files (mixed case, Shift-JIS names), 2.0 and
// 2.1 archives, a nested archive, aliases, refused climbing paths and the archive cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/archive2.h"
#include "engine/data/archive_form.h"
#include "engine/data/mem_stream.h"
#include "engine/data/open_file_stream.h"
#include "engine/data/stream_mng.h"
#include "engine/runtime/object/accessors.h"
#include "tests/data/fake_secure.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

std::string ReadAll(IKStream* s) {
  std::string b(s->GetSize(), '\0');
  b.resize(s->Read(b.data(), static_cast<std::uint32_t>(b.size())));
  return b;
}

// A 2.1 archive written by our writer (names stored upper-cased).
std::string MakeArchive(const Members& members) {
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  ref_ptr<IKArchive> arc = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
  EXPECT_EQ(arc->CreateOnStream(out.Get()), S_OK);
  for (const auto& [name, bytes] : members)
    EXPECT_EQ(arc->AddBytes(name.c_str(), bytes.data(), static_cast<std::uint32_t>(bytes.size())), S_OK);
  EXPECT_EQ(arc->Finish(), S_OK);
  out->Seek(0);
  return ReadAll(out.Get());
}

// The same archive declared 2.0 (exact names): the stand-in cipher XORs the header bytes.
std::string AsVersion20(std::string arc) {
  arc[17] = static_cast<char>(arc[17] ^ ('1' ^ '0'));
  return arc;
}

class StreamMngTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fake_secure::Install();
    old_ = fs::current_path();
    fs::current_path(dir_.path());
    const Members pic = {{"bg/a.png", "arc-a"}, {"bg/c.png", "arc-c"}, {"a.png", "arc-top"}, {"\x95\x5c/a.png", "sjis"}};
    WriteWholeFile("data/pic/a.png", "folder-a");
    WriteWholeFile("data/pic.arc", MakeArchive(pic));
    WriteWholeFile("data/old.arc", AsVersion20(MakeArchive(pic)));
    WriteWholeFile("Mixed/Sub/File.TXT", "mixed");
    WriteWholeFile(fs::path(u8"表示/ソース.txt"), "named");
    const std::string inner = MakeArchive({{"x.png", "inner-x"}, {"sub/y.png", "inner-y"}});
    WriteWholeFile("pack.arc", MakeArchive({{"inner.arc", inner}, {"plain.txt", "plain"}}));
    // The name a nested archive's cache key would have if keys were joined without a mark.
    WriteWholeFile("pack.arcINNER.ARC", MakeArchive({{"x.png", "disk-x"}}));
    mng_ = KivoCreate<IKStreamMng>(kivo_id::CLSID_KivoStreamMng);
    ASSERT_TRUE(mng_);
  }
  void TearDown() override {
    mng_ = ref_ptr<IKStreamMng>();
    fs::current_path(old_);
    EngineTest::TearDown();
  }

  // The code, and the bytes of the stream when one was handed out.
  std::pair<int, std::string> Resolve(const char* path) {
    IKStream* s = nullptr;
    const int code = mng_->Resolve(path, &s);
    if (!s) return {code, ""};
    std::string bytes = ReadAll(s);
    s->Release();
    return {code, bytes};
  }

  int HeaderReads() const {
    int n = 0;
    for (const fake_secure::Call& c : fake_secure::Log().calls)
      if (c.id == kivo_id::CIPHERID_ArchiveHeader.Data1 && !c.encipher) ++n;
    return n;
  }

  TempDir dir_;
  fs::path old_;
  ref_ptr<IKStreamMng> mng_;
};

TEST_F(StreamMngTest, ResolvesFoldersArchivesAndAliases) {
  mng_->SetAlias("pic", "data/pic.arc");
  mng_->SetAlias("old", "data\\old.arc/");
  mng_->SetAlias("folder", "data/pic");
  struct Case {
    const char* path;
    int code;
    const char* bytes;
  };
  const Case cases[] = {
      {"pic/bg/a.png", 6, "arc-a"},
      {"pic/bg/b.png", 0, ""},  // the node exists, the value does not
      {"pic/bg", 5, ""},
      {"pic/bg/", 5, ""},
      {"pic\\bg//a.png", 6, "arc-a"},
      {"abc|pic/a.png", 6, "arc-top"},
      {"x|y|pic/bg/c.png", 6, "arc-c"},
      {"pic/BG/A.PNG", 6, "arc-a"},        // 2.1: names are looked up upper-cased
      {"pic/\x95\x5c/a.png", 6, "sjis"},   // the trail byte 0x5C is no separator
      {"pic/nothing/a.png", 0, ""},
      {"old/BG/A.PNG", 6, "arc-a"},        // 2.0: names compare exactly
      {"old/bg/a.png", 0, ""},
      {"folder/a.png", 2, "folder-a"},
      {"data/pic/a.png", 2, "folder-a"},
      {"data/../data/pic/a.png", 2, "folder-a"},  // without an alias a path is taken as it is
      {"mixed/sub/file.txt", 2, "mixed"},          // case-insensitive on disk
      {"\x95\x5c\x8e\xa6\\\x83\x5c\x81\x5b\x83\x58.txt", 2, "named"},
      {"pack.arc/inner.arc/x.png", 6, "inner-x"},
      {"pack.arc/inner.arc/sub/y.png", 6, "inner-y"},
      {"pack.arc/inner.arc/sub", 5, ""},
      {"pack.arc/plain.txt", 6, "plain"},
      {"pack.arc/plain.txt/x", 0, ""},  // a member that is no archive
      {"", 1, ""},
      {"data/pic", 1, ""},
      {"missing/more/names", 1, ""},
      {"data/pic/*.png", 1, ""},  // wildcards match nothing
  };
  for (const Case& c : cases) {
    const auto [code, bytes] = Resolve(c.path);
    EXPECT_EQ(code, c.code) << c.path;
    EXPECT_EQ(bytes, c.bytes) << c.path;
    EXPECT_EQ(mng_->Query(c.path), c.code) << c.path;
  }
}

TEST_F(StreamMngTest, RefusesPathsThatLeaveTheirAlias) {
  mng_->SetAlias("pic", "data/pic");
  mng_->SetAlias("arc", "data/pic.arc");
  mng_->SetAlias("empty", "");  // an unset location must not mean the file-system root
  mng_->SetAlias("abs", dir_.str().c_str());
  EXPECT_EQ(Resolve("pic/a.png").first, 2);
  EXPECT_EQ(Resolve("pic/sub/../a.png").first, 1);  // stays inside: an ordinary walk
  for (const char* path : {"pic/../pic.arc", "pic\\..\\..\\data/pic/a.png", "pic/x/../../pic.arc", "arc/../pic/a.png",
                           "empty/data/pic/a.png", "abs/data/pic/a.png"}) {
    EXPECT_EQ(Resolve(path).first, 0) << path;
    EXPECT_EQ(mng_->Query(path), 0) << path;
  }
}

TEST_F(StreamMngTest, OpenHandsOutOnlyFilesAndMembers) {
  mng_->SetAlias("pic", "data/pic.arc");
  IKStream* s = reinterpret_cast<IKStream*>(1);
  EXPECT_EQ(mng_->Open("pic/bg", &s), E_FAIL);  // code 5
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(mng_->Open("data/pic", &s), E_FAIL);
  EXPECT_EQ(mng_->Open("pic/bg/b.png", &s), E_FAIL);
  ASSERT_EQ(mng_->Open("pic/bg/a.png", &s), S_OK);
  EXPECT_EQ(ReadAll(s), "arc-a");
  s->Release();
  ASSERT_EQ(mng_->Open("data/pic/a.png", &s), S_OK);
  EXPECT_EQ(ReadAll(s), "folder-a");
  s->Release();
  EXPECT_EQ(mng_->Reserved(), 0);

  // A later SetAlias replaces the target; "x" and "x/" are one target.
  mng_->SetAlias("pic", "data/pic/");
  EXPECT_EQ(Resolve("pic/a.png"), std::make_pair(2, std::string("folder-a")));
  mng_->SetAlias("pic", "data//pic.arc");
  EXPECT_EQ(Resolve("pic/a.png"), std::make_pair(6, std::string("arc-top")));
}

TEST_F(StreamMngTest, ArchivesAreOpenedOnceWhileCached) {
  mng_->SetAlias("pic", "data/pic.arc");
  EXPECT_EQ(Resolve("pic/bg/a.png").first, 6);
  EXPECT_EQ(Resolve("pic/bg/c.png").first, 6);
  EXPECT_EQ(mng_->Query("pic/bg"), 5);
  EXPECT_EQ(HeaderReads(), 1);

  // A member stream keeps its archive readable after the manager is gone.
  IKStream* s = nullptr;
  ASSERT_EQ(mng_->Open("pack.arc/inner.arc/x.png", &s), S_OK);
  mng_ = ref_ptr<IKStreamMng>();
  EXPECT_EQ(ReadAll(s), "inner-x");
  s->Release();
}

TEST_F(StreamMngTest, NestedArchiveKeyNeverMatchesAnotherFile) {
  EXPECT_EQ(Resolve("pack.arc/inner.arc/x.png").second, "inner-x");
  EXPECT_EQ(Resolve("pack.arcINNER.ARC/x.png").second, "disk-x");
  EXPECT_EQ(Resolve("pack.arc/inner.arc/x.png").second, "inner-x");
}

TEST_F(StreamMngTest, OpenArchiveGivesAFreshArchive) {
  IKArchive* arc = nullptr;
  ASSERT_EQ(mng_->OpenArchive("data/pic.arc", &arc), S_OK);
  IKStream* s = nullptr;
  ASSERT_EQ(arc->OpenFile("bg/a.png", &s), S_OK);
  EXPECT_EQ(ReadAll(s), "arc-a");
  s->Release();
  arc->Release();
  EXPECT_EQ(mng_->OpenArchive("data/pic/a.png", &arc), E_FAIL);  // no archive
  EXPECT_EQ(arc, nullptr);
  EXPECT_EQ(mng_->OpenArchive("data/pic", &arc), E_FAIL);
}

TEST_F(StreamMngTest, OpenFileStreamUsesTheOneManager) {
  IKStreamMng* shared = GetStreamMng();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(GetStreamMng(), shared);
  shared->SetAlias("pic", "data/pic.arc");
  ref_ptr<IKStream> s = OpenFileStream("pic/bg/a.png");
  ASSERT_TRUE(s);
  EXPECT_EQ(ReadAll(s.Get()), "arc-a");
  EXPECT_FALSE(OpenFileStream("pic/bg"));
  EXPECT_FALSE(OpenFileStream("missing.png"));
  EXPECT_FALSE(OpenFileStream(nullptr));
}

TEST(StreamMngNormalizeTest, SeparatorsCollapseAndDoubleByteCharactersStayWhole) {
  const std::pair<const char*, const char*> cases[] = {
      {"a\\b//c", "a/b/c"},        {"//srv\\x", "//srv/x"}, {"\\\\\\x", "//x"}, {"/a", "/a"},
      {"\x95\x5c\\x", "\x95\x5c/x"}, {"a\x95", "a\x95"},     {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(KivoStreamMng::Normalize(in), out) << in;
}

}  // namespace
