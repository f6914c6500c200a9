// Font-set descriptions: the tag language into a font attribute record, and registration with
// the font-set registry.
#include "engine/graphics/text/font_set_description.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"
#include "tests/support/engine_test.h"

namespace {

// Splits 0xRRGGBBAA by shifting. For example, C(0x000000C0) gives r = g = b = 0 and a = 0xC0.
KivoFontColor C(std::uint32_t rgba) {
  return {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
          static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba)};
}

KivoFontAttrib Defaults() {
  KivoFontAttrib a;
  a.Init();
  return a;
}

// Compares the whole record byte for byte, so a field the parser leaves unwritten still holds the
// 0xAB fill and fails the match.
bool Same(const KivoFontAttrib& a, const KivoFontAttrib& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
// The colour the <edge> and <shadow> cases expect when no colour is given.
constexpr std::uint32_t kShadow = 0x0000007F;

TEST(FontSetTest, DescriptionsGiveTheirRecords) {
  struct Case {
    const char* text;
    KivoFontAttrib want;
  };
  std::vector<Case> cases;
  // Each case starts from Defaults and applies only what its description should change, so an
  // empty edit means the record must equal the defaults.
  auto add = [&](const char* text, auto edit) {
    KivoFontAttrib a = Defaults();
    edit(a);
    cases.push_back({text, a});
  };
  // The flags trace: 0x2 comes from font's color2 (compare the 0x3 case below), 0x1000 from the
  // edge tag, and 0x1 is common to both, giving 0x1003. color=ffffffff leaves text1 exactly as the
  // defaults have it.
  add("<font color=ffffffff color2=c0c0ffff><edge size=2 color=000000c0>", [](KivoFontAttrib& a) {
    a.flags = 0x1003;
    a.text2 = C(0xC0C0FFFF);
    a.edgeSize = 2;
    a.edge1 = a.edge2 = C(0x000000C0);
  });
  // A bare tag gives exactly the defaults, flags included.
  add("<font>", [](KivoFontAttrib&) {});
  add("<font color2=ff0000ff>", [](KivoFontAttrib& a) {
    a.flags = 0x3;
    a.text2 = C(0xFF0000FF);
  });
  // The shadow tag adds 0x10, and both shadow colours fall back to kShadow.
  add("<shadow dx=2 dy=2>", [](KivoFontAttrib& a) {
    a.flags = 0x11;
    a.shadowX = a.shadowY = 2;
    a.shadow1 = a.shadow2 = C(kShadow);
  });
  add("<edge>", [](KivoFontAttrib& a) {
    a.flags = 0x1001;
    a.edge1 = a.edge2 = C(kShadow);
  });
  // Short colours are right-aligned: red 00, green FF, blue 80, alpha 00.
  add("<font color=ff8000>", [](KivoFontAttrib& a) { a.text1 = a.text2 = KivoFontColor{0x00, 0xFF, 0x80, 0x00}; });
  // dy=x does not read, so shadow2Y keeps its default. The tag adds 0x100, its color2 adds 0x200,
  // and its colours go to secondShadow1 and secondShadow2.
  add("<shadow2 dx=-2 dy=x color=ff0000ff color2=00ff00ff>", [](KivoFontAttrib& a) {
    a.flags = 0x301;
    a.shadow2X = -2;
    a.secondShadow1 = C(0xFF0000FF);
    a.secondShadow2 = C(0x00FF00FF);
  });
  // The "0x" prefix is accepted, and the right-aligned value 0x10 lands in alpha.
  add("<edge size=-3 color=0x10>", [](KivoFontAttrib& a) {  // kept as read; the maker bounds it
    a.flags = 0x1001;
    a.edgeSize = -3;
    a.edge1 = a.edge2 = C(0x10);
  });
  // A colour that does not read keeps its default; color2 then follows color.
  add("<font color=zz color2=>", [](KivoFontAttrib&) {});
  // The unreadable colour keeps kShadow. color2=ff, right-aligned, gives black with alpha 0xFF and
  // adds 0x20.
  add("<shadow color=junk color2=ff>", [](KivoFontAttrib& a) {
    a.flags = 0x31;
    a.shadow1 = C(kShadow);
    a.shadow2 = C(0xFF);
  });
  // A later tag of a name starts again from that tag's defaults; the flags carry over.
  add("<font color2=ff0000ff><font>", [](KivoFontAttrib&) {});
  // The second edge tag resets size and colours to edge defaults, so size 1 is lost and edge1 is
  // kShadow again. Its color2 adds 0x2000 to the carried 0x1000.
  add("<font color=ff0000ff><edge size=1><edge size=4 color2=ffffffff>", [](KivoFontAttrib& a) {
    a.flags = 0x3001;
    a.text1 = a.text2 = C(0xFF0000FF);
    a.edgeSize = 4;
    a.edge1 = C(kShadow);
    a.edge2 = C(kWhite);
  });
  // Tag names are exact and unknown tags are ignored.
  add("<Font color=000000ff><ruby x=1>", [](KivoFontAttrib&) {});
  // A dx past the int range saturates at 2147483647.
  add("<shadow dx=99999999999>", [](KivoFontAttrib& a) {
    a.flags = 0x11;
    a.shadowX = 2147483647;
    a.shadow1 = a.shadow2 = C(kShadow);
  });

  for (const Case& c : cases) {
    KivoFontAttrib got;
    // Prefilled with 0xAB so that unwritten bytes cannot match the expected record by chance.
    std::memset(static_cast<void*>(&got), 0xAB, sizeof got);
    ASSERT_TRUE(ParseFontSetDescription(c.text, &got)) << c.text;
    EXPECT_TRUE(Same(got, c.want)) << c.text << ": flags " << std::hex << got.flags;
  }
}

TEST(FontSetTest, NoWellFormedTagIsRejectedWithTheRecordUntouched) {
  // None of these has a complete tag covering the whole text; "<font> x" has trailing text and the
  // last ends mid-escape. After a failure every byte must still be 0xAB.
  for (const char* text : {"", "   ", "font color=ff", "<font> x", "<font color=1\\", static_cast<const char*>(nullptr)}) {
    KivoFontAttrib got;
    std::memset(static_cast<void*>(&got), 0xAB, sizeof got);
    EXPECT_FALSE(ParseFontSetDescription(text, &got)) << (text ? text : "null");
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&got);
    for (std::size_t i = 0; i < sizeof got; ++i) ASSERT_EQ(bytes[i], 0xAB) << (text ? text : "null");
  }
}

