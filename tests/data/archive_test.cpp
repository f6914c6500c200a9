// Archive form, reader and writer over a recording stand-in cipher.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/data/archive2.h"
#include "engine/data/archive_form.h"
#include "engine/data/cdb_node.h"
#include "engine/data/mem_stream.h"
#include "platform/byte_order.h"
#include "tests/data/fake_secure.h"
#include "tests/support/engine_test.h"

using namespace archive_form;
using fake_secure::Call;
using fake_secure::Log;
using fake_secure::MaskOf;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The header cipher is keyed by this value; PlainHeader, PutHeader and the expected logs use it
// for the header's mask and calls.
const std::uint32_t kHeaderId = kivo_id::CIPHERID_ArchiveHeader.Data1;

// Deterministic, so the same seed always rebuilds the same bytes and different seeds give members
// that can be told apart.
Bytes Pattern(std::size_t n, std::uint32_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
  return b;
}

// Reads from the current position to the end; the vector is cut to what Read returned, so a short
// read shows up as a shorter result.
Bytes ReadAll(IKStream* s) {
  Bytes b(s->GetSize() - s->Tell());
  b.resize(s->Read(b.data(), static_cast<std::uint32_t>(b.size())));
  return b;
}

ref_ptr<IKArchive> NewArchive() { return KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2); }

// Answers an empty pointer when OpenFile fails; otherwise the reference OpenFile returned through
// s is released once r holds the stream.
ref_ptr<IKStream> Member(IKArchive* arc, const char* name) {
  IKStream* s = nullptr;
  if (FAILED(arc->OpenFile(name, &s))) return ref_ptr<IKStream>();
  ref_ptr<IKStream> r(s);
  s->Release();
  return r;
}

// XOR undoes itself, so the same call turns plain bytes into the form the installed cipher writes
// and back again.
void XorRange(Bytes& b, std::size_t at, std::size_t n, std::uint8_t mask) {
  for (std::size_t i = 0; i < n; ++i) b[at + i] ^= mask;
}

class ArchiveTest : public EngineTest {
 protected:
  // fake_secure is installed after the engine set-up so the archive finds a cipher module; big_ is
  // one byte over 0x20000, so it fills one block and spills a single byte into a second.
  void SetUp() override {
    EngineTest::SetUp();
    fake_secure::Install();
    big_ = Pattern(0x20001, 1);
    small_ = Pattern(20, 2);
  }

  // Header ids 1-4; "scenario/a.csv" (0x20001 bytes, ids 5-8); "empty"; "bg/b.png" (the last
  // 15 of 20 bytes, ids 9-12).
  Bytes BuildSample(std::uint32_t lead = 0) {
    ref_ptr<KivoMemStream> out(new KivoMemStream());
    // The lead bytes put the archive at offset lead inside the stream, so reading must not assume
    // it starts at 0.
    Bytes junk(lead, 0xEE);
    if (lead) out->Write(junk.data(), lead);
    ref_ptr<IKArchive> arc = NewArchive();
    EXPECT_EQ(arc->CreateOnStream(out.Get()), S_OK);
    EXPECT_EQ(arc->AddBytes("scenario/a.csv", big_.data(), static_cast<std::uint32_t>(big_.size())), S_OK);
    EXPECT_EQ(arc->AddBytes("empty", nullptr, 0), S_OK);
    ref_ptr<KivoMemStream> src(new KivoMemStream(small_.data(), 20));
    // With the position at 5 only the last 15 bytes are added, and the check after it requires
    // AddFile to put the position back.
    src->Seek(5);
    EXPECT_EQ(arc->AddFile("bg/b.png", src.Get()), S_OK);
    EXPECT_EQ(src->Tell(), 5u);
    EXPECT_EQ(arc->Finish(), S_OK);
    EXPECT_EQ(arc->AddBytes("late", "x", 1), E_FAIL);  // the writer is gone
    // Rewound so the result holds the whole stream, lead bytes included.
    out->Seek(0);
    return ReadAll(out.Get());
  }

