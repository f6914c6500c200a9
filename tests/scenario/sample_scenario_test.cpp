// The sample game's scenario as the build made it: its set-up reports nothing, every page names
// pictures, characters, faces, music, voices and sounds that the tables and the data hold, and
// the story carries what the game's screens and commands read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "adv/scenario/command_line.h"
#include "adv/scenario/script_commands.h"
#include "tests/scenario/sample_project.h"
#include "tests/scenario/scenario_fixture.h"

namespace {

namespace fs = std::filesystem;

// Null-safe: true only when the path holds a string value.
bool HasString(IKCDBNode* db, const std::string& path) {
  IKCDBData* d = db ? db->GetData(path.c_str()) : nullptr;
  return d && d->GetType() == KIVO_CDB_STRING;
}

// Returns "" when the node is null, the path is missing or the value is not a string.
std::string StringAt(IKCDBNode* db, const std::string& path) {
  IKCDBData* d = db ? db->GetData(path.c_str()) : nullptr;
  return d && d->GetType() == KIVO_CDB_STRING ? static_cast<IKCDBDataString*>(d)->Get() : "";
}

bool HasLong(IKCDBNode* db, const std::string& path) {
  IKCDBData* d = db ? db->GetData(path.c_str()) : nullptr;
  return d && d->GetType() == KIVO_CDB_LONG;
}

// A data file of the built folder tree ("pic", "se", "voice", "music").
bool DataFileExists(const std::string& folder, const std::string& name) {
  return fs::is_regular_file(fs::path(KIVO_SAMPLE_TREE_DIR) / "data" / folder / name);
}

// Always returns at least one piece: "a,b," gives {"a", "b", ""}, and text without the separator
// comes back whole. Callers can therefore index [0] safely.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
    pieces.push_back(text.substr(start, at - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

// Each test gets a fresh TempDir, so save data goes to a folder of its own.
class SampleScenario : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    system_ = MakeSampleSystemDB(dir_.str());
  }
  TempDir dir_;
};

TEST_F(SampleScenario, InitializeOnTheGeneratedSampleReportsNothing) {
  ASSERT_EQ(s_->Initialize(system_.GetPointer(), true), S_OK);
  // Set-up must write nothing to the error log, message boxes or debug output.
  EXPECT_EQ(LogText(), "");
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].text);
  EXPECT_EQ(debug_, "");
  EXPECT_NE(s_->FindLabel("00_01"), nullptr);
}

// What the walk over every row of every file found.
struct Found {
  // Sets of every value seen, plus flags for text forms the game must meet at least once.
  std::set<std::string> exits, commands, speakers, pageflags, tags, overlays;
  bool heart = false, percent = false, twoVoices = false, trueNameDiffers = false;
};

