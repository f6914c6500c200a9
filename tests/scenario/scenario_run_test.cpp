// The run loop, nested runs and the quit on their way out, and the page built from text rows.
#include "adv/scenario/command_line.h"
#include "engine/data/cdb_node.h"
#include "engine/data/seal_stream.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/sound.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/exception.h"
#include "tests/scenario/run_fixture.h"

namespace {

// A music manager that records the stops it is asked for.
class StopRecordingMusic final : public KivoRefObject<IKMusicMng> {
 public:
  HRESULT Initialize(IKPcmDevice*) override { return S_OK; }
  HRESULT Update() override { return S_OK; }
  HRESULT Play(const char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return S_OK; }
  // Appends each requested fade-out time, in call order, so a test can compare the whole list at
  // once. Every other member answers S_OK, false or 0 and records nothing.
  HRESULT Stop(std::int32_t fadeOutMs) override {
    stops.push_back(fadeOutMs);
    return S_OK;
  }
  bool IsPlaying() override { return false; }
  HRESULT SetLevel(std::int32_t) override { return S_OK; }
  HRESULT SetPieceLevel(std::int32_t) override { return S_OK; }
  std::int32_t GetLevel() override { return 0; }
  // Fade-out times of the Stop calls, oldest first. The digest test clears it before each case.
  std::vector<std::int32_t> stops;
};

// Request handler that keeps only its latest call, as "name(arg)", along with the scenario that
// made it. It answers 2 to every call; the request test feeds that answer back as the page's
// answer.
class RecordingHandler final : public KivoRefObject<IKRequestHandler> {
 public:
  std::int32_t Invoke(const char* name, const char* arg, IKScenario* scenario) override {
    // arg is joined straight onto a std::string, so the caller must pass a non-null argument.
    seen = std::string(name) + "(" + arg + ")";
    by = scenario;
    return 2;
  }
  std::string seen;
  IKScenario* by = nullptr;
};

// One line per page: the keys of the page node that BuildPage writes.
std::string PageSummary(IKCDBNode* page) {
  // Str and Num read a text or a number at a path under the page. The expected summaries show an
  // absent key as an empty string, for example "cg=" when no cg number was written.
  auto s = [&](const std::string& p) { return Str(page, p); };
  auto n = [&](const std::string& p) { return Num(page, p); };
  std::string line = "bg=" + n("plane/bg/no") + " cg=" + n("plane/cg/no");
  // Only stand slots 0 and 1 are summarised. A slot whose node is absent is skipped entirely
  // rather than printed empty.
  for (int i = 0; i < 2; ++i) {
    const std::string slot = "plane/stand/" + std::to_string(i);
    if (!page->GetNode(slot.c_str())) continue;
    line += " s" + std::to_string(i) + "=" + s(slot + "/name") + "/" + s(slot + "/cloth") + "/" + n(slot + "/face");
  }
  line += " ov=" + s("plane/overlap/name") + " fx=";
  // Effect lines are read from index 0 up to the first missing index, so a gap in the numbering
  // ends the list there.
  for (int k = 0; page->GetNode(("effect/line/" + std::to_string(k)).c_str()); ++k) {
    const std::string fx = "effect/line/" + std::to_string(k) + "/";
    line += n(fx + "uid") + ":" + s(fx + "command");
    if (IKCDBNode* param = page->GetNode((fx + "param").c_str())) {
      // Every datum under param is printed as ",name=value" through a string cast. The summary
      // therefore assumes that effect parameters are stored only as strings.
      KivoCDBCursor* c = param->BeginData();
      while (IKCDBData* d = param->NextData(c)) line += std::string(",") + d->GetName() + "=" + static_cast<IKCDBDataString*>(d)->Get();
      // The cursor taken by BeginData is handed back once the loop has run off the last datum.
      param->EndData(c);
    }
    // The sys fields print as "[label,lifetime,stack_level]". For example, "[a,0,1]" is an effect
    // made under label a with lifetime 0 and stack level 1.
    line += "[" + s(fx + "sys/label") + "," + n(fx + "sys/lifetime") + "," + n(fx + "sys/stack_level") + "] ";
  }
  line += "uid=" + n("effect/setting/uid_count") + " music=" + n("music/no") + "/" + n("music/volume") + "/" +
          n("music/from") + " text=" + s("text/text") + " name=" + s("text/name") + " at=" + s("exec_ptr/label") + ":" +
          n("exec_ptr/lineno");
  return line;
}

// Reads the long "mark" from the global save file named by the fixture. It answers -1 if the file
// cannot be opened, the tree does not load, or mark is absent or not a long.
std::int32_t GlobalMark(const std::string& file) {
  ref_ptr<KivoSealStream> stream(new KivoSealStream());
  ref_ptr<IKCDBNode> node = CreateCDBNode();
  if (!stream->OpenFile(file.c_str(), true)) return -1;
  // The read starts from offset 0 so the whole sealed file is loaded.
  stream->Seek(0);
  if (node->Load(stream.Get()) == 0) return -1;
  IKCDBData* d = node->GetData("mark");
  return d && d->GetType() == KIVO_CDB_LONG ? static_cast<IKCDBDataLong*>(d)->Get() : -1;
}

}  // namespace


