// Seeds for save files: the engine's own writer with the pass-through cipher, with and without
// the information block and the thumbnail, and a tree shaped like a game's save.
#include <string>
#include <vector>

#include "adv/scenario/save_form.h"
#include "engine/data/cdb_node.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "fuzz/fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  // The cipher is installed before the module is loaded, and a failed load exits with 1 before
  // anything is written.
  fuzz::InstallPassThroughCipher();
  if (!fuzz::LoadBuildModule("blitcore_v2")) return 1;

  // One save tree, shared by all three seeds: page text, a background number, a local flag, two
  // history entries and a sequence label with its line number.
  ref_ptr<IKCDBNode> tree = CreateCDBNode();
  tree->GetOrCreateString("page/text/text")->Set("はじめまして。");
  tree->GetOrCreateLong("page/plane/bg/no")->Set(3);
  tree->GetOrCreateLong("local/flags/count")->Set(7);
  tree->GetOrCreateString("history/0/text/text")->Set("一");
  tree->GetOrCreateString("history/1/text/text")->Set("二");
  tree->GetOrCreateString("sequence/0/label")->Set("start");
  tree->GetOrCreateLong("sequence/0/lineno")->Set(3);
  ref_ptr<IKCDBNode> info = CreateCDBNode();
  info->GetOrCreateString("chaptor")->Set("1");
  // A 4 by 3 thumbnail; exits with 1 if it cannot be made.
  ref_ptr<IKBg> thumb = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  if (!thumb || FAILED(thumb->Create(4, 3, 0, 0))) return 1;
  // Each pixel is 0x00102030 times its index x + 4 * y, so all twelve differ: pixel 0 is 0, and x
  // 3, y 2 gives index 11 and 0x00B16210.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) thumb->GetRowTable()[y][x] = 0x00102030u * static_cast<std::uint32_t>(x + 4 * y);

  // A null info, thumbnail or title leaves that part out of the written save.
  struct Seed {
    const char* name;
    IKCDBNode* info;
    IKBg* thumbnail;
    const char* title;
  } seeds[] = {
      {"full.sav", info.Get(), thumb.Get(), "autosave"},
      {"plain.sav", nullptr, nullptr, nullptr},
      {"thumbnail_only.sav", nullptr, thumb.Get(), "history"},
  };
  // Each seed uses the app name "torivane", the one the save harness reads with, and any failure
  // to write or store exits with 1.
  for (const Seed& s : seeds) {
    save_form::SaveParts parts;
    parts.tree = tree.Get();
    parts.info = s.info;
    parts.thumbnail = s.thumbnail;
    parts.appName = "torivane";
    parts.title = s.title;
    std::vector<std::uint8_t> image;
    if (FAILED(save_form::Write(parts, &image))) return 1;
    if (!fuzz::WriteFile(dir / s.name, image.data(), image.size())) return 1;
  }
  return 0;
}
