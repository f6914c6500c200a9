// Page-end modes: the pageflag cell as the scanf-style split reads it, the "readonly" rule, global
// automatic reading, the automatic wait from the text, the skip levels, and what a shown page
// plays and fades at each skip level.
#include <gtest/gtest.h>

#include "engine/data/cdb_node.h"
#include "tests/scene/effects_fixture.h"
#include "tests/scene/scene_fixture.h"
#include "tests/support/recording_sound.h"

using AdvPageEnd = SceneTest;

namespace {

// readflag is always 1, so the page counts as read. A null flag leaves pageflag absent, not empty.
ref_ptr<IKCDBNode> FlagPage(const char* flag) {
  ref_ptr<IKCDBNode> page = CreateCDBNode();
  if (flag) page->GetOrCreateString("page_setting/page_skip/pageflag")->Set(flag);
  page->GetOrCreateLong("page_setting/page_skip/readflag")->Set(1);
  return page;
}

// Gives the six fields in the table's column order, separated by spaces, so a whole mode compares
// as one string.
std::string Mode(const AdvScene::PageEndMode& m) {
  return std::to_string(m.interruptible) + " " + std::to_string(m.skipLimit) + " " + std::to_string(m.automatic) +
         " " + std::to_string(m.automaticWait) + " " + std::to_string(m.closesHistoryEntry) + " " +
         std::to_string(m.acceptsClicks);
}

}  // namespace

TEST(AdvPageEndSplit, SplitsAsTheScanfPatternWouldWithinItsCaps) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitPageFlag("page,1500"), (V{"page", "1500"}));
  // An empty field ends the split, so the 1500 after the double comma is lost.
  EXPECT_EQ(SplitPageFlag("page,,1500"), (V{"page"}));
  // A leading comma yields no fields at all.
  EXPECT_EQ(SplitPageFlag(",page"), V{});
  // A trailing space stays part of its field.
  EXPECT_EQ(SplitPageFlag("page ,x"), (V{"page ", "x"}));
  // At most eleven fields come back, and the eleventh, "  k l", comes back as "k".
  EXPECT_EQ(SplitPageFlag("a,b,c,d,e,f,g,h,i,j,  k l,m"), (V{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}));
  // A field longer than 127 bytes is cut, and the split ends there.
  const std::string big(8192, 'x');
  const V cut = SplitPageFlag((big + ",1").c_str());
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].size(), 127u);
  // Any bytes at all.
  std::string bytes;
  for (int i = 1; i < 256; ++i) bytes += static_cast<char>(i);
  // Arbitrary bytes never give more than the eleven-field cap.
  EXPECT_LE(SplitPageFlag(bytes.c_str()).size(), 11u);
}

TEST_F(AdvPageEnd, PageFlagTable) {
  // interruptible, skip limit, automatic, wait, closes history entry, accepts clicks.
  const struct {
    const char* flag;
    const char* mode;
  } rows[] = {
      {nullptr, "1 6 0 0 1 1"},          {"", "1 6 0 0 1 1"},
      {"page", "1 6 0 0 1 1"},           {"page,1500", "1 6 0 1500 1 1"},
      {"page,,1500", "1 6 0 0 1 1"},     {"s", "1 1 0 0 1 1"},
      {"stop,300", "1 1 0 300 1 1"},     {"pause,false", "0 1 0 0 0 1"},
      {"PAUSE,TRUE,auto", "1 6 1 0 0 1"}, {"p,x,250", "1 6 0 250 0 1"},
      {"w", "0 0 0 700 1 0"},            {"wait,2000", "0 0 0 2000 1 0"},
      {"wait,auto", "0 0 1 0 1 0"},      {"a", "0 0 1 0 1 0"},
      {"AUTO,TRUE", "1 6 1 0 1 0"},      {"page ", "1 6 0 0 1 1"},
      {"unknown,5", "1 6 0 0 1 1"},      {"wait,12abc", "0 0 0 12 1 0"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.flag ? r.flag : "(none)");
    // "w" alone gives a 700 ms wait, not interruptible, no skip and no clicks. "wait,12abc" takes
    // the leading 12. Unknown words and a trailing space fall back to the defaults.
    scene_->SetPageEndMode(FlagPage(r.flag).Get());
    EXPECT_EQ(Mode(scene_->EndMode()), r.mode);
  }
  // A pageflag that is a Long leaves the defaults.
  ref_ptr<IKCDBNode> page = FlagPage("w");
  // Replacing the string with a Long makes the flag unreadable as text, so the defaults come back.
  page->GetOrCreateLong("page_setting/page_skip/pageflag")->Set(3);
  scene_->SetPageEndMode(page.Get());
  EXPECT_EQ(Mode(scene_->EndMode()), "1 6 0 0 1 1");
}

TEST_F(AdvPageEnd, ReadOnlySkipAndGlobalAutomaticReading) {
  // With readonly, an unread plain page drops its skip limit from 6 to 2, while "s" keeps its 1
  // and a read page keeps 6.
  global_->GetOrCreateString("config/avg/message_skip")->Set("readonly");
  ref_ptr<IKCDBNode> unread = FlagPage("page");
  unread->GetOrCreateLong("page_setting/page_skip/readflag")->Set(0);
  scene_->SetPageEndMode(unread.Get());
  EXPECT_EQ(Mode(scene_->EndMode()), "1 2 0 0 1 1");
  unread->GetOrCreateString("page_setting/page_skip/pageflag")->Set("s");
  scene_->SetPageEndMode(unread.Get());
  EXPECT_EQ(scene_->EndMode().skipLimit, 1);
  scene_->SetPageEndMode(FlagPage("page").Get());
  EXPECT_EQ(scene_->EndMode().skipLimit, 6);

  // Global automatic reading makes a flagless page automatic but leaves a "w" page's mode
  // unchanged.
  system_->GetOrCreateLong("avg/auto_play/state")->Set(1);
  scene_->SetPageEndMode(FlagPage("w").Get());
  EXPECT_EQ(Mode(scene_->EndMode()), "0 0 0 700 1 0");
  scene_->SetPageEndMode(FlagPage(nullptr).Get());
  EXPECT_EQ(scene_->EndMode().automatic, 1);
}