using ScenarioRun = RunTest;

// The label holds only command rows, so the one page shown is the redraw at the start of the run.
// The test also checks that the run clears the auto-play state, keeps the variable a command set
// and leaves depth and view at zero.
TEST_F(ScenarioRun, ALabelOfCommandsOnlyShowsOnlyTheRedrawWithoutTextAndEndsTheRunCleanly) {
  ASSERT_EQ(Load({"1,@a", "2,$request_enable", "3,\"$fset %jump%,4\""}), S_OK);
  // Set to 1 before the run so that the later "0" proves the run reset it.
  system_->GetOrCreateLong("avg/auto_play/state")->Set(1);
  // Text put on the page beforehand. It is checked afterwards to show that the redraw's empty copy
  // did not overwrite it.
  s_->GetPageNode()->GetOrCreateString("text/text")->Set("kept");
  PlayFrom("a");
  EXPECT_EQ(view_->Ops(), (std::vector<std::string>{"BeginRun", "ShowPage", "EndRun"}));
  EXPECT_EQ(Shown(), "-");  // the redraw's copy holds no text ...
  EXPECT_EQ(Str(s_->GetPageNode(), "text/text"), "kept");  // ... and the page itself is back
  EXPECT_EQ(Var("%jump%"), 4);
  EXPECT_EQ(Num(system_.GetPointer(), "avg/auto_play/state"), "0");
  EXPECT_EQ(s_->RunDepth(), 0);
  EXPECT_EQ(s_->GetView(), nullptr);
  EXPECT_EQ(app_->frames, 3);
  EXPECT_EQ(LogText(), "");
}

TEST_F(ScenarioRun, ACommandThatMovedTheFrameIsNotAdvancedPast) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    const char* shown;
  };
  // Each case has a command that moves the frame itself: a go to b, a compare that steers the line
  // flow, and a gosub that returns to *back. The shown list proves that the row after the command
  // was not also run. "-" is the redraw, which has no text.
  const Case cases[] = {
      {"go", {"1,@a", "2,$go b", "3,,A3", "4,@b", "5,,B5"}, "-|B5"},
      {"line skip", {"1,@a", "2,\"$cmp 0,==,1\"", "3,$true", "↓,,T", "4,,X"}, "-|X"},
      {"gosub and return", {"1,@a", "2,\"$gosub s,back\"", "3,,A3", "4,*back", "5,,A5", "6,&s", "7,,S7", "8,$return"},
       "-|S7|A5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty scenario and an empty shown list, so earlier labels and pages
    // cannot leak into it.
    ScenarioTestAccess::ClearFiles(*s_);
    shown_.clear();
    ASSERT_EQ(Load(c.rows), S_OK);
    PlayFrom("a");
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_TRUE(s_->IsEnded());
  }
  EXPECT_EQ(LogText(), "");
}

