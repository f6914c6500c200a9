// Set-up on the sample game through the real stream manager, the project tables, scenario files
// and their labels, with the exact messages of broken tables and files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "adv/scenario/scenario_system_job.h"
#include "engine/data/cdb_node.h"
#include "engine/runtime/jobs/job.h"
#include "engine/runtime/object/accessors.h"
#include "tests/scenario/sample_project.h"
#include "tests/scenario/scenario_fixture.h"

namespace {

std::int32_t LongOf(IKCDBNode* db, const char* path) {
  IKCDBData* d = db ? db->GetData(path) : nullptr;
  return d && d->GetType() == KIVO_CDB_LONG ? static_cast<IKCDBDataLong*>(d)->Get() : -999;
}

std::string StringOf(IKCDBNode* db, const char* path) {
  IKCDBData* d = db ? db->GetData(path) : nullptr;
  return d && d->GetType() == KIVO_CDB_STRING ? static_cast<IKCDBDataString*>(d)->Get() : "<none>";
}

std::string ArrayOf(IKCDBNode* db, const char* path) {
  IKCDBData* d = db ? db->GetData(path) : nullptr;
  if (!d || d->GetType() != KIVO_CDB_STRING_ARRAY) return "<none>";
  auto* a = static_cast<IKCDBDataStringArray*>(d);
  std::string out;
  // Elements are joined with "|" and nothing goes before the first, so the elements a, b and c
  // give "a|b|c".
  for (std::int32_t i = 0; i < a->GetCount(); ++i) out += std::string(i ? "|" : "") + a->Get(i);
  return out;
}

// The Longs of a node as "name:value" in order.
std::string LongsOf(IKCDBNode* node) {
  if (!node) return "<none>";
  std::string out;
  // The walk is bracketed by BeginData and EndData on the same cursor. Only Long entries are
  // printed, in the order the cursor yields them.
  KivoCDBCursor* c = node->BeginData();
  while (IKCDBData* d = node->NextData(c))
    if (d->GetType() == KIVO_CDB_LONG)
      out += std::string(out.empty() ? "" : ",") + d->GetName() + ":" + std::to_string(static_cast<IKCDBDataLong*>(d)->Get());
  node->EndData(c);
  return out;
}

ref_ptr<KivoMemStream> TextStream(const std::string& text) {
  ref_ptr<KivoMemStream> s(new KivoMemStream());
  s->Write(text.data(), static_cast<std::uint32_t>(text.size()));
  // The stream is rewound after writing so the reader starts at the first byte, not at the end.
  s->Seek(0);
  return s;
}

// LoadTables serves only the tables named in its map, and the callback answers false for any other
// name. Append feeds text as a single scenario file, and dir_ is a temporary folder for cases on
// disk.
class ScenarioProjectTest : public ScenarioTest {
 protected:
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const CapturedBox& b : boxes_) texts.push_back(b.text);
    return texts;
  }
  HRESULT LoadTables(const std::map<std::string, std::string>& tables) {
    return s_->LoadProjectTables([&](const char* name, KivoCsvRead& out) {
      auto it = tables.find(name);
      if (it == tables.end()) return false;
      // The temporary stream lives until the end of this full expression, which covers the Load
      // call.
      return out.Load(TextStream(it->second).Get());
    });
  }
  HRESULT Append(const std::string& text, const char* name = "f") {
    return s_->AppendFile(TextStream(text).Get(), name);
  }
  TempDir dir_;
};