// Each text in a heap block of its exact size, so a read past its NUL is caught by the address
// sanitizer.
std::unique_ptr<char[]> Exact(const std::string& text) {
  auto block = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(block.get(), text.c_str(), text.size() + 1);
  return block;
}

TEST(FontSetTest, HostileDescriptionsEndWithADefinedAnswer) {
  const std::string mib(1 << 20, 'f');
  const std::string digits(10000, '9');
  struct Case {
    std::string text;
    bool parsed;
    std::function<bool(const KivoFontAttrib&)> check;
  };
  // Over-long colours still give 0x99 in the checked channels, and the 10000-digit negative dx
  // saturates at INT32_MIN; the cases without ">" must fail.
  const Case cases[] = {
      {"<font color=" + mib, false, nullptr},  // a 1 MiB line without ">"
      {"<font color='" + mib, false, nullptr},
      {"<font color=\\", false, nullptr},   // a lone backslash at the end
      {"<font>\x83", false, nullptr},         // an unpaired lead byte outside a tag
      {"<font color=\x83", false, nullptr},   // and inside a value at the end
      {"<\x83", false, nullptr},
      {"<font color=" + digits + ">", true, [](const KivoFontAttrib& a) { return a.text1.r == 0x99 && a.text1.a == 0x99; }},
      {"<shadow dx=-" + digits + ">", true, [](const KivoFontAttrib& a) { return a.shadowX == INT32_MIN; }},
      {"<font color=" + mib + ">", true, [](const KivoFontAttrib& a) { return a.text1.r == 0xFF && a.flags == 1; }},
  };
  for (const Case& c : cases) {
    const auto text = Exact(c.text);
    KivoFontAttrib got;
    // The answer must match even for texts that end in the middle of a tag, an escape or a lead
    // byte.
    ASSERT_EQ(ParseFontSetDescription(text.get(), &got), c.parsed) << c.text.substr(0, 24);
    if (c.check) {
      EXPECT_TRUE(c.check(got)) << c.text.substr(0, 24);
    }
  }
}

