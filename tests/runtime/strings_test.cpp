/*
 * Unit tests for the engine's string, data-block, buffer, CPU-feature and Shift JIS helpers, each
 * checked only through their public calls. The CPU test replaces the probe with FakeProbe through
 * SetProbe and passes nullptr at the end, so tests that run later are back on the normal probe.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/interfaces/ids.h"
#include "engine/runtime/services/buffer.h"
#include "engine/runtime/services/cpuid.h"
#include "platform/sjis.h"
#include "engine/runtime/services/strings.h"
#include "tests/support/engine_test.h"

namespace {

TEST(KivoStringTest, SetLengthCapacities) {
  // Each pair is a length and the capacity expected after SetLength. The expected capacity is the
  // smallest power of two above length plus one: 3 needs 4 bytes with its NUL, so it gets 8. The
  // last case, {2, 4}, shows that a shorter length also shrinks the block.
  const std::pair<int, int> cases[] = {{0, 2}, {1, 4}, {2, 4}, {3, 8}, {7, 16}, {9, 16}, {15, 32}, {2, 4}};
  KivoString s;
  for (auto [n, cap] : cases) {
    s.SetLength(n);
    EXPECT_EQ(s.Capacity(), cap) << n;
    EXPECT_EQ(s.Length(), n);
    // The byte right after the new length must be NUL, whether the string grew or shrank.
    EXPECT_EQ(s.Data()[n], '\0');
  }
}

TEST(KivoStringTest, ConcatenationAndCopy) {
  KivoString a("module");
  // operator+ returns a new string, so a must keep its old text.
  KivoString b = a + "/x.dll";
  EXPECT_STREQ(b.c_str(), "module/x.dll");
  EXPECT_STREQ(a.c_str(), "module");
  KivoString c;
  c = b;
  EXPECT_STREQ(c.c_str(), "module/x.dll");
  // Length counts bytes: "module/x.dll" is 12.
  EXPECT_EQ(c.Length(), 12);
}

TEST(KivoStringTest, EnsureTrailingSeparator) {
  const std::pair<const char*, const char*> cases[] = {
      {"dir", "dir\\"}, {"dir/", "dir/"}, {"dir\\", "dir\\"}, {"", ""},
      // "ソ" ends in the byte 0x5C but is one character, not a separator.
      {"データ\\ソ", "データ\\ソ\\"},
  };
  // A separator is added only when the last character is neither '/' nor '\'. An empty string
  // stays empty, and the last case needs a scan that steps over whole Shift JIS characters.
  for (auto [in, out] : cases) {
    KivoString s(in);
    EnsureTrailingSeparator(s);
    EXPECT_STREQ(s.c_str(), out) << in;
  }
}

TEST(StringFunctionsTest, TrimAndFormat) {
  // The cases show that space, tab, CR, LF and form feed are trimmed from both ends, but vertical
  // tab is kept.
  EXPECT_EQ(TrimString(" \t abc \r\n"), "abc");
  EXPECT_EQ(TrimString("\vabc\v"), "\vabc\v");
  EXPECT_EQ(TrimString(" \t\r\n\f"), "");
  // The whole output must be kept: 5000 bytes plus the two angle brackets gives 5002, with no NUL
  // inside.
  const std::string big(5000, 'q');
  const std::string f = FormatString("<%s>", big.c_str());
  EXPECT_EQ(f.size(), 5002u);
  EXPECT_EQ(f.find('\0'), std::string::npos);
  EXPECT_EQ(FormatString("%d-%s", 7, "x"), "7-x");
}

TEST(KivoDataTest, ResizeKeepsPrefixAndAssignCopies) {
  KivoData d;
  d.Alloc(4);
  std::memcpy(d.Data(), "abcd", 4);
  // Resize to 8 keeps the first 4 bytes written after Alloc(4).
  d.Resize(8);
  EXPECT_EQ(d.Capacity(), 8);
  EXPECT_EQ(std::memcmp(d.Data(), "abcd", 4), 0);
  KivoData e;
  // Assign returns the size it copied, which is the source's 8-byte capacity.
  EXPECT_EQ(e.Assign(d), 8);
  EXPECT_EQ(std::memcmp(e.Data(), "abcd", 4), 0);
  // Clear frees the block, leaving a null pointer and zero capacity.
  d.Clear();
  EXPECT_EQ(d.Data(), nullptr);
  EXPECT_EQ(d.Capacity(), 0);
}

// Alloc and Resize change the block, never the string's length.
TEST(KivoDataTest, AllocAndResizeKeepTheLength) {
  KivoString s("abc");
  ASSERT_EQ(s.Length(), 3);
  // Resize changes the block but not Length; the text "abc" survives the grow.
  s.Resize(32);
  EXPECT_EQ(s.Length(), 3);
  EXPECT_EQ(s.Capacity(), 32);
  EXPECT_STREQ(s.c_str(), "abc");
  s.Alloc(16);
  EXPECT_EQ(s.Length(), 3);
  EXPECT_EQ(s.Capacity(), 16);
  // Resize(0) drops the block, so Data is null, yet Length still reports 3.
  s.Resize(0);
  EXPECT_EQ(s.Length(), 3);
  EXPECT_EQ(s.Data(), nullptr);
}

// A format the formatter refuses (here a wide character the C locale cannot write) gives an
// empty string, not a partial text or a failed allocation.
TEST(StringFunctionsTest, RejectedFormatGivesEmpty) {
  const wchar_t wide[] = {static_cast<wchar_t>(0x3042), 0};
  // The C library must itself refuse this format; otherwise the check below would prove nothing.
  ASSERT_LT(std::snprintf(nullptr, 0, "x%lsy", wide), 0);
  EXPECT_EQ(FormatString("x%lsy", wide), "");
  // A valid format whose output is empty also gives "".
  EXPECT_EQ(FormatString("%s", ""), "");
}

// Derived from EngineTest so that KivoCreate can build objects by class id.
class BufferTest : public EngineTest {};

TEST_F(BufferTest, CreatedByClassIdAndResized) {
  ref_ptr<IKBuffer> b = KivoCreate<IKBuffer>(kivo_id::CLSID_KivoBuffer);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetSize(), 0u);
  b->Alloc(4);
  std::memcpy(b->GetData(), "wxyz", 4);
  b->Resize(8);
  EXPECT_EQ(b->GetSize(), 8u);
  EXPECT_EQ(std::memcmp(b->GetData(), "wxyz", 4), 0);
  // Shrinking to 2 keeps the first two bytes.
  b->Resize(2);
  EXPECT_EQ(b->GetSize(), 2u);
  EXPECT_EQ(std::memcmp(b->GetData(), "wx", 2), 0);
  b->Free();
  EXPECT_EQ(b->GetData(), nullptr);
}

int g_probes = 0;
std::uint32_t g_edx = 0;
bool g_has = true;
// Counts its calls and reports g_edx and g_has, so each case decides what the CPU seems to offer.
bool FakeProbe(std::uint32_t* edx) {
  ++g_probes;
  *edx = g_edx;
  return g_has;
}

TEST(KivoCPUIDTest, FeatureTableAndSingleProbe) {
  struct Case {
    bool has;
    std::uint32_t edx;
    int features;
  };
  // Each case gives what the probe reports and the value GetFeatures must return. For example,
  // bits 23 and 25 give 12, and adding bit 26 gives 28.
  const Case cases[] = {
      {false, 0, 1},
      {true, 0, 2},
      {true, 1u << 15, 3},
      {true, 1u << 23, 4},
      {true, (1u << 23) | (1u << 25), 12},
      {true, (1u << 23) | (1u << 26), 20},
      {true, (1u << 23) | (1u << 25) | (1u << 26), 28},
  };
  KivoCPUID* cpu = KivoCPUID::Instance();
  ASSERT_NE(cpu, nullptr);
  for (const Case& c : cases) {
    g_has = c.has;
    g_edx = c.edx;
    // SetProbe must drop the cached result, because each case expects exactly one probe call after
    // it.
    KivoCPUID::SetProbe(&FakeProbe);
    g_probes = 0;
    EXPECT_EQ(cpu->GetFeatures(), c.features);
    EXPECT_EQ(cpu->GetFeatures(), c.features);
    // The second GetFeatures uses the cached value without probing again.
    EXPECT_EQ(g_probes, 1);
  }
  KivoCPUID::SetProbe(nullptr);
}

TEST(SjisTest, SteppingFoldingAndSeparators) {
  const char* text = "aソb";
  // An ASCII byte steps 1 and "ソ" steps 2, because the literal is two Shift JIS bytes.
  EXPECT_EQ(sjis::Next(text), text + 1);
  EXPECT_EQ(sjis::Next(text + 1), text + 3);
  const char lone[] = {'\x83', '\0'};
  EXPECT_EQ(sjis::Next(lone), lone + 1);  // a lead byte before NUL never skips the NUL
  EXPECT_TRUE(sjis::EqualsNoCase("Module\\Blit.DLL", "module\\blit.dll"));
  // The trail byte of "ア" (83 41) is 'A' and must not be folded.
  EXPECT_FALSE(sjis::EqualsNoCase("ア", "\x83" "a"));
  EXPECT_EQ(sjis::ToLowerAscii("ABアC"), "abアc");
  const char* path = "dir\\ソ";
  // The separator is found at byte 3, right after "dir", and not in the trail byte of "ソ".
  EXPECT_EQ(sjis::LastSeparator(path), path + 3);
}

}  // namespace
