// The image object: storage lifecycle, alpha modes, fills, copies and named data.
#include <cstring>
#include <string>

#include "engine/interfaces/cdb.h"
#include "tests/blitcore/bg_fixture.h"

using namespace bgtest;

TEST_F(BgTest, LifecycleOfHeapAndDibStorage) {
  ref_ptr<IKBg> img = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  ASSERT_TRUE(img);
  std::int32_t w = -1, h = -1;
  // A zero width is refused, and the image stays empty: size 0×0, no pixel pointer, and Fill fails
  // because it has nothing to write into.
  EXPECT_EQ(img->Create(0, 10, 1, 0), KIVO_E_BG_SIZE);
  img->GetSize(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(img->GetPixels(), nullptr);
  EXPECT_EQ(img->Fill(1, nullptr), E_FAIL);
  EXPECT_EQ(img->GetAlphaMode(), 1);  // the new mode is kept even on failure

  // Each pass runs the same checks on heap storage (0) and on DIB storage (1), reusing the one
  // image object.
  for (std::uint8_t dib : {0, 1}) {
    SCOPED_TRACE(int(dib));
    ASSERT_EQ(img->Create(4, 3, 1, dib), S_OK);
    EXPECT_EQ(Pixels(img), std::vector<std::uint32_t>(12, 0u));
    // Pitch is in bytes: 4 pixels × 4 bytes = 16, with no row padding.
    EXPECT_EQ(img->GetPitch(), 16);
    // DIB pixel buffers are expected on a 64-byte boundary, heap buffers on an 8-byte boundary.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(img->GetPixels()) % (dib ? 64 : 8), 0u);
    // The row table holds one pointer per row, each width pixels after the previous one, so At and
    // Put index rows through it.
    for (int y = 0; y < 3; ++y) EXPECT_EQ(img->GetRowTable()[y], img->GetPixels() + 4 * y);
    // Only DIB storage carries a DC and a bitmap, and the bitmap shares the pixel buffer and
    // pitch.
    EXPECT_EQ(img->GetDC() != nullptr, dib == 1);
    EXPECT_EQ(img->GetBitmap() != nullptr, dib == 1);
    if (dib) {
      EXPECT_EQ(img->GetDC()->bitmap, img->GetBitmap());
      EXPECT_EQ(img->GetBitmap()->bits, img->GetPixels());
      EXPECT_EQ(img->GetBitmap()->pitch, 16);
    }
    // The rect's far corner equals the image size, here (4, 3).
    const KivoRect r = *img->GetRect();
    EXPECT_EQ(r.x1, 4);
    EXPECT_EQ(r.y1, 3);

    Put(img, 1, 1, 0x12345678);
    // Resizing to the current size keeps the pixels. Resizing to 5×3 gives 15 zeroed pixels and
    // keeps the storage kind.
    EXPECT_EQ(img->Resize(4, 3), S_OK);
    EXPECT_EQ(At(img, 1, 1), 0x12345678u);
    EXPECT_EQ(img->Resize(5, 3), S_OK);
    EXPECT_EQ(Pixels(img), std::vector<std::uint32_t>(15, 0u));
    EXPECT_EQ(img->GetDC() != nullptr, dib == 1);

    // After FreeBuffer, GetSize and the rect read 0, while GetSizePtr still holds 5×3 and the
    // pitch stays 20 (5 × 4 bytes).
    EXPECT_EQ(img->FreeBuffer(), S_OK);
    img->GetSize(&w, &h);
    EXPECT_EQ(w + h, 0);
    EXPECT_EQ(img->GetRect()->x1 + img->GetRect()->y1, 0);
    EXPECT_EQ(img->GetSizePtr()->cx, 5);
    EXPECT_EQ(img->GetSizePtr()->cy, 3);
    EXPECT_EQ(img->GetPitch(), 20);
    EXPECT_EQ(img->GetDC(), nullptr);
  }
}

TEST_F(BgTest, CreateRefusesSizesThatWouldOverflow) {
  ref_ptr<IKBg> img = MakeImage(2, 2, 0);
  // 70000 × 70000 pixels is about 4.9e9, beyond 32 bits before the ×4 for bytes.
  EXPECT_EQ(img->Create(70000, 70000, 0, 0), KIVO_E_BG_SIZE);
  // The failed Create has also dropped the earlier 2×2 buffer.
  EXPECT_EQ(img->GetPixels(), nullptr);
  EXPECT_EQ(img->Create(32767, 32767, 0, 0), KIVO_E_BG_SIZE);  // over the 1 GiB block limit
  // A negative width is refused for DIB storage as well.
  EXPECT_EQ(img->Create(-3, 5, 0, 1), KIVO_E_BG_SIZE);
  // One row of 32767 pixels (131068 bytes) is accepted.
  EXPECT_EQ(img->Create(32767, 1, 0, 0), S_OK);
}

// Switching into mode 1 forces the top byte to 0xFF, and leaving mode 1 clears it. Any other pair,
// including 0 to 2 and staying put, leaves the 0x80 written by Fill.
TEST_F(BgTest, SetAlphaModeSwitchesTopBytes) {
  struct Case {
    std::uint8_t from, to;
    std::uint32_t want;
  } cases[] = {{0, 1, 0xFF123456}, {2, 1, 0xFF123456}, {1, 0, 0x00123456}, {1, 2, 0x00123456},
               {1, 1, 0x80123456}, {0, 2, 0x80123456}, {0, 0, 0x80123456}};
  for (const Case& c : cases) {
    ref_ptr<IKBg> img = MakeImage(3, 2, c.from);
    // Fill writes the raw value whatever the mode, so every pixel starts with top byte 0x80.
    img->Fill(0x80123456, nullptr);
    EXPECT_EQ(img->SetAlphaMode(c.to), S_OK);
    EXPECT_EQ(img->GetAlphaMode(), c.to);
    for (std::uint32_t v : Pixels(img)) EXPECT_EQ(v, c.want) << int(c.from) << "->" << int(c.to);
  }
}

TEST_F(BgTest, FillStoresRawValuesInsideTheImageOnly) {
  ref_ptr<IKBg> img = MakeImage(4, 3, 0);
  EXPECT_EQ(img->Fill(0xAABBCCDD, nullptr), S_OK);
  EXPECT_EQ(Pixels(img), std::vector<std::uint32_t>(12, 0xAABBCCDDu));
  const KivoRect part{-5, 1, 2, 99};  // runs past the image on three sides
  // Clipped, the rect covers x 0..1 and rows 1..2, which the expected vector shows as the two 7s
  // at the start of rows 1 and 2.
  EXPECT_EQ(img->Fill(7, &part), S_OK);
  EXPECT_EQ(Pixels(img), (std::vector<std::uint32_t>{0xAABBCCDD, 0xAABBCCDD, 0xAABBCCDD, 0xAABBCCDD, 7, 7,
                                                     0xAABBCCDD, 0xAABBCCDD, 7, 7, 0xAABBCCDD, 0xAABBCCDD}));
  // A rect whose far corner lies before its near one fills nothing but still returns S_OK.
  const KivoRect inverted{3, 2, 1, 0};
  EXPECT_EQ(img->Fill(9, &inverted), S_OK);
  EXPECT_EQ(At(img, 2, 1), 0xAABBCCDDu);
}

TEST_F(BgTest, CopyFromTakesSizePixelsAndMode) {
  ref_ptr<IKBg> dib = MakeImage(4, 4, 0, 1);
  ref_ptr<IKBg> other = MakeImage(2, 3, 2);
  other->Fill(0x11223344, nullptr);
  EXPECT_EQ(dib->CopyFrom(other.Get()), S_OK);
  EXPECT_EQ(dib->GetDC(), nullptr);  // another size: now a heap image
  EXPECT_EQ(dib->GetAlphaMode(), 2);
  EXPECT_EQ(Pixels(dib), std::vector<std::uint32_t>(6, 0x11223344u));

  ref_ptr<IKBg> same = MakeImage(2, 3, 1, 1);
  EXPECT_EQ(same->CopyFrom(other.Get()), S_OK);
  EXPECT_NE(same->GetDC(), nullptr);  // same size keeps the storage
  EXPECT_EQ(Pixels(same), std::vector<std::uint32_t>(6, 0x11223344u));

  // Copying from an empty image, onto itself, or from nothing must not touch memory.
  ref_ptr<IKBg> empty = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  // An image never created takes the source's size and pixels.
  EXPECT_EQ(empty->CopyFrom(other.Get()), S_OK);
  EXPECT_EQ(Pixels(empty), std::vector<std::uint32_t>(6, 0x11223344u));
  // Create(0, 0) fails, so this image has no pixels. Copying it empties `same` and still returns
  // S_OK.
  ref_ptr<IKBg> failed = MakeImage(0, 0, 0);
  EXPECT_EQ(same->CopyFrom(failed.Get()), S_OK);
  EXPECT_EQ(same->GetPixels(), nullptr);
  // Copying onto itself keeps the pixels, and only a null source fails.
  EXPECT_EQ(other->CopyFrom(other.Get()), S_OK);
  EXPECT_EQ(At(other, 1, 2), 0x11223344u);
  EXPECT_EQ(other->CopyFrom(nullptr), E_FAIL);
}

namespace {

// Returns a buffer holding the given bytes, skipping the copy for an empty string.
ref_ptr<IKBuffer> Block(const std::string& bytes) {
  ref_ptr<IKBuffer> b = KivoCreate<IKBuffer>(kivo_id::CLSID_KivoBuffer);
  b->Alloc(static_cast<std::uint32_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(b->GetData(), bytes.data(), bytes.size());
  return b;
}

// Reads exactly GetSize bytes, so the comparison does not depend on a terminator.
std::string Bytes(IKBuffer* b) { return std::string(static_cast<const char*>(b->GetData()), b->GetSize()); }

}  // namespace

// Names sort by unsigned byte value, so 'B' (0x42) and 'I' (0x49) come before 'a' (0x61), and "a"
// precedes "ab" as its prefix.
TEST_F(BgTest, NamedDataEnumeratesInByteOrderAndHandsOutCopies) {
  ref_ptr<IKBg> img = MakeImage(1, 1, 0);
  for (const char* name : {"b", "B", "Info", "ab", "a", "\x81\x40"}) img->SetData(name, Block(std::string("v") + name).Get());
  std::int32_t count = 0;
  img->GetDataCount(&count);
  ASSERT_EQ(count, 6);
  const char* order[] = {"B", "Info", "a", "ab", "b", "\x81\x40"};  // unsigned bytes: 0x81 last
  for (int i = 0; i < 6; ++i) {
    IKBuffer *name = nullptr, *data = nullptr;
    ASSERT_EQ(img->GetDataByIndex(i, &name, &data), S_OK);
    // The name buffer includes the terminating NUL: strlen + 1 bytes.
    EXPECT_EQ(name->GetSize(), std::strlen(order[i]) + 1);
    EXPECT_STREQ(static_cast<const char*>(name->GetData()), order[i]);
    EXPECT_EQ(Bytes(data), std::string("v") + order[i]);
    // Each GetDataByIndex result holds a reference the caller must release.
    name->Release();
    data->Release();
  }
  // Sentinel pointers show that failing calls leave their outputs unwritten.
  IKBuffer* untouched = reinterpret_cast<IKBuffer*>(0x1);
  IKBuffer* untouched2 = untouched;
  EXPECT_EQ(img->GetDataByIndex(6, &untouched, &untouched2), E_FAIL);
  EXPECT_EQ(img->GetDataByIndex(-1, &untouched, &untouched2), E_FAIL);
  EXPECT_EQ(img->GetData("missing", &untouched), E_FAIL);
  EXPECT_EQ(untouched, reinterpret_cast<IKBuffer*>(0x1));
  EXPECT_EQ(img->GetInfoNode(), nullptr);  // "Info" is only stored

  ref_ptr<IKBuffer> copy;
  // GetData hands out a copy. Writing 'X' into it leaves the stored block reading "vab".
  ASSERT_EQ(img->GetData("ab", reinterpret_cast<IKBuffer**>(copy.ReceivePointer())), S_OK);
  static_cast<char*>(copy->GetData())[0] = 'X';
  ref_ptr<IKBuffer> again;
  img->GetData("ab", reinterpret_cast<IKBuffer**>(again.ReceivePointer()));
  EXPECT_EQ(Bytes(again.Get()), "vab");

  // Storage changes leave the blocks alone; ClearData removes them.
  img->Create(3, 3, 0, 0);
  img->FreeBuffer();
  img->GetDataCount(&count);
  EXPECT_EQ(count, 6);
  img->ClearData();
  img->GetDataCount(&count);
  EXPECT_EQ(count, 0);
}

// A null block is stored under its name. GetData treats it as missing, while enumeration returns
// an empty buffer for it.
TEST_F(BgTest, NullBlocksReadAsMissingOrEmpty) {
  ref_ptr<IKBg> img = MakeImage(1, 1, 0);
  EXPECT_EQ(img->SetData("k", nullptr), S_OK);
  IKBuffer* data = nullptr;
  EXPECT_EQ(img->GetData("k", &data), E_FAIL);
  IKBuffer* name = nullptr;
  ASSERT_EQ(img->GetDataByIndex(0, &name, &data), S_OK);
  EXPECT_EQ(data->GetSize(), 0u);
  name->Release();
  data->Release();
  // A null name is refused.
  EXPECT_EQ(img->SetData(nullptr, nullptr), E_FAIL);
  // "info" with no block: an empty node, nothing loaded.
  EXPECT_EQ(img->SetData("info", nullptr), S_OK);
  ASSERT_NE(img->GetInfoNode(), nullptr);
  EXPECT_EQ(img->GetInfoNode()->GetData("LyrInfo/num"), nullptr);
}

// The tree is serialised with SaveToBuffer. Storing it as the lowercase "info" block parses it
// into the node returned by GetInfoNode.
TEST_F(BgTest, InfoBlockReplacesTheInfoNode) {
  ref_ptr<IKCDBNode> tree = KivoCreate<IKCDBNode>(kivo_id::CLSID_KivoCDBNode);
  ASSERT_TRUE(tree);
  tree->GetOrCreateLong("LyrInfo/num")->Set(3);
  ref_ptr<IKBuffer> form;
  tree->SaveToBuffer(reinterpret_cast<IKBuffer**>(form.ReceivePointer()));
  ASSERT_TRUE(form);

  ref_ptr<IKBg> img = MakeImage(1, 1, 0);
  img->SetData("info", form.Get());
  IKCDBNode* first = img->GetInfoNode();
  ASSERT_NE(first, nullptr);
  auto* num = static_cast<IKCDBDataLong*>(first->GetData("LyrInfo/num"));
  ASSERT_NE(num, nullptr);
  EXPECT_EQ(num->Get(), 3);
  IKBuffer* stored = nullptr;
  ASSERT_EQ(img->GetData("info", &stored), S_OK);  // also kept as a named block
  EXPECT_EQ(stored->GetSize(), form->GetSize());
  stored->Release();

  tree->GetOrCreateLong("LyrInfo/num")->Set(5);
  ref_ptr<IKBuffer> form2;
  tree->SaveToBuffer(reinterpret_cast<IKBuffer**>(form2.ReceivePointer()));
  // A second "info" block replaces the node's content, so num reads 5 instead of 3.
  img->SetData("info", form2.Get());
  ASSERT_NE(img->GetInfoNode(), nullptr);
  EXPECT_EQ(static_cast<IKCDBDataLong*>(img->GetInfoNode()->GetData("LyrInfo/num"))->Get(), 5);

  img->ClearData();  // the node stays
  ASSERT_NE(img->GetInfoNode(), nullptr);
  EXPECT_EQ(static_cast<IKCDBDataLong*>(img->GetInfoNode()->GetData("LyrInfo/num"))->Get(), 5);
}