TEST_F(ScenarioProjectTest, InitializeOnTheSampleBuildsTheTableDatabaseAndTheLabelsOfBothFiles) {
  ref_ptr<IKCDBNode> system = MakeSampleSystemDB(dir_.str());
  ASSERT_EQ(s_->Initialize(system.GetPointer(), true), S_OK);
  // On failure, the text of the first unexpected box is printed.
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].text);
  IKCDBNode* t = s_->GetTableCDB();

  EXPECT_EQ(StringOf(t, "stand/jorin/stx"), "st/jorin.stx");
  EXPECT_EQ(StringOf(t, "stand/jorin/default_cloth"), "normal");
  EXPECT_EQ(LongsOf(t->GetNode("stand/jorin/face_map/normal")), "1:1,2:2,3:3");
  EXPECT_EQ(LongsOf(t->GetNode("stand/jorin/face_map/casual")), "1:11,2:12");
  EXPECT_EQ(LongsOf(t->GetNode("stand/ravela/face_map/uniform")), "1:1,3:3");
  EXPECT_EQ(StringOf(t, "stand/gisa/stx"), "st/gisa.stx");
  EXPECT_EQ(StringOf(t, "stand/gisa/default_cloth"), "uniform");
  // gisa's casual map has five entries, among them 11 and 12, exactly as the table gives them.
  EXPECT_EQ(LongsOf(t->GetNode("stand/gisa/face_map/casual")), "1:1,2:2,3:3,11:11,12:12");
  EXPECT_EQ(StringOf(t, "bg/3/filename"), "bg/bg003.lyr");
  EXPECT_EQ(StringOf(t, "cg/1/thumbnail"), "cg/cg001_tn.lyr");
  EXPECT_EQ(LongOf(t, "music/1/loop"), 1);
  EXPECT_EQ(LongOf(t, "music/1/volume"), -2);
  EXPECT_EQ(LongOf(t, "music/2/loop"), 0);
  EXPECT_EQ(LongOf(t, "music/2/start_pos"), 1200);
  EXPECT_EQ(StringOf(t, "event/1/label"), "00_01");
  EXPECT_EQ(LongOf(t, "/variable/local/flag_a"), 0);
  EXPECT_EQ(LongOf(t, "/variable/global/seen_all"), 0);
  EXPECT_EQ(StringOf(t, "define/HERO"), "ジョリン");
  EXPECT_EQ(ArrayOf(t, "project/files"), "main|macro|story|extra|planes|backlog");
  EXPECT_EQ(ArrayOf(t, "project/macrofiles"), "macro");

  // Declared variables, the defaults and the enables.
  EXPECT_TRUE(s_->IsVariableDefined("flag_a"));
  EXPECT_EQ(LongOf(s_->GetGlobalCDB(), "flags/seen_all"), 0);
  EXPECT_EQ(StringOf(s_->GetGlobalCDB(), "config/volume/bgm"), "<none>");
  EXPECT_EQ(LongOf(s_->GetGlobalCDB(), "config/volume/bgm"), -4);
  EXPECT_EQ(StringOf(s_->GetGlobalCDB(), "config/system/max_save/autosave"), "100");
  EXPECT_EQ(StringOf(s_->GetGlobalCDB(), "app/name"), "torivane");
  // Initialize writes these enables into the system database the caller passed in.
  EXPECT_EQ(LongOf(system.GetPointer(), "avg/skip_to_menu/enable"), 1);
  EXPECT_EQ(LongOf(system.GetPointer(), "avg/auto_play/enable"), 1);

  const auto& labels = s_->Labels();
  const std::map<std::string, std::pair<std::int32_t, std::int32_t>> expected = {
      // full name -> (kind, line)
      {"__label_0__", {kLabelTop, 0}},       {"00_01", {kLabelTop, 1}},
      {"00_01.after_macro", {kLabelSub, 8}}, {"00_01.left", {kLabelSub, 15}},
      {"00_01.right", {kLabelSub, 19}},      {"00_01.back", {kLabelSub, 22}},
      {"00_01.straight", {kLabelSub, 25}},   {"sub1", {kLabelSubroutine, 34}},
      {"__label_1__", {kLabelTop, 0}},       {"m_greet", {kLabelSubroutine, 1}},
      {"m_flash", {kLabelSubroutine, 4}},    {"__label_2__", {kLabelTop, 0}},
      {"1_01", {kLabelTop, 1}},              {"5_01.town_end", {kLabelSub, 61}},
      {"digest", {kLabelTop, 135}},          {"__label_3__", {kLabelTop, 0}},
      {"m_gisa", {kLabelTop, 38}},
      {"__label_4__", {kLabelTop, 0}},       {"planes", {kLabelTop, 1}},
      {"__label_5__", {kLabelTop, 0}},       {"backlog", {kLabelTop, 1}},
  };
  for (const auto& [name, kindLine] : expected) {
    auto it = labels.find(name);
    ASSERT_NE(it, labels.end()) << name;
    EXPECT_EQ(it->second.kind, kindLine.first) << name;
    EXPECT_EQ(it->second.line, kindLine.second) << name;
  }
  // m_greet comes from file 1 and m_gisa from file 3, counting files from 0 in load order.
  EXPECT_EQ(labels.at("m_greet").fileIndex, 1);
  EXPECT_EQ(labels.at("m_gisa").fileIndex, 3);
  ASSERT_EQ(s_->Files().size(), 6u);
  EXPECT_EQ(s_->Files().at(0)->name, "main");
  // Column indexes are recorded per file: main has music at 11 and voice at 12, and file 1 has no
  // voice column, shown as -1.
  EXPECT_EQ(s_->Files().at(0)->columns[kColMusic], 11);
  EXPECT_EQ(s_->Files().at(0)->columns[kColVoice], 12);
  EXPECT_EQ(s_->Files().at(1)->columns[kColVoice], -1);
}