TEST_F(ScenarioRun, AStopFromThePageEndsTheRunUnlessTheDemoGoesOnToTheDigest) {
  ref_ptr<StopRecordingMusic> music(new StopRecordingMusic());
  // Installs the recording music manager so the Stop call made by the run lands in music->stops.
  GetInterfaceMng()->SetInstance(kivo_id::IID_MusicMng, music.Get());
  ASSERT_EQ(Load({"1,@a", "2,,P1", "3,,P2"}), S_OK);
  for (int digest : {0, 1}) {
    SCOPED_TRACE(digest);
    shown_.clear();
    music->stops.clear();
    system_->GetOrCreateString("exit/code")->Set("before");
    // The flag is rewritten on every pass, so each case sees only its own digest setting.
    s_->GetLocalCDB()->GetOrCreateLong("/torivane/system/demo/quit_to_digest")->Set(digest);
    view_->pageAnswers = {1, 2};  // the redraw goes on, the first page stops
    PlayFrom("a");
    // With digest 1 the stop answered by P1 does not end the run: P2 still shows, the music stops
    // with a 3000 ms fade and exit/code keeps "before". With digest 0 the run ends after P1, no
    // stop is made and exit/code is emptied.
    EXPECT_EQ(Shown(), digest ? "-|P1|P2" : "-|P1");
    EXPECT_EQ(music->stops, digest ? std::vector<std::int32_t>{3000} : std::vector<std::int32_t>{});
    EXPECT_EQ(Str(system_.GetPointer(), "exit/code"), digest ? "before" : "");
    EXPECT_TRUE(s_->IsEnded());
  }
}

TEST_F(ScenarioRun, PagesKeepTheBackgroundClothesEffectCountAndMusicFieldsAcrossRows) {
  // Cells follow these column names in order. In row 2 the third cell "3" is %bg%, the ninth holds
  // two effects and the tenth "5,,1200" splits to {"5","","1200"}. That gives music=5/0/1200 (an
  // empty volume reads 0). Row 5's "6,-3" then gives 6/-3 and keeps the earlier 1200.
  const std::string header = "%line%,%seq%,%bg%,%cg%,%st0_name%,%st0_face%,%st1_name%,%ov%,%effect%,%music%,%text%,%name%";
  ASSERT_EQ(LoadWith(header, {"1,@a",
                              "2,,3,,\"jorin,casual hat\",1,,,<se file=a.wav vol=0><shake>,\"5,,1200\",T1,N1",
                              "3,,,,jorin,2,,,<bad,,T2,",
                              "4,$stand_reset",
                              "5,,,7,jorin,,ravela,ov1,<fx>,\"6,-3\",T3,",
                              "6,,,,\"ravela,gown\",,,,,,T4,"}),
            S_OK);
  std::vector<std::string> pages;
  // Summarises the page node at every ShowPage, including the redraw, so pages[0] is the redraw.
  view_->onShowPage = [&](RecordingView&) { pages.push_back(PageSummary(s_->GetPageNode())); };
  PlayFrom("a");
  const std::vector<std::string> expected = {
      // the redraw: the reset page, without text
      "bg=0 cg= ov= fx=uid= music=0/0/ text= name= at=:",
      "bg=3 cg= s0=jorin/casual/1 s1=/default/ ov= fx=0:se,file=a.wav,vol=0[a,0,1] 1:shake[a,0,1] uid=2 "
      "music=5/0/1200 text=T1 name=N1 at=a:2",
      // an empty bg cell keeps 3; a bad effect cell builds no line and keeps the count
      "bg=3 cg= s0=jorin/casual/2 s1=/default/ ov= fx=uid=2 music=5/0/1200 text=T2 name= at=a:3",
      // after the reset the character wears "default" again
      "bg=3 cg=7 s0=jorin/default/ s1=ravela/default/ ov=ov1 fx=2:fx[a,0,1] uid=3 music=6/-3/1200 text=T3 name= at=a:5",
      "bg=3 cg= s0=ravela/gown/ s1=/default/ ov= fx=uid=3 music=6/-3/1200 text=T4 name= at=a:6",
  };
  EXPECT_EQ(pages, expected);
  // Row 3's "<bad" effect cell must leave a message in the log while the run still goes on.
  EXPECT_NE(LogText().find("コマンド書式エラー(2)"), std::string::npos) << LogText();
}

