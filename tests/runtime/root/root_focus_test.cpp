// Focus and input through the root job, with the real keyboard and mouse over a headless main
// window, fed by injected device events.
#include <string>

#include "engine/graphics/core/ui_sprite.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "tests/runtime/services/input_fixture.h"
#include "tests/runtime/root/root_fixture.h"

namespace {

class Widget final : public KivoUISprite {
 public:
  Widget(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
  bool UpdateInput(std::uint32_t state, IKMouse* mouse, IKInput* input) override {
    lastState = state;
    gotMouse = mouse != nullptr;
    gotInput = input != nullptr;
    ++inputs;
    return false;
  }
  HRESULT OnFocusGained() override {
    log_->push_back("gained:" + name_);
    return S_OK;
  }
  HRESULT OnFocusLost() override {
    log_->push_back("lost:" + name_);
    return S_OK;
  }

  std::uint32_t lastState = 0xFFFF;
  bool gotMouse = false, gotInput = false;
  int inputs = 0;

 private:
  std::string name_;
  Log* log_;
};

using WidgetPtr = ref_ptr<Widget>;

class FocusTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    RegisterDrawClasses();
    root_ = KivoCreate<IKRootJob>(kivo_id::CLSID_KivoRootJob);
    ASSERT_TRUE(root_);
    const std::int32_t size[2] = {800, 600};
    root_->SetDrawTarget(size);
    root_->SetMouseInput(mouse_.Get(), input_.Get());
    frameRoot_ = root_.Get();
    SetRects({0, 0, 800, 600}, {0, 0, 800, 600});
    // The pointer rests in a corner where no widget lies.
    MoveMouse(795, 595);
    Step();
  }
  void TearDown() override {
    frameRoot_ = nullptr;
    root_.Release();
    InputTest::TearDown();
  }

  void SetRects(KivoRect screen, KivoRect view) { root_->SetScreenRects(&screen, &view); }
  void MoveMouse(int x, int y) {
    plat::InjectMouseMove(x, y);
    Step();
  }
  void Step() { Frame(); }
  // One press of an arrow key: the frame it goes down, then the frame it comes up.
  void Press(int vk) {
    plat::InjectKey(vk, true);
    Step();
    plat::InjectKey(vk, false);
    Step();
  }
  WidgetPtr Add(const char* name, int x, int y, int w = 20, int h = 20, IKJob* parent = nullptr, int priority = 0,
                bool links = true) {
    WidgetPtr widget(new Widget(name, &log_));
    widget->SetPosition(x, y, 0);
    widget->SetSize(w, h);
    if (links) {
      NavigationLinks nav;
      widget->SetNavigation(&nav);
    }
    (parent ? parent : root_.Get())->AddChild(widget.Get(), priority);
    return widget;
  }
  IKJob* Focus() { return root_->GetFocus(); }

  ref_ptr<IKRootJob> root_;
  Log log_;
};

TEST_F(FocusTest, MouseMapsFromTheScreenRectangleToTheView) {
  WidgetPtr a = Add("a", 100, 100, 50, 50), b = Add("b", 200, 150, 10, 10);
  MoveMouse(120, 120);
  EXPECT_EQ(Focus(), a.Get());

  SetRects({0, 0, 800, 600}, {0, 0, 400, 300});  // halved: (401, 301) is (200, 150) of the view
  MoveMouse(401, 301);
  EXPECT_EQ(Focus(), b.Get());
  MoveMouse(399, 299);  // (199, 149): beside b, and b keeps the focus (it has links)
  EXPECT_EQ(Focus(), b.Get());

  // An empty rectangle, or a point outside the first one, leaves the mouse out of the frame.
  SetRects({0, 0, 0, 0}, {0, 0, 800, 600});
  MoveMouse(120, 120);
  EXPECT_EQ(Focus(), b.Get());
  SetRects({0, 0, 100, 100}, {0, 0, 800, 600});
  MoveMouse(125, 125);
  EXPECT_EQ(Focus(), b.Get());
  EXPECT_TRUE(a->gotMouse);  // the widgets still get the mouse in the dispatch
}

