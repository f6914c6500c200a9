// The scenario object: creation, page state, snapshot, pending load, sub-objects, reset and
// termination.
#include <string>
#include <vector>

#include "engine/data/cdb_node.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/jobs/job.h"
#include "engine/runtime/object/interface_mng.h"
#include "tests/scenario/recording_view.h"
#include "tests/scenario/scenario_fixture.h"

namespace {

using ScenarioObjectTest = ScenarioTest;

std::int32_t LongAt(IKCDBNode* node, const char* path) {
  IKCDBData* d = node ? node->GetData(path) : nullptr;
  return d && d->GetType() == KIVO_CDB_LONG ? static_cast<IKCDBDataLong*>(d)->Get() : -999;
}

std::string TextAt(IKCDBNode* node, const char* path) {
  IKCDBData* d = node ? node->GetData(path) : nullptr;
  return d && d->GetType() == KIVO_CDB_STRING ? static_cast<IKCDBDataString*>(d)->Get() : "<none>";
}

// A page whose "text/text" is the text.
ref_ptr<IKCDBNode> PageWith(const std::string& text) {
  // A new node on each call, so each history entry a test adds starts from its own page.
  ref_ptr<IKCDBNode> page = CreateCDBNode();
  page->GetOrCreateString("text/text")->Set(text.c_str());
  return page;
}

// Despite its name it counts nothing: Invoke ignores its arguments and answers 1. The tests only
// need a non-null handler to register.
class CountingHandler final : public KivoRefObject<IKRequestHandler> {
 public:
  std::int32_t Invoke(const char*, const char*, IKScenario*) override { return 1; }
};

TEST_F(ScenarioObjectTest, TheFactoryMakesAFreshObjectAndTheFirstRegistrationStays) {
  // The fixture has already registered this factory. Registering it again must still answer S_OK,
  // but it must not replace the first factory, which is checked by pointer identity.
  IKFactory* first = GetInterfaceMng()->GetFactory(kivo_id::CLSID_KivoScenario);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(RegisterScenarioFactory(GetInterfaceMng()), S_OK);
  EXPECT_EQ(GetInterfaceMng()->GetFactory(kivo_id::CLSID_KivoScenario), first);

  // This is a new object rather than the fixture's initialised one, so every database, the page
  // and the view start out null.
  ref_ptr<IKScenario> fresh = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
  ASSERT_TRUE(fresh.GetPointer());
  // The cast reaches RunDepth and Snapshot, which are called on the concrete class and not through
  // IKScenario.
  auto* k = static_cast<KivoScenario*>(fresh.GetPointer());
  EXPECT_EQ(fresh->GetSystemCDB(), nullptr);
  EXPECT_EQ(fresh->GetLocalCDB(), nullptr);
  EXPECT_EQ(fresh->GetPageNode(), nullptr);
  EXPECT_EQ(fresh->GetView(), nullptr);
  EXPECT_TRUE(fresh->AreRequestsEnabled());
  EXPECT_EQ(k->RunDepth(), 0);
  // A default history count of 10 is the cap that the 25-page snapshot case below cuts down to.
  EXPECT_EQ(k->Snapshot().historyCount, 10);
  EXPECT_FALSE(k->Snapshot().thumbnailPending);
  // Not initialised: nothing to terminate.
  EXPECT_EQ(fresh->Terminate(), S_OK);
}

TEST_F(ScenarioObjectTest, PageStateResetWritesThePlaneAndMusicDefaults) {
  IKCDBNode* page = s_->GetPageNode();
  ASSERT_NE(page, nullptr);
  // Each row names one default value. An index of -1 reads a single Long; any other index reads
  // one element of a two-element LongArray, so pos and zoom each take two rows.
  struct Row {
    const char* path;
    std::int32_t index;  // -1: a Long, else an element of a LongArray
    std::int32_t value;
  };
  const Row rows[] = {
      {"plane/bg/no", -1, 0},
      {"plane/bg/plane_info/pos", 0, 0},
      {"plane/bg/plane_info/pos", 1, 0},
      {"plane/bg/plane_info/zoom", 0, 4096},
      {"plane/bg/plane_info/zoom", 1, 4096},
      {"plane/bg/plane_info/alpha", -1, 0},
      {"music/no", -1, 0},
      {"music/volume", -1, 0},
  };
  // ASSERT inside the loop stops at the first missing or mistyped path, and streaming r.path names
  // the failing row.
  for (const Row& r : rows) {
    IKCDBData* d = page->GetData(r.path);
    ASSERT_NE(d, nullptr) << r.path;
    if (r.index < 0) {
      ASSERT_EQ(d->GetType(), KIVO_CDB_LONG) << r.path;
      EXPECT_EQ(static_cast<IKCDBDataLong*>(d)->Get(), r.value) << r.path;
    } else {
      ASSERT_EQ(d->GetType(), KIVO_CDB_LONG_ARRAY) << r.path;
      EXPECT_EQ(static_cast<IKCDBDataLongArray*>(d)->GetCount(), 2) << r.path;
      EXPECT_EQ(static_cast<IKCDBDataLongArray*>(d)->Get(r.index), r.value) << r.path;
    }
  }
  EXPECT_EQ(NodeText(s_->GetPrevPageNode()), "+/\n");
  // The template reaches the page through ResetPage.
  s_->ResetPage();
  // 700 and 0 are the template's values, present on the page only after the ResetPage call above.
  EXPECT_EQ(LongAt(s_->GetPageNode(), "page_setting/music_fade/fadeout_time"), 700);
  EXPECT_EQ(LongAt(s_->GetPageNode(), "page_setting/music_fade/fadein_time"), 0);
}

TEST_F(ScenarioObjectTest, ResetPageDeletesThePageSubtreesAndKeepsBackgroundMusicAndContinualEffects) {
  IKCDBNode* page = s_->GetPageNode();
  // Each subtree gets an x Long. It is set to 1 under the paths ResetPage removes and to 2 under
  // those it keeps, so reading a 2 afterwards proves a kept subtree came through unchanged.
  const std::vector<std::string> deleted = {"info", "sequence", "effect/line", "text", "page_setting",
                                            "plane/cg", "plane/stand", "plane/overlap"};
  const std::vector<std::string> kept = {"plane/bg", "music", "effect/continual", "effect/setting", "cloth_info"};
  for (const auto& p : deleted) page->GetOrCreateLong((p + "/x").c_str())->Set(1);
  for (const auto& p : kept) page->GetOrCreateLong((p + "/x").c_str())->Set(2);
  // The text is captured before the reset because ResetPage moves the whole old page, including
  // the deleted subtrees, into the previous page, which is compared at the end.
  const std::string before = NodeText(page);

  s_->ResetPage();
  page = s_->GetPageNode();
  for (const auto& p : deleted) {
    // page_setting is skipped here because ResetPage recreates it from the template; that is
    // checked below.
    if (p == "page_setting") continue;
    EXPECT_EQ(page->GetNode(p.c_str()), nullptr) << p;
  }
  for (const auto& p : kept) EXPECT_EQ(LongAt(page, (p + "/x").c_str()), 2) << p;
  // "page_setting" is the template again, not what stood there.
  EXPECT_EQ(LongAt(page, "page_setting/x"), -999);
  EXPECT_EQ(LongAt(page, "page_setting/music_fade/fadeout_time"), 700);
  EXPECT_EQ(NodeText(s_->GetPrevPageNode()), before);
}

TEST_F(ScenarioObjectTest, TwoResetPagesInARowLeaveThePreviousPageEqualToTheFirstResult) {
  s_->GetPageNode()->GetOrCreateString("text/text")->Set("a");
  // After the first reset the page holds only the template and the kept subtrees. The second reset
  // copies that into the previous page and rebuilds the same result, because nothing changed in
  // between.
  s_->ResetPage();
  const std::string afterFirst = NodeText(s_->GetPageNode());
  s_->ResetPage();
  EXPECT_EQ(NodeText(s_->GetPrevPageNode()), afterFirst);
  EXPECT_EQ(NodeText(s_->GetPageNode()), afterFirst);
}

TEST_F(ScenarioObjectTest, SnapshotKeepsTheNewestHistoryEntriesUpToItsCount) {
  struct Case {
    int pages;
    int expected;
  };
  // 25 pages exceed the count of 10, so only the newest 10 are kept. 3 pages are under the count,
  // so all 3 are kept.
  for (const Case c : {Case{25, 10}, Case{3, 3}}) {
    // The history is cleared so the second case does not start with the first case's 25 pages.
    s_->ClearHistory();
    // Each page is added with true, so each one stays a separate entry. Only an entry added with
    // false takes the next page into itself, as the merged-page test shows.
    for (int i = 0; i < c.pages; ++i) s_->AddHistory(PageWith("p" + std::to_string(i)).GetPointer(), true);
    ASSERT_EQ(s_->TakeSaveSnapshot(), S_OK);
    const SaveSnapshot& snap = s_->Snapshot();
    ASSERT_EQ(static_cast<int>(snap.history.size()), c.expected) << c.pages;
    for (int k = 0; k < c.expected; ++k) {
      // Shared with the history, newest first.
      EXPECT_EQ(snap.history[static_cast<std::size_t>(k)].Get(), s_->GetHistoryEntry(k));
      // Index k = 0 is the newest entry. With 25 pages it holds p24, and k = 9 holds p15.
      EXPECT_EQ(TextAt(snap.history[static_cast<std::size_t>(k)].Get(), "text/text"),
                "p" + std::to_string(c.pages - 1 - k));
    }
  }
}

TEST_F(ScenarioObjectTest, SnapshotCopiesPageLocalsAndStackBottomFirst) {
  s_->GetPageNode()->GetOrCreateString("text/text")->Set("hello");
  s_->DeclareVariable("x", true, 7, true);
  // PushFrame's third argument becomes the stored lineno, and a fifth argument is a sub-label.
  // Frame 1 is therefore stored with lineno 5 and the label sub1.back.
  PushFrame("main", 3, 2, "00_01");
  PushFrame("main", 9, 5, "sub1", "back");
  ASSERT_EQ(s_->TakeSaveSnapshot(), S_OK);
  const SaveSnapshot& snap = s_->Snapshot();

  EXPECT_EQ(NodeText(snap.page.Get()), NodeText(s_->GetPageNode()));
  // The text is equal but the node differs, so the page is copied, unlike history entries, which
  // are shared.
  EXPECT_NE(snap.page.Get(), s_->GetPageNode());
  IKCDBNode* stack = snap.stack.Get();
  // Stack entry "0" is the bottom frame, the one pushed first.
  EXPECT_EQ(LongAt(stack, "0/lineno"), 2);
  EXPECT_EQ(TextAt(stack, "0/label"), "00_01");
  EXPECT_EQ(LongAt(stack, "1/lineno"), 5);
  EXPECT_EQ(TextAt(stack, "1/label"), "sub1.back");
  EXPECT_EQ(stack->GetNode("2"), nullptr);
  // Taking the snapshot leaves a thumbnail capture pending; ProcessRequest below settles it.
  EXPECT_TRUE(snap.thumbnailPending);

  // The local image is the local database in its stored form.
  ref_ptr<IKCDBNode> local = NewNode();
  // The stream is rewound first so Load reads the stored image from its start, wherever writing
  // left the position.
  snap.local.Get()->Seek(0);
  ASSERT_NE(local->Load(snap.local.Get()), 0u);
  // The snapshot's local image holds the 7 given to DeclareVariable, under flags/x.
  EXPECT_EQ(LongAt(local.GetPointer(), "flags/x"), 7);

  // Without a display the capture stops, and is not tried again.
  s_->ProcessRequest();
  EXPECT_FALSE(s_->Snapshot().thumbnailPending);
  EXPECT_FALSE(s_->Snapshot().thumbnail.IsValid());
}

TEST_F(ScenarioObjectTest, NoSnapshotIsTakenWhileSnapshotsAreDisabled) {
  s_->AddHistory(PageWith("p").GetPointer(), true);
  // ScenarioTestAccess sets the private flag that the public interface does not reach.
  ScenarioTestAccess::SetSnapshotEnabled(*s_, false);
  // Disabled snapshots still answer S_OK. The call simply leaves page, history and the pending
  // thumbnail empty.
  ASSERT_EQ(s_->TakeSaveSnapshot(), S_OK);
  EXPECT_FALSE(s_->Snapshot().page.IsValid());
  EXPECT_TRUE(s_->Snapshot().history.empty());
  EXPECT_FALSE(s_->Snapshot().thumbnailPending);
}

TEST_F(ScenarioObjectTest, AMergedPageLeavesTheEntryAlreadyCapturedForTheSaveUnchanged) {
  // This page is added with false, so the next add merges its text into this entry instead of
  // making a second one.
  s_->AddHistory(PageWith("one").GetPointer(), false);
  s_->TakeSaveSnapshot();
  s_->AddHistory(PageWith("two").GetPointer(), true);

  EXPECT_EQ(s_->GetHistoryCount(), 1);
  EXPECT_EQ(TextAt(s_->GetHistoryEntry(0), "text/text"), "onetwo");
  ASSERT_EQ(s_->Snapshot().history.size(), 1u);
  // The snapshot still reads "one" while the history reads "onetwo". Since a snapshot shares
  // entries with the history, the merge cannot have written into that shared node; the history now
  // holds a different node.
  EXPECT_EQ(TextAt(s_->Snapshot().history[0].Get(), "text/text"), "one");
}

TEST_F(ScenarioObjectTest, PendingLoadHoldsOneStreamAndAnswersFailWhenEmpty) {
  // A non-null marker, so the test can see that the failed get leaves its out pointer untouched.
  IKStream* out = reinterpret_cast<IKStream*>(0x1);
  EXPECT_FALSE(s_->HasPendingLoad());
  EXPECT_EQ(s_->GetPendingLoad(&out), E_FAIL);
  EXPECT_EQ(out, reinterpret_cast<IKStream*>(0x1));

  ref_ptr<KivoMemStream> stream(new KivoMemStream());
  EXPECT_EQ(s_->SetPendingLoad(stream.GetPointer()), S_OK);
  // Setting the stream it already holds keeps it.
  stream.Release();
  IKStream* held = nullptr;
  ASSERT_EQ(s_->GetPendingLoad(&held), S_OK);
  EXPECT_EQ(s_->SetPendingLoad(held), S_OK);
  // GetPendingLoad hands out a counted reference, which the test releases; the scenario keeps its
  // own.
  held->Release();
  ASSERT_TRUE(s_->HasPendingLoad());
  ASSERT_EQ(s_->GetPendingLoad(&out), S_OK);
  EXPECT_EQ(out, held);
  out->Release();

  EXPECT_EQ(s_->ClearPendingLoad(), S_OK);
  EXPECT_FALSE(s_->HasPendingLoad());
  // Setting null when no stream is pending answers S_OK and leaves the slot empty.
  EXPECT_EQ(s_->SetPendingLoad(nullptr), S_OK);
  EXPECT_FALSE(s_->HasPendingLoad());
}

TEST_F(ScenarioObjectTest, RegisteringNullForAnUnknownNameChangesNothing) {
  ref_ptr<CountingHandler> handler(new CountingHandler());
  ASSERT_EQ(s_->RegisterSubObject("a", handler.GetPointer()), S_OK);
  // "a" is locked so the test can see that registering another name leaves the lock alone, while
  // registering "a" again clears it.
  ASSERT_EQ(s_->SetRequestLocked("a", true), S_OK);

  // Null for a name with no entry answers S_OK but creates nothing. The E_FAIL from
  // SetRequestLocked on "b" proves no entry was made.
  EXPECT_EQ(s_->RegisterSubObject("b", nullptr), S_OK);
  EXPECT_EQ(s_->SetRequestLocked("b", true), E_FAIL);  // no entry was made
  EXPECT_TRUE(s_->IsRequestLocked("a"));

  // Registering again unlocks; null erases.
  ASSERT_EQ(s_->RegisterSubObject("a", handler.GetPointer()), S_OK);
  EXPECT_FALSE(s_->IsRequestLocked("a"));
  ASSERT_EQ(s_->RegisterSubObject("a", nullptr), S_OK);
  EXPECT_EQ(s_->SetRequestLocked("a", true), E_FAIL);
}

TEST_F(ScenarioObjectTest, ShowPageInViewAnswersOneWithoutAViewAndTheViewsAnswerWithOne) {
  // With no view set, ShowPageInView answers 1.
  EXPECT_EQ(s_->ShowPageInView(), 1);
  ref_ptr<RecordingView> view(new RecordingView());
  view->Watch(scenario_.GetPointer());
  // The view is made to answer 2, so the 2 returned below proves the view's own answer is passed
  // through.
  view->pageAnswers = {2};
  s_->SetView(view.GetPointer());
  EXPECT_EQ(s_->GetView(), view.GetPointer());
  EXPECT_EQ(s_->ShowPageInView(), 2);
  ASSERT_EQ(view->Ops(), std::vector<std::string>{"ShowPage"});
  // The view received the scenario's current page.
  EXPECT_EQ(view->calls[0].node, NodeText(s_->GetPageNode()));
  s_->SetView(nullptr);
  EXPECT_EQ(s_->GetView(), nullptr);
}

TEST_F(ScenarioObjectTest, ResetStartsANewGameState) {
  // The template holds 3 for x, and SetVariable raises it to 9. After the reset x reads 3 again,
  // taken from the template.
  s_->DeclareVariable("x", true, 3, true);
  s_->SetVariable("x", 9);
  s_->SetVariable("%memory%", 2);
  s_->AddHistory(PageWith("p").GetPointer(), false);
  PushFrame("main", 1, 1, "a");
  s_->TakeSaveSnapshot();
  IKCDBNode* oldLocal = s_->GetLocalCDB();
  // The old local database is kept alive so its address cannot be reused for the new one;
  // otherwise the EXPECT_NE below could fail by coincidence.
  ref_ptr<IKCDBNode> keepAlive(oldLocal);

  // Reset is given nullptr here.
  ASSERT_EQ(s_->Reset(nullptr), S_OK);
  EXPECT_NE(s_->GetLocalCDB(), oldLocal);
  EXPECT_EQ(s_->GetVariable("x"), 3);  // the template's value
  EXPECT_EQ(s_->GetVariable("%memory%"), 0);
  EXPECT_EQ(s_->GetHistoryCount(), 0);
  EXPECT_TRUE(s_->CallStack().empty());
  EXPECT_FALSE(s_->Snapshot().page.IsValid());
  EXPECT_FALSE(s_->Snapshot().thumbnailPending);
  // A following page merges into nothing: the merge mark went with the history.
  s_->AddHistory(PageWith("q").GetPointer(), true);
  EXPECT_EQ(TextAt(s_->GetHistoryEntry(0), "text/text"), "q");
}

TEST_F(ScenarioObjectTest, TerminateDropsDatabasesFilesAndFramesButKeepsPageAndHistory) {
  // The object is marked initialised without running Initialize, so Terminate performs its full
  // teardown on the fixture's databases.
  ScenarioTestAccess::SetInitialized(*s_, true);
  s_->AddHistory(PageWith("p").GetPointer(), true);
  PushFrame("main", 1, 1, "a");
  IKCDBNode* page = s_->GetPageNode();

  EXPECT_EQ(s_->Terminate(), S_OK);
  EXPECT_EQ(s_->GetSystemCDB(), nullptr);
  EXPECT_EQ(s_->GetTableCDB(), nullptr);
  EXPECT_EQ(s_->GetGlobalCDB(), nullptr);
  EXPECT_EQ(s_->GetLocalCDB(), nullptr);
  EXPECT_EQ(s_->GetLocalTemplateCDB(), nullptr);
  EXPECT_TRUE(s_->CallStack().empty());
  // Terminate keeps the same page node, compared by pointer.
  EXPECT_EQ(s_->GetPageNode(), page);
  EXPECT_EQ(s_->GetHistoryCount(), 1);
  // A second call finds it terminated.
  EXPECT_EQ(s_->Terminate(), S_OK);
}

TEST_F(ScenarioObjectTest, DestroyingAnObjectThatNeverFinishedSetUpTakesItsSystemJobOutOfTheTree) {
  ref_ptr<KivoJob> parent(new KivoJob());
  ref_ptr<KivoJob> job(new KivoJob());
  // The job starts out in a tree under parent, at position 0.
  ASSERT_EQ(parent->AddChild(job.GetPointer(), 0), S_OK);
  ASSERT_TRUE(job->HasParent());
  // Held by the scenario, not initialised: Terminate alone would leave it in the tree.
  ScenarioTestAccess::SetSystemJob(*s_, job.GetPointer());
  // Clearing both references destroys the scenario, so the job can only leave the tree during
  // destruction.
  s_ = nullptr;
  scenario_.Release();
  // Tasks are processed before the check, so a removal queued on the parent has been carried out.
  parent->ProcessTasks();
  EXPECT_FALSE(job->HasParent());
}

}  // namespace
