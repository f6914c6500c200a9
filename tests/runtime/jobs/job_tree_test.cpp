// The job tree: child order, queued edits, orphans, hook order, moves and the mended cases.
#include <algorithm>

#include "tests/runtime/jobs/job_fixture.h"

std::vector<std::string> ChildNames(IKJob* job, bool reverse) {
  std::vector<std::string> names;
  KivoJobEnum* h = reverse ? job->BeginChildrenReverse() : job->BeginChildren();
  while (IKJob* c = reverse ? job->NextChildReverse(h) : job->NextChild(h))
    names.push_back(static_cast<RecJob*>(c)->Name());
  reverse ? job->EndChildrenReverse(h) : job->EndChildren(h);
  return names;
}

namespace {

using Names = std::vector<std::string>;

class JobTreeTest : public EngineTest {
 protected:
  ref_ptr<RecJob> Make(const std::string& name) { return ref_ptr<RecJob>(new RecJob(name, &log_)); }
  bool HasBox(const char* text) const {
    return std::any_of(boxes_.begin(), boxes_.end(), [&](const CapturedBox& b) { return b.text == text; });
  }
  Log log_;
};

TEST_F(JobTreeTest, ChildrenRunInPriorityOrderWithTiesInInsertionOrder) {
  auto parent = Make("p"), a = Make("a"), b = Make("b"), c = Make("c");
  parent->AddChild(a.Get(), 10);
  parent->AddChild(b.Get(), 5);
  parent->AddChild(c.Get(), 10);
  EXPECT_EQ(ChildNames(parent.Get()), (Names{"b", "a", "c"}));
  EXPECT_EQ(ChildNames(parent.Get(), true), (Names{"c", "a", "b"}));
  EXPECT_EQ(a->GetParent(), parent.Get());
  EXPECT_EQ(a->GetPriority(), 10);
  EXPECT_TRUE(a->HasParent());
}

TEST_F(JobTreeTest, AddThenRemoveBeforeProcessingLeavesNoTrace) {
  FakeRoot root;
  auto a = Make("a");
  root.AddChild(a.Get(), 0);
  a->Detach();
  root.RunFrame();
  EXPECT_TRUE(ChildNames(&root).empty());
  EXPECT_TRUE(log_.empty());
  EXPECT_FALSE(a->HasParent());
  EXPECT_EQ(a->RefCount(), 1);
}

TEST_F(JobTreeTest, OrphanIsDroppedWithDetachUnlessResident) {
  FakeRoot root;
  auto keep = Make("keep");
  RecJob* orphan = new RecJob("orphan", &log_);
  RecJob* resident = new RecJob("resident", &log_);
  orphan->AddRef();
  resident->AddRef();
  resident->SetResident();
  root.AddChild(orphan, 1);
  root.AddChild(resident, 2);
  root.AddChild(keep.Get(), 3);
  root.RunFrame();
  orphan->Release();
  resident->Release();
  root.RunFrame();
  EXPECT_EQ(ChildNames(&root), (Names{"resident", "keep"}));
  EXPECT_EQ(log_, (Names{"attach:orphan", "attach:resident", "attach:keep", "detach:orphan"}));
}

TEST_F(JobTreeTest, SubtreeAttachesParentsFirstAndDetachesChildrenFirstHighestPriorityFirst) {
  FakeRoot root;
  auto p = Make("p"), low = Make("low"), high = Make("high"), leaf = Make("leaf");
  p->AddChild(high.Get(), 9);
  p->AddChild(low.Get(), 1);
  low->AddChild(leaf.Get(), 0);
  EXPECT_TRUE(log_.empty());  // no hooks outside a running tree
  root.AddChild(p.Get(), 0);
  root.RunFrame();
  EXPECT_EQ(log_, (Names{"attach:p", "attach:low", "attach:leaf", "attach:high"}));
  EXPECT_EQ(leaf->GetRoot(), &root);
  log_.clear();
  p->Detach();
  root.RunFrame();
  EXPECT_EQ(log_, (Names{"detach:high", "detach:leaf", "detach:low", "detach:p"}));
  EXPECT_EQ(leaf->GetRoot(), nullptr);
  EXPECT_EQ(p->GetParent(), nullptr);
  EXPECT_EQ(leaf->GetParent(), low.Get());  // the subtree stays together
}

TEST_F(JobTreeTest, ReprioritisingMovesWithoutHooks) {
  FakeRoot root;
  auto a = Make("a"), b = Make("b");
  root.AddChild(a.Get(), 1);
  root.AddChild(b.Get(), 2);
  root.RunFrame();
  log_.clear();
  root.AddChild(a.Get(), 3);  // running tree: at once
  EXPECT_EQ(ChildNames(&root), (Names{"b", "a"}));
  root.RunFrame();
  EXPECT_EQ(ChildNames(&root), (Names{"b", "a"}));
  EXPECT_EQ(a->GetRoot(), &root);

  auto p = Make("p"), x = Make("x"), y = Make("y");  // outside: through tasks, applied at once
  p->AddChild(x.Get(), 1);
  p->AddChild(y.Get(), 2);
  p->AddChild(x.Get(), 3);
  EXPECT_EQ(ChildNames(p.Get()), (Names{"y", "x"}));
  EXPECT_EQ(x->GetPriority(), 3);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(x->RefCount(), 2);
}

TEST_F(JobTreeTest, RemovalPostedFromAttachIsAppliedInTheSameCall) {
  FakeRoot root;
  auto a = Make("a"), b = Make("b");
  root.AddChild(b.Get(), 0);
  root.RunFrame();
  a->other = b.Get();
  a->onAttach = [](RecJob* self) { self->other->Detach(); };
  root.AddChild(a.Get(), 1);
  root.ProcessTasks();
  EXPECT_EQ(ChildNames(&root), (Names{"a"}));
  EXPECT_EQ(log_, (Names{"attach:b", "attach:a", "detach:b"}));
}

TEST_F(JobTreeTest, DetachClearsFocusLockAndScope) {
  FakeRoot root;
  auto w = Make("w"), btn = Make("btn");
  root.AddChild(w.Get(), 0);
  w->AddChild(btn.Get(), 0);
  root.RunFrame();
  root.focus = btn.Get();
  root.lock = btn.Get();
  root.scope = w.Get();
  w->Detach();
  root.RunFrame();
  EXPECT_EQ(root.focus, nullptr);
  EXPECT_EQ(root.lock, nullptr);
  EXPECT_EQ(root.scope, nullptr);
}

TEST_F(JobTreeTest, BadTaskAndBadHandleAreReported) {
  auto p = Make("p"), a = Make("a");
  p->AddChild(a.Get(), 0);
  for (std::int32_t type : {0, 7}) {
    boxes_.clear();
    EXPECT_EQ(p->PostTask(type, a.Get(), 0), E_FAIL);
    EXPECT_TRUE(HasBox("不正なタスクです")) << type;
  }
  const char* bad = "KivoJobBase::列挙ハンドルが異常です";
  boxes_.clear();
  EXPECT_EQ(p->NextChild(nullptr), nullptr);
  EXPECT_TRUE(HasBox(bad));
  KivoJobEnum* fwd = p->BeginChildren();
  boxes_.clear();
  EXPECT_EQ(p->NextChildReverse(fwd), nullptr);
  EXPECT_TRUE(HasBox(bad));
  boxes_.clear();
  EXPECT_EQ(p->EndChildrenReverse(fwd), E_FAIL);  // refused: the handle is not freed
  EXPECT_TRUE(HasBox(bad));
  EXPECT_EQ(p->NextChild(fwd), a.Get());
  EXPECT_EQ(p->EndChildren(fwd), S_OK);
  KivoJobEnum* other = a->BeginChildren();  // another job's handle
  boxes_.clear();
  EXPECT_EQ(p->NextChild(other), nullptr);
  EXPECT_TRUE(HasBox(bad));
  a->EndChildren(other);
}

// A bad task used to raise its box and answer S_OK, so a caller could not tell it was dropped.
TEST_F(JobTreeTest, BadTaskAnswersFailureAndLeavesTheTreeAlone) {
  FakeRoot root;
  auto a = Make("a");
  EXPECT_EQ(root.PostTask(7, a.Get(), 0), E_FAIL);
  EXPECT_EQ(root.PostTask(0, a.Get(), 0), E_FAIL);
  root.RunFrame();
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(a->GetRoot(), nullptr);
  KivoJobEnum* other = a->BeginChildren();
  EXPECT_EQ(root.EndChildren(other), E_FAIL);
  EXPECT_EQ(a->EndChildren(other), S_OK);
}

TEST_F(JobTreeTest, AddAndReprioritiseInOneFrameGivesOneEntry) {
  FakeRoot root;
  auto a = Make("a"), b = Make("b");
  root.AddChild(b.Get(), 5);
  root.RunFrame();
  root.AddChild(a.Get(), 1);
  root.AddChild(a.Get(), 9);  // brought to the front before the addition was applied
  root.RunFrame();
  EXPECT_EQ(ChildNames(&root), (Names{"b", "a"}));
  EXPECT_EQ(a->GetPriority(), 9);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "attach:a"), 1);
  EXPECT_EQ(a->RefCount(), 2);  // ours and the one entry's
  a->Detach();
  root.RunFrame();
  EXPECT_EQ(a->RefCount(), 1);
  EXPECT_EQ(ChildNames(&root), (Names{"b"}));
}