TEST_F(SampleScenario, EveryPageNamesWhatTheTablesAndTheDataHold) {
  ASSERT_EQ(s_->Initialize(system_.GetPointer(), true), S_OK);
  IKCDBNode* table = s_->GetTableCDB();
  Found found;
  for (const auto& [index, file] : s_->Files()) {
    ExecutionFrame frame;
    frame.file = file;
    // Rows start at 1, leaving row 0 out of the walk.
    for (std::int32_t row = 1; row < FrameRowCount(frame); ++row) {
      SCOPED_TRACE(file->name + " row " + std::to_string(row));
      auto cell = [&](ScenarioColumn c) { return FrameCell(frame, c, row); };
      const std::string seq = cell(kColSeq);
      // A '$' row is a command: its word is recorded, and so is the first parameter of each $exit
      // ("" when there is none). It has no page cells to check.
      if (!seq.empty() && seq[0] == '$') {
        std::string word;
        std::vector<std::string> params;
        SplitCommandLine(seq, &word, &params);
        found.commands.insert(word);
        if (word == "$exit") found.exits.insert(params.empty() ? "" : params[0]);
        continue;
      }
      // Rows led by '#', '@', '&' or '*' are not pages and are skipped.
      if (!seq.empty() && std::string("#@&*").find(seq[0]) != std::string::npos) continue;

      // A text row: a page.
      for (const auto& [column, node] : {std::pair{kColBg, "bg"}, std::pair{kColCg, "cg"}}) {
        // atoi gives 0 for an empty or non-numeric cell, which means no picture.
        const int no = std::atoi(cell(column).c_str());
        if (no == 0) continue;
        const std::string picture = StringAt(table, std::string(node) + "/" + std::to_string(no) + "/filename");
        EXPECT_FALSE(picture.empty()) << node << " " << no;
        EXPECT_TRUE(DataFileExists("pic", picture)) << picture;
      }
      for (int slot = 0; slot < 10; ++slot) {
        // A stand cell holds "id" or "id,cloth".
        const std::string name = cell(static_cast<ScenarioColumn>(kColStandName0 + slot));
        if (name.empty()) continue;
        const std::size_t comma = name.find(',');
        const std::string id = name.substr(0, comma);
        // The script check sees a page on its own: without a cloth in the cell, the default one.
        std::string cloth = comma == std::string::npos ? "" : name.substr(comma + 1);
        if (cloth.empty()) cloth = StringAt(table, "stand/" + id + "/default_cloth");
        ASSERT_TRUE(HasString(table, "stand/" + id + "/stx")) << id;
        EXPECT_TRUE(DataFileExists("pic", StringAt(table, "stand/" + id + "/stx"))) << id;
        const std::string face = cell(static_cast<ScenarioColumn>(kColStandFace0 + slot));
        if (!face.empty()) {
          // For example, id "a", cloth "c1" and face "f" need a Long at "stand/a/face_map/c1/f".
          EXPECT_TRUE(HasLong(table, "stand/" + id + "/face_map/" + cloth + "/" + face))
              << id << " " << cloth << " " << face;
        }
      }
      // The music cell may carry more after a comma; only the first piece is the table number.
      const int music = std::atoi(Split(cell(kColMusic), ",")[0].c_str());
      if (music != 0) {
        EXPECT_TRUE(DataFileExists("music", StringAt(table, "music/" + std::to_string(music) + "/filename")))
            << "music " << music;
      }
      if (!cell(kColVoice).empty()) {
        // Voices are split on the full-width "＠"; more than one piece marks a page with two
        // voices.
        const std::vector<std::string> voices = Split(cell(kColVoice), "＠");
        found.twoVoices |= voices.size() > 1;
        for (const std::string& voice : voices) EXPECT_TRUE(DataFileExists("voice", voice)) << voice;
      }
      std::vector<ParsedTag> tags;
      // Every effect cell, empty ones included, must parse.
      ASSERT_EQ(s_->ParseEffectTags(cell(kColEffect).c_str(), &tags), S_OK);
      for (const ParsedTag& tag : tags) {
        found.tags.insert(tag.name);
        const auto attr = [&](const char* key) {
          const auto it = tag.attributes.find(key);
          return it == tag.attributes.end() ? std::string() : it->second;
        };
        if (tag.name == "se" || tag.name == "se_loop") {
          EXPECT_TRUE(DataFileExists("se", attr("file"))) << attr("file");
        }
        // A param such as "file=r1&x" names rule picture "r1": the 5-byte "file=" prefix is cut,
        // and the text stops at the first '&'.
        if (tag.name == "s_fade" && attr("param").rfind("file=", 0) == 0) {
          const std::string rule = Split(attr("param").substr(5), "&")[0];
          EXPECT_TRUE(DataFileExists("pic", rule)) << rule;
        }
        if (tag.name == "macro") {
          // A macro tag must name a label the scenario holds.
          EXPECT_NE(s_->FindLabel(attr("label")), nullptr) << attr("label");
        }
      }
      // Empty page flags are recorded too, as "".
      found.pageflags.insert(cell(kColPageFlag));
      if (!cell(kColOv).empty()) found.overlays.insert(cell(kColOv));
      if (!cell(kColName).empty()) found.speakers.insert(cell(kColName));
      found.trueNameDiffers |= !cell(kColTrueName).empty() && cell(kColTrueName) != cell(kColName);
      found.heart |= cell(kColText).find("▼") != std::string::npos;
      found.percent |= cell(kColText).find('%') != std::string::npos;
    }
  }
  // The walk itself must not log errors.
  EXPECT_EQ(LogText(), "");

  // What the game reads of the story: its ends, its own commands, its speakers and page forms.
  EXPECT_EQ(found.exits, (std::set<std::string>{"", "taiken", "ravela", "lumiko", "fenne", "bodan", "ezri", "gisa"}));
  // Every command in the command table must appear at least once in the story.
  for (const ScriptCommand& command : ScriptCommandTable()) EXPECT_EQ(found.commands.count(command.word), 1u) << command.word;
  for (const char* word : {"$f3_logic_main", "$otherview_begin", "$otherview_end", "$role_show", "$role_hide",
                           "$role_change", "$menu_disable"})
    EXPECT_EQ(found.commands.count(word), 1u) << word;
  for (const char* name : {"ジョリン", "ラヴェラ", "ルミコ", "フェンネ", "ボダン", "エズリ", "ギサ", "コッブ", "リセナ",
                           "女生徒Ａ", "女生徒Ｂ", "女生徒Ｃ", "トワラ", "ノエリ", "ヴェスト先生"})
    EXPECT_EQ(found.speakers.count(name), 1u) << name;
  for (const char* flag : {"page", "page,1500", "s", "stop", "p", "pause,false", "pause,true,auto", "w", "wait,2000",
                           "wait,auto", "a", "auto,true"})
    EXPECT_EQ(found.pageflags.count(flag), 1u) << flag;
  for (const char* tag : {"s_fade", "se", "se_loop", "se_stop", "stop", "continue", "shake", "wait", "m_fade",
                          "voice_volume", "hide", "text_effect", "text_speed", "macro"})
    EXPECT_EQ(found.tags.count(tag), 1u) << tag;
  // The only overlay value allowed is "#sep".
  EXPECT_EQ(found.overlays, std::set<std::string>{"#sep"});
  // Each of the four text forms must occur somewhere in the story.
  EXPECT_TRUE(found.heart && found.percent && found.twoVoices && found.trueNameDiffers);
}