  // Copies the header from offset lead and removes the header cipher's XOR.
  static Bytes PlainHeader(const Bytes& file, std::size_t lead = 0) {
    Bytes h(file.begin() + lead, file.begin() + lead + kHeaderSize);
    XorRange(h, 0, kHeaderSize, MaskOf(kHeaderId));
    return h;
  }
  // Writes at offset 0 only, so it fits files with no lead bytes.
  static void PutHeader(Bytes& file, Bytes plain) {
    XorRange(plain, 0, kHeaderSize, MaskOf(kHeaderId));
    std::memcpy(file.data(), plain.data(), kHeaderSize);
  }
  // The index passes through ciphers 1 to 4, and XOR masks stacked four deep combine into one
  // mask, so a single XorRange removes or restores them all.
  static std::uint8_t IndexMask() { return MaskOf(1) ^ MaskOf(2) ^ MaskOf(3) ^ MaskOf(4); }

  // Deciphers the index, lets edit change the tree, and writes it back in place.
  void RewriteIndex(Bytes& file, const std::function<void(IKCDBNode*)>& edit) {
    Bytes h = PlainHeader(file);
    // The index runs from its offset to the end of the file, so everything after that offset is
    // taken.
    const std::uint32_t at = byte_order::GetU32LE(h.data(), kIndexOffsetAt);
    Bytes index(file.begin() + at, file.end());
    XorRange(index, 0, index.size(), IndexMask());
    ref_ptr<IKCDBNode> tree = CreateCDBNode();
    ref_ptr<KivoMemStream> in(new KivoMemStream(index.data(), static_cast<std::uint32_t>(index.size())));
    // A Load answer of 0 means the deciphered bytes did not parse as a tree.
    ASSERT_GT(tree->Load(in.Get()), 0u);
    edit(tree.Get());
    ref_ptr<KivoMemStream> saved(new KivoMemStream());
    tree->Save(saved.Get());
    saved->Seek(0);
    index = ReadAll(saved.Get());
    XorRange(index, 0, index.size(), IndexMask());
    // The old index is cut off and the re-saved one appended; its size can change, so the size
    // field is updated and the header enciphered again.
    file.resize(at);
    file.insert(file.end(), index.begin(), index.end());
    byte_order::PutU32LE(h.data(), kIndexSizeAt, static_cast<std::uint32_t>(index.size()));
    PutHeader(file, h);
  }

  // keep hands the stream back so it stays alive while members read from it; at lets the archive
  // begin after leading bytes.
  HRESULT OpenOver(IKArchive* arc, Bytes& file, ref_ptr<KivoMemStream>* keep, std::uint32_t at = 0) {
    *keep = ref_ptr<KivoMemStream>(new KivoMemStream(file.data(), static_cast<std::uint32_t>(file.size())));
    (*keep)->Seek(at);
    return arc->Open(keep->Get());
  }

  Bytes big_;
  Bytes small_;
};