TEST_F(JobTreeTest, DetachThenAddElsewhereWithEqualPriorityMovesTheJob) {
  FakeRoot root;
  auto p = Make("p"), q = Make("q"), a = Make("a");
  root.AddChild(p.Get(), 0);
  root.AddChild(q.Get(), 1);
  p->AddChild(a.Get(), 4);
  root.RunFrame();
  log_.clear();
  a->Detach();
  q->AddChild(a.Get(), 4);
  root.RunFrame();
  root.RunFrame();
  EXPECT_EQ(a->GetParent(), q.Get());
  EXPECT_EQ(ChildNames(q.Get()), (Names{"a"}));
  EXPECT_TRUE(ChildNames(p.Get()).empty());
  EXPECT_EQ(a->GetRoot(), &root);
  EXPECT_EQ(a->RefCount(), 2);

  // The same outside a running tree: the old parent applies its removal later and must not
  // take the job back from its new parent.
  auto s = Make("s"), t = Make("t"), x = Make("x");
  s->AddChild(x.Get(), 2);
  t->AddChild(x.Get(), 2);
  EXPECT_EQ(ChildNames(t.Get()), (Names{"x"}));
  s->ProcessTasks();
  EXPECT_TRUE(ChildNames(s.Get()).empty());
  EXPECT_EQ(x->GetParent(), t.Get());
  EXPECT_EQ(x->RefCount(), 2);
}

