// Standing-character files: opening, composing costumes and faces checked by pixels, the layer
// cache, and a table of damaged files that must fail cleanly and leave the caller's set alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "engine/data/mem_stream.h"
#include "engine/graphics/stand/stx_file.h"
#include "engine/interfaces/cache.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "tests/graphics/stand/stx_fixture.h"
#include "tests/support/test_files.h"

using namespace stx_fixture;

namespace {

// Reads one pixel through the row table, row first: At(image, 5, 1) is column 5 of row 1.
std::uint32_t At(IKBg* image, int x, int y) { return image->GetRowTable()[y][x]; }

std::int32_t Width(IKBg* image) { return image->GetSizePtr()->cx; }
std::int32_t Height(IKBg* image) { return image->GetSizePtr()->cy; }

// Exact comparison of all four coordinates, so reversed corners count as a different rectangle.
bool SameRect(const KivoRect& a, const KivoRect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// Rewinds after writing so that a reader starts at the first byte rather than after the data just
// written.
ref_ptr<IKStream> MemStream(const std::string& bytes) {
  ref_ptr<KivoMemStream> s(new KivoMemStream());
  s->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  s->Seek(0);
  return ref_ptr<IKStream>(s.Get());
}

class StxFileTest : public StxTest {
 protected:
  // Opens from a stream rather than a path, and hands the file back even when Open fails, so a
  // failed object can still be inspected; the result goes to r when it is given.
  ref_ptr<KivoStxFile> OpenBytes(const std::string& bytes, HRESULT* r = nullptr) {
    ref_ptr<KivoStxFile> file(new KivoStxFile());
    const HRESULT hr = file->Open(MemStream(bytes).Get());
    if (r) *r = hr;
    return file;
  }
  // Writes the fixture to disk and opens it by path, which is what makes its layers eligible for
  // the per-path layer cache; the check is non-fatal, so the test goes on after a failed open.
  ref_ptr<KivoStxFile> OpenFixture() {
    ref_ptr<KivoStxFile> file(new KivoStxFile());
    EXPECT_EQ(file->Open(WriteStx("chara.stx", FixtureCharacter().Bytes()).c_str()), S_OK);
    return file;
  }
  // Pixel of the composed picture image (placed at rect) at screen point (x, y).
  static std::uint32_t ScreenPixel(IKBg* image, const KivoRect& rect, int x, int y) {
    // Turns a screen point into image coordinates by subtracting the corner where the picture is
    // placed.
    return At(image, x - rect.x0, y - rect.y0);
  }
};

TEST_F(StxFileTest, OpensAndTakesTheSetRectangle) {
  ref_ptr<KivoStxFile> file = OpenFixture();
  // The file's rectangle is the %%set override, not the costume's own rectangle.
  EXPECT_TRUE(SameRect(file->Rect(), {100, 50, 400, 550}));
  // A layer's option comes from its node; a layer without one and an unknown name both give the
  // empty string.
  EXPECT_EQ(file->GetLayerOption("eye_open"), "eye");
  EXPECT_EQ(file->GetLayerOption("eye_half"), "");
  EXPECT_EQ(file->GetLayerOption("nothing"), "");
  // A successful open raises no message box.
  EXPECT_TRUE(boxes_.empty());
}

// Only equal coordinates count as degenerate: a zero width or zero height falls back to the
// costume rectangle, while reversed corners such as (30, 40, 10, 20) are taken as given.
TEST_F(StxFileTest, SetRectangleReplacesOnlyWhenNotDegenerate) {
  struct Case {
    KivoRect set;
    KivoRect expected;
  } cases[] = {
      {{10, 20, 30, 40}, {10, 20, 30, 40}},
      {{10, 20, 10, 40}, kClothRect},  // x0 == x1
      {{10, 20, 30, 20}, kClothRect},  // y0 == y1
      {{30, 40, 10, 20}, {30, 40, 10, 20}},
  };
  for (const Case& c : cases) {
    StxBuilder b = FixtureCharacter();
    b.Rect("LayerInfo/%%set/0", c.set);
    ref_ptr<KivoStxFile> file = OpenBytes(b.Bytes());
    EXPECT_TRUE(SameRect(file->Rect(), c.expected)) << c.set.x0 << "," << c.set.y0 << "," << c.set.x1 << "," << c.set.y1;
  }
  // The name carries two percent signs: a layer called "%set" is not the override.
  StxBuilder single = FixtureCharacter();
  // The real override is removed first; otherwise it would still apply and hide whether the
  // single-percent name is taken.
  single.Info()->DeleteNode("LayerInfo/%%set");
  single.Rect("LayerInfo/%set/0", {1, 2, 3, 4});
  EXPECT_TRUE(SameRect(OpenBytes(single.Bytes())->Rect(), kClothRect));
}

TEST_F(StxFileTest, OneLayerFaceIsDrawnIntoACopyOfTheCostume) {
  ref_ptr<KivoStxFile> file = OpenFixture();
  StxLayerSet set;
  // Face 1 has one layer and flatten is false, yet the frames stay empty because a single layer is
  // drawn straight into the costume copy.
  ASSERT_EQ(file->GetData(kUniform.name, 1, &set, false), S_OK);
  EXPECT_TRUE(set.frames.empty());
  EXPECT_EQ(set.option, "");
  EXPECT_TRUE(SameRect(set.fileRect, {100, 50, 400, 550}));
  EXPECT_TRUE(SameRect(set.clothRect, kClothRect));
  IKBg* cloth = set.clothImage.Get();
  ASSERT_NE(cloth, nullptr);
  EXPECT_EQ(Width(cloth), 200);
  EXPECT_EQ(Height(cloth), 400);
  EXPECT_EQ(ScreenPixel(cloth, set.clothRect, 230, 145), kSmile.colour);   // the face's top half
  EXPECT_EQ(ScreenPixel(cloth, set.clothRect, 230, 175), kUniform.head);   // its clear half
  EXPECT_EQ(ScreenPixel(cloth, set.clothRect, 250, 400), kUniform.body);
  // The top byte of the pixel is alpha; zero means nothing is drawn at this point.
  EXPECT_EQ(ScreenPixel(cloth, set.clothRect, 152, 102) >> 24, 0u);       // clear around the figure

  // The cached costume itself was not drawn on: a face-less reading shows the bare head.
  ref_ptr<IKBg> bare;
  KivoRect rect = {};
  // Layer index 0 returns the cached costume picture, a different object from set.clothImage, so
  // GetData drew on a copy of it.
  ASSERT_EQ(file->LoadLayer(kUniform.layer, 0, &bare, &rect), S_OK);
  EXPECT_NE(bare.Get(), cloth);
  EXPECT_EQ(ScreenPixel(bare.Get(), rect, 230, 145), kUniform.head);
}

TEST_F(StxFileTest, ThreeLayerFaceGivesFramesOfTheirOwnSizeWithTheCostumeBehind) {
  ref_ptr<KivoStxFile> file = OpenFixture();
  StxLayerSet set;
  // Face 2 has three layers, each becoming its own frame; the set's option "eye" is the option of
  // its first layer, eye_open.
  ASSERT_EQ(file->GetData(kCasual.name, 2, &set, false), S_OK);
  EXPECT_EQ(set.option, "eye");
  ASSERT_EQ(set.frames.size(), 3u);
  // The costume stays bare.
  EXPECT_EQ(ScreenPixel(set.clothImage.Get(), set.clothRect, 230, 145), kCasual.head);
  const FaceLayer* layers[3] = {&kEyeOpen, &kEyeHalf, &kEyeClosed};
  for (int i = 0; i < 3; ++i) {
    const StxLayer& f = set.frames[static_cast<std::size_t>(i)];
    SCOPED_TRACE(layers[i]->name);
    EXPECT_TRUE(SameRect(f.rect, layers[i]->rect));
    EXPECT_EQ(Width(f.image.Get()), layers[i]->rect.x1 - layers[i]->rect.x0);
    EXPECT_EQ(Height(f.image.Get()), layers[i]->rect.y1 - layers[i]->rect.y0);
    // Row 1 holds the layer's colour while the bottom row shows the costume's head colour, so each
    // frame is the layer composed over the part of the costume it covers.
    EXPECT_EQ(At(f.image.Get(), 5, 1), layers[i]->colour);
    EXPECT_EQ(At(f.image.Get(), 5, Height(f.image.Get()) - 1), kCasual.head);
  }
}

TEST_F(StxFileTest, FlattenDrawsTheFirstLayerIntoTheCostume) {
  ref_ptr<KivoStxFile> file = OpenFixture();
  StxLayerSet set;
  // With flatten true, face 3 yields no frames: the colour of its first layer, eye_half, lands in
  // the costume, and the lower half keeps the head colour.
  ASSERT_EQ(file->GetData(kUniform.name, 3, &set, true), S_OK);
  EXPECT_TRUE(set.frames.empty());
  EXPECT_EQ(ScreenPixel(set.clothImage.Get(), set.clothRect, 230, 145), kEyeHalf.colour);
  EXPECT_EQ(ScreenPixel(set.clothImage.Get(), set.clothRect, 230, 175), kUniform.head);
}

TEST_F(StxFileTest, LayersAreCachedPerFilePathAndNotForStreams) {
  // Two files whose layer "body_a" differs.
  StxBuilder other = FixtureCharacter();
  // Replaces the body_a picture with the casual costume, so the two files differ only in that
  // layer.
  other.Layer(kUniform.layer, kClothRect, ClothPng(kCasual));
  ref_ptr<KivoStxFile> a(new KivoStxFile()), b(new KivoStxFile());
  ASSERT_EQ(a->Open(WriteStx("a.stx", FixtureCharacter().Bytes()).c_str()), S_OK);
  ASSERT_EQ(b->Open(WriteStx("b.stx", other.Bytes()).c_str()), S_OK);
  ref_ptr<IKBg> a1, a2, b1;
  KivoRect r = {};
  ASSERT_EQ(a->LoadLayer(kUniform.layer, 0, &a1, &r), S_OK);
  ASSERT_EQ(a->LoadLayer(kUniform.layer, 0, &a2, &r), S_OK);
  ASSERT_EQ(b->LoadLayer(kUniform.layer, 0, &b1, &r), S_OK);
  // Two reads from the same path return one shared picture; the same layer name under another path
  // does not.
  EXPECT_EQ(a1.Get(), a2.Get());
  EXPECT_NE(a1.Get(), b1.Get());
  EXPECT_EQ(At(a1.Get(), 100, 300), kUniform.body);
  EXPECT_EQ(At(b1.Get(), 100, 300), kCasual.body);

  ref_ptr<KivoStxFile> s = OpenBytes(FixtureCharacter().Bytes());
  ref_ptr<IKBg> s1, s2;
  ASSERT_EQ(s->LoadLayer(kUniform.layer, 0, &s1, &r), S_OK);
  ASSERT_EQ(s->LoadLayer(kUniform.layer, 0, &s2, &r), S_OK);
  // A stream has no path to key the cache on, so every read from it decodes a new picture.
  EXPECT_NE(s1.Get(), s2.Get());
  EXPECT_NE(s1.Get(), a1.Get());
}

// A missing layer node still returns S_OK, leaving both outputs untouched: the image stays null
// and the rectangle keeps (1, 2, 3, 4).
TEST_F(StxFileTest, LoadLayerWithoutANodeLeavesTheOutputs) {
  ref_ptr<KivoStxFile> file = OpenFixture();
  ref_ptr<IKBg> image;
  KivoRect rect = {1, 2, 3, 4};
  EXPECT_EQ(file->LoadLayer("nothing", 0, &image, &rect), S_OK);
  EXPECT_FALSE(image);
  EXPECT_TRUE(SameRect(rect, {1, 2, 3, 4}));
}

// Damaged files: each fails with its message (or none), hands nothing out and leaves the set.
struct Damage {
  // The label, which also becomes the test name once its non-alphanumeric characters are replaced.
  const char* what;
  // Edits a fresh copy of the fixture before it is serialised and opened.
  std::function<void(StxBuilder&)> change;
  // True when Open itself must fail; otherwise Open succeeds and the following GetData must fail.
  bool failsToOpen;
  const char* message;  // null: no message expected
  // The costume and face passed to GetData unless an entry overrides them.
  const char* cloth = "制服";
  std::int32_t face = 2;
};

// The number in parentheses separates costume failures, 1, from face layer failures, 2; the name
// at the end is the layer that failed.
const char kErr1[] = "KivoStxFile::GetData 画像レイヤの読み出しエラー(1)(body_a)";
const char kErr2Half[] = "KivoStxFile::GetData 画像レイヤの読み出しエラー(2)(eye_half)";

// Writes rectangle r at the first entry of the named layer's node.
void SetRectOf(StxBuilder& b, const char* layer, const KivoRect& r) {
  b.Rect((std::string("LayerInfo/") + layer + "/0").c_str(), r);
}

const Damage kDamages[] = {
    {"no StxInfo", [](StxBuilder& b) { b.Info()->DeleteNode("StxInfo"); }, true, "stxファイルが異常です"},
    {"StxInfo is a value", [](StxBuilder& b) {
       b.Info()->DeleteNode("StxInfo");
       // StxInfo turns into a single value, so the tree lookup finds a node of the wrong kind.
       b.Info()->GetOrCreateLong("StxInfo")->Set(1);
     }, true, "stxファイルが異常です"},
    {"no info member", [](StxBuilder& b) { b.WithoutInfo(); }, true, nullptr},
    {"info is not a tree", [](StxBuilder& b) {
       b.WithoutInfo();
       // The info member exists but its bytes do not parse as a tree.
       b.Member("info", "CDBD\x01\x02\x03 not a tree");
     }, true, nullptr},
    {"face is not a Long", [](StxBuilder& b) { b.Info()->GetOrCreateString("StxInfo/face/2")->Set("0"); }, false,
     nullptr},
    {"cloth is not a StringArray", [](StxBuilder& b) {
       // A String stands where the costume's StringArray of layer names is expected, so the
       // costume lookup fails.
       b.Info()->GetOrCreateString("StxInfo/base/0/cloth/制服")->Set("body_a");
     }, false, "KivoStxSprite::STX_SetStand cloth not found"},
    {"cloth array empty", [](StxBuilder& b) {
       b.Info()->RemoveData("StxInfo/base/0/cloth/制服");
       // An array that exists but is empty is treated like a missing costume.
       b.Info()->GetOrCreateStringArray("StxInfo/base/0/cloth/制服");
     }, false, "KivoStxSprite::STX_SetStand cloth not found"},
    {"unknown cloth", [](StxBuilder&) {}, false, "KivoStxSprite::STX_SetStand cloth not found", "水着"},
    {"face names not a StringArray", [](StxBuilder& b) {
       // The face entry is a String rather than a list of names, so the face lookup fails.
       b.Info()->GetOrCreateString("StxInfo/base/0/face/2")->Set("eye_open");
     }, false, "KivoStxSprite::STX_SetStand face not found"},
    {"costume member missing", [](StxBuilder& b) {
       // The filename names a member that is not in the archive.
       b.Info()->GetOrCreateString("LayerInfo/body_a/0/filename")->Set("gone.png");
     }, false, kErr1},
    {"costume without filename", [](StxBuilder& b) { b.Info()->RemoveData("LayerInfo/body_a/0/filename"); }, false,
     kErr1},
    {"costume layer node missing", [](StxBuilder& b) { b.Info()->DeleteNode("LayerInfo/body_a"); }, false, kErr1},
    {"costume member not a picture", [](StxBuilder& b) { b.Member("body_a.png", "not a picture at all"); }, false,
     kErr1},
    {"filename is a Long", [](StxBuilder& b) { b.Info()->GetOrCreateLong("LayerInfo/eye_half/0/filename")->Set(3); },
     false, kErr2Half},
    {"face member truncated picture", [](StxBuilder& b) { b.Member("eye_half.png", FacePng(kEyeHalf).substr(0, 60)); },
     false, kErr2Half},
    {"face rect is a String", [](StxBuilder& b) { b.Info()->GetOrCreateString("LayerInfo/eye_half/0/rect")->Set("1"); },
     false, kErr2Half},
    {"face rect short", [](StxBuilder& b) {
       b.Info()->RemoveData("LayerInfo/eye_half/0/rect");
       // Only two values, where a rectangle needs four.
       b.Info()->GetOrCreateLongArray("LayerInfo/eye_half/0/rect")->Set(220, 0);
     }, false, kErr2Half},
    {"zero-width rect", [](StxBuilder& b) { SetRectOf(b, "eye_half", {220, 140, 220, 180}); }, false, kErr2Half},
    {"negative rect", [](StxBuilder& b) { SetRectOf(b, "eye_half", {280, 180, 220, 140}); }, false, kErr2Half},
    {"huge rect", [](StxBuilder& b) { SetRectOf(b, "eye_half", {0, 0, 100000, 100000}); }, false, kErr2Half},
    {"overflowing rect", [](StxBuilder& b) { SetRectOf(b, "eye_half", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}); },
     false, kErr2Half},
    {"single face with empty rect", [](StxBuilder& b) { SetRectOf(b, "smile", {220, 140, 280, 140}); }, false,
     "KivoStxFile::GetData 画像レイヤの読み出しエラー(2)(smile)", "制服", 1},
    {"17 face layers", [](StxBuilder& b) {
       // Seventeen copies of one name make a face with more layers than GetData accepts; the
       // message names the first of them.
       std::vector<std::string> names(17, "eye_open");
       b.Face(2, 0, names);
     }, false, "KivoStxFile::GetData 画像レイヤの読み出しエラー(2)(eye_open)"},
};

// Runs the body once per kDamages entry, using the StxFileTest fixture's message capture.
class StxDamageTest : public StxFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(StxDamageTest, FailsCleanlyAndLeavesTheSet) {
  const Damage& d = GetParam();
  StxBuilder b = FixtureCharacter();
  d.change(b);
  HRESULT r = S_OK;
  ref_ptr<KivoStxFile> file = OpenBytes(b.Bytes(), &r);
  // A failed open leaves a negative HRESULT and no info tree.
  if (d.failsToOpen) {
    EXPECT_LT(r, 0);
    EXPECT_EQ(file->Info(), nullptr);
  } else {
    ASSERT_EQ(r, S_OK);
    // A set from an earlier success stays as it was.
    ref_ptr<KivoStxFile> good = OpenFixture();
    StxLayerSet set;
    ASSERT_EQ(good->GetData(kCasual.name, 2, &set, false), S_OK);
    const StxLayerSet before = set;
    // Clears the boxes so that only messages from the damaged GetData are checked.
    boxes_.clear();
    EXPECT_EQ(file->GetData(d.cloth, d.face, &set, false), E_FAIL);
    // Pointer comparisons: the costume and every frame must be the very objects from before, not
    // merely equal pictures.
    EXPECT_EQ(set.clothImage.Get(), before.clothImage.Get());
    ASSERT_EQ(set.frames.size(), before.frames.size());
    for (std::size_t i = 0; i < set.frames.size(); ++i) EXPECT_EQ(set.frames[i].image.Get(), before.frames[i].image.Get());
    EXPECT_EQ(set.option, before.option);
  }
  // An entry with no expected message passes only if no box mentions GetData or STX_SetStand;
  // boxes from elsewhere are ignored.
  if (d.message) {
    EXPECT_TRUE(HasBox(d.message)) << (boxes_.empty() ? std::string("no box") : boxes_.front().text);
  } else {
    EXPECT_TRUE(std::none_of(boxes_.begin(), boxes_.end(), [](const CapturedBox& box) {
      return box.text.find("GetData") != std::string::npos || box.text.find("STX_SetStand") != std::string::npos;
    }));
  }
}

// Test names allow only letters, digits and underscores, so "no StxInfo" becomes "no_StxInfo".
INSTANTIATE_TEST_SUITE_P(StxFile, StxDamageTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// A 1.6 KB file once made each face change compose two 16384 x 2048 frames (256 MiB). A face's
// frames are now at most 4096 on a side and, with the pictures they are made of, one 4096 x 4096
// picture together.
TEST_F(StxFileTest, FaceFramesAreCappedAt4096Square) {
  struct Case {
    KivoRect a, b;  // the two layers' rectangles
    bool composes;
  };
  const Case cases[] = {
      // With the 200 x 400 costume and the two 1 x 1 layer pictures: the most that fits, then one
      // line more, then frames that alone make one 4096 x 4096 picture.
      {{0, 0, 4096, 2048}, {0, 2048, 4096, 4076}, true},
      {{0, 0, 4096, 2048}, {0, 2048, 4096, 4077}, false},
      {{0, 0, 4096, 2048}, {0, 2048, 4096, 4096}, false},
      {{0, 0, 4096, 1}, {0, 0, 1, 4096}, true},
      {{0, 0, 4097, 1}, {0, 0, 1, 1}, false},
      {{0, 0, 1, 1}, {0, -1, 1, 4096}, false},  // 1 x 4097
      {{0, 0, 4096, 2048}, {0, 0, 4096, 2049}, false},
      {{0, 0, 16384, 2048}, {0, 0, 16384, 2048}, false},
  };
  // One 1 x 1 picture for both layers, so frame sizes come from the rectangles and not from the
  // pictures.
  const std::string dot = PngBytes(1, 1, [](int, int) { return 0xFF808080u; });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x1 - c.a.x0 << " x " << c.a.y1 - c.a.y0 << ", " << c.b.x1 - c.b.x0 << " x "
                                    << c.b.y1 - c.b.y0);
    StxBuilder b = FixtureCharacter();
    // big_a has the option "eye"; face 4 is built from the two new layers in this order.
    b.Layer("big_a", c.a, dot, "eye");
    b.Layer("big_b", c.b, dot);
    b.Face(4, 0, {"big_a", "big_b"});
    ref_ptr<KivoStxFile> file = OpenBytes(b.Bytes());
    StxLayerSet set;
    boxes_.clear();
    debug_.clear();
    if (c.composes) {
      ASSERT_EQ(file->GetData(kUniform.name, 4, &set, false), S_OK);
      ASSERT_EQ(set.frames.size(), 2u);
      // A frame takes its rectangle's size, not the size of the 1 x 1 picture it is made from.
      EXPECT_EQ(Width(set.frames[1].image.Get()), c.b.x1 - c.b.x0);
      EXPECT_EQ(Height(set.frames[1].image.Get()), c.b.y1 - c.b.y0);
      EXPECT_TRUE(boxes_.empty());
    } else {
      EXPECT_EQ(file->GetData(kUniform.name, 4, &set, false), E_FAIL);
      // The set was empty, and a refused face leaves it without a costume.
      EXPECT_FALSE(set.clothImage);
      // The log names the refused layer, and exactly one box is shown to the user.
      EXPECT_NE(debug_.find("[stx] face layer big_"), std::string::npos) << debug_;
      EXPECT_EQ(boxes_.size(), 1u);
    }
  }
}