TEST_F(ArchiveTest, WriterLaysOutHeaderMembersAndIndex) {
  Bytes file = BuildSample();
  // 92 header bytes, then the 0x20001-byte member and the 15-byte one; the empty member takes no
  // room, so the index starts right after them.
  const std::uint32_t indexAt = 92 + 0x20001 + 15;
  ASSERT_GT(file.size(), indexAt);
  const auto indexSize = static_cast<std::uint32_t>(file.size() - indexAt);

  // What went through the ciphers, in order: member blocks, the index 0 to 3, the header last.
  const std::vector<Call> expected = {{5, true, 0x20000}, {6, true, 1},         {9, true, 15},
                                      {1, true, indexSize}, {2, true, indexSize}, {3, true, indexSize},
                                      {4, true, indexSize}, {kHeaderId, true, 92}};
  // The big member takes two calls, cipher 5 over 0x20000 bytes and cipher 6 over the last byte;
  // the empty member makes none, and each of the four index ciphers covers the whole index.
  EXPECT_EQ(Log().calls, expected);

  const Bytes h = PlainHeader(file);
  EXPECT_EQ(std::string(h.begin(), h.begin() + 18), "KivoArchiveData2.1");
  // The two bytes after the 18-character magic must be zero.
  EXPECT_EQ(h[18] | h[19], 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GetId(h.data(), kHeaderCipherIds[i]).Data1, std::uint32_t(i + 1));
  EXPECT_EQ(byte_order::GetU32LE(h.data(), kIndexOffsetAt), indexAt);
  EXPECT_EQ(byte_order::GetU32LE(h.data(), kIndexSizeAt), indexSize);

  // Block 0 of the first member with its cipher 0, block 1 (one byte) with its cipher 1.
  EXPECT_EQ(file[92], big_[0] ^ MaskOf(5));
  EXPECT_EQ(file[92 + 0x1FFFF], big_[0x1FFFF] ^ MaskOf(5));
  EXPECT_EQ(file[92 + 0x20000], big_[0x20000] ^ MaskOf(6));
  // The first byte after the big member belongs to bg/b.png and is small_[5], since AddFile
  // started at position 5.
  EXPECT_EQ(file[92 + 0x20001], small_[5] ^ MaskOf(9));

  // The edit only inspects the tree, so the same index is written back; RewriteIndex serves here
  // to decipher and parse it.
  RewriteIndex(file, [&](IKCDBNode* tree) {
    struct Want {
      const char* path;
      std::uint32_t size, offset, firstId;
    };
    // EMPTY records size 0, no cipher ids and the offset where the next member begins.
    for (const Want& w : {Want{"SCENARIO/A.CSV", 0x20001, 92, 5}, Want{"EMPTY", 0, 92 + 0x20001, 0},
                          Want{"BG/B.PNG", 15, 92 + 0x20001, 9}}) {
      IKCDBData* d = tree->GetData(w.path);
      ASSERT_NE(d, nullptr) << w.path;
      ASSERT_EQ(d->GetType(), KIVO_CDB_BINARY);
      auto* bin = static_cast<IKCDBDataBinary*>(d);
      ASSERT_EQ(bin->GetSize(), kEntrySize);
      const auto* e = static_cast<const std::uint8_t*>(bin->GetPointer());
      // The first word of every entry is 0, and a member's four ids run on from its first one.
      EXPECT_EQ(byte_order::GetU32LE(e, 0), 0u);
      EXPECT_EQ(byte_order::GetU32LE(e, kEntrySizeAt), w.size) << w.path;
      EXPECT_EQ(byte_order::GetU32LE(e, kEntryOffsetAt), w.offset) << w.path;
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GetId(e, kEntryCipherIds[i]).Data1, w.firstId ? w.firstId + i : 0) << w.path;
    }
    EXPECT_EQ(tree->GetData("scenario/a.csv"), nullptr);  // stored upper-cased
  });
}

// Finish overwrites the header, so only the stream between Begin and Finish shows what Begin
// wrote; and a stream that goes on after the archive must be left at its end.
TEST_F(ArchiveTest, WriterBeginsWithThePlainHeaderAndFinishesAtTheEnd) {
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  const Bytes lead(10, 0xEE);
  out->Write(lead.data(), 10);
  ref_ptr<IKArchive> arc = NewArchive();
  ASSERT_EQ(arc->CreateOnStream(out.Get()), S_OK);

  // CreateOnStream writes the header at once and leaves the position just after it.
  ASSERT_EQ(out->GetSize(), 10u + kHeaderSize);
  EXPECT_EQ(out->Tell(), 10u + kHeaderSize);
  out->Seek(10);
  const Bytes begun = ReadAll(out.Get());
  Bytes want(kHeaderSize, 0);
  std::memcpy(want.data(), "KivoArchiveData2.1", 18);
  for (std::uint32_t i = 0; i < 4; ++i) byte_order::PutU32LE(want.data(), kHeaderCipherIds[i], i + 1);
  // Only Data1 of each id is predictable, so the other 12 bytes are copied from what was written
  // and the comparison checks everything else.
  for (std::uint32_t i = 0; i < 4; ++i)  // the rest of each id as the cipher manager made it
    std::memcpy(want.data() + kHeaderCipherIds[i] + 4, begun.data() + kHeaderCipherIds[i] + 4, 12);
  EXPECT_EQ(begun, want);  // not yet enciphered, no index yet
  // No cipher has run yet; the header so far is plain.
  EXPECT_TRUE(Log().calls.empty());

  ASSERT_EQ(arc->AddBytes("a", small_.data(), 20), S_OK);
  ASSERT_EQ(arc->Finish(), S_OK);
  const std::uint32_t end = out->GetSize();
  // After Finish the position is at the end of what was written, not at the header it rewrote.
  EXPECT_EQ(out->Tell(), end);
  out->Write("z", 1);  // what follows the archive lands after it
  EXPECT_EQ(out->GetSize(), end + 1);

  out->Seek(0);
  Bytes file = ReadAll(out.Get());
  const Bytes h = PlainHeader(file, 10);
  // After enciphering, the magic and ids still match what CreateOnStream wrote.
  EXPECT_TRUE(std::equal(h.begin(), h.begin() + kIndexOffsetAt, want.begin()));  // the ids Begin chose
  ref_ptr<KivoMemStream> keep;
  ref_ptr<IKArchive> back = NewArchive();
  // The archive is opened at offset 10, past the lead bytes.
  ASSERT_EQ(OpenOver(back.Get(), file, &keep, 10), S_OK);
  ref_ptr<IKStream> a = Member(back.Get(), "a");
  ASSERT_TRUE(a);
  EXPECT_EQ(ReadAll(a.Get()), small_);
}

