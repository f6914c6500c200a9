// The standing-character sprite on the real display (blitcore, loader and winpresent), driven
// frame by frame on the fake clock: the costume and frame children, the blink schedule and its
// random pauses, switching costumes and faces, and one golden frame in mid-blink.
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/stand/stx_sprite.h"
#include "tests/graphics/stand/stx_fixture.h"

using namespace stx_fixture;

namespace {

// The schedule with every pause at its shortest (a source answering 0).
const BlinkStep kShortest[13] = {{0, 2000}, {1, 50}, {2, 120}, {0, 5000}, {2, 120}, {1, 50}, {2, 120},
                                 {0, 2000}, {1, 50}, {2, 120}, {0, 4000}, {1, 50}, {2, 120}};

class StxSpriteTest : public StxTest {
 protected:
  void SetUp() override {
    StxTest::SetUp();
    if (HasFatalFailure()) return;
    file_ = ref_ptr<KivoStxFile>(new KivoStxFile());
    ASSERT_EQ(file_->Open(WriteStx("chara.stx", FixtureCharacter().Bytes()).c_str()), S_OK);
    sprite_ = NewSprite();
    RunFrames(1, 0);  // the base counter's first step is always 0
  }
  void TearDown() override {
    sprite_.Release();
    file_.Release();
    StxTest::TearDown();
  }
  ref_ptr<KivoStxSprite> NewSprite() {
    ref_ptr<KivoStxSprite> s(new KivoStxSprite());
    EXPECT_EQ(s->SetStxFile(file_.Get()), S_OK);
    s->SetPosition(0, 0, 0);  // layer rectangles are screen coordinates
    s->SetRandomSource([](std::int32_t) { return 0; });
    Root()->AddChild(s.Get(), 10);
    return s;
  }
  // Index of the set's frame the frame child shows; -1 without a frame child.
  int Shown(KivoStxSprite* s) {
    IKSpriteBg* child = s->FrameSprite();
    if (!child) return -1;
    IKBg* image = nullptr;
    if (child->GetImage(&image, nullptr) < 0) return -2;
    image->Release();
    for (std::size_t i = 0; i < s->Set().frames.size(); ++i)
      if (s->Set().frames[i].image.Get() == image) return static_cast<int>(i);
    return -3;
  }
  std::uint32_t ScreenAt(int x, int y) {
    ref_ptr<IKBg> frame = NewImage(1, 1, 0);
    EXPECT_EQ(Display()->CopyFrame(frame.Get()), S_OK);
    return frame->GetRowTable()[y][x] & 0xFFFFFF;
  }