// At speed 0 the base is 1700 ms, and each character adds by its range: "Aあ話" gives 1700 + 90 + 70
// + 140 = 2000. The base is 200 at speed -5 and 3200 at 5, and speed 9 answers as 5 does.
TEST_F(AdvPageEnd, AutoPlayWaitCountsCharactersByTheirCodeRange) {
  const struct {
    const char* text;
    std::int32_t speed;
    std::int32_t ms;
  } rows[] = {
      {"", 0, 1700},    {"", -5, 200},     {"", 5, 3200},     {"A", 0, 1790},  {"、", 0, 1750},
      {"０", 0, 1740},  {"あ", 0, 1770},   {"漢", 0, 1770},   {"話", 0, 1840}, {"A", 5, 3340},
      {"\xB1", 3, 1700 + 900 + 120}, {"", 9, 3200}, {"Aあ話", 0, 1700 + 90 + 70 + 140},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.text) + " at " + std::to_string(r.speed));
    global_->GetOrCreateLong("config/avg/autoplay_speed")->Set(r.speed);
    EXPECT_EQ(scene_->GetAutoPlayWait(r.text), r.ms);
  }
}

TEST_F(AdvPageEnd, SkipLevelsFollowTheLimitAndTheInterruptibleByte) {
  // At skip mode 3, the "s" limit of 1 caps the effective level at 1. The interrupt level stays 3
  // on an interruptible page and drops to 0 on "pause,false".
  s_->SetSkipMode(3);
  scene_->SetPageEndMode(FlagPage("s").Get());
  EXPECT_EQ(scene_->EffectiveSkipLevel(), 1);
  EXPECT_EQ(scene_->InterruptSkipLevel(), 3);
  scene_->SetPageEndMode(FlagPage("pause,false").Get());
  EXPECT_EQ(scene_->EffectiveSkipLevel(), 1);
  EXPECT_EQ(scene_->InterruptSkipLevel(), 0);
  scene_->SetPageEndMode(FlagPage("page").Get());
  EXPECT_EQ(scene_->EffectiveSkipLevel(), 3);
}

namespace {

// The presenter with its planes' transitions counted.
class FadeCountingScene final : public AdvScene {
 public:
  // Counts each fade request before delegating, so a skipped fade shows as 0.
  HRESULT StartSceneFade(IKCDBNode* page, std::int32_t mask) override {
    ++fades;
    return AdvScene::StartSceneFade(page, mask);
  }
  int fades = 0;
};

}  // namespace

class AdvPageEndSkipping : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    if (HasFatalFailure()) return;
    counting_ = ref_ptr<FadeCountingScene>(new FadeCountingScene());
    // The counting scene replaces the fixture's scene, so ShowPage and EndPage drive it.
    UseScene(ref_ptr<AdvScene>(counting_.Get()));
  }
  void TearDown() override {
    // The fixture's reference is dropped before the base teardown closes the scene.
    counting_.Release();
    EffectsTest::TearDown();
  }

  ref_ptr<FadeCountingScene> counting_;
};

TEST_F(AdvPageEndSkipping, VoiceSoundAndTransitionFollowTheSkipLevelAndThePause) {
  RecordingSound sound;
  sound.Install();
  sound.SetVoiceLength(50);
  // Each page ends by itself 100 ms after its text, so the levels that do not skip it end too.
  const struct {
    std::int32_t skip;
    const char* flag;
    bool voice, se, fade;
  } rows[] = {
      {0, "page,100", true, true, true},        {1, "page,100", true, true, true},
      {2, "page,100", true, true, false},       {3, "page,100", false, false, false},
      {0, "pause,true,100", true, true, true},  {1, "pause,true,100", true, true, true},
      {2, "pause,true,100", false, true, false}, {3, "pause,true,100", false, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.flag) + " at skip level " + std::to_string(r.skip));
    IKCDBNode* page = s_->GetPageNode();
    page->GetOrCreateString("page_setting/page_skip/pageflag")->Set(r.flag);
    page->GetOrCreateLong("page_setting/page_skip/readflag")->Set(1);
    // A short scene fade keeps each row's transition well inside the page.
    page->GetOrCreateLong("page_setting/scene_fade/time")->Set(32);
    page->GetOrCreateLong("plane/bg/no")->Set(1);
    page->GetOrCreateString("text/text")->Set("声のある頁。");
    page->GetOrCreateString("text/voice")->Set("v01.wav");
    page->GetOrCreateString("text/true_name")->Set("jorin");
    AddLine(page, "se", {{"file", "door.wav"}});
    s_->SetSkipMode(r.skip);
    // Recordings and the fade count are reset per row, so each expectation sees only that row's
    // page.
    sound.Clear();
    counting_->fades = 0;
    EXPECT_EQ(scene_->ShowPage(), 1);
    EndPage();
    // Level 2 keeps the voice on a plain page but drops it on a "pause,true" page; level 3 plays
    // neither voice nor sound effect.
    EXPECT_EQ(!sound.Texts("voice.Play").empty(), r.voice);
    EXPECT_EQ(sound.Texts("se.Play"), r.se ? std::vector<std::string>{"se.Play se/door.wav 0"} : std::vector<std::string>{});
    EXPECT_EQ(counting_->fades, r.fade ? 1 : 0);
  }
}