TEST_F(ArchiveTest, ReaderDeciphersIndexBackwardsAndReadsMembers) {
  Bytes file = BuildSample();
  const auto indexSize = static_cast<std::uint32_t>(file.size() - (92 + 0x20001 + 15));
  Log().calls.clear();
  ref_ptr<IKArchive> arc = NewArchive();
  ref_ptr<KivoMemStream> stream;
  ASSERT_EQ(OpenOver(arc.Get(), file, &stream), S_OK);
  // Opening deciphers the 92-byte header first, then the index with ciphers 4, 3, 2, 1, the
  // reverse of the writer's order.
  EXPECT_EQ(Log().calls, (std::vector<Call>{{kHeaderId, false, 92}, {4, false, indexSize}, {3, false, indexSize},
                                            {2, false, indexSize}, {1, false, indexSize}}));
  // 1 is the flag for a "2.1" header; the 2.0 test expects 0.
  EXPECT_EQ(static_cast<KivoArchive2*>(arc.Get())->VersionFlag(), 1);
  Log().calls.clear();

  // Lower-case and mixed-case names both find members that are stored upper-cased.
  ref_ptr<IKStream> a = Member(arc.Get(), "scenario/a.csv");
  ref_ptr<IKStream> b = Member(arc.Get(), "BG/b.png");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetSize(), 0x20001u);
  // Interleaved reads: each block fetch puts the shared stream back.
  stream->Seek(7);
  std::uint8_t head[3];
  ASSERT_EQ(b->Read(head, 3), 3u);
  EXPECT_EQ(Bytes(head, head + 3), Bytes(small_.begin() + 5, small_.begin() + 8));
  EXPECT_EQ(ReadAll(a.Get()), big_);
  EXPECT_EQ(ReadAll(b.Get()), Bytes(small_.begin() + 8, small_.end()));
  EXPECT_EQ(stream->Tell(), 7u);
  // One call per block even though b is read in two pieces, so a deciphered block is reused while
  // it stays cached.
  EXPECT_EQ(Log().calls, (std::vector<Call>{{9, false, 15}, {5, false, 0x20000}, {6, false, 1}}));

  a->Seek(0x30000);
  // Seeking past the end stops at the size, where reads give 0 bytes; writes to a member give 0 as
  // well.
  EXPECT_EQ(a->Tell(), 0x20001u);
  std::uint8_t byte;
  EXPECT_EQ(a->Read(&byte, 1), 0u);
  EXPECT_EQ(a->Write("x", 1), 0u);

  ref_ptr<IKStream> empty = Member(arc.Get(), "empty");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetSize(), 0u);
  EXPECT_EQ(empty->Read(&byte, 1), 0u);
  // SCENARIO exists in the index but is a folder, not a member, so OpenFile fails.
  EXPECT_FALSE(Member(arc.Get(), "scenario"));  // a folder
  EXPECT_FALSE(Member(arc.Get(), "missing"));
  IKCDBNode* index = nullptr;
  // GetIndex hands out a reference, released below.
  ASSERT_EQ(arc->GetIndex(&index), S_OK);
  EXPECT_NE(index->GetNode("SCENARIO"), nullptr);
  index->Release();

  // Members keep the stream alive after the archive object is gone.
  arc = ref_ptr<IKArchive>();
  // After the archive object is dropped, b still reads all 15 bytes.
  b->Seek(0);
  EXPECT_EQ(ReadAll(b.Get()).size(), 15u);
}

