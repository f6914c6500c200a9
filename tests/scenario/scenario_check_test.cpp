// The script check: its report against a golden file, the read marks it must not leave behind,
// its end on a key, and the developer's table archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/data/cdb_node.h"
#include "engine/data/file_stream.h"
#include "engine/data/mem_stream.h"
#include "engine/interfaces/archive.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/event_injection.h"
#include "tests/scenario/check_fixture.h"

namespace {

// Reads the whole file as bytes; if the file cannot be opened, nothing is copied and the result is
// empty.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string NodeBytes(IKCDBNode* node) {
  if (!node) return "<none>";
  ref_ptr<KivoMemStream> stream(new KivoMemStream());
  node->Save(stream.Get());
  std::string bytes(stream->GetSize(), '\0');
  stream->Seek(0);
  stream->Read(bytes.data(), stream->GetSize());
  return bytes;
}

class ScenarioCheckReport : public CheckTest {};

TEST_F(ScenarioCheckReport, SeededErrorsGiveTheGoldenReport) {
  UseProject("check");
  Touch("pic/bg/present.png");
  Touch("pic/cg/present.png");
  Touch("music/bgm01.wav");
  // With waiting off, CheckScript returns once the report is written instead of waiting for a key.
  s_->SetCheckWaitsForKey(false);
  ASSERT_EQ(s_->CheckScript(view_.Get()), S_OK);
  const std::string report = ReadAll("debug.txt");
  const std::string golden = std::string(KIVO_SCENARIO_GOLDEN_DIR) + "/check-debug.txt";
  // With KIVO_UPDATE_GOLDEN set, the current report first overwrites the golden file, so the
  // comparison below passes and the new golden can be inspected.
  if (std::getenv("KIVO_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << report;
  const std::string expected = ReadAll(golden);
  // On a mismatch the actual report is saved under KIVO_SCENARIO_OUT_DIR so it can be diffed
  // against the golden file.
  if (report != expected) std::ofstream(std::string(KIVO_SCENARIO_OUT_DIR) + "/check-debug.actual.txt", std::ios::binary) << report;
  EXPECT_EQ(report, expected) << "actual report written beside the test binary";
  EXPECT_EQ(view_->Ops(), std::vector<std::string>(3, "CheckPage")) << "one check per text row outside the macro (the file's last, empty row is one)";
}

TEST_F(ScenarioCheckReport, EveryFilePresentGivesOkSectionsAndOnlyTheTitle) {
  UseProject("check");
  // Every referenced file is touched, including the two the seeded project expects to be absent,
  // so no error is reported and the report must end with only the existence section's title.
  for (const char* f : {"pic/bg/present.png", "pic/bg/missing.png", "pic/cg/present.png", "music/bgm01.wav",
                        "music/gone.wav"})
    Touch(f);
  s_->SetCheckWaitsForKey(false);
  ASSERT_EQ(s_->CheckScript(view_.Get()), S_OK);
  const std::string report = ReadAll("debug.txt");
  const std::string title = "\r\n\r\n§ファイル存在チェック\r\n";
  ASSERT_GE(report.size(), title.size());
  // Compares the last title.size() bytes of the report with the title.
  EXPECT_EQ(report.substr(report.size() - title.size()), title);
}

TEST_F(ScenarioCheckReport, ReadMarksAndTheRunningStateAreAsBefore) {
  UseProject("check");
  IKCDBNode* global = s_->GetGlobalCDB();
  ASSERT_NE(global, nullptr);
  // A read mark the check itself cannot have made; it must survive the check unchanged.
  global->GetOrCreateLong("labels/elsewhere")->Set(3);
  ASSERT_EQ(s_->Reset("start"), S_OK);
  s_->Advance();
  // After one Advance there is a running state; the read marks, the frame as label@row and the
  // page node pointer are captured before the check.
  const std::string before = NodeBytes(global->GetNode("labels"));
  const std::string frameBefore = s_->CurrentFrame()->label.full + "@" + std::to_string(s_->CurrentFrame()->row);
  IKCDBNode* page = s_->GetPageNode();
  s_->SetCheckWaitsForKey(false);
  ASSERT_EQ(s_->CheckScript(view_.Get()), S_OK);
  EXPECT_EQ(NodeBytes(global->GetNode("labels")), before) << "the check entered labels, but no mark of it stays";
  ASSERT_NE(s_->CurrentFrame(), nullptr);
  EXPECT_EQ(s_->CurrentFrame()->label.full + "@" + std::to_string(s_->CurrentFrame()->row), frameBefore);
  // Pointer identity: the check must not leave a different page node in place.
  EXPECT_EQ(s_->GetPageNode(), page) << "the page state is the one from before the check";
}

TEST_F(ScenarioCheckReport, TheCheckEndsOnlyOnAKeyPressedAfterIt) {
  UseProject("check");
  int downAt = 0;
  // Escape goes down long after the report is written: the check waits for it.
  AtFrame(40, [&] {
    // 27 is the Escape key code; downAt records the frame of the press.
    plat::InjectKey(27, true);
    downAt = FrameCount();
  });
  ASSERT_EQ(s_->CheckScript(view_.Get()), S_OK);
  EXPECT_GT(downAt, 0);
  // The frame count moved past downAt, so CheckScript returned only after the key went down.
  EXPECT_GT(FrameCount(), downAt);
  EXPECT_TRUE(std::filesystem::exists("debug.txt"));
  // Releases Escape and steps two frames so the key state settles before the fixture ends.
  plat::InjectKey(27, false);
  Frames(2);
}

TEST_F(ScenarioCheckReport, AReportThatCannotBeWrittenIsRetriedEachSecond) {
  UseProject("check");
  // A folder where the report goes: no write can replace it.
  std::filesystem::create_directories(dir_ + "/debug.txt/held");
  int unlockedAt = 0;
  AtFrame(200, [&] {
    // At frame 200 the folder must still block the report, showing the check was still retrying
    // rather than giving up.
    EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/debug.txt")) << "still retrying";
    std::filesystem::remove_all(dir_ + "/debug.txt");
    unlockedAt = FrameCount();
  });
  s_->SetCheckWaitsForKey(false);
  ASSERT_EQ(s_->CheckScript(view_.Get()), S_OK);
  ASSERT_GT(unlockedAt, 0) << "the check waited";
  EXPECT_TRUE(std::filesystem::is_regular_file("debug.txt"));
  // Assuming 16 ms frames, 1000 / 16 + 3 = 62 + 3 = 65 frames: one second of retry interval plus
  // three frames of slack.
  EXPECT_LE(FrameCount() - unlockedAt, 1000 / 16 + 3) << "retried within a second";
  std::size_t logged = 0;
  // Counts each occurrence in the debug log; ++at steps past the current match so the search moves
  // on.
  for (std::size_t at = 0; (at = debug_.find("cannot write debug.txt", at)) != std::string::npos; ++at) ++logged;
  EXPECT_EQ(logged, 1u) << "the path is logged once";
}

TEST_F(ScenarioCheckReport, TableArchiveHoldsTheTablesAndEveryListedFile) {
  ASSERT_EQ(GetInterfaceMng()->LoadModule(KIVO_MODULE_DIR "/secure.dll"), S_OK);
  UseProject("check");
  // The archive's members come from "<name>.csv" in the current folder.
  std::filesystem::copy_file("scenario/main.csv", "main.csv");
  ASSERT_EQ(s_->WriteTableArchive("tables.arc"), S_OK);
  ref_ptr<IKArchive> arc = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
  ASSERT_TRUE(arc);
  ref_ptr<KivoFileStream> file(new KivoFileStream());
  ASSERT_TRUE(file->Open("tables.arc", "rb"));
  ASSERT_EQ(arc->Open(file.Get()), S_OK);
  IKStream* raw = nullptr;
  ASSERT_EQ(arc->OpenFile("tabledata", &raw), S_OK);
  // Adopt takes the reference OpenFile returned, so the stream is released exactly once.
  ref_ptr<IKStream> tables = ref_ptr<IKStream>::Adopt(raw);
  ref_ptr<IKCDBNode> db = CreateCDBNode();
  // Load must report a nonzero count; the loaded tree must then serialize to the same bytes as the
  // scenario's table database.
  ASSERT_NE(db->Load(tables.Get()), 0u);
  EXPECT_EQ(NodeBytes(db.Get()), NodeBytes(s_->GetTableCDB()));
  // Cleared so the result of the second OpenFile cannot be mistaken for the first stream.
  raw = nullptr;
  EXPECT_EQ(arc->OpenFile("main", &raw), S_OK);
  ref_ptr<IKStream> main = ref_ptr<IKStream>::Adopt(raw);
  EXPECT_GT(main ? main->GetSize() : 0u, 0u);
  // A path inside a missing folder cannot be written, and the call must answer E_FAIL.
  EXPECT_EQ(s_->WriteTableArchive("no-such-folder/tables.arc"), E_FAIL) << "a failure is answered";
}

}  // namespace
