// The font maker over registered override glyphs (no rasterizer): margins and placement of the
// layers, the gradient steps, the blend arithmetic, the soft-union edge mask and the glyph cache.
#include "engine/graphics/font/font_maker.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "engine/engine_classes.h"
#include "engine/graphics/font/glyph_compose.h"
#include "tests/graphics/font/font_fixture.h"

namespace {

// kA is the only code given a picture anywhere here, so kI stands for a code the font lacks.
constexpr std::uint32_t kA = 0x82A0;  // あ
constexpr std::uint32_t kI = 0x82A2;  // い
// Keys for registered font sets. They differ only in the last group; kSetB and kSetC appear only
// where a second or third distinct set is needed.
constexpr GUID kSetA = MakeGuid("{11111111-2222-3333-4444-555555555555}");
constexpr GUID kSetB = MakeGuid("{11111111-2222-3333-4444-666666666666}");
constexpr GUID kSetC = MakeGuid("{11111111-2222-3333-4444-777777777777}");

// Colours are red, green, blue, alpha. Drawn pixels read back as 0xAARRGGBB, so kRed at full
// coverage is 0xFFFF0000.
constexpr KivoFontColor kRed{255, 0, 0, 255};
constexpr KivoFontColor kGreen{0, 255, 0, 255};
constexpr KivoFontColor kBlue{0, 0, 255, 255};
constexpr KivoFontColor kWhite{255, 255, 255, 255};

// Starts from Init's defaults and sets only the flags. The bits the tests use are 0x1 text, 0x2 a
// second text colour for a gradient, 0x10 shadow, 0x100 second shadow and 0x1000 edge.
KivoFontAttrib Attrib(std::uint32_t flags) {
  KivoFontAttrib a;
  a.Init();
  a.flags = flags;
  return a;
}

// Pixels are row-major with the picture's width as the stride, so (x, y) is element y * w + x.
std::uint32_t Pixel(IKBg* bg, int x, int y) {
  std::int32_t w = 0, h = 0;
  bg->GetSize(&w, &h);
  return bg->GetPixels()[y * w + x];
}

// A stand-in interface cache over a plain map that counts its additions and can refuse them.
struct CacheLog {
  int adds = 0;
  bool failAdd = false;
};
CacheLog g_cacheLog;

// Stands in for the interface cache class. Entries never expire, and the limit is only stored.
class StandInCache final : public KivoRefObject<IKIfCash2> {
 public:
  HRESULT ClearAndSetLimit(std::uint32_t limit) override {
    entries_.clear();
    limit_ = limit;
    return S_OK;
  }
  HRESULT Reset() override { return Clear(); }
  HRESULT SetLimit(std::uint32_t limit) override {
    limit_ = limit;
    return S_OK;
  }
  HRESULT Clear() override { return ClearAndSetLimit(0); }
  // Every add the maker makes is expected to carry size 1 and tag 5. When failAdd is set, the add
  // is counted but refused, and nothing is stored.
  HRESULT Add(std::uint32_t key, IUnknown* object, std::uint32_t size, std::int32_t tag) override {
    ++g_cacheLog.adds;
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(tag, 5);
    if (g_cacheLog.failAdd) return E_FAIL;
    // A later add under the same key replaces the stored object.
    entries_[key].Assign(object);
    return S_OK;
  }
  HRESULT Get(std::uint32_t key, IUnknown** out) override {
    auto it = entries_.find(key);
    if (it == entries_.end()) return E_FAIL;
    it->second.CopyTo(out);
    return S_OK;
  }
  HRESULT Remove(std::uint32_t key) override {
    entries_.erase(key);
    return S_OK;
  }
  HRESULT Trim() override { return S_OK; }
  // All four counters are reported as zero.
  HRESULT GetStats(std::uint32_t stats[4]) override {
    stats[0] = stats[1] = stats[2] = stats[3] = 0;
    return S_OK;
  }
  bool Contains(std::uint32_t key) override { return entries_.count(key) != 0; }
  std::uint32_t GetLimit() override { return limit_; }
  HRESULT SetMonitor(IKIfCashMonitor*) override { return S_OK; }

