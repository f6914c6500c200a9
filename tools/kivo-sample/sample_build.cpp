/*
 * Builds the sample game's data from a sample folder. Builder::Run takes its steps in a fixed
 * order: pictures, characters, fonts, sounds, copied files, scenario, archives and configuration.
 * Each step stops at its first failure with a message on stderr. All output goes into a staging
 * folder "OUT.new"; Build checks it with CheckTree and then swaps it in with RenameIntoPlace, and
 * Install can also copy the archives and scenario into a binary folder. Finished pictures are kept
 * in made_ for later image statements, and Archives runs after the steps that fill data/pic, se,
 * voice and music.
 */
#include "tools/kivo-sample/sample_build.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>
#include <vector>

#include "engine/data/archive2.h"
#include "engine/data/cdb_node.h"
#include "engine/data/file_stream.h"
#include "engine/data/mem_stream.h"
#include "engine/graphics/image/alpha_map.h"
#include "engine/interfaces/buffer.h"
#include "engine/interfaces/font.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/files.h"
#include "platform/png_file.h"
#include "platform/text_codec.h"
#include "tools/kivo-lyr/lyr_description.h"
#include "tools/kivo-lyr/lyr_write.h"
#include "tools/kivo-stx/stx_description.h"
#include "tools/kivo-sample/manifest.h"
#include "tools/kivo-sample/picture_description.h"
#include "tools/kivo-sample/sound_recipe.h"
#include "tools/kivo-sample/text_drawer.h"
#include "tools/common/description_words.h"

namespace fs = std::filesystem;

