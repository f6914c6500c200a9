// Save files: the header bytes and the cipher chain (with the recording stand-in for the secure
// module), the round trip of the state, damaged files, thumbnails and a failed save over an old
// one. Thumbnails are real images of the blitcore_v2 module.
#include <cstring>
#include <string>
#include <vector>

#include "adv/scenario/save_form.h"
#include "engine/data/cdb_node.h"
#include "engine/data/lzss.h"
#include "engine/graphics/image/bg_resize.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/byte_order.h"
#include "tests/data/fake_secure.h"
#include "tests/scenario/save_fixture.h"
#include "tests/support/test_files.h"

namespace {

class ScenarioSaveTest : public ScenarioSaveFixture {};

// Each byte below offset 532 is summed weighted by its offset. Byte 10 holding 3 gives 30, and
// byte 531 holding 1 adds 531. Bytes from 532 on, the checksum field included, are never summed.
TEST_F(ScenarioSaveTest, ChecksumWeighsEachByteByItsOffsetAndCoversOnlyMagicNameAndTitle) {
  std::uint8_t header[SaveHeader::kSize] = {};
  header[10] = 3;
  EXPECT_EQ(save_form::Checksum(header), 30u);
  header[531] = 1;
  header[532] = 0xFF;  // the checksum field itself and everything after it are not summed
  header[600] = 0xFF;
  EXPECT_EQ(save_form::Checksum(header), 30u + 531u);
}

// Header layout: magic at 0, game name at 20, title at 276, checksum at 532, plain and stored body
// sizes at 536 and 540, four cipher ids 16 bytes apart from 544, information size at 608, and
// thumbnail width and height at 612 and 616.
TEST_F(ScenarioSaveTest, HeaderFieldsLieAtTheirOffsetsAndTheBodyIsEncipheredInIdOrder) {
  MakeState();
  const std::string image = SaveToMemory("slot 1");
  ASSERT_GT(image.size(), SaveHeader::kSize);
  const auto* b = reinterpret_cast<const std::uint8_t*>(image.data());
  EXPECT_EQ(image.substr(0, 20), std::string("SAVEDATA_Ver_2.00 \r\n"));
  EXPECT_EQ(std::string(image.c_str() + 20), "torivane");
  EXPECT_EQ(std::string(image.c_str() + 276), "slot 1");
  EXPECT_EQ(byte_order::GetU32LE(b, 532), save_form::Checksum(b));
  const std::uint32_t plain = byte_order::GetU32LE(b, 536), stored = byte_order::GetU32LE(b, 540);
  const std::uint32_t info = byte_order::GetU32LE(b, 608);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(byte_order::GetU32LE(b, 544 + 16 * k), static_cast<std::uint32_t>(k + 1));
  EXPECT_EQ(byte_order::GetU32LE(b, 612), 0u) << "no thumbnail without a screen";
  EXPECT_EQ(byte_order::GetU32LE(b, 616), 0u);
  // Without a thumbnail the file is the header, then the plain information block, then the stored
  // body.
  EXPECT_EQ(image.size(), SaveHeader::kSize + info + stored);
  EXPECT_EQ(info, view_->infoSize) << "the information block is the view's tree, stored plain";

  // The body is the tree's packed form passed through ciphers 1, 2, 3, 4: with the stand-in
  // every byte is XORed with 0x41 ^ 0x42 ^ 0x43 ^ 0x44 = 0x04.
  const std::vector<fake_secure::Call> enciphered = {
      {1, true, stored}, {2, true, stored}, {3, true, stored}, {4, true, stored}};
  EXPECT_EQ(fake_secure::Log().calls, enciphered);
  fake_secure::Log().calls.clear();
  // Reading deciphers in the reverse order, 4 down to 1.
  ref_ptr<IKCDBNode> tree = ReadTree(image);
  ASSERT_TRUE(tree);
  const std::vector<fake_secure::Call> deciphered = {
      {4, false, stored}, {3, false, stored}, {2, false, stored}, {1, false, stored}};
  EXPECT_EQ(fake_secure::Log().calls, deciphered);
  IKBuffer* cdbd = nullptr;
  // The tree packs back to the plain size recorded in the header, and LZSS of that buffer gives
  // exactly the stored size.
  ASSERT_EQ(tree->SaveToBuffer(&cdbd), plain);
  // Adopt takes over the reference handed out through cdbd without adding another.
  ref_ptr<IKBuffer> held = ref_ptr<IKBuffer>::Adopt(cdbd);
  ref_ptr<IKBuffer> packed = KivoLZSS::CompressToBuffer(cdbd->GetData(), cdbd->GetSize());
  ASSERT_EQ(packed->GetSize(), stored);
  std::string expected(static_cast<const char*>(packed->GetData()), stored);
  for (char& c : expected) c = static_cast<char>(c ^ 0x04);
  EXPECT_EQ(image.substr(SaveHeader::kSize + info), expected);

  // A null title is written as "SaveData".
  EXPECT_EQ(std::string(SaveToMemory(nullptr).c_str() + 276), "SaveData") << "a save without a title";
}

TEST_F(ScenarioSaveTest, TheChecksumCatchesATitleByteButNotACipherIdOrASize) {
  MakeState();
  const std::string image = SaveToMemory("slot 1");
  struct Case {
    const char* what;
    std::size_t offset;
    bool passes;
  } cases[] = {
      {"a title byte", 277, false},   {"a name byte", 21, false},   {"a magic byte", 3, false},
      {"a cipher id byte", 550, true}, {"the plain size", 537, true}, {"the stored size", 541, true},
      {"the info size", 609, true},   {"the checksum itself", 533, false},
  };
  for (const Case& c : cases) {
    std::string changed = image;
    // Flipping one bit is enough. A header byte below 532 breaks the checksum, while size and
    // cipher fields at 536 and beyond are not covered by it.
    changed[c.offset] = static_cast<char>(changed[c.offset] ^ 0x20);
    ref_ptr<KivoMemStream> in = Stream(changed);
    SaveHeader header;
    // The header is checked against the game name "torivane", as the save writes it.
    EXPECT_EQ(SUCCEEDED(save_form::ReadHeader(in.Get(), "torivane", &header)), c.passes) << c.what;
  }
}

TEST_F(ScenarioSaveTest, RestoringASaveGivesBackPageLocalsStackHistoryAndASubroutinesContinualEffect) {
  MakeState();
  const std::string before = Dump();
  const std::string image = SaveToMemory("slot");
  ref_ptr<IKCDBNode> tree = ReadTree(image);
  ASSERT_TRUE(tree);
  // In the saved tree the history runs oldest first. After a restore, GetHistoryEntry(0) is the
  // newest one, "third".
  EXPECT_EQ(TextAt(tree.Get(), "history/0/text/text"), "first") << "the save numbers history oldest first";
  EXPECT_EQ(TextAt(tree.Get(), "history/2/text/text"), "third");
  EXPECT_EQ(TextAt(tree.Get(), "sequence/1/label"), "sub");

  // Reset and a changed variable make the state differ, so an equal Dump afterwards proves the
  // restore rebuilt everything.
  s_->Reset(nullptr);
  s_->SetVariable("count", 99);
  ASSERT_NE(Dump(), before);
  ASSERT_EQ(s_->RestoreState(Stream(image).Get()), S_OK);
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(TextAt(s_->GetPageNode(), "effect/continual/loop/command"), "se_loop");
  ASSERT_EQ(s_->CallStack().size(), 2u);
  EXPECT_EQ(s_->CallStack()[0].row, 4) << "line 3 is the row after the continuation row";
  EXPECT_EQ(s_->CallStack()[1].row, 7);
  EXPECT_EQ(s_->GetHistoryCount(), 3);
  EXPECT_EQ(TextAt(s_->GetHistoryEntry(0), "text/text"), "third");
  s_->AddHistory(s_->GetPageNode(), true);
  EXPECT_EQ(s_->GetHistoryCount(), 4) << "restored entries are complete: a new page is not merged";
}

TEST_F(ScenarioSaveTest, ATreeWithoutSequenceOrHistoryRestoresAnEmptyStackAndHistory) {
  MakeState();
  ref_ptr<IKCDBNode> tree = CreateCDBNode();
  tree->GetOrCreateString("page/text/text")->Set("alone");
  // A tree with only a page, and no information block or thumbnail. A restore must still succeed
  // and leave the stack and history empty.
  const std::string image = WriteParts(tree.Get(), nullptr, nullptr);
  ASSERT_EQ(s_->RestoreState(Stream(image).Get()), S_OK);
  EXPECT_TRUE(s_->CallStack().empty());
  EXPECT_EQ(s_->GetHistoryCount(), 0);
  EXPECT_EQ(TextAt(s_->GetPageNode(), "text/text"), "alone");
}

TEST_F(ScenarioSaveTest, ARestoreWhoseLabelOrLineIsGoneChangesNothing) {
  MakeState();
  const std::string image = SaveToMemory("slot");
  struct Case {
    const char* what;
    const char* script;
  } cases[] = {
      {"the subroutine label is gone", "%line%,%seq%,%text%\r\n1,@start,\r\n2,,one\r\n↓,,cont\r\n3,,three\r\n"},
      {"line 11 is gone", "%line%,%seq%,%text%\r\n1,@start,\r\n2,,one\r\n↓,,cont\r\n3,,three\r\n10,&sub,\r\n"},
      {"line 3 only continues", "%line%,%seq%,%text%\r\n1,@start,\r\n2,,one\r\n↓,,three\r\n10,&sub,\r\n11,,x\r\n"},
  };
  for (const Case& c : cases) {
    // Each case swaps in a script where a saved label or line no longer resolves. The count is set
    // to 5 so a partly applied restore would show in Dump.
    ASSERT_EQ(s_->RemoveFile("main"), S_OK);
    ASSERT_EQ(s_->AppendFile(Stream(c.script).Get(), "main"), S_OK) << c.what;
    s_->SetVariable("count", 5);
    const std::string before = Dump();
    EXPECT_EQ(s_->RestoreState(Stream(image).Get()), E_FAIL) << c.what;
    EXPECT_EQ(Dump(), before) << c.what;
  }
}

// Damaged and foreign files: every reader answers E_FAIL without allocating what the file asks
// for, and a restore leaves the state as it was.
TEST_F(ScenarioSaveTest, DamagedOrForeignFilesAreRefusedAndChangeNothing) {
  MakeState();
  // An 8 x 6 thumbnail at 4 bytes a pixel puts 192 bytes between the information block and the
  // body.
  ref_ptr<IKBg> thumb = Picture(8, 6);
  ref_ptr<IKCDBNode> info = CreateCDBNode();
  info->GetOrCreateString("chaptor")->Set("1");
  ref_ptr<IKCDBNode> tree = CreateCDBNode();
  tree->GetOrCreateString("page/text/text")->Set("saved");
  const std::string good = WriteParts(tree.Get(), info.Get(), thumb.Get());
  const auto* g = reinterpret_cast<const std::uint8_t*>(good.data());
  const std::uint32_t infoSize = byte_order::GetU32LE(g, 608);
  const std::uint32_t thumbAt = SaveHeader::kSize + infoSize, bodyAt = thumbAt + 8 * 6 * 4;
  // Rewrites one 32-bit little-endian field without touching the checksum. Fields at 536 and
  // beyond are outside it, so the header alone does not refuse the file.
  auto patched = [&](std::uint32_t at, std::uint32_t value) {
    std::string s = good;
    byte_order::PutU32LE(s.data(), at, value);
    return s;
  };
  // Clears the 256-byte name field, writes the new name and recomputes the checksum. Only the name
  // comparison can then refuse the file.
  auto renamed = [&](const char* name) {
    std::string s = good;
    std::memset(s.data() + 20, 0, 256);
    std::memcpy(s.data() + 20, name, std::strlen(name));
    byte_order::PutU32LE(s.data(), 532, save_form::Checksum(reinterpret_cast<const std::uint8_t*>(s.data())));
    return s;
  };
  std::string badMagic = good;
  badMagic[0] = 'X';
  // The checksum is recomputed so the file is refused for the magic itself, not for a checksum
  // mismatch.
  byte_order::PutU32LE(badMagic.data(), 532, save_form::Checksum(reinterpret_cast<const std::uint8_t*>(badMagic.data())));
  std::string badBody = good;
  for (std::size_t i = bodyAt; i < badBody.size(); ++i) badBody[i] = static_cast<char>(0x5A ^ i);
  std::string badInfo = good;
  // The information block is filled with garbage. The file is still a save, just one whose
  // information reads as absent.
  std::memset(badInfo.data() + SaveHeader::kSize, 0xEE, infoSize);

  // Previews read the header, information block and thumbnail, but not the body. So cuts and sizes
  // that touch only the body pass the preview and fail the tree. A height of 0x40000001 times
  // width 8 times 4 does not fit in 32 bits, and 4096 x 4096 x 4 asks for 64 MiB that the file
  // does not hold.
  struct Case {
    const char* what;
    std::string bytes;
    bool previewOk;
    bool treeOk;
  } cases[] = {
      {"cut inside the header", good.substr(0, 619), false, false},
      {"cut inside the information block", good.substr(0, SaveHeader::kSize + infoSize / 2), false, false},
      {"cut inside the thumbnail", good.substr(0, thumbAt + 20), false, false},
      {"cut inside the body", good.substr(0, good.size() - 1), true, false},
      {"a thumbnail side over 4096", patched(612, 5000), false, false},
      {"width x height x 4 past 32 bits", patched(616, 0x40000001), false, false},
      {"a 4096 x 4096 thumbnail in a small file", patched(612, 4096).replace(616, 4, "\0\x10\0\0", 4), false, false},
      {"width 0 with a height", patched(612, 0), false, false},
      {"an information size past the end", patched(608, 0xFFFFFFF0u), false, false},
      {"a stored size past the end", patched(540, static_cast<std::uint32_t>(good.size() - bodyAt + 1)), true, false},
      {"a plain size over 64 MiB", patched(536, 65u << 20), true, false},
      {"a plain size the body cannot give", patched(536, byte_order::GetU32LE(g, 536) + 1), true, false},
      {"the wrong magic", badMagic, false, false},
      {"another game's name", renamed("another game"), false, false},
      {"an empty name", renamed(""), false, false},
      {"a garbled body", badBody, true, false},
      {"a garbage information block: no information, still a save", badInfo, true, true},
  };
  for (const Case& c : cases) {
    IKBg* image = nullptr;
    IKCDBNode* node = nullptr;
    SaveHeader header;
    const HRESULT preview = s_->ReadSavePreview(Stream(c.bytes).Get(), &header, &image, &node);
    EXPECT_EQ(SUCCEEDED(preview), c.previewOk) << c.what;
    if (FAILED(preview)) {
      // A failed preview must hand back no image and no node for the caller to release.
      EXPECT_TRUE(!image && !node) << c.what;
    }
    if (image) image->Release();
    if (node) node->Release();
    IKCDBNode* read = nullptr;
    EXPECT_EQ(SUCCEEDED(s_->ReadSaveTree(Stream(c.bytes).Get(), &header, &read)), c.treeOk) << c.what;
    if (read) read->Release();
    // Only the garbage-information case reads as a tree. Every other case must also fail a restore
    // and leave Dump unchanged.
    if (c.treeOk) continue;
    const std::string before = Dump();
    EXPECT_EQ(s_->RestoreState(Stream(c.bytes).Get()), E_FAIL) << c.what;
    EXPECT_EQ(Dump(), before) << c.what;
  }
  IKBg* image = nullptr;
  IKCDBNode* node = nullptr;
  // A garbage information block gives a thumbnail with a null node, not a failure.
  ASSERT_EQ(s_->ReadSavePreview(Stream(badInfo).Get(), nullptr, &image, &node), S_OK);
  EXPECT_EQ(node, nullptr);
  ASSERT_NE(image, nullptr);
  image->Release();
}

TEST_F(ScenarioSaveTest, ThumbnailsKeepTheScreenSizeOrShrinkToTheConfiguredWidth) {
  MakeState();
  ref_ptr<IKBg> screen = Picture(800, 600);
  ScenarioTestAccess::SetSnapshotThumbnail(*s_, screen.Get());
  struct Case {
    std::int32_t cx, cy, w, h;
  } cases[] = {{0, 0, 800, 600}, {160, 0, 160, 120}, {136, 102, 136, 102}};
  for (const Case& c : cases) {
    system_->GetOrCreateLong("savedata/thumbnail_size_cx")->Set(c.cx);
    system_->GetOrCreateLong("savedata/thumbnail_size_cy")->Set(c.cy);
    const std::string file = SaveToMemory("t");
    IKBg* read = nullptr;
    ASSERT_EQ(s_->ReadSavePreview(Stream(file).Get(), nullptr, &read, nullptr), S_OK);
    ref_ptr<IKBg> got = ref_ptr<IKBg>::Adopt(read);
    ASSERT_TRUE(got) << c.w;
    std::int32_t w = 0, h = 0;
    got->GetSize(&w, &h);
    ASSERT_EQ(w, c.w);
    ASSERT_EQ(h, c.h);
    ref_ptr<IKBg> expected = screen;
    if (c.w != 800) {
      IKBg* shrunk = nullptr;
      const std::int32_t size[2] = {c.w, c.h};
      ASSERT_EQ(ShrinkBgAverage(screen.Get(), size, &shrunk), S_OK);
      expected = ref_ptr<IKBg>::Adopt(shrunk);
    }
    for (std::int32_t y = 0; y < h; ++y)
      ASSERT_EQ(std::memcmp(got->GetRowTable()[y], expected->GetRowTable()[y], 4u * w), 0) << c.w << " row " << y;
  }
}

TEST_F(ScenarioSaveTest, AFailedSaveLeavesTheOldFileByteEqualAndLoadable) {
  MakeState();
  const std::string path = dir_.str() + "/save/quick.sav";
  // An empty file is created first, so the first SaveFile replaces an existing file.
  WriteWholeFile(path, "");
  ASSERT_EQ(s_->SaveFile(path.c_str(), nullptr), S_OK);
  const std::string old = ReadWholeFile(path);
  ASSERT_FALSE(old.empty());
  s_->SetVariable("count", 42);
  // A new snapshot with count 42 means any later write that got through would change the file's
  // bytes.
  s_->TakeSaveSnapshot();

  fake_secure::Log().failEncipher = true;
  EXPECT_EQ(s_->SaveFile(path.c_str(), nullptr), E_FAIL) << "an Encipher error";
  fake_secure::Log().failEncipher = false;
  // With no cipher module, both SaveFile and a save to a stream must fail, and the stream must
  // stay empty.
  SecureMissing() = true;
  EXPECT_EQ(s_->SaveFile(path.c_str(), nullptr), E_FAIL) << "no cipher module";
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  EXPECT_EQ(s_->Save(out.Get(), nullptr), E_FAIL);
  EXPECT_EQ(out->GetSize(), 0u) << "a failed save writes nothing";
  SecureMissing() = false;
  s_->Reset(nullptr);
  // After Reset no page has been shown, so there is nothing to save and the call fails.
  EXPECT_EQ(s_->SaveFile(path.c_str(), nullptr), E_FAIL) << "no page shown since the reset";

  // None of the failed saves touched the old file, byte for byte, and none left a second file in
  // the folder.
  EXPECT_EQ(ReadWholeFile(path), old);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path() / "save")) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"quick.sav"}) << "no temporary file stays behind";
  IKCDBNode* tree = nullptr;
  ASSERT_EQ(s_->ReadSaveTreeFile(path.c_str(), nullptr, &tree), S_OK);
  ref_ptr<IKCDBNode> held = ref_ptr<IKCDBNode>::Adopt(tree);
  ref_ptr<KivoMemStream> file(new KivoMemStream());
  file->Write(old.data(), static_cast<std::uint32_t>(old.size()));
  file->Seek(0);
  ASSERT_EQ(s_->RestoreState(file.Get()), S_OK);
  // The old file restores the value it was saved with, not the 42 of the later snapshot.
  EXPECT_EQ(s_->GetVariable("count"), 7) << "the old save's value";
  // A missing file is answered with E_FAIL.
  EXPECT_EQ(s_->ReadSaveTreeFile((dir_.str() + "/save/none.sav").c_str(), nullptr, &tree), E_FAIL);
}

}  // namespace