TEST_F(ScenarioRun, ReadPagesCarryTheReadFlagAndContinualEffectsAge) {
  ASSERT_EQ(Load({"1,@a", "2,,P1", "3,,P2"}), S_OK);
  global_->GetOrCreateLong("labels/a")->Set(2);  // read up to line 2
  // A continual effect with lifetime 5, placed on the page before the run, so its ageing can be
  // watched page by page.
  s_->GetPageNode()->GetOrCreateLong("effect/continual/glow/sys/lifetime")->Set(5);
  std::vector<std::string> flags;
  // Each entry is "readflag@lifetime". An empty side means the key is absent on that page.
  view_->onShowPage = [&](RecordingView&) {
    flags.push_back(Num(s_->GetPageNode(), "page_setting/page_skip/readflag") + "@" +
                    Num(s_->GetPageNode(), "effect/continual/glow/sys/lifetime"));
  };
  PlayFrom("a");
  // The redraw's copy holds no effects; the first page was read before; after it the effect aged.
  EXPECT_EQ(flags, (std::vector<std::string>{"@", "1@5", "@6"}));
}

// The number of pieces is always the number of commas plus one. Spaces stay inside their piece,
// and multibyte characters come through whole.
TEST_F(ScenarioRun, SplitCommaKeepsEveryPieceAndNeverCutsACharacter) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"", {""}},
      {"5", {"5"}},
      {"5,,1200", {"5", "", "1200"}},
      {",a,", {"", "a", ""}},
      {" 1 , 2", {" 1 ", " 2"}},
      {"ソ,表", {"ソ", "表"}},
      {"a\x81", {"a\x81"}},  // a lone lead byte at the end is one character
  };
  for (const Case& c : cases) EXPECT_EQ(SplitComma(c.text), c.pieces) << c.text;
}

TEST_F(ScenarioRun, RunLabelRunsOneLabelInRecollectionModeAndPutsTheCallerBack) {
  ASSERT_EQ(Load({"1,@a", "2,,A2", "3,@b", "4,,B4"}), S_OK);
  // A view attached before the nested run. RunLabel must leave it attached and must use it when
  // given no view of its own.
  ref_ptr<RecordingView> caller(new RecordingView());
  s_->SetView(caller.Get());
  // Fixes a position first so each RunLabel call can be checked to put it back.
  ASSERT_EQ(s_->Go("a"), S_OK);
  const std::string where = Where();

  // A missing label: its message, nothing run, frames and view as they were.
  ASSERT_EQ(s_->RunLabel(view_.Get(), "nope", true), S_OK);
  EXPECT_NE(LogText().find("go:指定ラベルが見つからない:(nope);"), std::string::npos) << LogText();
  EXPECT_TRUE(view_->calls.empty());
  EXPECT_EQ(Where(), where);
  EXPECT_EQ(s_->GetView(), caller.Get());

  // With a view attached before, the nested run neither begins nor ends the view's run.
  std::vector<std::int32_t> memory;
  // Samples %memory% while the nested run shows its pages. It reads 2 inside the run, and
  // afterwards reads 0.
  caller->onShowPage = [&](RecordingView&) { memory.push_back(Var("%memory%")); };
  // With a null view the run goes through the attached caller view, which receives only ShowPage
  // calls.
  ASSERT_EQ(s_->RunLabel(nullptr, "b", false), S_OK);
  EXPECT_EQ(caller->Ops(), (std::vector<std::string>{"ShowPage", "ShowPage"}));  // the redraw, then B4
  EXPECT_EQ(memory, (std::vector<std::int32_t>{2, 2}));
  EXPECT_EQ(Var("%memory%"), 0);
  EXPECT_EQ(Where(), where);
  EXPECT_EQ(s_->GetView(), caller.Get());
  EXPECT_FALSE(s_->Snapshot().page.IsValid());  // no snapshot in a nested run

  // Without one, the given view's run begins and ends around it.
  s_->SetView(nullptr);
  // No view is attached now, so the given view gets its own BeginRun and EndRun around the redraw
  // and B4.
  ASSERT_EQ(s_->RunLabel(view_.Get(), "b", true), S_OK);
  EXPECT_EQ(view_->Ops(), (std::vector<std::string>{"BeginRun", "ShowPage", "ShowPage", "EndRun"}));
  EXPECT_EQ(Shown(), "-|B4");
  EXPECT_EQ(s_->GetView(), nullptr);
  EXPECT_EQ(Where(), where);
  EXPECT_EQ(s_->RunDepth(), 0);
}