TEST_F(FocusTest, HoveringWithoutMotionKeepsTheFocus) {
  WidgetPtr a = Add("a", 100, 100, 50, 50), b = Add("b", 300, 100);
  MoveMouse(110, 110);
  ASSERT_EQ(Focus(), a.Get());
  ASSERT_EQ(root_->SetFocus(b.Get()), S_OK);
  Step();  // the pointer rests over a
  EXPECT_EQ(Focus(), b.Get());
  MoveMouse(111, 110);
  EXPECT_EQ(Focus(), a.Get());
  EXPECT_EQ(log_, (Log{"gained:a", "lost:a", "gained:b", "lost:b", "gained:a"}));

  // A widget without links keeps the focus only while the pointer is over it.
  WidgetPtr c = Add("c", 500, 100, 20, 20, nullptr, 1, false);
  MoveMouse(505, 105);
  ASSERT_EQ(Focus(), c.Get());
  EXPECT_FALSE(c->gotInput);
  EXPECT_TRUE(a->gotInput);
  MoveMouse(600, 300);
  EXPECT_EQ(Focus(), nullptr);
}

TEST_F(FocusTest, ModalBarrierShieldsWhatLiesBelowIt) {
  WidgetPtr game = Add("game", 100, 100, 100, 100);
  WidgetPtr right = Add("right", 600, 100);
  Step();
  root_->SetFocus(game.Get());
  WidgetPtr window = Add("window", 0, 0, 800, 600, nullptr, 10, false);
  window->SetFlags(window->GetFlags() | KIVO_JOB_BARRIER);
  WidgetPtr ok = Add("ok", 300, 100, 20, 20, window.Get());
  Step();
  EXPECT_EQ(Focus(), nullptr);  // a focus below the barrier is taken away
  EXPECT_EQ(game->inputs, 2);   // but everything still gets its input, every frame

  MoveMouse(150, 150);  // over the game's widget, behind the window
  EXPECT_EQ(Focus(), nullptr);
  Press(plat::VK_RIGHT);  // the first focus is chosen above the barrier only
  EXPECT_EQ(Focus(), ok.Get());
  Press(plat::VK_RIGHT);  // and the search does not leave the window
  EXPECT_EQ(Focus(), ok.Get());
  Press(plat::VK_LEFT);
  EXPECT_EQ(Focus(), ok.Get());
}

TEST_F(FocusTest, FirstFocusIsNearestTheTopLeftWithDepthCountingTenfold) {
  WidgetPtr p = Add("p", 100, 0), q = Add("q", 0, 40);
  WidgetPtr off = Add("off", -50, -50, 10, 10);       // wholly outside the view
  WidgetPtr plain = Add("plain", 1, 1, 5, 5, nullptr, 0, false);  // no links
  WidgetPtr disabled = Add("disabled", 2, 2, 5, 5);
  disabled->Enable(false);
  Press(plat::VK_DOWN);
  EXPECT_EQ(Focus(), p.Get());  // 100² = 10000 beats 10 × 40² = 16000
  EXPECT_EQ(disabled->lastState, KIVO_UI_DISABLED);  // still gets its input, marked disabled

  // Only the far corner inside the view still qualifies an untransformed widget.
  root_->SetFocus(nullptr);
  WidgetPtr corner = Add("corner", -5, -5, 10, 10);
  Step();
  Press(plat::VK_UP);
  EXPECT_EQ(Focus(), corner.Get());
}

TEST_F(FocusTest, RightArrowWeighsVerticalOffsetFiftyFoldAndWidensItsSearch) {
  // Level: a = 100 - 5 = 95, b = 0 → 9025. Lower: a = 85, b = 7 → 7225 + 50 × 49 = 9675.
  WidgetPtr from = Add("from", 100, 100), level = Add("level", 200, 100), lower = Add("lower", 190, 112);
  Step();
  root_->SetFocus(from.Get());
  Press(plat::VK_RIGHT);
  EXPECT_EQ(Focus(), level.Get());

  // Reachable only once the wedge widens by one pixel per pixel of travel.
  level->Detach();
  lower->Detach();
  WidgetPtr far = Add("far", 200, 180);
  Step();
  root_->SetFocus(from.Get());
  Press(plat::VK_RIGHT);
  EXPECT_EQ(Focus(), far.Get());
  Press(plat::VK_RIGHT);  // nothing further right: the focus stays
  EXPECT_EQ(Focus(), far.Get());
}

