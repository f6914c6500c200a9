// The sample game's data as the build made it: the manifest check from folders and archives, the
// layout rules the screens rely on, the fonts, the sounds, kivo-sample refusing broken sources
// while keeping the old output, and config.cfg beside the program naming the data again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/image/bg_info.h"
#include "engine/interfaces/bg_mng.h"
#include "engine/interfaces/font.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/stream_mng.h"
#include "engine/runtime/object/accessors.h"
#include "modules/sound/wav_reader.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Standard error is merged into the returned text, so the tool's messages can be matched in the
// output, and code receives the exit status.
std::string Tool(const std::string& args, int* code) {
  return RunCommand(std::string(KIVO_SAMPLE_TOOL) + " " + args + " 2>&1", code);
}

class SampleDataTest : public EngineTest {
 protected:
  // Loads three modules from KIVO_MODULE_DIR, stopping SetUp at the first that does not return
  // S_OK. It then creates a background manager and registers it as the IID_BgMng instance, so
  // lookups through the interface manager return this object.
  void SetUp() override {
    EngineTest::SetUp();
    for (const char* m : {"/secure.dll", "/blitcore_v2.dll", "/loader.dll"})
      ASSERT_EQ(GetInterfaceMng()->LoadModule((std::string(KIVO_MODULE_DIR) + m).c_str()), S_OK) << m;
    bgMng_ = KivoCreate<IKBgMng>(kivo_id::CLSID_KivoBgMng);
    ASSERT_TRUE(bgMng_);
    GetInterfaceMng()->SetInstance(kivo_id::IID_BgMng, bgMng_.Get());
  }
  void TearDown() override {
    // The registration is cleared before the fixture releases its reference. The null check covers
    // an interface manager that no longer exists.
    if (IKInterfaceMng* mng = GetInterfaceMng()) mng->SetInstance(kivo_id::IID_BgMng, nullptr);
    bgMng_.Release();
    EngineTest::TearDown();
  }

  // The game's aliases over the tree's folders or archives (relative targets, as configured).
  void PointAliases(bool archives) {
    // A path relative to the working directory, matching the relative targets the game configures.
    // For example, with the working directory build and the tree at build/sample, data becomes
    // sample/data.
    const fs::path data = fs::relative(fs::path(KIVO_SAMPLE_TREE_DIR) / "data", fs::current_path());
    const std::string pic = (data / (archives ? "pic.arc" : "pic")).string();
    GetStreamMng()->SetAlias("pic", pic.c_str());
    // "parts" is the pic target plus "/parts/", so "parts/frame/x.lyr" and "pic/parts/frame/x.lyr"
    // name the same picture. In the archive pass this becomes a path inside pic.arc.
    GetStreamMng()->SetAlias("parts", (pic + "/parts/").c_str());
  }

  // raw starts null, so a load that fills nothing gives an empty pointer, and callers check that
  // with ASSERT_TRUE.
  ref_ptr<IKBg> Load(const std::string& path) {
    IKBg* raw = nullptr;
    bgMng_->LoadUncached(path.c_str(), &raw);
    return ref_ptr<IKBg>::Adopt(raw);
  }

  ref_ptr<IKBgMng> bgMng_;
};

TEST_F(SampleDataTest, CheckPassesOnTheFolderAndArchiveTrees) {
  int code = -1;
  const std::string out = Tool(std::string("check ") + KIVO_SAMPLE_TREE_DIR, &code);
  EXPECT_EQ(code, 0) << out;
}

// Edges start at -1, so when the layer is not found the rect still reads -1 throughout. Its width,
// -1 - -1, is then 0, which fails checks such as the thumbnail width of at least 136.
KivoRect Rect(KivoBgInfo* info, const char* layer, int i) {
  KivoRect r{-1, -1, -1, -1};
  info->GetLayerRect(layer, i, &r);
  return r;
}