TEST_F(ScenarioProjectTest, BrokenTablesGiveTheirMessageAndStopTheLoad) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> tables;
    const char* message;  // "" for none
    const char* path;     // a path that must (or, with value "<none>", must not) be written
    const char* value;
  };
  const Case cases[] = {
      {"the rightmost of two %no% columns", {{"_bg", "x,y,%no%,%filename%,z,%no%\r\n,,1,bg/a.lyr,,2\r\n"}}, "",
       "bg/2/filename", "bg/a.lyr"},
      {"%no% only at column 100", {{"_cg", std::string(100, ',') + "%no%\r\n"}}, "列定義が異常です（cg table)",
       "cg/0/filename", "<none>"},
      {"_cg without %thumbnail%", {{"_cg", "%no%,%filename%\r\n1,a\r\n"}}, "列定義が異常です（cg table)", "", ""},
      {"_bg without %filename%", {{"_bg", "%no%\r\n"}}, "列定義が異常です（bg table)", "", ""},
      {"_music without %no%", {{"_music", "%filename%\r\n"}}, "列定義が異常です（mu table)", "", ""},
      {"_event without %label%", {{"_event", "%no%\r\n"}}, "列定義が異常です（event table)", "", ""},
      {"_variable without %type%", {{"_variable", "%name%\r\n"}}, "列定義が異常です（va table)", "", ""},
      {"_define without %replace%", {{"_define", "%NAME%\r\n"}}, "列定義が異常です（def table)", "", ""},
      {"_project without %filename%", {{"_project", "%macro%\r\n"}}, "列定義が異常です（pj table)", "", ""},
      {"a later table is not read after a failure",
       {{"_bg", "%no%\r\n"}, {"_define", "%name%,%replace%\r\nA,b\r\n"}}, "列定義が異常です（bg table)", "define/A",
       "<none>"},
      {"an earlier table stays after a failure",
       {{"_cg", "%no%,%filename%,%thumbnail%\r\n4,c.lyr,t.lyr\r\n"}, {"_bg", "%no%\r\n"}},
       "列定義が異常です（bg table)", "cg/4/filename", "c.lyr"},
      {"a word in %no% writes nothing for _cg", {{"_cg", "%no%,%filename%,%thumbnail%\r\nabc,c.lyr,t\r\n"}}, "",
       "cg/0/filename", "<none>"},
      {"a real %no% is not an integer cell", {{"_bg", "%no%,%filename%\r\n1.0,c.lyr\r\n"}}, "", "bg/1/filename",
       "<none>"},
      {"a word in %no% writes event 0", {{"_event", "%no%,%label%\r\nabc,x\r\n"}}, "", "event/0/label", "x"},
      {"empty %stx% stops the load",
       {{"_stand", "%sys%,%char_id%,%stx%\r\n%def_begin%,kai,\r\n%def_end%\r\n"}},
       "stx:キャラクター定義にファイル名がありません(kai)", "", ""},
      {"a name with % is shown as it is",
       {{"_stand", "%sys%,%char_id%,%stx%\r\n%def_begin%,%s%n,\r\n%def_end%\r\n"}},
       "stx:キャラクター定義にファイル名がありません(%s%n)", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Boxes are cleared so only this case's messages are compared.
    boxes_.clear();
    const HRESULT hr = LoadTables(c.tables);
    // A case with a message must fail with E_FAIL and raise exactly one box. An empty message
    // means S_OK and no box.
    EXPECT_EQ(hr, *c.message ? E_FAIL : S_OK);
    if (*c.message) {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0].text, c.message);
    } else {
      EXPECT_TRUE(boxes_.empty());
    }
    if (*c.path) {
      EXPECT_EQ(StringOf(s_->GetTableCDB(), c.path), c.value);
    }
  }
}