  ref_ptr<KivoStxFile> file_;
  ref_ptr<KivoStxSprite> sprite_;
};

TEST_F(StxSpriteTest, EyeFaceBlinksThroughEveryStepAndWraps) {
  ASSERT_EQ(sprite_->STX_SetStand(kUniform.name, 2, 0), S_OK);
  EXPECT_EQ(sprite_->Total(), 13800);
  RunFrames(1, 0);
  int t = 0;
  // Two passes: the second shows the schedule starting again at its total.
  for (int pass = 0; pass < 2; ++pass) {
    for (int step = 0; step < (pass == 0 ? 13 : 3); ++step) {
      for (int in = 0; in < kShortest[step].duration; in += 10) {
        ASSERT_EQ(Shown(sprite_.Get()), kShortest[step].frame) << "at " << t << " ms, step " << step + 1;
        RunFrames(1, 10);
        t += 10;
      }
    }
  }
  // The frame child sits at its frame's rectangle: the closed eyes are the smaller one.
  EXPECT_EQ(Shown(sprite_.Get()), 0);
  RunFrames(1, 5060);  // into step 5: frame 2
  ASSERT_EQ(Shown(sprite_.Get()), 2);
  EXPECT_EQ(sprite_->FrameSprite()->GetPosition()[1], static_cast<float>(kClosedRect.y0));
  EXPECT_EQ(sprite_->FrameSprite()->GetSize()[1], kClosedRect.y1 - kClosedRect.y0);
}

TEST_F(StxSpriteTest, PausesComeFromTheRandomSource) {
  std::vector<std::int32_t> asked;
  sprite_->SetRandomSource([&](std::int32_t n) {
    asked.push_back(n);
    return n - 1;
  });
  sprite_->STX_SetStand(kUniform.name, 2, 0);
  EXPECT_EQ(sprite_->Total(), 22796);
  EXPECT_EQ(asked, (std::vector<std::int32_t>{3000, 2000, 2000, 2000}));
  sprite_->SetRandomSource([](std::int32_t) { return 0; });
  sprite_->STX_SetStand(kUniform.name, 2, 0);
  EXPECT_EQ(sprite_->Total(), 13800);
  // A seeded generator gives the same schedule twice, within the bounds.
  std::vector<std::int32_t> totals;
  for (int i = 0; i < 2; ++i) {
    KivoRandom random(1234);
    sprite_->SetRandomSource([&](std::int32_t n) { return random.Below(n); });
    sprite_->STX_SetStand(kUniform.name, 2, 0);
    totals.push_back(sprite_->Total());
  }
  EXPECT_EQ(totals[0], totals[1]);
  EXPECT_GE(totals[0], 13800);
  EXPECT_LE(totals[0], 22796);
}

TEST_F(StxSpriteTest, OneLayerFaceShowsNoFrameChild) {
  sprite_->STX_SetStand(kUniform.name, 2, 0);
  RunFrames(1);
  EXPECT_EQ(Shown(sprite_.Get()), 0);
  sprite_->STX_SetStand(kUniform.name, 1, 0);
  RunFrames(1);
  EXPECT_EQ(sprite_->FrameSprite(), nullptr);
  IKBg* shown = nullptr;
  ASSERT_EQ(sprite_->ClothSprite()->GetImage(&shown, nullptr), S_OK);
  shown->Release();
  EXPECT_EQ(shown, sprite_->Set().clothImage.Get());
  // The face is part of the costume picture on the screen.
  EXPECT_EQ(ScreenAt(230, 145), kSmile.colour & 0xFFFFFF);
  EXPECT_EQ(ScreenAt(250, 400), kUniform.body & 0xFFFFFF);
}

TEST_F(StxSpriteTest, SwitchingCostumeRecomposesTheSameFace) {
  sprite_->STX_SetStand(kUniform.name, 2, 0);
  RunFrames(1);
  EXPECT_EQ(ScreenAt(250, 400), kUniform.body & 0xFFFFFF);
  EXPECT_EQ(ScreenAt(230, 175), kUniform.head & 0xFFFFFF);
  sprite_->STX_SetStand(kCasual.name, 2, 0);
  RunFrames(1);
  EXPECT_EQ(Shown(sprite_.Get()), 0);
  EXPECT_EQ(ScreenAt(250, 400), kCasual.body & 0xFFFFFF);
  EXPECT_EQ(ScreenAt(230, 175), kCasual.head & 0xFFFFFF);  // under the face, in the frame picture
  EXPECT_EQ(ScreenAt(230, 145), kEyeOpen.colour & 0xFFFFFF);
}

TEST_F(StxSpriteTest, ThreeLayerFaceWithoutEyeAndNoScheduleShowsFrameZero) {
  sprite_->STX_SetStand(kUniform.name, 3, 0);
  EXPECT_TRUE(sprite_->Schedule().empty());
  for (int i = 0; i < 60; ++i) {
    RunFrames(1, 500);
    ASSERT_EQ(Shown(sprite_.Get()), 0) << "frame " << i;
  }
  EXPECT_EQ(ScreenAt(230, 145), kEyeHalf.colour & 0xFFFFFF);
}

TEST_F(StxSpriteTest, LaterFaceWithoutEyeBlinksOnTheEarlierSchedule) {
  sprite_->STX_SetStand(kUniform.name, 2, 0);
  sprite_->STX_SetStand(kUniform.name, 3, 0);
  EXPECT_EQ(sprite_->Schedule().size(), 13u);
  RunFrames(1, 1990);
  EXPECT_EQ(Shown(sprite_.Get()), 0);
  RunFrames(1, 10);
  EXPECT_EQ(Shown(sprite_.Get()), 1);  // face 3's second layer: the open eyes
  EXPECT_EQ(ScreenAt(230, 145), kEyeOpen.colour & 0xFFFFFF);
}

TEST_F(StxSpriteTest, SecondSetStandRestartsTheClock) {
  sprite_->STX_SetStand(kUniform.name, 2, 0);
  RunFrames(1, 1500);
  sprite_->STX_SetStand(kUniform.name, 2, 0);
  RunFrames(1, 1990);  // 3490 ms since the first call
  EXPECT_EQ(Shown(sprite_.Get()), 0);
  RunFrames(1, 10);
  EXPECT_EQ(Shown(sprite_.Get()), 1);
}

TEST_F(StxSpriteTest, FailedSetStandKeepsThePreviousCostume) {
  sprite_->STX_SetStand(kUniform.name, 2, 0);
  RunFrames(1);
  const StxLayerSet before = sprite_->Set();
  EXPECT_EQ(sprite_->STX_SetStand("水着", 2, 0), S_OK);
  EXPECT_TRUE(HasBox("KivoStxSprite::STX_SetStand cloth not found"));
  EXPECT_EQ(sprite_->STX_SetStand(kUniform.name, 9, 0), S_OK);
  RunFrames(1);
  EXPECT_EQ(sprite_->Set().clothImage.Get(), before.clothImage.Get());
  EXPECT_EQ(Shown(sprite_.Get()), 0);
  EXPECT_EQ(ScreenAt(250, 400), kUniform.body & 0xFFFFFF);
  EXPECT_EQ(ScreenAt(230, 145), kEyeOpen.colour & 0xFFFFFF);
}

TEST_F(StxSpriteTest, FileSetsPlaceAndSizeAndIsNeeded) {
  ref_ptr<KivoStxSprite> s(new KivoStxSprite());
  EXPECT_EQ(s->SetStxFile(nullptr), E_FAIL);
  EXPECT_EQ(s->STX_SetStand(kUniform.name, 1, 0), S_OK);  // no file: nothing
  EXPECT_EQ(s->ClothSprite(), nullptr);
  ASSERT_EQ(s->SetStxFile(file_.Get()), S_OK);
  EXPECT_EQ(s->GetPosition()[0], 100.0f);
  EXPECT_EQ(s->GetPosition()[1], 50.0f);
  EXPECT_EQ(s->GetSize()[0], 300);
  EXPECT_EQ(s->GetSize()[1], 500);
}

TEST_F(StxSpriteTest, GoldenFrameInMidBlink) {
  ref_ptr<IKBg> background = Checker(800, 600, 40);
  ref_ptr<IKSpriteBg> bg = CreateSpriteBg();
  ASSERT_TRUE(bg);
  bg->SetImage(background.Get());
  Root()->AddChild(bg.Get(), 0);
  KivoRandom random(7);
  sprite_->SetRandomSource([&](std::int32_t n) { return random.Below(n); });
  sprite_->STX_SetStand(kCasual.name, 2, 0);
  // Into step 3: the eyes are closed.
  RunFrames(1, static_cast<std::uint32_t>(sprite_->Schedule()[0].duration + 60));
  ASSERT_EQ(Shown(sprite_.Get()), 2);
  ExpectFrame("stand/blink_closed");
  bg->Detach();
}

}  // namespace