TEST_F(SampleDataTest, PicturesKeepTheLayoutRulesOfTheirScreens) {
  using Rule = std::function<void(KivoBgInfo*)>;
  // Builds a rule that each named layer has at least count instances.
  auto layers = [](std::vector<const char*> names, int count) {
    return [names, count](KivoBgInfo* info) {
      for (const char* n : names) EXPECT_GE(info->GetLayerCount(n), count) << n;
    };
  };
  // Digit pictures need exactly ten cells, one for each digit.
  auto digits = [](KivoBgInfo* info) { EXPECT_EQ(info->GetCellCount(), 10); };
  const std::vector<std::pair<const char*, Rule>> cases = {
      {"pic/parts/frame/textframe.lyr", layers({"%namewin", "%rolewin", "%textwin", "%frame"}, 2)},
      {"parts/frame/textframe.lyr", layers({"%name", "%text", "%role", "%frame_pos", "%auto_sld"}, 1)},
      {"pic/parts/frame/tool_menu.lyr",
       [](KivoBgInfo* info) {
         EXPECT_GE(info->GetCellCount(), 7);
         EXPECT_GE(info->GetLayerCount("%parts"), 14);
       }},
      {"pic/parts/frame/tb_volume.lyr",
       [](KivoBgInfo* info) {
         // The bar layer is looked up by its plain name "bar". There must be exactly one, and none
         // under "%bar".
         EXPECT_GE(info->GetCellCount(), 6);
         EXPECT_EQ(info->GetLayerCount("bar"), 1);
         EXPECT_EQ(info->GetLayerCount("%bar"), 0);
       }},
      {"pic/parts/memory/memory.lyr", layers({"win"}, 1)},
      {"pic/parts/save/dig_l.lyr", digits},
      {"pic/parts/save/dig_s.lyr", digits},
      {"pic/parts/memory/digit.lyr", digits},
      {"pic/parts/frame/win_menu_base.lyr",
       [](KivoBgInfo* info) {
         EXPECT_GE(info->GetCellCount(), 5);
         KivoRect cell{};
         info->GetCellRect(0, &cell);
         // Only the first cell is measured: its height may be at most 60.
         EXPECT_LE(cell.y1 - cell.y0, 60);
       }},
      {"pic/parts/frame/rolewin.lyr",
       [](KivoBgInfo* info) {
         EXPECT_EQ(info->GetLayerCount("%role"), 7);
         KivoRect cell{};
         info->GetCellRect(0, &cell);
         EXPECT_LE(cell.x1 - cell.x0, 280);
       }},
      {"pic/parts/common/cmn_buttons.lyr",
       [](KivoBgInfo* info) {
         // Instance 4 is not required; 0 to 3, 5 and 6 must each have a rect.
         for (int k : {0, 1, 2, 3, 5, 6}) {
           KivoRect r{};
           EXPECT_EQ(info->GetLayerRect("%parts", k, &r), S_OK) << k;
         }
       }},
      {"pic/parts/config/cfg_window.lyr",
       [](KivoBgInfo* info) {
         KivoRect cell{};
         info->GetCellRect(0, &cell);
         const KivoRect t = Rect(info, "%text", 0);
         // The cell may exceed the text area by at most 100 across and 110 down. For example, a
         // 500-wide cell needs a text area at least 400 wide.
         EXPECT_LE((cell.x1 - cell.x0) - (t.x1 - t.x0), 100);
         EXPECT_LE((cell.y1 - cell.y0) - (t.y1 - t.y0), 110);
       }},
      {"pic/parts/save/save.lyr",
       [](KivoBgInfo* info) {
         const KivoRect list = Rect(info, "%list", 0), grid = Rect(info, "%grid", 0);
         // Five grid heights and two grid widths must fit within the list. For example, a 100-tall
         // grid needs a list at least 500 tall.
         EXPECT_LE(5 * (grid.y1 - grid.y0), list.y1 - list.y0);
         EXPECT_LE(2 * (grid.x1 - grid.x0), list.x1 - list.x0);
         EXPECT_EQ(info->GetLayerCount("%page"), 7);
       }},
      // The game stores 136 x 102 thumbnails; a smaller area shows only their top-left corner.
      {"pic/parts/save/data.lyr",
       [](KivoBgInfo* info) {
         const KivoRect thumb = Rect(info, "%thumb", 0);
         KivoRect cell{};
         info->GetCellRect(0, &cell);
         EXPECT_GE(thumb.x1 - thumb.x0, 136);
         EXPECT_GE(thumb.y1 - thumb.y0, 102);
         // y1 is compared with the cell's height, not its bottom edge, so the thumbnail rect is
         // measured from the cell's own top.
         EXPECT_LE(thumb.y1, cell.y1 - cell.y0);
       }},
  };
  // Every case runs twice, first over folders and then over archives. PointAliases repoints both
  // aliases before each pass.
  for (const bool archives : {false, true}) {
    PointAliases(archives);
    for (const auto& [path, rule] : cases) {
      SCOPED_TRACE(std::string(path) + (archives ? " (archive)" : " (folder)"));
      ref_ptr<IKBg> image = Load(path);
      // An ASSERT here ends the whole test, including the remaining cases and the archive pass.
      ASSERT_TRUE(image);
      ref_ptr<KivoBgInfo> info(new KivoBgInfo(image.Get()));
      rule(info.Get());
    }
  }
}