// A 1.6 KB file once made one face change decode four 8192 x 8192 pictures (1 GiB) only to cut
// 8 x 8 out of each, and the costume picture and its flattened copy were not counted at all. A
// layer picture whose header is larger than a face may cost is not decoded, and every picture a
// face change decodes or makes counts against one 4096 x 4096 picture.
TEST_F(StxFileTest, LayerPicturesAndTheCostumeCopyCountInTheFaceBudget) {
  // Static so the 8192 x 8192 picture is encoded once for the whole run.
  static const std::string huge = ZeroPng(8192, 8192);
  const std::string halfBudget = ZeroPng(4096, 2048);
  // 176 bytes: a JPEG header of 8192 x 8192 over 17 bytes of data.
  const std::string jpeg = ReadWholeFile(KIVO_REGRESSIONS_DIR "/picture/jpeg_scan_data_ends_before_last_line");
  // The size check makes sure the intended regression file was read.
  ASSERT_EQ(jpeg.size(), 176u);
  // Builds a change adding four 8 x 8 layers, big0 to big3, all naming the same picture, and
  // making them face 4.
  auto fourLayers = [](const std::string& picture) {
    return [picture](StxBuilder& b) {
      std::vector<std::string> names;
      for (int i = 0; i < 4; ++i) {
        names.push_back("big" + std::to_string(i));
        b.Layer(names.back().c_str(), {0, 0, 8, 8}, picture);
      }
      b.Face(4, 0, names);
    };
  };
  struct Case {
    const char* what;
    std::function<void(StxBuilder&)> change;
    std::int32_t face;
    const char* reason;  // null: composes
  };
  const Case cases[] = {
      {"four 8 x 8 face layers naming an 8192 x 8192 picture", fourLayers(huge), 4,
       "[stx] layer picture big0: 8192 x 8192 makes the face"},
      {"four 8 x 8 face layers naming a JPEG header of 8192 x 8192", fourLayers(jpeg), 4,
       "[stx] layer picture big0: 8192 x 8192 makes the face"},
      {"an 8192 x 8192 costume", [&](StxBuilder& b) { b.Layer(kUniform.layer, kClothRect, huge); }, 1,
       "[stx] layer picture body_a: 8192 x 8192 makes the face"},
      {"half the budget as costume, then its flattened copy",
       [&](StxBuilder& b) { b.Layer(kUniform.layer, kClothRect, halfBudget); }, 1,
       "[stx] costume copy body_a: 4096 x 2048 makes the face"},
      {"half the budget as costume with three frames", [&](StxBuilder& b) { b.Layer(kUniform.layer, kClothRect, halfBudget); },
       2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StxBuilder b = FixtureCharacter();
    c.change(b);
    ref_ptr<KivoStxFile> file = OpenBytes(b.Bytes());
    StxLayerSet set;
    boxes_.clear();
    debug_.clear();
    // A case with no reason must compose: three frames and no box.
    if (!c.reason) {
      EXPECT_EQ(file->GetData(kUniform.name, c.face, &set, false), S_OK);
      EXPECT_EQ(set.frames.size(), 3u);
      EXPECT_TRUE(boxes_.empty());
      continue;
    }
    // A refusal fails the whole call, leaves the set's costume empty, logs the reason and shows
    // one box.
    EXPECT_EQ(file->GetData(kUniform.name, c.face, &set, false), E_FAIL);
    EXPECT_FALSE(set.clothImage);
    EXPECT_NE(debug_.find(c.reason), std::string::npos) << debug_;
    EXPECT_EQ(boxes_.size(), 1u);
  }
  // LoadLayer alone refuses what no face could hold.
  StxBuilder b = FixtureCharacter();
  // The 8192 x 8192 costume on its own is over the budget of any face.
  b.Layer(kUniform.layer, kClothRect, huge);
  ref_ptr<IKBg> image;
  KivoRect rect = {};
  EXPECT_EQ(OpenBytes(b.Bytes())->LoadLayer(kUniform.layer, 0, &image, &rect), E_FAIL);
  EXPECT_FALSE(image);
}

// One 0x00 after its JFIF header hid a 126-byte JPEG's 8192 x 8192 from the header reader, so a
// face change decoded it whole (256 MiB) before the budget refused it, and the refused picture
// stayed in the picture cache. As costume or as face it is now refused before it is decoded.
TEST_F(StxFileTest, AJpegWhoseSizeHidesBehindAStrayByteIsNotDecoded) {
  const std::string jpeg = ReadWholeFile(KIVO_REGRESSIONS_DIR "/picture_header/jpeg_stray_byte_hides_its_size");
  ASSERT_EQ(jpeg.size(), 126u);
  IUnknown* found = nullptr;
  // Looks up the shared image cache so the test can check that a refused picture was not stored.
  GetInterfaceMng()->GetInstance(kivo_id::IID_SharedImageCache, &found);
  ref_ptr<IKIfCash1> cache;
  *cache.ReceivePointer() = static_cast<IKIfCash1*>(found);
  ASSERT_TRUE(cache);
  // The same JPEG is placed once as the costume layer and once as the smile face layer.
  for (const FaceLayer& layer : {FaceLayer{kUniform.layer, kClothRect, 0, nullptr}, kSmile}) {
    SCOPED_TRACE(layer.name);
    StxBuilder b = FixtureCharacter();
    b.Layer(layer.name, layer.rect, jpeg);
    // Written to a path, not a stream, because only path-opened files reach the cache.
    const std::string path = WriteStx(std::string(layer.name) + ".stx", b.Bytes());
    ref_ptr<KivoStxFile> file(new KivoStxFile());
    ASSERT_EQ(file->Open(path.c_str()), S_OK);
    debug_.clear();
    StxLayerSet set;
    EXPECT_EQ(file->GetData(kUniform.name, 1, &set, false), E_FAIL);
    EXPECT_NE(debug_.find("[stx] layer picture " + std::string(layer.name) + ": 8192 x 8192 makes the face"),
              std::string::npos)
        << debug_;
    // The cache key has the form "[path:layer]"; the refused picture must not be there.
    EXPECT_FALSE(cache->Contains(("[" + path + ":" + layer.name + "]").c_str()));
  }
}

TEST_F(StxFileTest, TruncatedAndGarbledArchivesFailToOpen) {
  const std::string whole = FixtureCharacter().Bytes();
  // Cuts at nothing, ten bytes, half and all but the last byte; each must fail.
  for (std::size_t cut : {std::size_t{0}, std::size_t{10}, whole.size() / 2, whole.size() - 1}) {
    HRESULT r = S_OK;
    ref_ptr<KivoStxFile> file = OpenBytes(whole.substr(0, cut), &r);
    EXPECT_LT(r, 0) << "cut at " << cut;
  }
  std::string flipped = whole;
  // XORs every seventh byte, starting with the first, so the header is damaged too.
  for (std::size_t i = 0; i < flipped.size(); i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  HRESULT r = S_OK;
  OpenBytes(flipped, &r);
  EXPECT_LT(r, 0);
  ref_ptr<KivoStxFile> missing(new KivoStxFile());
  // A missing path and a null stream both give E_FAIL rather than a crash.
  EXPECT_EQ(missing->Open((dir_.str() + "/missing.stx").c_str()), E_FAIL);
  EXPECT_EQ(missing->Open(static_cast<IKStream*>(nullptr)), E_FAIL);
}

TEST_F(StxFileTest, AFailedOpenKeepsTheFileAsItWas) {
  ref_ptr<KivoStxFile> file = OpenFixture();
  const std::string path = file->Path();
  StxBuilder broken = FixtureCharacter();
  broken.Info()->DeleteNode("StxInfo");
  // Reopening with a file that lacks StxInfo fails.
  EXPECT_EQ(file->Open(WriteStx("broken.stx", broken.Bytes()).c_str()), E_FAIL);
  // The failed open keeps the earlier path and data, so GetData still succeeds on the first file.
  EXPECT_EQ(file->Path(), path);
  StxLayerSet set;
  EXPECT_EQ(file->GetData(kUniform.name, 1, &set, false), S_OK);
}

}  // namespace
