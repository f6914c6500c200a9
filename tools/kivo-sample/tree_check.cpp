// The check and the contact sheet of kivo-sample: both read the made tree the way the game does,
// through the stream manager's aliases and the image manager.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/graphics/image/bg_info.h"
#include "engine/data/csv_read.h"
#include "engine/interfaces/alpha_map.h"
#include "engine/interfaces/bg_mng.h"
#include "engine/interfaces/font.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/stream_mng.h"
#include "engine/data/open_file_stream.h"
#include "engine/graphics/image/alpha_map.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/files.h"
#include "platform/png_file.h"
#include "platform/text_codec.h"
#include "tools/kivo-sample/canvas.h"
#include "tools/kivo-sample/manifest.h"
#include "tools/kivo-sample/sample_build.h"
#include "tools/kivo-sample/text_drawer.h"

namespace fs = std::filesystem;

namespace sample_gen {

namespace {

// True when s ends with tail; an empty tail always matches.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Only these four extensions go to the image manager; every other file is checked by its own rule.
bool IsPicture(const std::string& path) {
  return EndsWith(path, ".lyr") || EndsWith(path, ".png") || EndsWith(path, ".jpg") || EndsWith(path, ".bmp");
}

// Points the game's aliases at the tree's folders, or at its archives.
bool SetAliases(const fs::path& root, bool archives) {
  IKStreamMng* mng = GetStreamMng();
  if (!mng) return false;
  // The stream manager takes relative alias targets only, as the game's configuration gives them.
  std::error_code ec;
  // With root /w/out and current folder /w, data becomes "out/data". An error or an empty result
  // fails the whole run.
  const fs::path data = fs::relative(fs::absolute(root) / "data", fs::current_path(), ec);
  if (ec || data.empty()) return false;
  // The alias target for a name is the folder data/NAME, or data/NAME.arc in archive mode,
  // converted to CP932.
  auto target = [&](const char* name) {
    return plat::Utf8ToCp932((data / (archives ? std::string(name) + ".arc" : std::string(name))).string());
  };
  for (const char* name : {"pic", "se", "voice", "music"}) mng->SetAlias(name, target(name).c_str());
  // parts is the pic target with /parts/ appended, so in archive mode it points inside pic.arc.
  mng->SetAlias("parts", (target("pic") + "/parts/").c_str());
  // scenario points at the plain folder in both modes.
  mng->SetAlias("scenario", plat::Utf8ToCp932((data / "scenario").string()).c_str());
  return true;
}

// One manifest entry; a message on stderr for each miss.
bool CheckEntry(const ManifestEntry& e, const char* mode) {
  // The managers are handed the CP932 path, while messages keep the UTF-8 one.
  const std::string path = plat::Utf8ToCp932(e.path);
  auto miss = [&](const std::string& why) {
    std::fprintf(stderr, "MANIFEST.txt:%d: %s (%s): %s\n", e.line, e.path.c_str(), mode, why.c_str());
    return false;
  };
  if (IsPicture(e.path)) {
    IKBg* raw = nullptr;
    if (FAILED(GetBgMng()->LoadUncached(path.c_str(), &raw)) || !raw) return miss("the image manager cannot load it");
    const ref_ptr<IKBg> image = ref_ptr<IKBg>::Adopt(raw);
    // Only .lyr files must carry LyrInfo; other pictures may lack it.
    if (!image->GetInfoNode() || !image->GetInfoNode()->GetData("LyrInfo/num")) {
      if (EndsWith(e.path, ".lyr")) return miss("no LyrInfo");
    }
    ref_ptr<KivoBgInfo> info(new KivoBgInfo(image.Get()));
    // A cells value of 0 skips the cell check. Each listed layer must have at least the manifest's
    // count of instances.
    if (e.cells && info->GetCellCount() < e.cells)
      return miss(std::to_string(info->GetCellCount()) + " cells, at least " + std::to_string(e.cells) + " needed");
    for (const auto& [name, count] : e.layers) {
      const std::int32_t have = info->GetLayerCount(plat::Utf8ToCp932(name).c_str());
      if (have < count)
        return miss("layer " + name + " has " + std::to_string(have) + " instances, " + std::to_string(count) + " needed");
    }
    return true;
  }
  if (EndsWith(e.path, ".ft")) {
    ref_ptr<IKFont> font = KivoCreate<IKFont>(kivo_id::CLSID_KivoFont);
    // Fonts are checked by loading them, not by opening a stream.
    if (!font || FAILED(font->LoadFontFileFrom(path.c_str()))) return miss("not a loadable font");
    return true;
  }
  ref_ptr<IKStream> stream = OpenFileStream(path.c_str());
  if (!stream) return miss("missing");
  if (EndsWith(e.path, ".wav")) {
    char head[12] = {};
    // A WAV must be larger than its 44-byte header and begin with RIFF. Other files only need to
    // open, except .amap files, which must also parse.
    if (stream->GetSize() <= 44 || stream->Read(head, 12) != 12 || std::string(head, 4) != "RIFF")
      return miss("not a WAV file");
  } else if (EndsWith(e.path, ".amap")) {
    ref_ptr<KivoAlphaMap> map(new KivoAlphaMap());
    if (FAILED(map->Load(stream.Get()))) return miss("not an alpha map");
  }
  return true;
}

// The scene shows backgrounds and event pictures from the top left of the 800 x 600 screen: a
// smaller one leaves the rest of the scene black.
constexpr std::int32_t kScreenWidth = 800, kScreenHeight = 600;

// Every picture the background and event tables name must cover the screen. The tables are read
// as the game reads them; their absence is the manifest's to report.
int CheckScreenPictures(const char* mode) {
  // Counts misses instead of stopping, so every bad row is reported.
  int misses = 0;
  for (const char* table : {"scenario/_bg.csv", "scenario/_cg.csv"}) {
    KivoCsvRead csv;
    // A table that does not load or has no rows is skipped without a message.
    if (!csv.LoadFile(table) || csv.RowCount() < 1) continue;
    std::int32_t column = -1;
    // Row 0 is the header; if the name appears twice, the last matching column wins.
    for (std::int32_t c = 0; c < csv.GetCellCount(0); ++c)
      if (csv.GetString(c, 0) == "%filename%") column = c;
    if (column < 0) {
      std::fprintf(stderr, "%s:1: no %%filename%% column (%s)\n", table, mode);
      ++misses;
      continue;
    }
    // Data rows start at 1 and are reported as row + 1, a one-based line number. Empty names are
    // skipped.
    for (std::int32_t row = 1; row < csv.RowCount(); ++row) {
      const std::string name = csv.GetString(column, row);
      if (name.empty()) continue;
      const std::string path = "pic/" + name;
      auto miss = [&](const std::string& why) {
        std::fprintf(stderr, "%s:%d: %s (%s): %s\n", table, row + 1, plat::Cp932ToUtf8(path).c_str(), mode, why.c_str());
        ++misses;
      };
      IKBg* raw = nullptr;
      if (FAILED(GetBgMng()->LoadUncached(path.c_str(), &raw)) || !raw) {
        miss("the image manager cannot load it");
        continue;
      }
      const ref_ptr<IKBg> image = ref_ptr<IKBg>::Adopt(raw);
      std::int32_t w = 0, h = 0;
      image->GetSize(&w, &h);
      // Either dimension falling short counts, so 800 x 599 is a miss.
      if (w < kScreenWidth || h < kScreenHeight)
        miss(std::to_string(w) + " x " + std::to_string(h) + ", smaller than the " + std::to_string(kScreenWidth) +
             " x " + std::to_string(kScreenHeight) + " screen");
    }
  }
  return misses;
}

bool LoadManifest(const fs::path& root, std::vector<ManifestEntry>* entries) {
  std::string text, error;
  // The manifest is read up to 1 MiB.
  if (plat::ReadNativeFile((root / "MANIFEST.txt").string(), 1 << 20, &text) != plat::ReadResult::Ok) {
    std::fprintf(stderr, "kivo-sample: %s has no MANIFEST.txt\n", root.string().c_str());
    return false;
  }
  if (!ReadManifest(text, entries, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

// Runs the manifest check and the screen-size check twice, first against folders and then against
// archives, and adds up every miss. A tree passes only with no miss in either mode.
bool CheckTree(const std::string& rootText) {
  const fs::path root = fs::absolute(rootText);
  std::vector<ManifestEntry> entries;
  if (!LoadManifest(root, &entries) || !GetBgMng()) return false;
  int misses = 0;
  for (const bool archives : {false, true}) {
    if (!SetAliases(root, archives)) return false;
    // Each failed entry adds 1.
    for (const ManifestEntry& e : entries) misses += !CheckEntry(e, archives ? "archives" : "folders");
    misses += CheckScreenPictures(archives ? "archives" : "folders");
  }
  if (misses) std::fprintf(stderr, "kivo-sample: %d misses against the manifest and the picture tables\n", misses);
  return misses == 0;
}

// Lays every manifest picture out in rows of ten 150-pixel tiles, each with a 16-pixel label strip
// beneath it, and writes the sheet as a PNG. Pictures are loaded through the folder aliases only.
bool Sheet(const std::string& rootText, const std::string& png) {
  const fs::path root = fs::absolute(rootText);
  std::vector<ManifestEntry> entries;
  if (!LoadManifest(root, &entries) || !GetBgMng() || !SetAliases(root, false)) return false;
  std::vector<const ManifestEntry*> pictures;
  for (const ManifestEntry& e : entries)
    if (IsPicture(e.path)) pictures.push_back(&e);
  constexpr int kTile = 150, kLabel = 16, kColumns = 10;
  // Rounds up, so 23 pictures give 3 rows. An empty manifest still yields one row of canvas.
  const int rows = static_cast<int>((pictures.size() + kColumns - 1) / kColumns);
  Canvas sheet(kColumns * kTile, std::max(1, rows) * (kTile + kLabel));
  TextDrawer text;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const int tx = static_cast<int>(i % kColumns) * kTile, ty = static_cast<int>(i / kColumns) * (kTile + kLabel);
    // A checkerboard shows translucency.
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x)
        sheet.At(tx + x, ty + y) = ((x / 8 + y / 8) % 2) ? Rgba{0.55f, 0.55f, 0.6f, 1} : Rgba{0.75f, 0.75f, 0.8f, 1};
    IKBg* raw = nullptr;
    // A picture that does not load keeps its bare checkerboard tile and gets no label.
    if (FAILED(GetBgMng()->LoadUncached(plat::Utf8ToCp932(pictures[i]->path).c_str(), &raw)) || !raw) continue;
    const ref_ptr<IKBg> image = ref_ptr<IKBg>::Adopt(raw);
    std::int32_t w = 0, h = 0;
    image->GetSize(&w, &h);
    const std::uint32_t* const* src = image->GetRowTable();
    if (w < 1 || h < 1 || !src) continue;
    // Fits the picture into 146 pixels and never enlarges it; 600 x 800 gives scale 0.1825 and a
    // 109 x 146 image.
    const double scale = std::min(1.0, std::min(static_cast<double>(kTile - 4) / w, static_cast<double>(kTile - 4) / h));
    const int dw = std::max(1, static_cast<int>(w * scale)), dh = std::max(1, static_cast<int>(h * scale));
    const int ox = tx + (kTile - dw) / 2, oy = ty + (kTile - dh) / 2;
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x) {
        // Nearest-neighbour sampling, clamped to the last row and column.
        const std::uint32_t p = src[std::min(h - 1, static_cast<int>(y / scale))][std::min(w - 1, static_cast<int>(x / scale))];
        sheet.Over(ox + x, oy + y, FromRgbaWord((p << 8) | (p >> 24)), 1);
      }
    // Takes the file name after the last slash; a path without one is used whole, since npos + 1
    // is 0.
    const std::string name = pictures[i]->path.substr(pictures[i]->path.rfind('/') + 1);
    TextRequest r{reinterpret_cast<const char*>(u8"ＭＳ ゴシック"), 12, "<font color=e0e8ffff>", name, static_cast<float>(tx + 4),
                  static_cast<float>(ty + kTile + 2), 0};
    std::string why;
    // The result is ignored, so a label that cannot be drawn leaves its tile unlabelled. The clip
    // keeps the text inside its strip.
    text.Draw(r, {tx, ty + kTile, tx + kTile, ty + kTile + kLabel}, &sheet, &why);
  }
  const std::vector<std::uint32_t> argb = sheet.ToArgb();
  // The row stride is width * 4 bytes of ARGB words.
  if (!plat::WritePng(plat::Utf8ToCp932(png).c_str(), argb.data(), sheet.Width(), sheet.Height(), sheet.Width() * 4, false)) {
    std::fprintf(stderr, "kivo-sample: cannot write %s\n", png.c_str());
    return false;
  }
  return true;
}

}  // namespace sample_gen