TEST_F(SampleDataTest, BothFontsLoadAndHoldThePageEndMark) {
  // Each font is loaded straight from its file path, not through an alias. GetGlyph must succeed
  // for code 0x81A5 in both fonts.
  for (const char* name : {"text.ft", "name.ft"}) {
    ref_ptr<IKFont> font = KivoCreate<IKFont>(kivo_id::CLSID_KivoFont);
    const std::string path = std::string(KIVO_SAMPLE_TREE_DIR) + "/data/pic/font/" + name;
    ASSERT_EQ(font->LoadFontFileFrom(path.c_str()), S_OK) << name;
    IKBg* glyph = nullptr;
    GlyphMetrics m{};
    EXPECT_EQ(font->GetGlyph(0x81A5, &glyph, &m), S_OK) << name;
    // The glyph is released only when GetGlyph filled the pointer.
    if (glyph) glyph->Release();
  }
}

// Each file's raw bytes are checked at the offsets of a 44-byte header, scanned for their peak,
// and then decoded by the sound module.
TEST_F(SampleDataTest, EveryWavDecodesThroughTheSoundModuleAndIsHeard) {
  int files = 0;
  for (const char* folder : {"se", "voice", "music"}) {
    std::vector<std::string> names;
    ASSERT_TRUE(plat::ListFilesUnder(std::string(KIVO_SAMPLE_TREE_DIR) + "/data/" + folder, &names));
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      std::string bytes;
      ASSERT_EQ(plat::ReadNativeFile(std::string(KIVO_SAMPLE_TREE_DIR) + "/data/" + folder + "/" + name, 1 << 26, &bytes),
                plat::ReadResult::Ok);
      const bool music = std::string(folder) == "music";
      // More than 44 bytes guarantees at least part of a sample after the header.
      ASSERT_GT(bytes.size(), 44u);
      // Byte 22 is the low byte of the channel count: music is stereo, the other folders mono.
      EXPECT_EQ(static_cast<unsigned char>(bytes[22]), music ? 2 : 1);
      // Bytes 24 and 25 form the low half of the little-endian sample rate. Both 44100 (0xAC44)
      // and 22050 fit in 16 bits, so the upper bytes are not read.
      EXPECT_EQ(static_cast<unsigned char>(bytes[24]) | static_cast<unsigned char>(bytes[25]) << 8, music ? 44100 : 22050);
      int peak = 0;
      // Samples are read as 16-bit little-endian pairs from offset 44. The loop condition i + 1 <
      // size skips a trailing odd byte. For example, the bytes 0x00 0x80 give -32768, whose
      // absolute value is 32768.
      for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
        peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(
                                  static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8))));
      EXPECT_GT(peak, 3000);
      // 32768 × 0.708 ≈ 23198, so the peak may reach -3 dBFS but no higher.
      EXPECT_LE(peak, 23198);  // -3 dBFS
      sound::PcmClip clip;
      // DecodeWav returns nullptr when decoding succeeds.
      EXPECT_EQ(sound::DecodeWav(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &clip), nullptr);
      EXPECT_GT(clip.Frames(), 0u);
      // A decoded sample above 1000 shows the decoder's output is not silent.
      EXPECT_TRUE(std::any_of(clip.samples.begin(), clip.samples.end(), [](std::int16_t s) { return std::abs(s) > 1000; }));
      ++files;
    }
  }
  // Requiring at least ten files keeps empty folder listings from passing.
  EXPECT_GE(files, 10);
}

// A small sample folder with one source file.
fs::path SmallSample(const fs::path& dir, const std::string& file, const std::string& text) {
  const fs::path sample = dir / "sample";
  // Creating the file's parent folders lets nested paths such as pictures/pic/a.lyr.pic be
  // written.
  fs::create_directories((sample / file).parent_path());
  WriteWholeFile(sample / file, text);
  // Every sample gets an empty MANIFEST.txt and an empty pictures/templates folder beside its one
  // file.
  WriteWholeFile(sample / "MANIFEST.txt", "");
  fs::create_directories(sample / "pictures" / "templates");
  return sample;
}