 private:
  std::map<std::uint32_t, ref_ptr<IUnknown>> entries_;
  std::uint32_t limit_ = 0;
};

class NoObjectFactory final : public KivoPlainRefObject<IKFactory> {
 public:
  // Yields no object, so creating the cache class fails.
  IUnknown* Create() override { return nullptr; }
};

// The first registration of a class id wins, so these go in before the engine's own.
HRESULT WithStandInCache(IKInterfaceMng* mng) {
  KivoRegisterClass<StandInCache>(mng, kivo_id::CLSID_KivoIfCash2);
  return RegisterEngineClasses(mng);
}
HRESULT WithoutCache(IKInterfaceMng* mng) {
  // Same order as above, so the cache class id resolves to a factory that makes nothing.
  mng->RegisterFactory(kivo_id::CLSID_KivoIfCash2, new NoObjectFactory());
  return RegisterEngineClasses(mng);
}

class FontMakerTest : public FakeFontTest {
 protected:
  // The running engine ends first so that the new scope can start with the given registrar. The
  // picture classes are then registered again in the new engine, and the cache log is zeroed.
  void Restart(EngineClassRegistrar registrar) {
    EndEngine();
    scope_ = std::make_unique<EngineScope>(registrar);
    RegisterBlitCoreClasses(GetInterfaceMng());
    g_cacheLog = CacheLog{};
  }
  ref_ptr<IKFontMaker> NewMaker() { return KivoCreate<IKFontMaker>(kivo_id::CLSID_KivoFontMaker); }
  // A font whose code draws the given picture.
  ref_ptr<IKFont> FontWith(std::uint32_t code, IKBg* picture) {
    ref_ptr<IKFont> font = NewFont();
    font->SetGlyphImage(code, picture, nullptr);
    return font;
  }
  // Requests the image only. Ownership of the returned picture passes to the ref_ptr, and a failed
  // call yields an empty one.
  ref_ptr<IKBg> GetFont(IKFontMaker* maker, std::uint32_t code, const GUID& set, HRESULT* hr = nullptr) {
    IKBg* raw = nullptr;
    const HRESULT r = maker->GetFont(code, &set, &raw, nullptr, nullptr);
    if (hr) *hr = r;
    return ref_ptr<IKBg>::Adopt(raw);
  }
};

TEST_F(FontMakerTest, MarginsPlaceEveryLayerAndBoxMatchesComposition) {
  struct Case {
    const char* name;
    KivoFontAttrib attrib;
    std::int32_t w, h;          // composed size for a 1 x 1 glyph
    KivoRect box;               // the glyph's cell
    std::int32_t boxRight, boxBottom;  // GetComposedBox's right and bottom
  };
  KivoFontAttrib edgeShadow = Attrib(0x1011);
  edgeShadow.edgeSize = 2;
  edgeShadow.shadowX = edgeShadow.shadowY = 3;
  KivoFontAttrib second = Attrib(0x101);
  second.shadow2X = -2;
  KivoFontAttrib wild = Attrib(0x1111);
  wild.edgeSize = -7;
  wild.shadowX = INT_MIN;
  wild.shadow2Y = INT_MAX;
  KivoFontAttrib huge = Attrib(0x1001);
  huge.edgeSize = 1 << 30;
  // Worked sizes for a 1 x 1 glyph: edge 2 adds 2 on every side (5 x 5), and shadow (3, 3) adds 3
  // on the right and below (8 x 8), with the cell at (2, 2). Shadow2X -2 adds 2 on the left.
  // INT_MIN and INT_MAX offsets clamp to 256, giving 257, and a negative edge adds nothing. An
  // edge of 1 << 30 clamps to 64, so the size is 1 + 2 * 64 = 129.
  const Case cases[] = {
      {"text only", Attrib(0x1), 1, 1, {0, 0, 1, 1}, 1, 1},
      {"edge 2, shadow 3,3", edgeShadow, 8, 8, {2, 2, 3, 3}, 6, 6},
      {"second shadow -2,0", second, 3, 1, {2, 0, 3, 1}, 1, 1},
      {"offsets clamped, negative edge off", wild, 257, 257, {256, 0, 257, 1}, 1, 257},
      {"edge clamped", huge, 129, 129, {64, 64, 65, 65}, 65, 65},
  };
  ref_ptr<IKFontMaker> maker = NewMaker();
  ref_ptr<IKBg> glyph = Picture(1, 1, {255});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IKBg* raw = nullptr;
    KivoRect box{};
    ASSERT_EQ(maker->ComposeGlyph(glyph.Get(), &c.attrib, &raw, &box), S_OK);
    ref_ptr<IKBg> out = ref_ptr<IKBg>::Adopt(raw);
    std::int32_t w = 0, h = 0;
    out->GetSize(&w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(box.x0, c.box.x0);
    EXPECT_EQ(box.y0, c.box.y0);
    EXPECT_EQ(box.x1, c.box.x1);
    EXPECT_EQ(box.y1, c.box.y1);
    // GetComposedBox works from the glyph's size alone, and it must place the cell's top-left
    // where ComposeGlyph did.
    const std::int32_t size[2] = {1, 1};
    KivoRect composed{};
    ASSERT_EQ(maker->GetComposedBox(size, &c.attrib, &composed), S_OK);
    EXPECT_EQ(composed.x0, box.x0);
    EXPECT_EQ(composed.y0, box.y0);
    EXPECT_EQ(composed.x1, c.boxRight);
    EXPECT_EQ(composed.y1, c.boxBottom);
  }
}

TEST_F(FontMakerTest, LayersLandWhereTheMarginsPutThem) {
  ref_ptr<IKFontMaker> maker = NewMaker();
  ref_ptr<IKBg> glyph = Picture(1, 1, {255});
  {
    // Edge 2 and shadow (3, 3): the 5 x 5 edge at (0, 0), the shadow at (3, 3), text at (2, 2).
    KivoFontAttrib a = Attrib(0x1011);
    a.edgeSize = 2;
    a.shadowX = a.shadowY = 3;
    a.text1 = kWhite;
    a.edge1 = kRed;
    a.shadow1 = kBlue;
    IKBg* raw = nullptr;
    maker->ComposeGlyph(glyph.Get(), &a, &raw, nullptr);
    ref_ptr<IKBg> out = ref_ptr<IKBg>::Adopt(raw);
    EXPECT_EQ(Pixel(out.Get(), 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(out.Get(), 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(out.Get(), 4, 4), 0xFFFF0000u);  // edge over shadow
    EXPECT_EQ(Pixel(out.Get(), 5, 5), 0xFF0000FFu);
    EXPECT_EQ(Pixel(out.Get(), 7, 7), 0xFF0000FFu);
    // These opposite corners lie outside both the edge and the shadow, so they stay transparent.
    EXPECT_EQ(Pixel(out.Get(), 0, 7), 0u);
    EXPECT_EQ(Pixel(out.Get(), 7, 0), 0u);
  }
  {
    // Second shadow (-2, 0), no edge: shadow at (0, 0), text at (2, 0), nothing between.
    KivoFontAttrib a = Attrib(0x101);
    a.shadow2X = -2;
    a.text1 = kWhite;
    a.secondShadow1 = kGreen;
    IKBg* raw = nullptr;
    maker->ComposeGlyph(glyph.Get(), &a, &raw, nullptr);
    ref_ptr<IKBg> out = ref_ptr<IKBg>::Adopt(raw);
    EXPECT_EQ(Pixel(out.Get(), 0, 0), 0xFF00FF00u);
    EXPECT_EQ(Pixel(out.Get(), 1, 0), 0u);
    EXPECT_EQ(Pixel(out.Get(), 2, 0), 0xFFFFFFFFu);
  }
}

TEST_F(FontMakerTest, TwoColourTextStepsInSevenBitFixedPointAndStopsOneStepShort) {
  ref_ptr<IKFontMaker> maker = NewMaker();
  ref_ptr<IKBg> glyph = Picture(1, 16, std::vector<std::uint8_t>(16, 255));
  KivoFontAttrib a = Attrib(0x3);
  a.text1 = kRed;
  a.text2 = kBlue;
  IKBg* raw = nullptr;
  maker->ComposeGlyph(glyph.Get(), &a, &raw, nullptr);
  ref_ptr<IKBg> out = ref_ptr<IKBg>::Adopt(raw);
  // Step ((0 - 255) * 128) / 16 = -2040 for red and +2040 for blue.
  EXPECT_EQ(Pixel(out.Get(), 0, 0), 0xFFFF0000u);
  // Row 1: 255 * 128 - 2040 = 30600, and 30600 >> 7 = 239 (0xEF). Blue gets 2040 >> 7 = 15 (0x0F).
  EXPECT_EQ(Pixel(out.Get(), 0, 1), 0xFFEF000Fu);
  // Row 15 is 15 steps in: red is 32640 - 30600 = 2040, which gives 15, and blue gives 239. The
  // last row therefore never reaches pure blue.
  EXPECT_EQ(Pixel(out.Get(), 0, 15), 0xFF0F00EFu);

  // One colour (flags 0x1) ignores the second colour.
  a.flags = 0x1;
  maker->ComposeGlyph(glyph.Get(), &a, &raw, nullptr);
  out = ref_ptr<IKBg>::Adopt(raw);
  EXPECT_EQ(Pixel(out.Get(), 0, 15), 0xFFFF0000u);

  // A transparent colour draws nothing.
  a.text1 = KivoFontColor{255, 255, 255, 0};
  maker->ComposeGlyph(glyph.Get(), &a, &raw, nullptr);
  out = ref_ptr<IKBg>::Adopt(raw);
  EXPECT_EQ(Pixel(out.Get(), 0, 0), 0u);
}

TEST(GlyphComposeTest, BlendPixelIsSourceOverInEightBitFixedPoint) {
  struct Case {
    std::uint32_t dst;
    KivoFontColor colour;
    std::uint32_t coverage;
    std::uint32_t want;
  };
  // In case two, white at alpha 128 over opaque black gives 0x80 in each channel, with the result
  // fully opaque. The colour is not premultiplied, so onto a transparent pixel it keeps its full
  // channel values. Coverage 128 with alpha 255 gives a result alpha of 0x80.
  const Case cases[] = {
      {0x00000000, {255, 255, 255, 128}, 255, 0x80FFFFFF},  // onto transparent: the colour at 128
      {0xFF000000, {255, 255, 255, 128}, 255, 0xFF808080},  // onto opaque black: grey
      {0x00123456, {255, 255, 255, 0}, 255, 0x00123456},    // result alpha 0: untouched
      {0xFF102030, {255, 255, 255, 0}, 255, 0xFF102030},    // a transparent colour changes nothing
      {0x00000000, {0, 0, 255, 255}, 128, 0x800000FF},      // coverage scales the alpha
  };
  for (const Case& c : cases) EXPECT_EQ(glyph_compose::BlendPixel(c.dst, c.colour, c.coverage), c.want) << std::hex << c.dst;
}

TEST(GlyphComposeTest, SoftUnionFoldsTheWindowInRowOrder) {
  using glyph_compose::Mask;
  // Two half-covered pixels meet at 128 + (127 * 128 >> 8) = 191; a zero after full coverage
  // decays it to 254, a zero before it does not.
  struct Case {
    std::vector<std::uint8_t> alpha;
    std::vector<std::uint8_t> middleRow;  // mask row 1 of the 4 x 3 mask at e = 1
  };
  // Mask column x folds alpha columns x - 2 to x of the 3 x 3 window. A one-row glyph lies inside
  // the window of all three mask rows, so every row matches. With {128, 128}, column 1 folds 128
  // then 128 to 191, and column 3 sees only the second 128.
  const Case cases[] = {
      {{128, 128}, {128, 191, 191, 128}},
      {{255, 0}, {255, 254, 254, 0}},
      {{0, 255}, {0, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    Mask alpha;
    alpha.width = 2;
    alpha.height = 1;
    alpha.bytes = c.alpha;
    const Mask m = glyph_compose::SoftUnion(alpha, 1);
    ASSERT_EQ(m.width, 4);
    ASSERT_EQ(m.height, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(m.bytes[y * 4 + x], c.middleRow[x]) << x << "," << y;
  }
}

TEST_F(FontMakerTest, CachedGlyphsAreSharedUntilTheSetIsRegisteredAgain) {
  ref_ptr<IKFontMaker> maker = NewMaker();
  // The maker starts with a cache limit of 1000.
  EXPECT_EQ(maker->GetCacheLimit(), 1000u);
  ref_ptr<IKFont> font = FontWith(kA, Picture(2, 2, {255, 255, 255, 255}).Get());
  const KivoFontAttrib a = Attrib(0x1);
  ASSERT_EQ(maker->RegisterFontSet(&kSetA, font.Get(), &a), S_OK);

  ref_ptr<IKBg> first = GetFont(maker.Get(), kA, kSetA);
  ref_ptr<IKBg> again = GetFont(maker.Get(), kA, kSetA);
  ASSERT_TRUE(first);
  // A cache hit returns the very same picture object.
  EXPECT_EQ(first.Get(), again.Get());

  KivoRect box{};
  GlyphMetrics m{};
  // With no image requested, the call still fills the box and metrics. A 2 x 2 glyph with no edge
  // or shadow has advance 2, and its cell ends at x 2.
  ASSERT_EQ(maker->GetFont(kA, &kSetA, nullptr, &box, &m), S_OK);
  EXPECT_EQ(m.advance, 2);
  EXPECT_EQ(box.x1, 2);

  // Registering the set again, even with the same font and attributes, makes later requests
  // compose a new picture.
  maker->RegisterFontSet(&kSetA, font.Get(), &a);
  ref_ptr<IKBg> fresh = GetFont(maker.Get(), kA, kSetA);
  EXPECT_NE(fresh.Get(), first.Get());

  HRESULT hr = S_OK;
  GetFont(maker.Get(), kI, kSetA, &hr);
  EXPECT_EQ(hr, E_FAIL);  // a code the font lacks
  GetFont(maker.Get(), kA, kSetB, &hr);
  EXPECT_EQ(hr, E_FAIL);  // an unknown set
  // Once unregistered, the set is as unknown as kSetB.
  maker->UnregisterFontSet(&kSetA);
  GetFont(maker.Get(), kA, kSetA, &hr);
  EXPECT_EQ(hr, E_FAIL);
}

TEST_F(FontMakerTest, OnlyImageRequestsAreCachedAndARefusedAddIsAnError) {
  Restart(&WithStandInCache);
  ref_ptr<IKFontMaker> maker = NewMaker();
  ref_ptr<IKFont> font = FontWith(kA, Picture(1, 1, {255}).Get());
  const KivoFontAttrib a = Attrib(0x1);
  maker->RegisterFontSet(&kSetA, font.Get(), &a);

  GlyphMetrics m{};
  ASSERT_EQ(maker->GetFont(kA, &kSetA, nullptr, nullptr, &m), S_OK);
  // A metrics-only request never adds to the cache.
  EXPECT_EQ(g_cacheLog.adds, 0);
  GetFont(maker.Get(), kA, kSetA);
  GetFont(maker.Get(), kA, kSetA);
  // Two image requests add once, because the second is a hit.
  EXPECT_EQ(g_cacheLog.adds, 1);

  g_cacheLog.failAdd = true;
  // After re-registering, the next request composes and adds again. The refused add fails the
  // request, returns no picture and shows exactly one message box with the text checked below.
  maker->RegisterFontSet(&kSetA, font.Get(), &a);
  HRESULT hr = S_OK;
  ref_ptr<IKBg> none = GetFont(maker.Get(), kA, kSetA, &hr);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_FALSE(none);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "KivoFontMaker::GetFont キャッシュ登録エラー");
}

TEST_F(FontMakerTest, WithoutACacheClassEveryLookupMissesAfterOneMessage) {
  Restart(&WithoutCache);
  ref_ptr<IKFontMaker> maker = NewMaker();
  // Constructing the maker fails to create the cache and shows one message box.
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "KivoFontMaker::KivoFontMaker　インターフェイスキャッシュの構築失敗");
  ref_ptr<IKFont> font = FontWith(kA, Picture(1, 1, {255}).Get());
  const KivoFontAttrib a = Attrib(0x1);
  maker->RegisterFontSet(&kSetA, font.Get(), &a);
  ref_ptr<IKBg> first = GetFont(maker.Get(), kA, kSetA);
  ref_ptr<IKBg> second = GetFont(maker.Get(), kA, kSetA);
  ASSERT_TRUE(first && second);
  // With no cache, each request composes a fresh picture, and no further message appears.
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(FontMakerTest, SerialWrapClearsTheCacheAndKeepsSetsApart) {
  ref_ptr<IKFontMaker> maker = NewMaker();
  KivoFontAttrib red = Attrib(0x1);
  red.text1 = kRed;
  KivoFontAttrib green = Attrib(0x1);
  green.text1 = kGreen;
  ref_ptr<IKFont> font = FontWith(kA, Picture(1, 1, {255}).Get());
  maker->RegisterFontSet(&kSetA, font.Get(), &red);  // serial 0
  ref_ptr<IKBg> before = GetFont(maker.Get(), kA, kSetA);
  for (int i = 0; i < 65535; ++i) maker->RegisterFontSet(&kSetB, font.Get(), &red);  // the counter wraps
  ref_ptr<IKBg> after = GetFont(maker.Get(), kA, kSetA);
  // After the wrap the cache is cleared, so set A's glyph is composed again, and the limit
  // survives the clearing.
  EXPECT_NE(after.Get(), before.Get());
  EXPECT_EQ(maker->GetCacheLimit(), 1000u);

  // A set registered after the wrap never shares a serial with one from before it.
  maker->RegisterFontSet(&kSetC, font.Get(), &green);
  // If C's glyphs were cached under a serial equal to A's, one lookup would return the other set's
  // colour. C must draw green and A red.
  EXPECT_EQ(Pixel(GetFont(maker.Get(), kA, kSetC).Get(), 0, 0), 0xFF00FF00u);
  EXPECT_EQ(Pixel(GetFont(maker.Get(), kA, kSetA).Get(), 0, 0), 0xFFFF0000u);
}

TEST_F(FontMakerTest, MakeGlyphWithoutImageGivesTheBoxFromTheMetrics) {
  ref_ptr<IKFontMaker> maker = NewMaker();
  ref_ptr<IKFont> font = FontWith(kA, Picture(3, 2, std::vector<std::uint8_t>(6, 255)).Get());
  KivoFontAttrib a = Attrib(0x1001);
  a.edgeSize = 1;
  KivoRect box{};
  GlyphMetrics m{};
  // With no image, only the box and metrics come back. The 3 x 2 cell sits at (1, 1) behind the
  // one-pixel edge margin and ends at (4, 3).
  ASSERT_EQ(maker->MakeGlyph(kA, font.Get(), &a, nullptr, &box, &m), S_OK);
  EXPECT_EQ(m.advance, 3);
  EXPECT_EQ(box.x0, 1);
  EXPECT_EQ(box.y0, 1);
  EXPECT_EQ(box.x1, 4);
  EXPECT_EQ(box.y1, 3);
  // kI has no picture in this font.
  EXPECT_EQ(maker->MakeGlyph(kI, font.Get(), &a, nullptr, &box, &m), E_FAIL);

  KivoFontAttrib got{};
  ref_ptr<IKFont> back;
  IKFont* rawFont = nullptr;
  // An unregistered set answers E_FAIL. After registering, GetFontSet returns the same font object
  // and attributes whose edgeSize is 1.
  EXPECT_EQ(maker->GetFontSet(&kSetA, &rawFont, &got), E_FAIL);
  maker->RegisterFontSet(&kSetA, font.Get(), &a);
  ASSERT_EQ(maker->GetFontSet(&kSetA, &rawFont, &got), S_OK);
  back = ref_ptr<IKFont>::Adopt(rawFont);
  EXPECT_EQ(back.Get(), font.Get());
  EXPECT_EQ(got.edgeSize, 1);
}

}  // namespace