TEST_F(SampleScenario, TheLabelsTheScreensRunAreThere) {
  ASSERT_EQ(s_->Initialize(system_.GetPointer(), true), S_OK);
  for (const char* label : {"00_01", "digest", "m_ravela", "m_lumiko", "m_lumikofenne", "m_fenne", "m_bodan01",
                            "m_bodan02", "m_ezri", "m_gisa"})
    EXPECT_NE(s_->FindLabel(label), nullptr) << label;
  // The chapter title follows the first key found in the label's name.
  for (const char* key : {"1_01", "2_01", "3_01", "4_01", "5_01", "6_01", "7_01", "ravela01", "lumiko01", "fenne01",
                          "bodan01", "ezri01", "gisa01"}) {
    bool present = false;
    // A key counts when it is a substring of any label name.
    for (const auto& [name, label] : s_->Labels()) present |= name.find(key) != std::string::npos;
    EXPECT_TRUE(present) << key;
  }
  // Every scene of the gallery replays a label and shows a picture with a thumbnail.
  IKCDBNode* events = s_->GetTableCDB()->GetNode("event");
  ASSERT_NE(events, nullptr);
  int count = 0;
  // The cursor is opened with BeginChildren and closed with EndChildren after the loop.
  KivoCDBCursor* c = events->BeginChildren();
  while (IKCDBNode* e = events->NextChild(c)) {
    ++count;
    EXPECT_NE(s_->FindLabel(StringAt(e, "label")), nullptr) << e->GetName();
    IKCDBData* cg = e->GetData("cg");
    ASSERT_TRUE(cg && cg->GetType() == KIVO_CDB_LONG) << e->GetName();
    const std::string thumb =
        StringAt(s_->GetTableCDB(), "cg/" + std::to_string(static_cast<IKCDBDataLong*>(cg)->Get()) + "/thumbnail");
    EXPECT_TRUE(DataFileExists("pic", thumb)) << e->GetName();
  }
  events->EndChildren(c);
  // The gallery must hold at least 8 scenes.
  EXPECT_GE(count, 8);
}

}  // namespace