TEST(SampleToolTest, BrokenSourcesStopWithFileLineReasonAndKeepTheOldData) {
  const std::string tofu = reinterpret_cast<const char*>(u8"\U0001F600");
  const std::string privateUse = reinterpret_cast<const char*>(u8"\uE000");
  const struct {
    const char* file;
    std::string text;
    std::string message;
    const char* folder = nullptr;  // made in the sample as well
  } cases[] = {
      {"pictures/pic/a.lyr.pic", "size 10 10\nwobble 1\n", "pictures/pic/a.lyr.pic:2: unknown statement wobble"},
      {"pictures/pic/a.lyr.pic", "size 10 10\n\ntemplate nope\n", "pictures/pic/a.lyr.pic:3: unknown template nope"},
      {"pictures/pic/a.lyr.pic", "size 10 10\n\ntemplate box\n", "pictures/pic/a.lyr.pic:3: cannot read templates/box.tpl",
       "pictures/templates/box.tpl"},
      {"pictures/pic/a.lyr.pic", "size 10 10\nrect 0 0 1x 4\n", "pictures/pic/a.lyr.pic:2: bad number 1x"},
      {"pictures/pic/a.lyr.pic", "size 10 10\nlayer %a 0 0 0 1 1\nlayer %a 2 0 0 1 1\n", "instances must run 0, 1, 2"},
      {"pictures/pic/a.lyr.pic", "size 40 40\nfont \"MS Gothic\" 16 \"<font>\"\ntext 0 0 \"" + tofu + "\"\n",
       "pictures/pic/a.lyr.pic:3: text not convertible to CP932"},
      {"pictures/pic/a.lyr.pic", "size 40 40\nfont \"MS Gothic\" 16 \"<font>\"\ntext 0 0 \"" + privateUse + "\"\n",
       "is missing from the face"},
      {"pictures/pic/a.lyr.pic", "size 10 10\ncell 0 {\n", "pictures/pic/a.lyr.pic:2: no cell 0"},
      {"sounds/se/a.wav.snd", "length 0.1\ntone sine 0 0.1 440 0.8\ntone sine 0 0.1 440 0.8\n",
       "sounds/se/a.wav.snd: the recipe clips"},
      {"sounds/se/a.wav.snd", "length 0.1\nbuzz\n", "sounds/se/a.wav.snd:2: unknown statement buzz"},
  };
  // Each case starts from a fresh temporary folder with a stale out folder. The failed build must
  // exit 1, print the case's message, keep old.txt and leave no out.new beside out.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    const fs::path sample = SmallSample(dir.path(), c.file, c.text);
    // The folder is created as a directory, so in the box.tpl case the template path exists but
    // cannot be read as a file.
    if (c.folder) fs::create_directories(sample / c.folder);
    const fs::path out = dir.path() / "out";
    fs::create_directories(out);
    // old.txt stands for the previous build's output, which a refused build must not replace.
    WriteWholeFile(out / "old.txt", "old");
    int code = -1;
    const std::string said = Tool("build " + sample.string() + " " + out.string(), &code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_TRUE(fs::exists(out / "old.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "out.new"));
  }
}

// The scene draws backgrounds and event pictures from the top left: one smaller than the screen
// leaves black bands, so the build refuses it, naming the table row.
TEST(SampleToolTest, BackgroundsAndEventPicturesSmallerThanTheScreenStopTheBuild) {
  const struct {
    const char* size;
    const char* table;
    std::string message;  // "" when the build passes
  } cases[] = {
      {"800 600", "_bg.csv", ""},
      {"1600 600", "_cg.csv", ""},
      {"600 600", "_cg.csv", "scenario/_cg.csv:3: pic/p/b.lyr (folders): 600 x 600, smaller than the 800 x 600 screen"},
      {"800 599", "_bg.csv", "scenario/_bg.csv:3: pic/p/b.lyr (archives): 800 x 599, smaller than the 800 x 600 screen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.size);
    TempDir dir;
    const fs::path sample = SmallSample(dir.path(), "pictures/pic/p/a.lyr.pic", "size 800 600\ncolor 304060ff\nrect 0 0 800 600\n");
    WriteWholeFile(sample / "pictures/pic/p/b.lyr.pic", std::string("size ") + c.size + "\ncolor 604030ff\nrect 0 0 10 10\n");
    fs::create_directories(sample / "scenario");
    WriteWholeFile(sample / "scenario" / c.table, "%no%,%filename%\r\n1,p/a.lyr\r\n2,p/b.lyr\r\n");
    int code = -1;
    const std::string said = Tool("build " + sample.string() + " " + (dir.path() / "out").string(), &code);
    if (c.message.empty()) {
      EXPECT_EQ(code, 0) << said;
    } else {
      EXPECT_EQ(code, 1);
      EXPECT_NE(said.find(c.message), std::string::npos) << said;
      // A refused build creates no out folder at all.
      EXPECT_FALSE(fs::exists(dir.path() / "out"));
    }
  }
}

// The same sample is built twice into separate folders. Each run's files are listed as name:hash
// pairs, and the two lists must be equal.
TEST(SampleToolTest, TwoRunsGiveIdenticalTrees) {
  TempDir dir;
  const fs::path sample = SmallSample(dir.path(), "pictures/pic/a.lyr.pic",
                                      "cells 40 20 2\nlayer %parts 0 0 0 40 20\ngradient radial 20 10 20 0:ff0000ff "
                                      "1:0000ff80\nellipse 20 10 18 8\nnoise 0.1 3\nfont \"MS Gothic\" 12 \"<font>\"\n"
                                      "text 20 4 \"A\" center\n");
  // The noise tone and the noise statement in the picture must come out the same in both runs.
  WriteWholeFile(sample / "sounds" / "se" / "b.wav.snd", "length 0.1\ntone noise 0 0.1 1 0.5\n");
  WriteWholeFile(sample / "MANIFEST.txt", "pic/a.lyr cells 2 %parts 1\nse/b.wav\n");
  // Entries are compared in listing order, so the same files listed in a different order also
  // differ.
  std::vector<std::string> trees[2];
  for (int run = 0; run < 2; ++run) {
    const fs::path out = dir.path() / ("out" + std::to_string(run));
    int code = -1;
    const std::string said = Tool("build " + sample.string() + " " + out.string(), &code);
    ASSERT_EQ(code, 0) << said;
    std::vector<std::string> files;
    ASSERT_TRUE(plat::ListFilesUnder(out.string(), &files));
    for (const std::string& f : files) {
      std::string bytes;
      plat::ReadNativeFile((out / f).string(), 1 << 24, &bytes);
      // Archives are enciphered with a fresh nonce each time; their members are compared as files.
      if (f.size() > 4 && f.compare(f.size() - 4, 4, ".arc") == 0) continue;
      trees[run].push_back(f + ":" + std::to_string(std::hash<std::string>{}(bytes)));
    }
  }
  EXPECT_EQ(trees[0], trees[1]);
  EXPECT_GE(trees[0].size(), 4u);  // picture, sound, folder config, manifest
}

// A missing key reads "<absent>", which keeps it apart from a key that is present but empty.
std::string Key(const fs::path& cfg, const char* section, const char* key) {
  return plat::GetProfileString(section, key, "<absent>", cfg.string().c_str());
}

// What the game needs from config.cfg, as the install step writes it.
const struct {
  const char* section;
  const char* key;
  const char* value;
} kNeeded[] = {
    {"archive", "pic", "data/pic.arc"},     {"archive", "scenario", "data/scenario"},
    {"archive", "se", "data/se.arc"},       {"archive", "voice", "data/voice.arc"},
    {"archive", "music", "data/music.arc"}, {"system", "module", "./module/"},
};

// The game writes back only the window keys at exit: a player who deleted config.cfg to reset the
// window is left with a file that names no data, and the title stays black until it is healed.
TEST(SampleToolTest, ConfigWithOnlyTheWindowKeysNamesTheDataAgainAndKeepsItsKeys) {
  const struct {
    const char* name;
    std::string before;
    std::string pic;  // what archive/pic reads afterwards
  } cases[] = {
      {"as the game leaves it", "[setting]\r\npos=120,80\r\nscreen=full32\r\n", "data/pic.arc"},
      {"no config.cfg at all", "", "data/pic.arc"},
      {"some keys of its own, one empty",
       "[setting]\npos=120,80\nscreen=full32\n[archive]\npic=../mine/pic.arc\nse=\n", "../mine/pic.arc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path cfg = dir.path() / "config.cfg";
    // An empty before means the case starts with no config.cfg at all.
    if (!c.before.empty()) WriteWholeFile(cfg, c.before);
    int code = -1;
    const std::string said = Tool("config " + dir.path().string(), &code);
    ASSERT_EQ(code, 0) << said;
    for (const auto& k : kNeeded) {
      // Only archive/pic varies between cases. Every other key, including the se key the third
      // case left empty, must read the installed value, so an empty value counts as missing.
      if (std::string(k.key) == "pic") EXPECT_EQ(Key(cfg, k.section, k.key), c.pic);
      else EXPECT_EQ(Key(cfg, k.section, k.key), k.value) << k.key;
    }
    // Keys that were already present, such as the window's position and screen mode, must survive
    // the heal.
    if (!c.before.empty()) {
      EXPECT_EQ(Key(cfg, "setting", "pos"), "120,80");
      EXPECT_EQ(Key(cfg, "setting", "screen"), "full32");
    }
    EXPECT_FALSE(fs::exists(dir.path() / "config.cfg.new"));
    // Healed once, it lacks nothing: a second run leaves it as it is.
    const std::string healed = ReadWholeFile(cfg);
    // On the second run the tool prints nothing, exits 0 and leaves the file byte for byte as it
    // was.
    ASSERT_EQ(Tool("config " + dir.path().string(), &code), "");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadWholeFile(cfg), healed);
  }
}

// The copy renamed over the file was made with a new file's mode: a private or read-only
// config.cfg became 0644.
TEST(SampleToolTest, ConfigHealKeepsTheFilesMode) {
  // The two modes are 0600 and 0444. The second is read-only even for the owner, yet the tool must
  // still exit 0 and heal the file.
  for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                               fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TempDir dir;
    const fs::path cfg = dir.path() / "config.cfg";
    WriteWholeFile(cfg, "[setting]\r\npos=120,80\r\n");
    fs::permissions(cfg, mode);
    int code = -1;
    const std::string said = Tool("config " + dir.path().string(), &code);
    ASSERT_EQ(code, 0) << said;
    EXPECT_EQ(Key(cfg, "archive", "pic"), "data/pic.arc");
    EXPECT_EQ(Key(cfg, "setting", "pos"), "120,80");
    EXPECT_EQ(static_cast<int>(fs::status(cfg).permissions()), static_cast<int>(mode));  // 0644 before
    EXPECT_FALSE(fs::exists(dir.path() / "config.cfg.new"));
  }
}

// Every needed key is present despite different case, padding and quotes. The tool must count each
// as present and neither change nor rewrite the file.
TEST(SampleToolTest, ConfigThatNamesItsOwnLocationsIsLeftByteForByte) {
  TempDir dir;
  const fs::path cfg = dir.path() / "config.cfg";
  // Comments, odd spacing, other case, quotes and no final line end: nothing of it may change.
  const std::string own =
      "; mine\r\n[Archive]\r\n PIC = /games/pic.arc\r\nscenario=\"/games/scenario\"\r\nse=/games/se\r\n"
      "voice=/games/voice\r\nmusic=/games/music\r\n\r\n[system]\r\nmodule=/opt/mods/\r\n[setting]\r\npos=3,4";
  WriteWholeFile(cfg, own);
  const fs::file_time_type stamp = fs::last_write_time(cfg);
  int code = -1;
  const std::string said = Tool("config " + dir.path().string(), &code);
  EXPECT_EQ(code, 0) << said;
  EXPECT_EQ(ReadWholeFile(cfg), own);
  // An unchanged timestamp shows the file was not rewritten, not even with identical bytes.
  EXPECT_EQ(fs::last_write_time(cfg), stamp);
}

// The install step of a build heals an existing config.cfg the same way.
TEST(SampleToolTest, InstallPutsTheDataLocationsBackIntoAnExistingConfig) {
  TempDir dir;
  // The sample holds only a scenario table; the test looks at what --install does to
  // bin/config.cfg, not at the built data.
  const fs::path sample = SmallSample(dir.path(), "scenario/main.csv", "1,@00_01\r\n");
  const fs::path bin = dir.path() / "bin";
  fs::create_directories(bin);
  WriteWholeFile(bin / "config.cfg", "[setting]\r\npos=7,9\r\nscreen=window\r\n");
  int code = -1;
  const std::string said = Tool("build " + sample.string() + " " + (dir.path() / "out").string() + " --install " +
                                    bin.string(), &code);
  ASSERT_EQ(code, 0) << said;
  // Every needed key is filled in with its installed value, and the window keys already in the
  // file stay as they were.
  for (const auto& k : kNeeded) EXPECT_EQ(Key(bin / "config.cfg", k.section, k.key), k.value) << k.key;
  EXPECT_EQ(Key(bin / "config.cfg", "setting", "pos"), "7,9");
  EXPECT_EQ(Key(bin / "config.cfg", "setting", "screen"), "window");
}

}  // namespace