TEST_F(ScenarioProjectTest, MusicLoopVariableTypesAndProjectListsFollowTheirCells) {
  ASSERT_EQ(LoadTables({
                {"_music", "%no%,%filename%,%LOOP%\r\n1,a,false\r\n2,a,Fade\r\n3,a,true\r\n4,a,1\r\n5,a,\r\n"},
                {"_variable", "%name%,%type%,%default%\r\na,,3\r\nb,Global,4\r\nc,x,5\r\nd,L,6\r\n"},
                {"_project", "%filename%\r\nmain\r\n"},
            }),
            S_OK);
  IKCDBNode* t = s_->GetTableCDB();
  // "false" and "Fade" give 0, while "true", "1" and an empty cell give 1.
  const std::int32_t loops[] = {0, 0, 1, 1, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LongOf(t, ("music/" + std::to_string(i + 1) + "/loop").c_str()), loops[i]);
  // With no volume column, volume is written as 0.
  EXPECT_EQ(LongOf(t, "music/1/volume"), 0);
  // An empty type and "L" go to local, "Global" goes to global, and "x" goes to neither, so c
  // reads -999 in both places.
  EXPECT_EQ(LongOf(t, "/variable/local/a"), 3);
  EXPECT_EQ(LongOf(t, "/variable/global/b"), 4);
  EXPECT_EQ(LongOf(t, "/variable/local/c"), -999);
  EXPECT_EQ(LongOf(t, "/variable/global/c"), -999);
  EXPECT_EQ(LongOf(t, "/variable/local/d"), 6);
  EXPECT_EQ(ArrayOf(t, "project/files"), "main");
  EXPECT_EQ(ArrayOf(t, "project/macrofiles"), "<none>");

  // This second load replaces the first. Without a %LOOP% column, loop is 1. A _project table with
  // only a header writes neither list.
  ASSERT_EQ(LoadTables({{"_music", "%no%,%filename%\r\n1,a\r\n"}, {"_project", "%filename%,%macro%\r\n"}}), S_OK);
  EXPECT_EQ(LongOf(s_->GetTableCDB(), "music/1/loop"), 1);
  EXPECT_EQ(ArrayOf(s_->GetTableCDB(), "project/files"), "<none>");
  EXPECT_EQ(ArrayOf(s_->GetTableCDB(), "project/macrofiles"), "<none>");
}

