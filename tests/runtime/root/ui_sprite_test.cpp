// KivoUISprite: its states, name, owner and level, and how the root job sees its uiState.
#include "engine/graphics/core/ui_sprite.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "tests/runtime/root/root_fixture.h"

namespace {

// Counts its references without deleting itself.
class Counted final : public IUnknown {
 public:
  // Only the reference count matters here: every interface query fails, and Release never deletes,
  // so the object can live on the stack.
  HRESULT QueryInterface(const GUID&, void**) override { return E_FAIL; }
  std::int32_t AddRef() override { return ++count; }
  std::int32_t Release() override { return --count; }
  std::int32_t count = 0;
};

using UISprite = ref_ptr<KivoUISprite>;
UISprite MakeUI() { return UISprite(new KivoUISprite()); }

class UISpriteTest : public EngineTest {};

TEST_F(UISpriteTest, StatesNameOwnerAndLevel) {
  UISprite s = MakeUI();
  EXPECT_EQ(s->GetFlags(), 0x1001u);
  EXPECT_TRUE(s->IsEnabled());
  s->Enable(false);
  s->SetMark(true);
  EXPECT_FALSE(s->IsEnabled());
  EXPECT_TRUE(s->GetMark());
  // Disabled and marked together are reported as one combined state, and undoing both brings it
  // back to 0.
  EXPECT_EQ(s->Base().GetUIState(), 0x3u);
  s->Enable(true);
  s->SetMark(false);
  EXPECT_EQ(s->Base().GetUIState(), 0u);

  EXPECT_EQ(s->GetName(0), nullptr);
  s->SetName("ボタン");
  // With level 2 set, asking at 2 finds the name and asking at 3 gets null; GetOwner below shows
  // the same at levels 2 and 5.
  s->SetLevel(2);
  EXPECT_STREQ(s->GetName(2), "ボタン");
  EXPECT_EQ(s->GetName(3), nullptr);  // below the minimum level
  s->SetName(nullptr);
  EXPECT_EQ(s->GetName(0), nullptr);

  Counted owner;
  // The sprite takes one reference on its owner; giving the same owner again adds none, and null
  // gives it back.
  s->SetOwner(&owner);
  EXPECT_EQ(owner.count, 1);
  EXPECT_EQ(s->GetOwner(2), &owner);
  EXPECT_EQ(s->GetOwner(5), nullptr);
  s->SetOwner(&owner);
  EXPECT_EQ(owner.count, 1);
  s->SetOwner(nullptr);
  EXPECT_EQ(owner.count, 0);
  s->SetOwner(&owner);
  s.Release();  // the owner goes with the sprite
  EXPECT_EQ(owner.count, 0);

  UISprite n = MakeUI();
  EXPECT_EQ(n->GetNavigation(), nullptr);
  NavigationLinks links;
  // Link stores the job as an integer; links left unset read back as -1, as the check on left
  // shows.
  links.up = NavigationLinks::Link(n.Get());
  n->SetNavigation(&links);
  ASSERT_NE(n->GetNavigation(), nullptr);
  EXPECT_EQ(n->GetNavigation()->left, -1);
  EXPECT_EQ(reinterpret_cast<IKJob*>(n->GetNavigation()->up), static_cast<IKJob*>(n.Get()));
  n->SetNavigation(nullptr);
  EXPECT_EQ(n->GetNavigation(), nullptr);
}

TEST_F(RootJobTest, UIStateIsInheritedByChildrenWithoutOneOfTheirOwn) {
  UISprite window = MakeUI(), plain = MakeUI(), marked = MakeUI();
  window->AddChild(plain.Get(), 0);
  window->AddChild(marked.Get(), 1);
  root_->AddChild(window.Get(), 0);
  window->Enable(false);
  marked->SetMark(true);
  root_->RunFrame();
  // The child without a state of its own takes the window's disabled state, while the marked child
  // keeps its mark.
  EXPECT_EQ(plain->GetDrawState()->uiState, KIVO_UI_DISABLED);
  EXPECT_EQ(marked->GetDrawState()->uiState, KIVO_UI_MARKED);
}

TEST_F(RootJobTest, FocusGoesThroughTheRootAndLeavesWithTheSprite) {
  UISprite a = MakeUI(), b = MakeUI();
  a->SetFocus();  // not in a tree: nothing
  EXPECT_FALSE(a->HasFocus());
  root_->AddChild(a.Get(), 0);
  root_->AddChild(b.Get(), 1);
  root_->RunFrame();
  a->SetFocus();
  EXPECT_TRUE(a->HasFocus());
  b->KillFocus();  // not b's focus to give up
  EXPECT_TRUE(a->HasFocus());
  a->KillFocus();
  EXPECT_EQ(root_->GetFocus(), nullptr);

  b->SetFocus();
  // Detaching and then running a frame clears the root's focus as well as the sprite's.
  b->Detach();
  root_->RunFrame();
  EXPECT_EQ(root_->GetFocus(), nullptr);
  EXPECT_FALSE(b->HasFocus());
}

}  // namespace
