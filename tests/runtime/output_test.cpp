/*
 * Checks that the error functions format printf-style, write a tagged debug line and show a box
 * through the engine's output handler, and that nothing is emitted once the engine has ended.
 * Fatal must exit with code 255 with or without that handler. TrackerTest hooks debug capture and
 * message boxes itself, without an engine, to check the tracker's leak report, its misuse reports
 * and breakpoint list, and KivoPCount's single timing line.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/runtime/services/output.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "tests/support/engine_test.h"

namespace {

class OutputTest : public EngineTest {};

// The debug line is the caption in brackets, a colon and the text. External text passed as the %s
// argument keeps "%n" literal instead of being read as a conversion.
TEST_F(OutputTest, ErrorFunctionsWriteTaggedLineAndShowBox) {
  debug_.clear();
  SystemError("x:%d", 3);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "[SystemError]");
  EXPECT_EQ(boxes_[0].text, "x:3");
  EXPECT_EQ(debug_, "[[SystemError]]:x:3\n");
  ReportError("%s", "bad %n input");  // outside text goes through %s
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].caption, "Error");
  EXPECT_EQ(boxes_[1].text, "bad %n input");
}

// With the engine ended there is no handler, so SystemError neither writes nor shows anything.
TEST_F(OutputTest, NoHandlerNoOutput) {
  EndEngine();
  debug_.clear();
  SystemError("%s", "nothing");
  EXPECT_TRUE(debug_.empty());
  EXPECT_TRUE(boxes_.empty());
}

// The hook answers 1 so no real box blocks the child process; the second case runs with no engine
// at all.
TEST(FatalTest, ExitsWith255WithAndWithoutHandler) {
  EXPECT_EXIT(
      {
        plat::SetMessageBoxHook([](const char*, const char*, unsigned) { return 1; });
        EngineScope scope;
        Fatal("%s", "boom");
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(Fatal("%s", "no handler"), ::testing::ExitedWithCode(255), "");
}

class TrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetDebugCapture([this](const std::string& s) { debug_ += s; });
    plat::SetMessageBoxHook([this](const char* text, const char* caption, unsigned) {
      boxes_.push_back({caption, text});
      return 1;
    });
  }
  void TearDown() override {
    plat::SetDebugCapture({});
    plat::SetMessageBoxHook({});
  }
  // A tracker with n live ids 1..n, destroyed at once.
  void ReportWith(int n) {
    // The Release destroys the tracker while ids 1 to n are still recorded, which triggers its
    // leak report.
    auto* t = new KivoIfDebug;
    t->AddRef();
    for (int i = 1; i <= n; ++i) t->OnCreate(static_cast<KivoTrackId>(i));
    t->Release();
  }
  std::string debug_;
  std::vector<CapturedBox> boxes_;
};

// Comma-terminated eight-digit hex ids, as the leak report prints them.
std::string Ids(int from, int to) {
  std::string s;
  char buf[32];
  for (int i = from; i <= to; ++i) {
    std::snprintf(buf, sizeof buf, "0x%08x,", i);
    s += buf;
  }
  return s;
}

// One live id prints nothing and shows no box; from two on, the ids are written as a
// zero-terminated array with a line break after every tenth id, and one box gives the live count.
TEST_F(TrackerTest, LeakReportTable) {
  struct Case {
    int live;
    std::string text;
  };
  const Case cases[] = {
      {1, ""},
      {2, "DWORD breakpoint[]={\n" + Ids(1, 2) + "0 };\n"},
      {10, "DWORD breakpoint[]={\n" + Ids(1, 10) + "\n0 };\n"},
      {12, "DWORD breakpoint[]={\n" + Ids(1, 10) + "\n" + Ids(11, 12) + "0 };\n"},
  };
  for (const Case& c : cases) {
    debug_.clear();
    boxes_.clear();
    ReportWith(c.live);
    EXPECT_EQ(debug_, c.text) << c.live;
    if (c.live > 1) {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0].text, "InterfaceResource Left:( " + std::to_string(c.live) + " )");
      EXPECT_EQ(boxes_[0].caption, "異常");
    } else {
      EXPECT_TRUE(boxes_.empty());
    }
  }
}

// A second OnCreate of a live id and the two releases after it each raise one box; an id never
// recorded answers -1 with a third box, and id 100 can then be created again with no new box.
TEST_F(TrackerTest, DoubleCreateAndBadReleaseAreReported) {
  EngineScope scope;  // the messages go through the output handler
  debug_.clear();
  boxes_.clear();
  KivoIfDebug t;
  t.AddRef();
  EXPECT_EQ(t.OnCreate(100), 1);
  EXPECT_EQ(t.OnCreate(100), 2);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "リソース取り扱い異常（生成時）");
  EXPECT_EQ(t.OnRelease(100), 1);
  EXPECT_EQ(t.OnRelease(100), 0);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].text, "リソース取り扱い異常（開放時）");
  EXPECT_EQ(t.OnRelease(555), -1);  // never recorded
  EXPECT_EQ(boxes_.size(), 3u);
  // A released id may be created again without complaint.
  EXPECT_EQ(t.OnCreate(100), 0);
  EXPECT_EQ(boxes_.size(), 3u);
  t.OnRelease(100);
  // The zero ends the list, so 9 is never watched; a null list clears the set.
  const KivoTrackId list[] = {7, 8, 0, 9};
  t.SetBreakpoints(list);
  EXPECT_EQ(t.Watched(), (std::set<KivoTrackId>{7, 8}));
  t.SetBreakpoints(nullptr);
  EXPECT_TRUE(t.Watched().empty());
}

// The fake clock starts at 1000 and Stop after 3 ms prints "load 3000"; the 5 ms after Stop and
// the destructor add nothing, so the line appears once.
TEST_F(TrackerTest, PCountPrintsOnce) {
  plat::UseFakeClock(true, 1000);
  {
    KivoPCount p("load");
    plat::AdvanceFakeTimeMs(3);
    p.Stop();
    plat::AdvanceFakeTimeMs(5);
  }
  plat::UseFakeClock(false);
  EXPECT_EQ(debug_, "load 3000\n");
}

}  // namespace