TEST_F(JobTreeTest, ChildOutlivingItsParentForgetsIt) {
  auto a = Make("a");
  {
    auto p = Make("p");
    p->AddChild(a.Get(), 3);
    EXPECT_EQ(a->GetParent(), p.Get());
  }
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(a->GetPriority(), 0);
  EXPECT_EQ(a->Detach(), S_OK);  // no task posted to freed memory
  EXPECT_EQ(a->RefCount(), 1);

  // A parent dropped with an addition still queued: the job is free again, and the release of
  // the queued task reaches no freed parent.
  FakeRoot root;
  auto b = Make("b");
  ref_ptr<RecJob> q = Make("q");
  root.AddChild(q.Get(), 0);
  root.RunFrame();
  q->AddChild(b.Get(), 1);
  q->Detach();
  q.Release();
  root.RunFrame();
  EXPECT_TRUE(ChildNames(&root).empty());
  EXPECT_EQ(b->GetParent(), nullptr);
  EXPECT_EQ(b->RefCount(), 1);
}

// Outside a running tree every AddChild processes the parent's tasks at once; a walk over all
// children for orphans each time made a long child list quadratic (a long text's glyphs).
TEST_F(JobTreeTest, BuildingALongChildListOutsideARunningTreeStaysLinear) {
  constexpr std::uint64_t kCount = 3000;
  auto p = Make("p");
  std::vector<ref_ptr<RecJob>> kids;
  for (std::uint64_t i = 0; i < kCount; ++i) {
    kids.push_back(Make(std::to_string(i)));
    p->AddChild(kids.back().Get(), static_cast<std::int32_t>(i % 7));
  }
  EXPECT_LT(p->JobBase().ChildVisits(), kCount);
  EXPECT_EQ(ChildNames(p.Get()).size(), kCount);

  // A child released by its holder still disappears at the parent's next processing: the one
  // inside an AddChild, or a ProcessTasks.
  const auto has = [&](const char* name) {
    const Names names = ChildNames(p.Get());
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  kids[100].Release();
  EXPECT_TRUE(has("100"));
  auto extra = Make("extra");
  p->AddChild(extra.Get(), 3);
  EXPECT_FALSE(has("100"));
  EXPECT_TRUE(has("extra"));
  kids[200].Release();
  p->ProcessTasks();
  EXPECT_FALSE(has("200"));
  EXPECT_EQ(ChildNames(p.Get()).size(), kCount - 1);
  EXPECT_TRUE(log_.empty());  // no hooks outside a running tree
  EXPECT_LT(p->JobBase().ChildVisits(), 3 * kCount);
}

// A move inside a running tree hands the entry and its reference to the new parent at once; when
// that reference is the job's last, the new parent drops it at its next processing.
TEST_F(JobTreeTest, OrphanMovedInARunningTreeIsDroppedByItsNewParent) {
  FakeRoot root;
  auto p = Make("p"), q = Make("q");
  root.AddChild(p.Get(), 0);
  root.AddChild(q.Get(), 1);
  RecJob* c = new RecJob("c", &log_);
  c->AddRef();
  p->AddChild(c, 0);
  root.RunFrame();
  log_.clear();
  c->Release();  // p's entry holds the only reference now
  q->AddChild(c, 5);
  root.RunFrame();
  EXPECT_TRUE(ChildNames(p.Get()).empty());
  EXPECT_TRUE(ChildNames(q.Get()).empty());
  EXPECT_EQ(log_, (Names{"detach:c"}));
}

}  // namespace