TEST_F(ArchiveTest, MemberStreamKeepsThreeDecipheredBlocks) {
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  ref_ptr<IKArchive> arc = NewArchive();
  ASSERT_EQ(arc->CreateOnStream(out.Get()), S_OK);
  // Four full 0x20000-byte blocks enciphered with ids 5 to 8, so each logged call with id 5 is one
  // deciphering of block 0.
  Bytes four = Pattern(4 * 0x20000, 3);
  ASSERT_EQ(arc->AddBytes("m", four.data(), static_cast<std::uint32_t>(four.size())), S_OK);  // ids 5-8
  ASSERT_EQ(arc->Finish(), S_OK);
  // The comma operator rewinds out before handing it to Open.
  ASSERT_EQ(arc->Open((out->Seek(0), out.Get())), S_OK);

  struct Case {
    std::vector<int> blocks;
    int block0Deciphered;
  };
  // Returning to block 0 after blocks 1 and 2 needs no new deciphering, but after 1, 2 and 3 block
  // 0 has been dropped and is deciphered again.
  for (const Case& c : {Case{{0, 1, 2, 0}, 1}, Case{{0, 1, 2, 3, 0}, 2}}) {
    ref_ptr<IKStream> m = Member(arc.Get(), "m");
    ASSERT_TRUE(m);
    Log().calls.clear();
    // Each step reads the byte 9 bytes into the block and checks it against the source.
    for (int blk : c.blocks) {
      std::uint8_t byte = 0;
      m->Seek(blk * 0x20000 + 9);
      ASSERT_EQ(m->Read(&byte, 1), 1u);
      EXPECT_EQ(byte, four[blk * 0x20000 + 9]);
    }
    int count = 0;
    for (const Call& call : Log().calls) count += call.id == 5;
    EXPECT_EQ(count, c.block0Deciphered);
  }
}

TEST_F(ArchiveTest, NameRulesOfVersions20And21) {
  const std::pair<std::string, std::string> names[] = {
      {"bg/a.png", "BG/A.PNG"},
      {"\x82\x61x", "\x82\x61X"},      // the trail byte 0x61 ("a") stays
      {"\x95\x5c" "a/b", "\x95\x5c" "A/B"},
      {"z\x82", "Z\x82"},              // a lead byte at the end
  };
  // Each pair is a name and the upper-cased form expected from it.
  for (const auto& [in, out] : names) EXPECT_EQ(UpperCaseArchiveName(in), out);

  Bytes file = BuildSample();
  ref_ptr<KivoMemStream> keep;
  ref_ptr<IKArchive> v21 = NewArchive();
  ASSERT_EQ(OpenOver(v21.Get(), file, &keep), S_OK);
  // A 2.1 archive upper-cases the query, so the lower-case name finds BG/B.PNG.
  EXPECT_TRUE(Member(v21.Get(), "bg/b.png"));

  Bytes old = file;
  Bytes h = PlainHeader(old);
  // Only the magic changes to 2.0; the header is enciphered again so the file stays readable.
  std::memcpy(h.data(), "KivoArchiveData2.0", 18);
  PutHeader(old, h);
  ref_ptr<KivoMemStream> keepOld;
  ref_ptr<IKArchive> v20 = NewArchive();
  ASSERT_EQ(OpenOver(v20.Get(), old, &keepOld), S_OK);
  EXPECT_EQ(static_cast<KivoArchive2*>(v20.Get())->VersionFlag(), 0);
  // Under 2.0 names are matched exactly, so only the stored upper-case spelling finds the member.
  EXPECT_FALSE(Member(v20.Get(), "bg/b.png"));
  EXPECT_TRUE(Member(v20.Get(), "BG/B.PNG"));
}