TEST_F(ScenarioRun, CallMacroHandsItsArgumentsToTheMacroAndClearsThemOnlyWhenItRan) {
  ASSERT_EQ(Load({"1,&m", "2,,<!arg1>|<!arg2>|<!arg9>", "3,$return"}), S_OK);
  // Joins define/arg1 through define/arg9 with ";" so a single comparison covers all nine slots.
  auto args = [&] {
    std::string all;
    for (int k = 1; k <= 9; ++k) all += Str(s_->GetLocalCDB(), "define/arg" + std::to_string(k)) + ";";
    return all;
  };
  // Fills every slot with "old" so the test can tell a cleared slot from an untouched one.
  for (int k = 1; k <= 9; ++k)
    s_->GetLocalCDB()->GetOrCreateString(("define/arg" + std::to_string(k)).c_str())->Set("old");

  // An unknown macro runs nothing and leaves the nine old values in place.
  ASSERT_EQ(s_->CallMacro(view_.Get(), "missing", nullptr), S_OK);
  EXPECT_EQ(args(), "old;old;old;old;old;old;old;old;old;");

  // Nine slots, of which only arg1 and arg9 are given. Null slots must come through as empty, not
  // as "old".
  const char* given[9] = {"x", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "z"};
  ASSERT_EQ(s_->CallMacro(view_.Get(), "m", given), S_OK);
  EXPECT_EQ(Shown(), "-|x||z");  // arg2 not given: empty, not the old value
  // Once the macro has run, all nine slots are cleared.
  EXPECT_EQ(args(), ";;;;;;;;;");
  EXPECT_EQ(Var("%memory%"), 0);
}

TEST_F(ScenarioRun, ARequestPostedWhileAPageIsShownReachesItsHandlerAndItsStopEndsTheRun) {
  ASSERT_EQ(Load({"1,@a", "2,,P1", "3,,P2"}), S_OK);
  ref_ptr<RecordingHandler> handler(new RecordingHandler());
  // Registers the handler under the request name that the page posts below.
  ASSERT_EQ(s_->RegisterSubObject("win_hide", handler.Get()), S_OK);
  view_->onShowPage = [&](RecordingView& v) {
    shown_.push_back(Str(s_->GetPageNode(), "text/text"));
    // Acts only on the second page shown. The first is the redraw with empty text, the second is
    // P1.
    if (shown_.size() != 2) return;
    s_->Request("win_hide", "now");
    v.pageAnswers.push_front(s_->ProcessRequest());  // as the page wait does every frame
  };
  PlayFrom("a");
  EXPECT_EQ(handler->seen, "win_hide(now)");
  EXPECT_EQ(handler->by, scenario_.GetPointer());
  // The handler's answer stops the run at P1, so P2 never shows.
  EXPECT_EQ(Shown(), "|P1");
  EXPECT_TRUE(s_->IsEnded());
}

