// Glyphs at 24 pixels: our font object (the IPA face drawn 4x larger in 1 bit and box-filtered
// down) beside FreeType's own anti-aliased rendering of the same characters from the same file,
// and a full 24-pixel ".ft" file loaded and its glyphs fetched.
#include <benchmark/benchmark.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/data/mem_stream.h"
#include "engine/engine_classes.h"
#include "engine/interfaces/buffer.h"
#include "engine/interfaces/font.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/text_codec.h"

namespace {

// A page of typical scenario text: kana, common kanji, punctuation and a little ASCII.
const char8_t kSample[] =
    u8"「今日はいい天気ですね。」少女はそう言って、窓の外を見た。遠くの山に雪が残っている。"
    u8"私たちは駅まで歩くことにした。道の両側には桜の木が並び、花びらが風に舞っていた。"
    u8"アイテムを手に入れた！ Save/Load 123 ABC xyz";

// Decodes the UTF-8 sample into code points by hand and assumes the sample is well-formed. The
// lead byte gives the count of continuation bytes and `0x3F >> extra` keeps its payload bits; for
// example 「 is E3 80 8C, so 3, then 3<<6|0x00 = 0xC0, then 0xC0<<6|0x0C = 0x300C.
std::vector<std::uint32_t> Scalars() {
  std::vector<std::uint32_t> out;
  const auto* p = reinterpret_cast<const unsigned char*>(kSample);
  while (*p) {
    std::uint32_t c = *p;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    c &= extra ? (0x3F >> extra) : 0x7F;
    ++p;
    while (extra-- > 0) c = c << 6 | (*p++ & 0x3F);
    out.push_back(c);
  }
  return out;
}

// Packs each CP932 character into one code: a lead byte (0x81–0x9F or 0xE0–0xFC) is joined with
// the byte after it as lead<<8|trail, so 82 A0 becomes 0x82A0; any other byte, or a lead byte at
// the very end, stays alone.
std::vector<std::uint32_t> Cp932Codes() {
  const std::string text = plat::Utf8ToCp932(reinterpret_cast<const char*>(kSample));
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    out.push_back(lead && i + 1 < text.size() ? (b << 8 | static_cast<unsigned char>(text[++i])) : b);
  }
  return out;
}

// The engine scope is made on the first call and never destroyed, so every benchmark in this
// binary shares one; each calls this before it creates engine objects.
EngineScope& Engine() {
  static auto* scope = new EngineScope(&RegisterEngineClasses);
  return *scope;
}

// Engine() comes first so the class registry exists before KivoCreate.
ref_ptr<IKFont> Font24() {
  Engine();
  ref_ptr<IKFont> font = KivoCreate<IKFont>(kivo_id::CLSID_KivoFont);
  font->Create(24, "ＭＳ Ｐゴシック", 4);
  return font;
}

// The byte total feeds DoNotOptimize so the fetches cannot be dropped. A negative result skips the
// code, while a successful fetch hands back a buffer this loop must Release. Items are iterations
// × codes, failed codes included.
void FetchAll(benchmark::State& state, IKFont* font, const std::vector<std::uint32_t>& codes) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (std::uint32_t code : codes) {
      IKBuffer* alpha = nullptr;
      GlyphMetrics m{};
      if (font->GetGlyphAlpha(code, &alpha, &m) >= 0) {
        bytes += alpha->GetSize();
        alpha->Release();
      }
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * codes.size()));
}

void BM_KivoFont24k4(benchmark::State& state) {
  ref_ptr<IKFont> font = Font24();
  // The codes are converted before FetchAll starts its loop, so the conversion is not timed.
  FetchAll(state, font.Get(), Cp932Codes());
}
BENCHMARK(BM_KivoFont24k4);

// FreeType at the em size our 24-pixel cell gives, 8-bit anti-aliased, with the bitmap copied
// out as ours is.
void BM_FreeTypeAntiAliased24(benchmark::State& state) {
  FcInit();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAPGothic:lang=ja"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  // Without a matching installed file the case is reported as skipped, not as a failure.
  if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
    state.SkipWithError("IPAPGothic not installed");
    return;
  }
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Face(lib, reinterpret_cast<const char*>(file), 0, &face);
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // Sizes the em so that ascent plus descent fills 24 pixels. For example, 1000 units per em with
  // a 1250-unit cell gives 1000*24/1250 = 19.2, which rounds to 19 px.
  const double cell = os2 ? os2->usWinAscent + os2->usWinDescent : face->height;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(face->units_per_EM * 24 / cell)));
  const std::vector<std::uint32_t> scalars = Scalars();
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    for (std::uint32_t c : scalars) {
      // A character that fails to load is skipped but still counted in the items.
      if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
      const FT_Bitmap& bm = face->glyph->bitmap;
      // The bitmap is copied row by row because its pitch may be wider than its width; `out` is
      // resized for each glyph.
      out.resize(std::size_t(bm.width) * bm.rows);
      for (unsigned y = 0; y < bm.rows; ++y)
        std::copy(bm.buffer + y * bm.pitch, bm.buffer + y * bm.pitch + bm.width, out.begin() + y * bm.width);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * scalars.size()));
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  FcPatternDestroy(match);
  FcPatternDestroy(pattern);
}
BENCHMARK(BM_FreeTypeAntiAliased24);

// A full 24-pixel file, built once per run.
const std::vector<std::uint8_t>& FullFile() {
  // A static built once per process, outside any timing. A failed build yields an empty vector,
  // which BM_FontFileLoad24 checks. The temporary file is removed once read.
  static std::vector<std::uint8_t> bytes = [] {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "kivo_font_bench_24.ft";
    ref_ptr<IKFont> font = Font24();
    if (font->BuildFontFile(path.string().c_str(), 0) < 0) return std::vector<std::uint8_t>();
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return data;
  }();
  return bytes;
}

ref_ptr<IKFont> LoadFull() {
  // The bytes are static, so they outlive every stream and font made from them.
  std::vector<std::uint8_t>& bytes = const_cast<std::vector<std::uint8_t>&>(FullFile());
  ref_ptr<IKFont> font = KivoCreate<IKFont>(kivo_id::CLSID_KivoFont);
  ref_ptr<IKStream> stream(new KivoMemStream(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  // On a load failure an empty font is returned, which BM_FontFileGlyphs24 tests.
  if (font->LoadFontFile(stream.Get()) < 0) return ref_ptr<IKFont>();
  return font;
}

void BM_FontFileLoad24(benchmark::State& state) {
  Engine();
  if (FullFile().empty()) {
    state.SkipWithError("no font file could be built");
    return;
  }
  // Each iteration creates a font and loads it from memory; the file itself was built before the
  // loop.
  for (auto _ : state) benchmark::DoNotOptimize(LoadFull().Get());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FullFile().size()));
  state.counters["file_bytes"] = static_cast<double>(FullFile().size());
}
BENCHMARK(BM_FontFileLoad24)->Unit(benchmark::kMillisecond);

void BM_FontFileGlyphs24(benchmark::State& state) {
  Engine();
  // The font is loaded once outside the timed loop, so only the glyph fetches are measured.
  ref_ptr<IKFont> font = LoadFull();
  if (!font) {
    state.SkipWithError("no font file could be loaded");
    return;
  }
  FetchAll(state, font.Get(), Cp932Codes());
}
BENCHMARK(BM_FontFileGlyphs24);

}  // namespace

BENCHMARK_MAIN();
