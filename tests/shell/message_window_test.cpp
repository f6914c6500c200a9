// The message window and ShowMessage: layout, the timed effects, the ways a message ends, and
// requests taken while it waits; SetTextLiteral.
#include <gtest/gtest.h>

#include <string>

#include "adv/scenario/kivo_scenario.h"
#include "adv/scenario/request_handler.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/message_window.h"
#include "game/shell/text_literal.h"
#include "platform/event_injection.h"
#include "tests/shell/dialog_test.h"

namespace {

// The glyph codes of the text sprite, as text ("100%" for a sprite showing that).
std::string Shown(KivoTextSprite* sprite) {
  std::string out;
  for (const TextGlyphRecord& g : sprite->Glyphs()) {
    // A code above 0xFF is a two-byte character and goes out lead byte first, so the result
    // compares with an ordinary literal; a zero code adds nothing.
    if (g.code > 0xFF) out += static_cast<char>(g.code >> 8);
    if (g.code) out += static_cast<char>(g.code & 0xFF);
  }
  return out;
}

// Tests that build windows by hand through Opened, and tests that run ShowMessage through
// RunModal, which passes each frame's number to the callback.
class MessageWindowTest : public DialogTest {
 protected:
  // A window with the text, built, attached and opened as far as the fade-in's first frame.
  ref_ptr<MessageWindow> Opened(const char* text, std::int32_t mode, std::int32_t closeAfter) {
    ref_ptr<MessageWindow> w(new MessageWindow());
    w->SetText(text);
    w->SetButtons(mode);
    w->SetCloseAfter(closeAfter);
    Root()->AddChild(w.Get(), 300);
    // Requesting the opening before the first frame makes that frame the fade-in's start, so every
    // later Frame(n) in these tests counts time since opening.
    w->RequestEffect("open");
    Frame();  // t = 0
    return w;
  }
};

// Counts the requests the scenario hands it.
class CountingHandler final : public KivoRefObject<IKRequestHandler> {
 public:
  // Appends each request name to seen, so the test can check which requests reached the handler
  // and in what order; 1 is what it reports back to the scenario.
  std::int32_t Invoke(const char* name, const char*, IKScenario*) override {
    seen += name;
    return 1;
  }
  std::string seen;
};

// Only a doubled percent folds, and folding goes left to right: "%%%" folds its first pair to one
// percent and keeps the lone last one, giving "%%". A null sprite is refused with E_FAIL.
TEST_F(MessageWindowTest, LiteralTextKeepsPercentSequencesAndFoldsOnlyDoubledPercent) {
  const struct {
    const char* in;
    const char* shown;
  } cases[] = {{"100%%", "100%"}, {"%s%n%d", "%s%n%d"}, {"%%%", "%%"}, {"a%", "a%"}, {"", ""}};
  for (const auto& c : cases) {
    ref_ptr<KivoTextSprite> sprite(new KivoTextSprite());
    EXPECT_EQ(SetTextLiteral(sprite.Get(), c.in), S_OK) << c.in;
    EXPECT_EQ(Shown(sprite.Get()), c.shown) << c.in;
  }
  EXPECT_EQ(SetTextLiteral(nullptr, "x"), E_FAIL);
}

// WritePictures supplies the frame picture used here, so the window size follows the text.
TEST_F(MessageWindowTest, FrameGrowsAroundTheTextAndTheButtonKeepsItsCornerDistance) {
  WritePictures();
  ref_ptr<MessageWindow> w(new MessageWindow());
  w->SetText("確認しました");
  w->SetButtons(1);
  const std::int32_t* textSize = w->Text()->GetSize();
  ASSERT_GT(textSize[0], 0);
  // Frame 60 x 40 with a 40 x 20 text area.
  EXPECT_EQ(w->Width(), 60 - 40 + textSize[0]);
  EXPECT_EQ(w->Height(), 40 - 20 + textSize[1]);
  EXPECT_EQ(w->GetSize()[0], w->Width());
  EXPECT_EQ(w->Text()->GetPosition()[0], 10);
  EXPECT_EQ(w->Text()->GetPosition()[1], 8);
  ASSERT_NE(w->Button(), nullptr);
  // The button sits at 36,30 in the 60 x 40 picture and moves by exactly what the window grew, so
  // its distance to the right and bottom edges stays the same; a window 100 wide puts it at x 76.
  EXPECT_EQ(w->Button()->GetPosition()[0], 36 + w->Width() - 60);
  EXPECT_EQ(w->Button()->GetPosition()[1], 30 + w->Height() - 40);
  EXPECT_EQ(w->Base().GetFlags(), 0x7001u);
}

// No WritePictures: with no frame picture the window is exactly the text's size, and the button
// still exists so mode 1 can end, but it is 0 wide.
TEST_F(MessageWindowTest, MissingPicturesLeaveAUsableWindowOfTheTextsSize) {
  ref_ptr<MessageWindow> w(new MessageWindow());
  w->SetText("x");
  w->SetButtons(1);
  EXPECT_EQ(w->Width(), w->Text()->GetSize()[0]);
  EXPECT_EQ(w->Height(), w->Text()->GetSize()[1]);
  ASSERT_NE(w->Button(), nullptr);
  EXPECT_EQ(w->Button()->GetSize()[0], 0);
}

TEST_F(MessageWindowTest, OpenAndCloseOpacities) {
  // The expected opacities fit 255 * t / 300 truncated for opening (t 150 gives 127) and 255 *
  // (200 - t) / 200 for closing (t 199 gives 1); at the full time the effect stops.
  const struct {
    const char* effect;
    std::int32_t t;
    int opacity;
    bool running;
  } cases[] = {
      {"open", 0, 0, true},     {"open", 100, 85, true},   {"open", 150, 127, true},
      {"open", 299, 254, true}, {"open", 300, 255, false}, {"close", 50, 191, true},
      {"close", 100, 127, true}, {"close", 199, 1, true},  {"close", 200, 0, false},
  };
  for (const auto& c : cases) {
    ref_ptr<MessageWindow> w = Opened("x", 0, 0);
    // A closing case first lets the 300 ms opening finish, then requests the close; the extra
    // Frame() is the close's t = 0, so c.t counts from there.
    if (std::string(c.effect) == "close") {
      Frame(300);
      w->RequestEffect("close");
      Frame();
    }
    if (c.t) Frame(c.t);
    EXPECT_EQ(w->GetOpacity(), c.opacity) << c.effect << " " << c.t;
    EXPECT_EQ(w->IsEffectRunning(), c.running) << c.effect << " " << c.t;
    // The mark is set while an effect runs; only the end of the opening clears it.
    EXPECT_EQ(w->GetMark(), c.running || std::string(c.effect) == "close") << c.effect << " " << c.t;
    // Each case builds a fresh window, so the previous one is taken out of the root to keep later
    // cases from seeing it.
    w->Detach();
  }
}

TEST_F(MessageWindowTest, IsDoneCountsFromTheEndOfTheFadeInAndStrictlyAfterTheTime) {
  ref_ptr<MessageWindow> w = Opened("x", 0, 3000);
  Frame(299);
  EXPECT_FALSE(w->IsCloseTimerStarted());
  // 299 + 50 passes the 300 ms end by 49 ms, but that overshoot is not counted: the 3000 ms only
  // run out one millisecond after the next 3000.
  Frame(50);  // the fade-in ends here; the close timer starts at 0
  EXPECT_TRUE(w->IsCloseTimerStarted());
  Frame(3000);
  EXPECT_FALSE(w->IsDone()) << "exactly the time is not past it";
  Frame(1);
  EXPECT_TRUE(w->IsDone());

  // Mode 1: a key does not end it, the button does.
  ref_ptr<MessageWindow> b = Opened("x", 1, 0);
  Frame(300);
  plat::InjectKey(65, true);
  Frame();
  EXPECT_FALSE(b->IsDone());
  plat::InjectKey(65, false);
  Frame(100000);
  EXPECT_FALSE(b->IsDone()) << "close after 0 never ends by time";
  // The click ends the wait at once; no frame has to pass before IsDone sees it.
  b->Button()->Click();
  EXPECT_TRUE(b->IsDone());

  // Mode 0 with close after 0: only a key.
  ref_ptr<MessageWindow> k = Opened("x", 0, 0);
  Frame(300);
  Frame(100000);
  EXPECT_FALSE(k->IsDone());
  plat::InjectKey(65, true);
  Frame();
  EXPECT_TRUE(k->IsDone());
  plat::InjectKey(65, false);
}

TEST_F(MessageWindowTest, ShowMessageCentresTruncatingAndEndsByItself3000MsAfterTheFadeIn) {
  WritePictures();
  // The text's width decides the window's: find a text whose window is odd.
  const int before = RootChildren();
  std::int32_t openEnd = -1, closeStart = -1;
  float x = 0, y = 0;
  std::int32_t w = 0, h = 0;
  const bool quit = RunModal([] { ShowMessage("ロードに失敗しました。", 0, 3000, 300); },
                             [&](int n) {
                               MessageWindow* m = Find<MessageWindow>();
                               if (!m) return;
                               x = m->GetPosition()[0];
                               y = m->GetPosition()[1];
                               w = m->Width();
                               h = m->Height();
                               // The first frame where the close timer runs and the first where
                               // the close effect runs; their difference is the wait measured in
                               // frames.
                               if (openEnd < 0 && m->IsCloseTimerStarted()) openEnd = n;
                               if (closeStart < 0 && std::string(m->GetEffectName()) == "close") closeStart = n;
                             },
                             100);
  EXPECT_FALSE(quit);
  // w / 2 and h / 2 are integer divisions, so an odd size puts the window half a pixel left or up
  // of the true centre.
  EXPECT_EQ(x, 400 - w / 2);
  EXPECT_EQ(y, 260 - h / 2);
  // Frames of 100 ms: the first pass past 3000 ms is 31 frames after the fade-in ended.
  EXPECT_EQ(closeStart - openEnd, 31);
  EXPECT_EQ(RootChildren(), before + 1) << "left in the tree until the next frame drops it";
  Frame();
  EXPECT_EQ(RootChildren(), before);
}

TEST_F(MessageWindowTest, OddWidthIsPlacedRoundingTowardZero) {
  ref_ptr<MessageWindow> probe(new MessageWindow());
  probe->SetText("ロード");
  probe->SetButtons(0);
  // A frame picture that makes the window 301 wide around this text.
  const std::int32_t picW = 301 - probe->Text()->GetSize()[0] + 40;
  WriteLyr("pic/parts/common/cmn_window.lyr", std::vector<std::uint32_t>(static_cast<std::size_t>(picW) * 40, 0xFF808080u),
           picW, 40, "layer %text 0 10 8 50 28\n");
  float x = -1;
  std::int32_t width = 0;
  RunModal([] { ShowMessage("ロード", 0, 100, 300); },
           [&](int) {
             if (MessageWindow* m = Find<MessageWindow>()) {
               x = m->GetPosition()[0];
               width = m->Width();
             }
           });
  EXPECT_EQ(width, 301);
  // 400 - 301 / 2 is 400 - 150 = 250 in integer arithmetic; a centre at 249.5 rounded to the
  // nearest pixel would not match.
  EXPECT_EQ(x, 250);
}

TEST_F(MessageWindowTest, KeyDuringTheFadeInIsIgnoredAndOneAfterItClosesTheMessage) {
  WritePictures();
  int closeStart = -1;
  RunModal([] { ShowMessage("x", 0, 0, 300); },
           [&](int n) {
             // The first press, at frame 3, falls inside the fade-in and must not end the message;
             // the press at frame 40 comes after it.
             if (n == 3) plat::InjectKey(65, true);
             if (n == 4) plat::InjectKey(65, false);
             if (n == 40) plat::InjectKey(66, true);
             if (n == 41) plat::InjectKey(66, false);
             MessageWindow* m = Find<MessageWindow>();
             if (m && closeStart < 0 && std::string(m->GetEffectName()) == "close") closeStart = n;
           });
  EXPECT_EQ(closeStart, 41) << "the press seen in frame 40 ends the wait; close runs from the next";
}

TEST_F(MessageWindowTest, RequestPostedWhileItWaitsIsProcessed) {
  // The factory must be registered before KivoCreate can make a scenario; the counting handler
  // then takes the "history" request.
  RegisterScenarioFactory(GetInterfaceMng());
  ref_ptr<IKScenario> engine = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
  ASSERT_TRUE(engine);
  ref_ptr<CountingHandler> handler(new CountingHandler());
  engine->RegisterSubObject("history", handler.Get());
  SetAdvEngine(engine.Get());
  // As inside a scenario run, where requests are taken.
  KivoScenario::DepthScope run(static_cast<KivoScenario*>(engine.Get()));
  RunModal([] { ShowMessage("x", 0, 1000, 300); },
           [&](int n) {
             // Posted while ShowMessage is still waiting on its 1000 ms close; afterwards the
             // handler must have run it and nothing may be left pending.
             if (n == 30) engine->Request("history", nullptr);
           });
  EXPECT_EQ(handler->seen, "history");
  EXPECT_EQ(engine->GetPendingRequest(), nullptr);
  // Clears the global engine so later tests do not see this scenario.
  SetAdvEngine(nullptr);
}

}  // namespace