TEST_F(ArchiveTest, ArchiveAfterOtherBytesReadsBackFromItsStart) {
  Bytes file = BuildSample(10);
  ref_ptr<KivoMemStream> keep;
  ref_ptr<IKArchive> arc = NewArchive();
  // Reading starts at offset 10, the first header byte, and the big member must still come back
  // whole.
  ASSERT_EQ(OpenOver(arc.Get(), file, &keep, 10), S_OK);
  ref_ptr<IKStream> a = Member(arc.Get(), "scenario/a.csv");
  ASSERT_TRUE(a);
  EXPECT_EQ(ReadAll(a.Get()), big_);
}

TEST_F(ArchiveTest, DamagedArchivesFailCleanly) {
  const Bytes good = BuildSample();
  const std::uint32_t indexAt = 92 + 0x20001 + 15;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  // Each case damages a fresh copy: truncation at several points, one flipped magic bit, header
  // fields pointing past the file, and a changed first index byte.
  const Case cases[] = {
      {"empty", [](Bytes& f) { f.clear(); }},
      {"short header", [](Bytes& f) { f.resize(91); }},
      {"header only", [](Bytes& f) { f.resize(92); }},
      {"cut in the members", [](Bytes& f) { f.resize(5000); }},
      {"cut in the index", [](Bytes& f) { f.pop_back(); }},
      {"bad magic", [](Bytes& f) { f[3] ^= 1; }},
      {"index offset past the end",
       [](Bytes& f) {
         // The header is deciphered, edited and enciphered again so only the chosen field changes.
         Bytes h = PlainHeader(f);
         byte_order::PutU32LE(h.data(), kIndexOffsetAt, 0xFFFFFF00u);
         PutHeader(f, h);
       }},
      {"huge index size",
       [](Bytes& f) {
         Bytes h = PlainHeader(f);
         byte_order::PutU32LE(h.data(), kIndexSizeAt, 0xFFFFFFF0u);
         PutHeader(f, h);
       }},
      {"index not a database", [&](Bytes& f) { f[indexAt] ^= 0x55; }},
  };
  for (const Case& c : cases) {
    Bytes file = good;
    c.damage(file);
    ref_ptr<KivoMemStream> keep;
    ref_ptr<IKArchive> arc = NewArchive();
    EXPECT_EQ(OpenOver(arc.Get(), file, &keep), E_FAIL) << c.what;
    // After a failed Open the archive has no members either.
    EXPECT_FALSE(Member(arc.Get(), "bg/b.png")) << c.what;
  }

  // Entries that are too short or point outside the file.
  Bytes file = good;
  // Three entries the reader must skip: SHORT is 10 bytes, under kEntrySize; FAR claims 0x100
  // bytes at 0xFFFFFFF0, so offset plus size passes 2^32 and wraps to 0xF0 in 32 bits; NUMBER is a
  // long, not binary data.
  RewriteIndex(file, [](IKCDBNode* tree) {
    tree->GetOrCreateBinary("SHORT")->SetBytes("0123456789", 10);
    std::uint8_t entry[kEntrySize] = {};
    byte_order::PutU32LE(entry, kEntrySizeAt, 0x100);
    byte_order::PutU32LE(entry, kEntryOffsetAt, 0xFFFFFFF0u);
    tree->GetOrCreateBinary("FAR")->SetBytes(entry, kEntrySize);
    tree->GetOrCreateLong("NUMBER")->Set(3);
  });
  ref_ptr<KivoMemStream> keep;
  ref_ptr<IKArchive> arc = NewArchive();
  // Open still succeeds; the bad entries only fail when opened, and the good member still reads.
  ASSERT_EQ(OpenOver(arc.Get(), file, &keep), S_OK);
  EXPECT_FALSE(Member(arc.Get(), "short"));
  EXPECT_FALSE(Member(arc.Get(), "far"));
  EXPECT_FALSE(Member(arc.Get(), "number"));
  EXPECT_TRUE(Member(arc.Get(), "bg/b.png"));
}