TEST_F(ScenarioProjectTest, BrokenScenarioFilesGiveTheExactMessages) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // loaded in turn; the last one is judged
    HRESULT result;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"@ on a continuation row", {"%line%,%seq%\r\n1,$x\r\n↓,@x\r\n"}, S_OK, {"行番号行以外でのラベルは不正です [2]"}},
      {"@ with an empty line", {"%line%,%seq%\r\n,@x\r\n"}, E_FAIL,
       {"行番号行以外でのラベルは不正です [1]", "行番号が指定されていません At #0 (1)"}},
      {"the same label in two files", {"%line%,%seq%\r\n1,@x\r\n", "%line%,%seq%\r\n1,@x\r\n"}, E_FAIL,
       {"同名のラベルが存在します[@x]"}},
      {"no %seq% column", {"%line%,%text%\r\n1,a\r\n"}, E_FAIL, {"seqは必須です"}},
      {"neither %seq% nor %line%", {"%text%\r\na\r\n"}, E_FAIL, {"seqは必須です", "lineは必須です"}},
      {"a ! row", {"%line%,%seq%\r\n1,!oops%s\r\n"}, E_FAIL, {"シーケンス行に不正な文字列があります。[!oops%s]"}},
      {"@ then *a", {"%line%,%seq%\r\n1,@\r\n2,*a\r\n"}, E_FAIL, {"不正な小ラベルです [*a]"}},
      {"no %line% column", {"%seq%\r\n$x\r\n"}, E_FAIL, {"行番号が指定されていません At #0 (1)"}},
      {"a comment row needs no line", {"%line%,%seq%\r\n,#note\r\n"}, S_OK, {}},
      {"a null stream", {}, E_FAIL, {"KivoScenario::AppendFile　ストリームが異常です"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object each time: file indexes, and so the messages, start at 0.
    ref_ptr<IKScenario> fresh = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
    HRESULT hr = S_OK;
    // A case with no files stands for one AppendFile call with a null stream.
    if (c.files.empty()) hr = fresh->AppendFile(nullptr, "f");
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      // Boxes are cleared before each file, so only the last file's messages are compared.
      boxes_.clear();
      hr = fresh->AppendFile(TextStream(c.files[i]).Get(), ("f" + std::to_string(i)).c_str());
    }
    // S_OK can come with a message: the label on a continuation row is reported but does not fail
    // the file.
    EXPECT_EQ(hr, c.result);
    EXPECT_EQ(BoxTexts(), c.messages);
  }
}

TEST_F(ScenarioProjectTest, LabelRowsRecordTheirKindsAndAFirstSubLabelBelongsToTheImplicitLabel) {
  ASSERT_EQ(Append("%line%,%seq%\r\n1,*a\r\n2,&s\r\n3,*b\r\n4,@t\r\n5,*c\r\n↓,@late\r\n"), S_OK);
  // Files() is keyed by file index, so the first key names the implicit label of the only file
  // loaded.
  const std::string implicit = "__label_" + std::to_string(s_->Files().begin()->first) + "__";
  const auto& labels = s_->Labels();
  // *a comes before any @ or & label, so it hangs under the implicit label.
  ASSERT_TRUE(labels.count(implicit + ".a"));
  EXPECT_EQ(labels.at(implicit + ".a").kind, kLabelSub);
  EXPECT_EQ(labels.at(implicit + ".a").top, implicit);
  EXPECT_EQ(labels.at("s").kind, kLabelSubroutine);
  // *b follows the subroutine &s, so it is a sub-label of that subroutine.
  EXPECT_EQ(labels.at("s.b").kind, kLabelSubOfSubroutine);
  EXPECT_EQ(labels.at("t.c").kind, kLabelSub);
  // row counts data rows from 1, so the fifth row after the header gives 5.
  EXPECT_EQ(labels.at("t.c").row, 5);
  // The label on the continuation row still registers, but its line is 0.
  EXPECT_EQ(labels.at("late").line, 0);
  EXPECT_EQ(labels.at(implicit).row, 1);
}

TEST_F(ScenarioProjectTest, RemoveFileIgnoresCaseAndTakesTheFilesLabelsWithIt) {
  ASSERT_EQ(Append("%line%,%seq%\r\n1,@keep\r\n", "Other"), S_OK);
  ASSERT_EQ(Append("%line%,%seq%\r\n1,@gone\r\n2,*sub\r\n", "Main"), S_OK);
  // The name is matched without regard to case, so "mAIN" removes the file added as "Main",
  // together with its labels.
  EXPECT_EQ(s_->RemoveFile("mAIN"), S_OK);
  EXPECT_EQ(s_->Files().size(), 1u);
  EXPECT_FALSE(s_->Labels().count("gone"));
  EXPECT_FALSE(s_->Labels().count("gone.sub"));
  EXPECT_TRUE(s_->Labels().count("keep"));
  // A second removal finds no file of that name and fails.
  EXPECT_EQ(s_->RemoveFile("main"), E_FAIL);
  // The next file gets a fresh index and so a fresh implicit label.
  ASSERT_EQ(Append("%line%,%seq%\r\n1,@gone\r\n", "main"), S_OK);
  // Indexes 0 and 1 were already used, so the new file is index 2 even though index 1 was removed.
  EXPECT_TRUE(s_->Labels().count("__label_2__"));
}

