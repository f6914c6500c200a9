// Text attributes and font infos: defaults, copies and the equality that decides when glyphs
// may share one attribute.
#include "engine/graphics/text/text_attrib.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// kOther is a font-set id unlike either default set, so assigning it to the main or the ruby set
// must make the font info unequal to a default one.
const GUID kOther = MakeGuid("{9A0C5E31-7B2D-4E88-A1F6-3C4D5E6F7081}");

TEST(TextAttribTest, Defaults) {
  const KivoTextAttrib a;
  EXPECT_EQ(a.flags, 0u);
  EXPECT_EQ(a.align, 1);
  EXPECT_FALSE(a.effector);
  EXPECT_EQ(a.speed, 0);
  EXPECT_EQ(a.fadeMs, 0);
  EXPECT_EQ(a.fontInfo.fixedAdvance, 0);
  EXPECT_EQ(a.fontInfo.lineGap, 10);
  EXPECT_EQ(a.fontInfo.mainFontSet, MakeGuid("{583F21A5-7F69-4ECB-A57D-B6EB6EC4EC6C}"));
  EXPECT_EQ(a.fontInfo.rubyFontSet, MakeGuid("{9DC84D2E-3D74-4B61-ACA5-3227AF9A97E1}"));
  EXPECT_EQ(a.fontInfo.mainFace, "ＭＳ Ｐ明朝");
  EXPECT_EQ(a.fontInfo.rubyFace, "ＭＳ Ｐ明朝");
}

// Set overwrites the face names as well: faces edited beforehand come back as the default face,
// even though Set takes only the two sets, the fixed advance and the line gap.
TEST(TextAttribTest, FontInfoSetAndEqualityIgnoreFaces) {
  KivoTextFontInfo info;
  info.mainFace = "ＭＳ ゴシック";
  info.rubyFace = "x";
  info.Set(kOther, kOther, 24, 4);
  EXPECT_EQ(info.mainFontSet, kOther);
  EXPECT_EQ(info.rubyFontSet, kOther);
  EXPECT_EQ(info.fixedAdvance, 24);
  EXPECT_EQ(info.lineGap, 4);
  EXPECT_EQ(info.mainFace, "ＭＳ Ｐ明朝");
  EXPECT_EQ(info.rubyFace, "ＭＳ Ｐ明朝");

  // Each case edits one field of a default-constructed font info and compares it with a fresh one.
  // Only the two face names may differ without breaking equality.
  struct Case {
    const char* name;
    std::function<void(KivoTextFontInfo&)> edit;
    bool equal;
  };
  const Case cases[] = {
      {"main face", [](KivoTextFontInfo& f) { f.mainFace = "other"; }, true},
      {"ruby face", [](KivoTextFontInfo& f) { f.rubyFace = "other"; }, true},
      {"fixed advance", [](KivoTextFontInfo& f) { f.fixedAdvance = 1; }, false},
      {"line gap", [](KivoTextFontInfo& f) { f.lineGap = 11; }, false},
      {"main set", [](KivoTextFontInfo& f) { f.mainFontSet = kOther; }, false},
      {"ruby set", [](KivoTextFontInfo& f) { f.rubyFontSet = kOther; }, false},
  };
  for (const Case& c : cases) {
    KivoTextFontInfo changed;
    c.edit(changed);
    EXPECT_EQ(KivoTextFontInfo() == changed, c.equal) << c.name;
  }
}

// The override fields count in equality only while their bit is set in flags: 0x1 main colour, 0x2
// ruby colour, 0x4 main size, 0x8 ruby size, 0x10 extra. Each "without its bit" case sets the
// other four bits, e.g. 0x1E for the main colour, so the field is ignored even with every other
// override on.
TEST(TextAttribTest, OverrideFieldsCountOnlyWithTheirBit) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    std::function<void(KivoTextAttrib&)> edit;
    bool equal;
  };
  // Each edit changes a single component (the second main colour's red, the first ruby colour's
  // alpha, extra[1]), so equality must compare the whole field, not only its first element.
  auto mainColor = [](KivoTextAttrib& a) { a.mainColor2.r = 9; };
  auto rubyColor = [](KivoTextAttrib& a) { a.rubyColor1.a = 9; };
  auto mainSize = [](KivoTextAttrib& a) { a.mainSize = 9; };
  auto rubySize = [](KivoTextAttrib& a) { a.rubySize = 9; };
  auto extra = [](KivoTextAttrib& a) { a.extra[1] = 9; };
  const Case cases[] = {
      {"main colour without its bit", 0x1E, mainColor, true},
      {"main colour with its bit", 0x1, mainColor, false},
      {"ruby colour without its bit", 0x1D, rubyColor, true},
      {"ruby colour with its bit", 0x2, rubyColor, false},
      {"main size without its bit", 0x1B, mainSize, true},
      {"main size with its bit", 0x4, mainSize, false},
      {"ruby size without its bit", 0x17, rubySize, true},
      {"ruby size with its bit", 0x8, rubySize, false},
      {"extra without its bit", 0xF, extra, true},
      {"extra with its bit", 0x10, extra, false},
      {"face name", 0x1F, [](KivoTextAttrib& a) { a.fontInfo.mainFace = "x"; }, true},
      {"flags", 0, [](KivoTextAttrib& a) { a.flags = 0x20; }, false},
      {"align", 0, [](KivoTextAttrib& a) { a.align = 2; }, false},
      {"speed", 0, [](KivoTextAttrib& a) { a.speed = 50; }, false},
      {"fade", 0, [](KivoTextAttrib& a) { a.fadeMs = 250; }, false},
      {"line gap", 0, [](KivoTextAttrib& a) { a.fontInfo.lineGap = 0; }, false},
      {"effector", 0, [](KivoTextAttrib& a) { a.effector = ref_ptr<KivoTextSpriteEffector>(new KivoTextSpriteEffector); }, false},
  };
  for (const Case& c : cases) {
    KivoTextAttrib base;
    base.flags = c.flags;
    // The copy takes base's flags, so the edit is the only difference between the two.
    KivoTextAttrib changed = base;
    c.edit(changed);
    EXPECT_EQ(base == changed, c.equal) << c.name;
  }
}

// Copy construction and assignment share the effector object rather than cloning it. Releasing the
// original's pointer leaves the copies holding it, and equality then sees differing effectors.
TEST(TextAttribTest, CopiesShareTheEffector) {
  KivoTextAttrib a;
  a.effector = ref_ptr<KivoTextSpriteEffector>(new KivoTextSpriteEffector);
  // The colour is set together with its bit so that it counts in the comparisons below.
  a.flags = KivoTextAttrib::kMainColor;
  a.mainColor1 = KivoFontColor{1, 2, 3, 4};
  KivoTextAttrib b = a;
  EXPECT_EQ(b.effector.Get(), a.effector.Get());
  EXPECT_TRUE(a == b);
  KivoTextAttrib c;
  c = b;
  EXPECT_TRUE(c == a);
  a.effector = ref_ptr<KivoTextSpriteEffector>();
  EXPECT_TRUE(c.effector);  // still held by the copies
  EXPECT_FALSE(c == a);
}

}  // namespace