TEST_F(FocusTest, NavigationLinksNameAJobOrASearch) {
  WidgetPtr centre = Add("centre", 390, 290), left = Add("left", 300, 290), right = Add("right", 500, 290);
  WidgetPtr up = Add("up", 390, 200), down = Add("down", 390, 400);
  Step();
  const struct {
    std::intptr_t NavigationLinks::*link;
    std::intptr_t value;
    int vk;
    Widget* expected;
  } cases[] = {
      {&NavigationLinks::left, KIVO_NAV_SEARCH, plat::VK_LEFT, left.Get()},
      {&NavigationLinks::up, KIVO_NAV_SEARCH_RIGHT, plat::VK_UP, right.Get()},
      {&NavigationLinks::right, KIVO_NAV_SEARCH_LEFT, plat::VK_RIGHT, left.Get()},
      {&NavigationLinks::down, KIVO_NAV_SEARCH_UP, plat::VK_DOWN, up.Get()},
      {&NavigationLinks::up, KIVO_NAV_SEARCH_DOWN, plat::VK_UP, down.Get()},
      {&NavigationLinks::left, NavigationLinks::Link(up.Get()), plat::VK_LEFT, up.Get()},
      {&NavigationLinks::up, KIVO_NAV_NONE, plat::VK_UP, centre.Get()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    NavigationLinks links;
    links.*c.link = c.value;
    centre->SetNavigation(&links);
    ASSERT_EQ(root_->SetFocus(centre.Get()), S_OK);
    Press(c.vk);
    EXPECT_EQ(Focus(), c.expected);
  }
}

TEST_F(FocusTest, LockPinsTheFocusAndScopeConfinesIt) {
  WidgetPtr panelA = Add("panelA", 0, 0, 10, 10, nullptr, 0, false), panelB = Add("panelB", 0, 0, 10, 10, nullptr, 1, false);
  WidgetPtr a = Add("a", 100, 100, 20, 20, panelA.Get()), b = Add("b", 300, 100, 20, 20, panelB.Get());
  WidgetPtr disabled = Add("disabled", 500, 100);
  disabled->Enable(false);
  Step();

  EXPECT_EQ(root_->SetFocusLock(disabled.Get()), E_FAIL);
  EXPECT_EQ(root_->GetFocusLock(), nullptr);
  EXPECT_EQ(Focus(), nullptr);
  ASSERT_EQ(root_->SetFocusLock(a.Get()), S_OK);
  EXPECT_EQ(Focus(), a.Get());
  EXPECT_EQ(root_->SetFocus(b.Get()), S_OK);  // changes nothing while locked
  EXPECT_EQ(root_->SetFocus(nullptr), S_OK);
  EXPECT_EQ(Focus(), a.Get());
  EXPECT_EQ(root_->SetFocusLock(b.Get()), E_FAIL);
  MoveMouse(305, 105);
  EXPECT_EQ(Focus(), a.Get());
  root_->SetFocusLock(nullptr);

  // Confined to panel B: the focus in panel A goes, and panel A's widgets are flagged outside.
  root_->SetFocusScope(panelB.Get());
  EXPECT_EQ(Focus(), nullptr);
  EXPECT_EQ(root_->SetFocus(a.Get()), E_FAIL);
  EXPECT_EQ(root_->SetFocus(b.Get()), S_OK);
  Step();
  EXPECT_EQ(a->lastState, 1u);
  EXPECT_EQ(b->lastState, 0u);
  MoveMouse(105, 105);  // over a, outside the scope
  EXPECT_EQ(Focus(), b.Get());

  // Leaving the tree clears what points at the job.
  root_->SetFocusLock(b.Get());
  panelB->Detach();
  Step();
  EXPECT_EQ(Focus(), nullptr);
  EXPECT_EQ(root_->GetFocusLock(), nullptr);
  EXPECT_EQ(root_->GetFocusScope(), nullptr);
}

TEST_F(FocusTest, RootHoldsTheMouseAndInputItIsGiven) {
  IKMouse* mouse = nullptr;
  IKInput* input = nullptr;
  root_->GetMouseInput(&mouse, &input);
  EXPECT_EQ(mouse, mouse_.Get());
  EXPECT_EQ(input, input_.Get());
  mouse->Release();
  input->Release();
  root_->SetMouseInput(nullptr, nullptr);
  IKMouse* untouched = reinterpret_cast<IKMouse*>(&mouse);
  root_->GetMouseInput(&untouched, nullptr);
  EXPECT_EQ(untouched, reinterpret_cast<IKMouse*>(&mouse));
}

}  // namespace