namespace sample_gen {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Descriptions and recipes are small; anything larger is a mistake.
constexpr std::size_t kMaxSource = 1 << 20;

// Any result other than Ok fails, including a file over the kMaxSource cap.
bool ReadText(const fs::path& path, std::string* out) {
  return plat::ReadNativeFile(path.string(), kMaxSource, out) == plat::ReadResult::Ok;
}

bool WriteBytes(const fs::path& path, const void* data, std::size_t size) {
  std::error_code ec;
  // Errors making the folders are ignored here, because the write that follows then fails and
  // reports.
  fs::create_directories(path.parent_path(), ec);
  if (!plat::ReplaceNativeFile(path.string(), data, size)) {
    std::fprintf(stderr, "kivo-sample: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

// Files under a folder ending in suffix, as sorted relative paths with "/" between.
std::vector<std::string> FilesEnding(const fs::path& dir, const std::string& suffix) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
    if (!e.is_regular_file()) continue;
    const std::string rel = fs::relative(e.path(), dir).generic_string();
    // The strict ">" leaves out a file named exactly the suffix, and an empty suffix takes every
    // file.
    if (rel.size() > suffix.size() && rel.compare(rel.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class Builder final {
 public:
  // sample_ is the source folder, stage_ the staging root, and data_ stage_/data.
  Builder(const fs::path& sample, const fs::path& stage) : sample_(sample), stage_(stage), data_(stage / "data") {}

  bool Run() {
    // Short-circuits at the first failed step. Archives must follow every step that writes into
    // data.
    return Pictures() && Characters() && Fonts() && Sounds() && Files() && Scenario() && Archives() && Configs();
  }

 private:
  bool Pictures() {
    const fs::path root = sample_ / "pictures";
    std::vector<std::string> files = FilesEnding(root, ".pic");
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const std::string& f) { return f.rfind("templates/", 0) == 0; }),
                files.end());
    // Pictures that copy others (thumbnails) come after the ones they copy.
    std::vector<std::pair<std::string, std::string>> later;
    PictureServices services;
    services.templates = root / "templates";
    services.drawText = [this](const TextRequest& r, const Clip& c, Canvas* canvas, std::string* why) {
      return text_.Draw(r, c, canvas, why);
    };
    services.loadImage = [this](const std::string& path, int* w, int* h, std::vector<std::uint32_t>* px) {
      auto it = made_.find(path);
      if (it == made_.end()) return false;
      *w = it->second.width, *h = it->second.height, *px = it->second.pixels;
      return true;
    };
    // Pass 0 draws pictures with no line starting "image "; pass 1 draws those with one, in sorted
    // order. This way a copy can use any plain picture, and another copy only if that copy sorts
    // earlier. Each file is read in both passes, and an image line with leading spaces is not
    // noticed by the test below.
    for (int pass = 0; pass < 2; ++pass) {
      for (const std::string& rel : files) {
        std::string text;
        if (!ReadText(root / rel, &text)) {
          std::fprintf(stderr, "kivo-sample: cannot read %s\n", rel.c_str());
          return false;
        }
        const bool copies = text.find("\nimage ") != std::string::npos || text.rfind("image ", 0) == 0;
        if (copies != (pass == 1)) continue;
        if (!Picture(rel, text, services)) return false;
      }
    }
    return true;
  }

  bool Picture(const std::string& rel, const std::string& text, const PictureServices& services) {
    // The game path drops ".pic", so "pic/a.png.pic" becomes "pic/a.png". Its remaining extension
    // picks the output form.
    const std::string game = rel.substr(0, rel.size() - 4);
    sample_gen::Picture pic;
    std::string error;
    if (!DrawPicture(text, "pictures/" + rel, services, &pic, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return false;
    }
    const int w = pic.canvas->Width(), h = pic.canvas->Height();
    std::vector<std::uint32_t> argb = pic.canvas->ToArgb();
    const fs::path target = data_ / game;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (EndsWith(game, ".amap")) {
      ref_ptr<KivoAlphaMap> map(new KivoAlphaMap());
      ref_ptr<KivoMemStream> out(new KivoMemStream());
      if (FAILED(map->Create(w, h))) {
        std::fprintf(stderr, "pictures/%s: cannot make the alpha map\n", rel.c_str());
        return false;
      }
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Luminance with weights 306, 600 and 117 (sum 1023), shifted right by 10: white gives
          // 260865>>10 = 254. Rows advance by the map's pitch, not by w.
          const std::uint32_t p = argb[static_cast<std::size_t>(y) * w + x];
          map->GetBits()[static_cast<std::size_t>(y) * map->GetPitch() + x] =
              static_cast<std::uint8_t>((((p >> 16) & 0xFF) * 306 + ((p >> 8) & 0xFF) * 600 + (p & 0xFF) * 117) >> 10);
        }
      if (FAILED(map->Save(out.Get()))) {
        std::fprintf(stderr, "pictures/%s: cannot encode the alpha map\n", rel.c_str());
        return false;
      }
      // Copies the encoded map out of the memory stream from its start.
      std::string bytes(out->GetSize(), '\0');
      out->Seek(0);
      out->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
      if (!WriteBytes(target, bytes.data(), bytes.size())) return false;
    } else if (EndsWith(game, ".png")) {
      if (!plat::WritePng(plat::Utf8ToCp932(target.string()).c_str(), argb.data(), w, h, w * 4, true)) {
        std::fprintf(stderr, "kivo-sample: cannot write %s\n", target.string().c_str());
        return false;
      }
    } else if (EndsWith(game, ".lyr")) {
      // The PNG is written to a scratch file beside the target, read back as bytes and then
      // deleted. Only those bytes are joined with the layer tree.
      const fs::path plain = target.string() + ".png";
      std::string png;
      if (!plat::WritePng(plat::Utf8ToCp932(plain.string()).c_str(), argb.data(), w, h, w * 4, true) ||
          plat::ReadNativeFile(plain.string(), 1u << 30, &png) != plat::ReadResult::Ok) {
        std::fprintf(stderr, "kivo-sample: cannot write %s\n", plain.string().c_str());
        return false;
      }
      fs::remove(plain, ec);
      ref_ptr<IKCDBNode> tree = CreateCDBNode();
      // The layer statements collected while drawing, together with the picture's size, build the
      // tree.
      if (!tree || !BuildLyrInfo(pic.lyrText, w, h, tree.Get(), &error)) {
        std::fprintf(stderr, "pictures/%s: %s\n", rel.c_str(), error.c_str());
        return false;
      }
      Bytes lyr;
      if (!AttachLyrTree(Bytes(png.begin(), png.end()), tree.Get(), &lyr)) {
        std::fprintf(stderr, "pictures/%s: cannot encode the layer tree\n", rel.c_str());
        return false;
      }
      if (!WriteBytes(target, lyr.data(), lyr.size())) return false;
    } else {
      std::fprintf(stderr, "pictures/%s: a picture is .lyr, .png or .amap\n", rel.c_str());
      return false;
    }
    // Every form is kept by game path, so later image statements can copy it.
    made_[game] = plat::PngPicture{w, h, std::move(argb)};
    return true;
  }

  // sample/characters/<game path>/: parts/*.pic drawn into a scratch folder, then character.txt
  // (a kivo-stx description naming those parts) packed into the standing-character file.
  bool Characters() {
    const fs::path root = sample_ / "characters";
    std::vector<std::string> descriptions = FilesEnding(root, "/character.txt");
    PictureServices services;
    // No loadImage is set here, so an image statement in a part fails with "no picture".
    services.templates = sample_ / "pictures" / "templates";
    services.drawText = [this](const TextRequest& r, const Clip& c, Canvas* canvas, std::string* why) {
      return text_.Draw(r, c, canvas, why);
    };
    for (const std::string& desc : descriptions) {
      const std::string game = desc.substr(0, desc.size() - std::string("/character.txt").size());
      const fs::path work = stage_ / "work" / game;
      // Each "*.png.pic" under parts/ is drawn and written as "*.png" under work/GAME, keeping its
      // subfolders, where BuildStxInfo reads it.
      for (const std::string& part : FilesEnding(root / game / "parts", ".png.pic")) {
        std::string text, error;
        sample_gen::Picture pic;
        const std::string name = "characters/" + game + "/parts/" + part;
        if (!ReadText(root / game / "parts" / part, &text) || !DrawPicture(text, name, services, &pic, &error)) {
          // An empty error means ReadText failed, so a read message is printed instead.
          std::fprintf(stderr, "%s\n", error.empty() ? ("kivo-sample: cannot read " + name).c_str() : error.c_str());
          return false;
        }
        const std::vector<std::uint32_t> argb = pic.canvas->ToArgb();
        const fs::path target = work / part.substr(0, part.size() - 4);
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (!plat::WritePng(plat::Utf8ToCp932(target.string()).c_str(), argb.data(), pic.canvas->Width(),
                            pic.canvas->Height(), pic.canvas->Width() * 4, true)) {
          std::fprintf(stderr, "kivo-sample: cannot write %s\n", target.string().c_str());
          return false;
        }
      }
      std::string text, error;
      std::vector<StxPart> parts;
      ref_ptr<IKCDBNode> tree = CreateCDBNode();
      if (!ReadText(root / desc, &text) || !tree || !BuildStxInfo(text, work, tree.Get(), &parts, &error)) {
        std::fprintf(stderr, "characters/%s: %s\n", desc.c_str(), error.c_str());
        return false;
      }
      IKBuffer* raw = nullptr;
      tree->SaveToBuffer(&raw);
      // Adopt takes over the reference that SaveToBuffer returned.
      const ref_ptr<IKBuffer> block = ref_ptr<IKBuffer>::Adopt(raw);
      const fs::path out = data_ / game;
      std::error_code ec;
      fs::create_directories(out.parent_path(), ec);
      ref_ptr<KivoFileStream> target(new KivoFileStream());
      ref_ptr<IKArchive> arc = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
      // The archive holds the tree as member "info", followed by each part under its member name.
      bool ok = block && target->Open(plat::Utf8ToCp932(out.string()).c_str(), "wb") && arc &&
                SUCCEEDED(arc->CreateOnStream(target.Get())) &&
                SUCCEEDED(arc->AddBytes("info", block->GetData(), block->GetSize()));
      for (const StxPart& part : parts) {
        if (!ok) break;
        ok = SUCCEEDED(arc->AddBytes(part.member.c_str(), part.bytes.data(), static_cast<std::uint32_t>(part.bytes.size())));
      }
      // Finish runs even after a failed add, and the file is discarded if any step failed.
      ok = arc && SUCCEEDED(arc->Finish()) && ok;
      if (ok) ok = target->Close();
      if (!ok) {
        target->Discard();
        std::fprintf(stderr, "kivo-sample: cannot write %s\n", out.string().c_str());
        return false;
      }
    }
    std::error_code ec;
    // Reached only after every character is written. After an earlier return the work folder
    // stays, and Build removes the whole stage.
    fs::remove_all(stage_ / "work", ec);
    return true;
  }

  // sample/fonts/<game path>.font: FACE SIZE OVERSAMPLE.
  bool Fonts() {
    for (const std::string& rel : FilesEnding(sample_ / "fonts", ".font")) {
      std::string text;
      std::vector<std::string> w;
      std::int32_t size = 0, k = 0;
      // Only the first line is read, and it must have exactly three words: a size from 6 to 200
      // and an oversample from 1 to 8.
      if (!ReadText(sample_ / "fonts" / rel, &text) || !tool_cli::SplitWords(text.substr(0, text.find('\n')), &w) ||
          w.size() != 3 || !tool_cli::Number(w[1], &size) || !tool_cli::Number(w[2], &k) || size < 6 || size > 200 ||
          k < 1 || k > 8) {
        std::fprintf(stderr, "fonts/%s:1: expected: FACE SIZE OVERSAMPLE\n", rel.c_str());
        return false;
      }
      ref_ptr<IKFont> font = KivoCreate<IKFont>(kivo_id::CLSID_KivoFont);
      if (!font || FAILED(font->Create(size, plat::Utf8ToCp932(w[0]).c_str(), k))) {
        std::fprintf(stderr, "fonts/%s:1: no face %s\n", rel.c_str(), w[0].c_str());
        return false;
      }
      // The text's page-end mark is a heart picture glyph; both fonts must have the code.
      if (!font->CanRasterize(0x81A5)) {
        std::fprintf(stderr, "fonts/%s:1: the face lacks 0x81A5\n", rel.c_str());
        return false;
      }
      // The game path drops ".font".
      const fs::path target = data_ / rel.substr(0, rel.size() - 5);
      std::error_code ec;
      fs::create_directories(target.parent_path(), ec);
      if (FAILED(font->BuildFontFile(plat::Utf8ToCp932(target.string()).c_str(), 0))) {
        std::fprintf(stderr, "kivo-sample: cannot write %s\n", target.string().c_str());
        return false;
      }
    }
    return true;
  }

  bool Sounds() {
    for (const std::string& rel : FilesEnding(sample_ / "sounds", ".snd")) {
      SoundFormat format;
      // Music gets {44100, 2}; se and voice keep SoundFormat's default. Any other folder is
      // refused.
      if (rel.rfind("music/", 0) == 0) format = {44100, 2};
      else if (rel.rfind("se/", 0) != 0 && rel.rfind("voice/", 0) != 0) {
        std::fprintf(stderr, "sounds/%s: sounds live under se/, voice/ or music/\n", rel.c_str());
        return false;
      }
      std::string text, error;
      Bytes wav;
      if (!ReadText(sample_ / "sounds" / rel, &text)) {
        std::fprintf(stderr, "kivo-sample: cannot read sounds/%s\n", rel.c_str());
        return false;
      }
      if (!MakeSound(text, "sounds/" + rel, format, &wav, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
      }
      // The game path drops ".snd".
      if (!WriteBytes(data_ / rel.substr(0, rel.size() - 4), wav.data(), wav.size())) return false;
    }
    return true;
  }

  // sample/files/<game path>: copied as they are (data the game must cope with, such as a rule
  // file that is neither form).
  bool Files() {
    // Every file is copied byte for byte under the same path, within ReadText's size cap.
    for (const std::string& rel : FilesEnding(sample_ / "files", "")) {
      std::string bytes;
      if (!ReadText(sample_ / "files" / rel, &bytes)) {
        std::fprintf(stderr, "kivo-sample: cannot read files/%s\n", rel.c_str());
        return false;
      }
      if (!WriteBytes(data_ / rel, bytes.data(), bytes.size())) return false;
    }
    return true;
  }

  bool Scenario() {
    for (const std::string& rel : FilesEnding(sample_ / "scenario", ".csv")) {
      std::string bytes;
      if (!ReadText(sample_ / "scenario" / rel, &bytes)) {
        std::fprintf(stderr, "kivo-sample: cannot read scenario/%s\n", rel.c_str());
        return false;
      }
      // The scenario keeps its folder, data/scenario, and is not packed into an archive.
      if (!WriteBytes(data_ / "scenario" / rel, bytes.data(), bytes.size())) return false;
    }
    return true;
  }

  bool Pack(const std::string& name) {
    const fs::path dir = data_ / name;
    std::vector<std::string> files;
    std::error_code ec;
    // A missing folder means no archive, not an error.
    if (!fs::is_directory(dir, ec)) return true;
    if (!plat::ListFilesUnder(dir.string(), &files)) {
      std::fprintf(stderr, "kivo-sample: cannot read the folder %s\n", dir.string().c_str());
      return false;
    }
    // Sorted, so that members go into the archive in a fixed order.
    std::sort(files.begin(), files.end());
    // The archive is written beside its folder, and the folder stays in the tree.
    const fs::path out = data_ / (name + ".arc");
    ref_ptr<KivoFileStream> target(new KivoFileStream());
    ref_ptr<IKArchive> arc = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
    bool ok = target->Open(plat::Utf8ToCp932(out.string()).c_str(), "wb") && arc && SUCCEEDED(arc->CreateOnStream(target.Get()));
    for (const std::string& file : files) {
      if (!ok) break;
      ref_ptr<KivoFileStream> in(new KivoFileStream());
      ok = in->Open(plat::Utf8ToCp932((dir / file).string()).c_str(), "rb") &&
           SUCCEEDED(arc->AddFile(plat::Utf8ToCp932(file).c_str(), in.Get()));
    }
    // As in Characters, Finish always runs once the archive exists, and a failure discards the
    // partial file.
    ok = arc && SUCCEEDED(arc->Finish()) && ok;
    if (ok) ok = target->Close();
    if (!ok) {
      target->Discard();
      std::fprintf(stderr, "kivo-sample: cannot pack %s\n", out.string().c_str());
    }
    return ok;
  }

  // Only these four folders are packed, each into data/NAME.arc.
  bool Archives() { return Pack("pic") && Pack("se") && Pack("voice") && Pack("music"); }

  bool Configs() {
    const std::string folders =
        "[archive]\npic=data/pic\nscenario=data/scenario\nse=data/se\nvoice=data/voice\nmusic=data/music\n";
    std::string manifest;
    if (!ReadText(sample_ / "MANIFEST.txt", &manifest)) {
      std::fprintf(stderr, "kivo-sample: cannot read MANIFEST.txt\n");
      return false;
    }
    // The manifest is copied unchanged into the stage's root, beside the folder map.
    return WriteBytes(stage_ / "config-folders.cfg", folders.data(), folders.size()) &&
           WriteBytes(stage_ / "MANIFEST.txt", manifest.data(), manifest.size());
  }

  fs::path sample_, stage_, data_;
  TextDrawer text_;
  std::map<std::string, plat::PngPicture> made_;
};

// Puts staged into place as target: the old one moves aside first and goes only once the new one
// stands, so a failure on the way leaves one complete tree.
bool RenameIntoPlace(const fs::path& staged, const fs::path& target) {
  std::error_code ec;
  const fs::path old = target.string() + ".old";
  // Any ".old" folder left from an earlier run is removed first, so that the rename aside can
  // succeed.
  fs::remove_all(old, ec);
  if (fs::exists(target, ec) && !plat::RenameNativePath(target.string(), old.string())) return false;
  if (!plat::RenameNativePath(staged.string(), target.string())) {
    // Puts the old tree back when the new one cannot be moved in. The result of this rename is not
    // checked.
    plat::RenameNativePath(old.string(), target.string());
    return false;
  }
  fs::remove_all(old, ec);
  return true;
}

bool Install(const fs::path& tree, const fs::path& bin) {
  std::error_code ec;
  // The data is staged in bin/data.new and swapped in as bin/data, as Build does.
  const fs::path staged = bin / "data.new";
  fs::remove_all(staged, ec);
  fs::create_directories(staged, ec);
  // Only the archives that were built are copied.
  for (const char* arc : {"pic.arc", "se.arc", "voice.arc", "music.arc"})
    if (fs::exists(tree / "data" / arc, ec)) fs::copy_file(tree / "data" / arc, staged / arc, ec);
  // The scenario stays a folder: the test mode writes "tmp" into it.
  fs::copy(tree / "data" / "scenario", staged / "scenario", fs::copy_options::recursive, ec);
  if (ec || !RenameIntoPlace(staged, bin / "data")) {
    std::fprintf(stderr, "kivo-sample: cannot put the data into %s\n", bin.string().c_str());
    return false;
  }
  // Folders for saves are made beside the data. Errors making them are ignored.
  fs::create_directories(bin / "save", ec);
  fs::create_directories(bin / "savestream", ec);
  std::string icon;
  // The icon is copied only when it was read; a missing icon is not an error.
  if (plat::ReadNativeFile((tree / "data" / "icon.png").string(), 1 << 24, &icon) == plat::ReadResult::Ok &&
      !WriteBytes(bin / "icon.png", icon.data(), icon.size()))
    return false;
  return HealConfig(bin.string());
}

}  // namespace

bool Build(const std::string& sampleDir, const std::string& out, const std::string& bin) {
  const fs::path target = fs::absolute(out);
  // The stage is OUT.new, cleared before each build, so the target stays untouched until the new
  // tree passes CheckTree.
  const fs::path stage = target.string() + ".new";
  std::error_code ec;
  fs::remove_all(stage, ec);
  fs::create_directories(stage, ec);
  Builder builder(fs::absolute(sampleDir), stage);
  const bool made = builder.Run() && CheckTree(stage.string());
  if (!made) {
    fs::remove_all(stage, ec);
    return false;
  }
  if (!RenameIntoPlace(stage, target)) {
    std::fprintf(stderr, "kivo-sample: cannot put the data into %s\n", target.string().c_str());
    return false;
  }
  // An empty bin means no install.
  return bin.empty() || Install(target, fs::absolute(bin));
}

}  // namespace sample_gen