// Records every registration it is asked for.
class RecordingRegistry final : public KivoRefObject<IKFontMaker> {
 public:
  // The record is copied by value, so it outlives the caller's pointer.
  struct Call {
    GUID id;
    IKFont* font;
    KivoFontAttrib attrib;
  };
  std::vector<Call> calls;
  HRESULT answer = S_OK;

  // Records the call and returns whatever answer holds; the other methods answer E_FAIL or 0.
  HRESULT RegisterFontSet(const GUID* id, IKFont* font, const KivoFontAttrib* attrib) override {
    calls.push_back({*id, font, *attrib});
    return answer;
  }
  HRESULT UnregisterFontSet(const GUID*) override { return E_FAIL; }
  HRESULT GetFontSet(const GUID*, IKFont**, KivoFontAttrib*) override { return E_FAIL; }
  HRESULT ClearCache() override { return E_FAIL; }
  HRESULT SetCacheLimit(std::uint32_t) override { return E_FAIL; }
  std::uint32_t GetCacheLimit() override { return 0; }
  HRESULT MakeGlyph(std::uint32_t, IKFont*, const KivoFontAttrib*, IKBg**, KivoRect*, GlyphMetrics*) override {
    return E_FAIL;
  }
  HRESULT GetFont(std::uint32_t, const GUID*, IKBg**, KivoRect*, GlyphMetrics*) override { return E_FAIL; }
  HRESULT ComposeGlyph(IKBg*, const KivoFontAttrib*, IKBg**, KivoRect*) override { return E_FAIL; }
  HRESULT GetComposedBox(const std::int32_t*, const KivoFontAttrib*, KivoRect*) override { return E_FAIL; }
};

class FontSetRegistryTest : public EngineTest {
 protected:
  // Without this call no registry is published, which the last test relies on.
  void Publish() { GetInterfaceMng()->SetInstance(kivo_id::IID_FontSetRegistry, registry_.Get()); }
  ref_ptr<RecordingRegistry> registry_{new RecordingRegistry};
  const GUID id_ = MakeGuid("{0B7D44A1-6C2E-4F63-9A57-2D8E1F0C3B94}");
  // Only passed through, never called.
  IKFont* const font_ = reinterpret_cast<IKFont*>(0x1000);
};

TEST_F(FontSetRegistryTest, RegistryReceivesTheParsedRecord) {
  Publish();
  registry_->answer = E_FAIL;  // the registry's answer is not passed on
  // The font pointer is only passed through, as is the null at the second call.
  EXPECT_EQ(RegisterFontSet(&id_, font_, "<font color2=c0c0ffff><edge size=2 color=000000c0>"), S_OK);
  ASSERT_EQ(registry_->calls.size(), 1u);
  const RecordingRegistry::Call& call = registry_->calls[0];
  EXPECT_EQ(call.id, id_);
  EXPECT_EQ(call.font, font_);
  EXPECT_EQ(call.attrib.flags, 0x1003u);
  EXPECT_EQ(call.attrib.edgeSize, 2);
  EXPECT_EQ(call.attrib.text2.b, 0xFF);
  EXPECT_EQ(call.attrib.edge1.a, 0xC0);

  EXPECT_EQ(RegisterFontSet(&id_, nullptr, "<font>"), S_OK);
  ASSERT_EQ(registry_->calls.size(), 2u);
  EXPECT_EQ(registry_->calls[1].font, nullptr);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(FontSetRegistryTest, NothingReachesTheRegistryWithoutATag) {
  Publish();
  for (const char* text : {"", "text", "<>", static_cast<const char*>(nullptr)})
    EXPECT_EQ(RegisterFontSet(&id_, font_, text), E_FAIL) << (text ? text : "null");
  EXPECT_TRUE(registry_->calls.empty());
  EXPECT_TRUE(boxes_.empty());  // outside data: no box
}

TEST_F(FontSetRegistryTest, WithoutARegistryOrAnIdNothingIsRegistered) {
  // Neither a missing registry nor a null id reaches the registry; each call raises one box, so
  // boxes_ holds 2.
  EXPECT_EQ(RegisterFontSet(&id_, font_, "<font>"), E_FAIL);
  EXPECT_EQ(RegisterFontSet(nullptr, font_, "<font>"), E_FAIL);
  EXPECT_EQ(boxes_.size(), 2u);  // both are the caller's faults
  EXPECT_TRUE(registry_->calls.empty());
}

}  // namespace