TEST_F(ScenarioRun, AMacroCalledFromInsideAPageRunsAndLeavesDepthViewAndFramesAsTheyWere) {
  ASSERT_EQ(Load({"1,@a", "2,,P1", "3,,P2", "4,&m", "5,,M5", "6,$return"}), S_OK);
  std::string before, after;
  view_->onShowPage = [&](RecordingView&) {
    shown_.push_back(Str(s_->GetPageNode(), "text/text"));
    // Only P1 calls the macro, so the nested run happens exactly once.
    if (shown_.back() != "P1") return;
    before = Where() + " depth " + std::to_string(s_->RunDepth());
    const int pages = static_cast<int>(shown_.size());
    // A null view makes the macro go through the view of the run that is already going on.
    s_->CallMacro(nullptr, "m", nullptr);
    EXPECT_EQ(static_cast<int>(shown_.size()), pages + 1);  // M5, through the same view
    after = Where() + " depth " + std::to_string(s_->RunDepth());
    EXPECT_EQ(s_->GetView(), view_.Get());
  };
  PlayFrom("a");
  EXPECT_EQ(before, "a@2 depth 1");
  EXPECT_EQ(after, before);
  EXPECT_EQ(Shown(), "|P1|M5|P2");
  // Six calls in one outer run: BeginRun, the redraw, P1, M5 from the macro, P2 and EndRun. The
  // macro adds no BeginRun or EndRun of its own.
  EXPECT_EQ(view_->Ops(), (std::vector<std::string>{"BeginRun", "ShowPage", "ShowPage", "ShowPage", "ShowPage", "EndRun"}));
}

TEST_F(ScenarioRun, AQuitOnTheThirdPageSavesTheGlobalDataAroundEndRunAndUnwindsEverything) {
  TempDir dir;
  const std::string file = dir.str() + "/global.sav";
  // Points the global save at a file in the temporary folder so GlobalMark can read what was
  // written.
  system_->GetOrCreateString("global_savedata/filename")->Set(file.c_str());
  ASSERT_EQ(Load({"1,@a", "2,,P1", "3,,P2", "4,,P3"}), S_OK);
  std::vector<std::int32_t> marksAtEndRun;
  view_->onShowPage = [&](RecordingView&) {
    if (view_->Ops().size() != 4) return;  // BeginRun, the redraw, P1, P2
    global_->GetOrCreateLong("mark")->Set(3);
    // Quit followed by a frame step throws KivoAppQuitException from inside the page. The
    // exception must unwind through Play, EndRun and the global save.
    app_->Quit(0);
    StepFrame();
  };
  view_->onEndRun = [&](RecordingView&) {
    marksAtEndRun.push_back(GlobalMark(file));  // the first save happened before
    // Raising mark to 4 after the first save makes it visible whether the file is written again
    // after EndRun.
    global_->GetOrCreateLong("mark")->Set(4);
  };
  ASSERT_EQ(s_->Go("a"), S_OK);
  // The quit escapes Play as an exception, not as a result code.
  EXPECT_THROW(s_->Play(view_.Get()), KivoAppQuitException);
  EXPECT_EQ(marksAtEndRun, (std::vector<std::int32_t>{3}));  // EndRun once
  EXPECT_EQ(GlobalMark(file), 4);                            // and saved again after it
  EXPECT_EQ(s_->RunDepth(), 0);
  EXPECT_EQ(s_->GetView(), nullptr);
  EXPECT_EQ(Var("%memory%"), 0);
}

TEST_F(ScenarioRun, AQuitInsideARunLabelEndsOnlyTheRunItBeganAndPutsFramesAndViewBack) {
  ASSERT_EQ(Load({"1,@a", "2,,A2", "3,@b", "4,,B4"}), S_OK);
  ASSERT_EQ(s_->Go("a"), S_OK);
  const std::string where = Where();
  view_->onShowPage = [&](RecordingView&) {
    if (Str(s_->GetPageNode(), "text/text") != "B4") return;
    app_->Quit(0);
    // The quit is raised on B4, inside the nested run that RunLabel began with view_.
    StepFrame();
  };
  EXPECT_THROW(s_->RunLabel(view_.Get(), "b", true), KivoAppQuitException);
  // The nested run began the view's run, so its EndRun is still called on the way out.
  EXPECT_EQ(view_->Ops(), (std::vector<std::string>{"BeginRun", "ShowPage", "ShowPage", "EndRun"}));
  EXPECT_EQ(s_->RunDepth(), 0);
  EXPECT_EQ(s_->GetView(), nullptr);
  EXPECT_EQ(Where(), where);
  EXPECT_EQ(Var("%memory%"), 1);  // the steps after the run are not done on the way out
}