// Gives fewer bytes than its size promises.
class DryStream final : public KivoRefObject<IKStream> {
 public:
  // At most 40 bytes come out in total, each 0x33, although GetSize claims 100.
  std::uint32_t Read(void* dst, std::uint32_t count) override {
    const std::uint32_t n = std::min(count, 40 - std::min(40u, pos_));
    std::memset(dst, 0x33, n);
    pos_ += n;
    return n;
  }
  std::uint32_t Write(const void*, std::uint32_t) override { return 0; }
  // Seek answers 0 whatever the position.
  std::uint32_t Seek(std::uint32_t p) override {
    pos_ = p;
    return 0;
  }
  std::uint32_t GetSize() override { return 100; }
  std::uint32_t Tell() override { return pos_; }

 private:
  std::uint32_t pos_ = 0;
};

TEST_F(ArchiveTest, WriterReportsFailuresAndKeepsOffsetsRight) {
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  ref_ptr<IKArchive> arc = NewArchive();
  ASSERT_EQ(arc->CreateOnStream(out.Get()), S_OK);
  ref_ptr<DryStream> dry(new DryStream());
  // AddFile fails on the short read and puts the source back at 0.
  EXPECT_EQ(arc->AddFile("dry", dry.Get()), E_FAIL);
  EXPECT_EQ(dry->Tell(), 0u);
  ASSERT_EQ(arc->AddBytes("next", small_.data(), 20), S_OK);
  EXPECT_EQ(arc->Unsupported(), E_FAIL);
  ASSERT_EQ(arc->Finish(), S_OK);
  out->Seek(0);
  ASSERT_EQ(arc->Open(out.Get()), S_OK);
  ref_ptr<IKStream> d = Member(arc.Get(), "dry");
  ref_ptr<IKStream> n = Member(arc.Get(), "next");
  ASSERT_TRUE(d && n);
  // The member still holds the 40 bytes that were read, and next reads back whole, so its offset
  // follows the short member's true length.
  EXPECT_EQ(ReadAll(d.Get()), Bytes(40, 0x33));
  EXPECT_EQ(ReadAll(n.Get()), small_);

  // A cipher that fails is reported by the member and by Finish.
  ASSERT_EQ(arc->CreateOnStream(ref_ptr<KivoMemStream>(new KivoMemStream()).Get()), S_OK);
  // A new writer on a new stream, with the recording cipher set to fail every encipher call.
  Log().failEncipher = true;
  EXPECT_EQ(arc->AddBytes("x", small_.data(), 20), E_FAIL);
  // Finish reports the member's failure too.
  EXPECT_EQ(arc->Finish(), E_FAIL);
  Log().failEncipher = false;

  // No writer: nothing to add to or finish.
  EXPECT_EQ(arc->AddBytes("x", small_.data(), 20), E_FAIL);
  EXPECT_EQ(arc->Finish(), E_FAIL);
  // Unsupported fails with no writer, as it did with one above.
  EXPECT_EQ(arc->Unsupported(), E_FAIL);

  // A file that cannot be opened starts no writer.
  TempDir dir;
  // The missing folder means the file cannot be created.
  EXPECT_EQ(arc->Create((dir.str() + "/missing/x.arc").c_str()), E_FAIL);
  EXPECT_EQ(arc->AddBytes("x", small_.data(), 20), E_FAIL);
}

// This fixture installs no cipher module.
class ArchiveNoSecureTest : public EngineTest {};

TEST_F(ArchiveNoSecureTest, WithoutTheCipherModuleNothingOpensOrStarts) {
  ref_ptr<IKArchive> arc = NewArchive();
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  EXPECT_EQ(arc->CreateOnStream(out.Get()), E_FAIL);
  EXPECT_EQ(arc->AddBytes("x", "y", 1), E_FAIL);
  EXPECT_EQ(arc->Finish(), E_FAIL);
  // The failed CreateOnStream wrote nothing.
  EXPECT_EQ(out->GetSize(), 0u);
  EXPECT_EQ(arc->Open(out.Get()), E_FAIL);
  IKCDBNode* index = nullptr;
  EXPECT_EQ(arc->GetIndex(&index), E_FAIL);
}

}  // namespace