TEST_F(ScenarioProjectTest, TheSaveFolderCountsOnlyWhenItIsAnExistingFolder) {
  std::filesystem::create_directories(dir_.path() / "saves");
  { std::ofstream(dir_.path() / "plain.txt") << "x"; }
  struct Case {
    std::string path;
    std::string folder;
  };
  // A folder path without a trailing separator gets a backslash appended, and one ending in / is
  // kept as given. A plain file, a missing path or an empty path gives an empty folder.
  const Case cases[] = {
      {dir_.str() + "/saves", dir_.str() + "/saves\\"},
      {dir_.str() + "/saves/", dir_.str() + "/saves/"},
      {dir_.str() + "/plain.txt", ""},
      {dir_.str() + "/missing", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Each case gets its own system database, and Initialize runs again on the same scenario.
    ref_ptr<IKCDBNode> system = MakeSampleSystemDB();
    system->GetOrCreateString("savestream/path")->Set(c.path.c_str());
    ASSERT_EQ(s_->Initialize(system.GetPointer(), false), S_OK);
    EXPECT_EQ(s_->SaveFolder(), c.folder);
  }
}

TEST_F(ScenarioProjectTest, AFailedSetUpLeavesNoJobInTheTreeAndASecondSetUpAddsNoSecondJob) {
  ref_ptr<IKRootJob> realRoot = KivoCreate<IKRootJob>(kivo_id::CLSID_KivoRootJob);
  ASSERT_TRUE(realRoot);
  // The real root job is installed as the singleton so the scenario's system job joins this tree.
  KivoIfSingleton<IKRootJob>::Set(kivo_id::IID_RootJob, realRoot.Get());
  auto childCount = [&] {
    int n = 0;
    KivoJobEnum* e = realRoot->BeginChildren();
    while (realRoot->NextChild(e)) ++n;
    realRoot->EndChildren(e);
    return n;
  };
  ref_ptr<IKCDBNode> system = MakeSampleSystemDB();
  ASSERT_EQ(s_->Initialize(system.GetPointer(), false), S_OK);
  // Tasks are processed before counting, so a queued attach is already in effect.
  realRoot->ProcessTasks();
  EXPECT_EQ(childCount(), 1);
  // A second Initialize on the same object must not add a second child.
  ASSERT_EQ(s_->Initialize(system.GetPointer(), false), S_OK);
  realRoot->ProcessTasks();
  EXPECT_EQ(childCount(), 1);

  // A second object whose project is broken: its job leaves again at once.
  ref_ptr<IKScenario> other = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
  ref_ptr<IKCDBNode> broken = CreateCDBNode();
  TempDir tables;
  std::filesystem::create_directories(tables.path() / "scenario");
  { std::ofstream(tables.path() / "scenario" / "_bg.csv") << "%no%\r\n"; }
  broken->GetOrCreateString("folder/scenario")->Set(AliasTarget(tables.str() + "/scenario").c_str());
  EXPECT_EQ(other->Initialize(broken.GetPointer(), false), E_FAIL);
  other.Release();
  realRoot->ProcessTasks();
  EXPECT_EQ(childCount(), 1);
  // The singleton is cleared first; Terminate still takes the job out of the root it joined.
  KivoIfSingleton<IKRootJob>::Set(kivo_id::IID_RootJob, nullptr);
  s_->Terminate();
  realRoot->ProcessTasks();
  EXPECT_EQ(childCount(), 0);
}

}  // namespace
