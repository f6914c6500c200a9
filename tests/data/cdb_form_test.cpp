/*
 * Checks the binary block that a CDB node tree saves and loads: exact bytes for tiny trees, round
 * trips of every value type through streams, buffers and CopyFrom, loading at a stream offset and
 * from entries in any order, and refusal of damaged blocks. As built here, a block has four parts.
 * First comes a 16-byte header holding the magic, the entry count, the byte size of the 24-byte
 * entries plus the name pool, and the data size. Then come the entries, a name pool starting with
 * a NUL, and the value data. The fixture helpers turn nodes into bytes, bytes into nodes and nodes
 * into DumpText text, and most checks compare those.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/cdb_node.h"
#include "engine/data/mem_stream.h"
#include "platform/byte_order.h"
#include "tests/support/engine_test.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& b, std::uint32_t v) { byte_order::AppendU32LE(&b, v); }
void Set(Bytes& b, std::size_t at, std::uint32_t v) { byte_order::PutU32LE(b.data(), at, v); }

class CdbFormTest : public EngineTest {
 protected:
  // Also checks that the count Save returns matches what it actually wrote to the stream.
  static Bytes SaveBytes(IKCDBNode* node) {
    ref_ptr<KivoMemStream> s(new KivoMemStream());
    const std::uint32_t n = node->Save(s.Get());
    EXPECT_EQ(n, s->GetSize());
    Bytes b(n);
    s->Seek(0);
    s->Read(b.data(), n);
    return b;
  }
  // Returns what Load reports: the bytes consumed, or 0 for a refused block; an empty b reaches
  // Load with an empty stream.
  static std::uint32_t LoadBytes(IKCDBNode* node, Bytes b) {
    ref_ptr<KivoMemStream> s(new KivoMemStream());
    if (!b.empty()) s->Write(b.data(), static_cast<std::uint32_t>(b.size()));
    s->Seek(0);
    return node->Load(s.Get());
  }
  static std::string Dump(IKCDBNode* node) {
    ref_ptr<KivoMemStream> s(new KivoMemStream());
    node->DumpText(s.Get(), 0);
    std::string t(s->GetSize(), '\0');
    s->Seek(0);
    s->Read(t.data(), static_cast<std::uint32_t>(t.size()));
    return t;
  }
  // Every value type, on two levels.
  static void Fill(IKCDBNode* n) {
    n->GetOrCreateLong("l")->Set(-7);
    n->GetOrCreateString("sub/s")->Set("表示");
    auto* la = n->GetOrCreateLongArray("sub/la");
    // Set takes the value first, then the index; writing index 2 leaves index 1 at 0.
    la->Set(1, 0);
    la->Set(-2, 2);
    auto* sa = n->GetOrCreateStringArray("sub/deep/sa");
    sa->Set("x", 0);
    sa->Set("", 1);
    n->GetOrCreateBinary("sub/deep/bin")->SetBytes("\x01\xFF", 2);
    n->GetOrCreateBinary("empty");
  }
};

TEST_F(CdbFormTest, EmptyRootAndOneLongGiveTheDocumentedBytes) {
  ref_ptr<IKCDBNode> root = CreateCDBNode();
  Bytes empty;
  // One root entry whose parent and type words are both 0xFFFFFFFF; 25 is 24 entry bytes plus the
  // one-NUL pool, so 16 + 25 = 41 bytes.
  for (std::uint32_t v : {0x44424443u, 1u, 25u, 0u, 0u, 0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u, 0u}) Put(empty, v);
  empty.push_back(0);
  ASSERT_EQ(empty.size(), 41u);
  EXPECT_EQ(SaveBytes(root.GetPointer()), empty);

  root->GetOrCreateLong("n")->Set(7);
  Bytes one;
  // Entry 1 for n: name offset 1 in pool "\0n\0", parent 0, type 1, and 4 data bytes at data
  // offset 0; 16 + 48 + 3 + 4 = 71.
  for (std::uint32_t v : {0x44424443u, 2u, 51u, 4u, 0u, 0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u, 0u, 1u, 0u, 0u, 1u, 0u, 4u})
    Put(one, v);
  for (std::uint8_t c : {0x00, 0x6E, 0x00}) one.push_back(c);
  Put(one, 7);
  ASSERT_EQ(one.size(), 71u);
  EXPECT_EQ(SaveBytes(root.GetPointer()), one);

  ref_ptr<IKCDBNode> back = CreateCDBNode();
  EXPECT_EQ(LoadBytes(back.GetPointer(), one), 71u);
  EXPECT_EQ(back->GetOrCreateLong("n")->Get(), 7);
}

TEST_F(CdbFormTest, AllTypesSurviveSaveLoadAndCopy) {
  ref_ptr<IKCDBNode> src = CreateCDBNode();
  Fill(src.GetPointer());
  const std::string dump = Dump(src.GetPointer());
  // Loaded into a populated node with another name: cleared first, its name kept.
  ref_ptr<IKCDBNode> dst = CreateCDBNode();
  IKCDBNode* target = dst->GetOrCreateNode("target");
  target->GetOrCreateLong("old")->Set(1);
  target->GetOrCreateNode("oldchild");
  const Bytes saved = SaveBytes(src.GetPointer());
  EXPECT_EQ(LoadBytes(target, saved), saved.size());
  EXPECT_STREQ(target->GetName(), "target");
  EXPECT_EQ(target->GetData("old"), nullptr);
  EXPECT_EQ(target->GetNode("oldchild"), nullptr);
  // The root dump starts with "+/" for its empty name, so "+/target" plus the rest shows the same
  // tree under the kept name.
  EXPECT_EQ(Dump(target), "+/target" + dump.substr(2));
  // A Binary without buffer comes back holding an empty one.
  IKBuffer* empty = nullptr;
  ASSERT_EQ(target->GetOrCreateBinary("empty")->GetBuffer(&empty), S_OK);
  EXPECT_EQ(empty->GetSize(), 0u);
  empty->Release();

  ref_ptr<IKCDBNode> copy = CreateCDBNode();
  ASSERT_EQ(copy->CopyFrom(src.GetPointer()), S_OK);
  EXPECT_EQ(Dump(copy.GetPointer()), dump);
  EXPECT_EQ(copy->CopyFrom(nullptr), E_FAIL);
  // Copying a node's own child into it.
  ASSERT_EQ(copy->CopyFrom(copy->GetNode("sub")), S_OK);
  EXPECT_NE(copy->GetData("deep/sa"), nullptr);
  EXPECT_EQ(copy->GetData("l"), nullptr);

  IKBuffer* buffer = nullptr;
  const std::uint32_t n = src->SaveToBuffer(&buffer);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetSize(), n);
  ref_ptr<IKCDBNode> fromBuffer = CreateCDBNode();
  EXPECT_EQ(fromBuffer->LoadFromBuffer(buffer), n);
  EXPECT_EQ(Dump(fromBuffer.GetPointer()), dump);
  buffer->Release();
}

TEST_F(CdbFormTest, BlockAtAnOffsetAndEntriesOutOfOrder) {
  ref_ptr<IKCDBNode> src = CreateCDBNode();
  Fill(src.GetPointer());
  ref_ptr<KivoMemStream> s(new KivoMemStream());
  s->Write("prefix", 6);
  const std::uint32_t n = src->Save(s.Get());
  s->Write("tail", 4);
  s->Seek(6);
  ref_ptr<IKCDBNode> back = CreateCDBNode();
  // Load starts at the current offset 6 and stops right after the block, before the tail.
  EXPECT_EQ(back->Load(s.Get()), n);
  EXPECT_EQ(s->Tell(), 6 + n);
  EXPECT_EQ(Dump(back.GetPointer()), Dump(src.GetPointer()));

  // Hand-made: value of node "c" first, then "c" itself whose parent "p" comes last.
  Bytes b;
  Put(b, 0x44424443u);
  Put(b, 4);
  const std::uint32_t pool = 4 * 24;
  Put(b, pool + 9);  // names "", "v", "c", "p"
  Put(b, 4);
  for (std::uint32_t v : {0u, 0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u, 0u}) Put(b, v);  // 0 root
  for (std::uint32_t v : {1u, 0u, 2u, 1u, 0u, 4u}) Put(b, v);                    // 1 Long v in c
  for (std::uint32_t v : {3u, 0u, 3u, 0xFFFFFFFFu, 0u, 0u}) Put(b, v);           // 2 node c in p
  for (std::uint32_t v : {5u, 0u, 0u, 0xFFFFFFFFu, 0u, 0u}) Put(b, v);           // 3 node p in root
  // Name offsets: root 0, v 1, c 3, p 5; the resize pads the pool with two zero bytes up to the
  // declared 9.
  for (char c : std::string("\0v\0c\0p\0", 7)) b.push_back(static_cast<std::uint8_t>(c));
  b.resize(16 + pool + 9, 0);
  Put(b, 42);
  ref_ptr<IKCDBNode> odd = CreateCDBNode();
  // Accepted although v precedes its node c and c precedes its parent p.
  EXPECT_EQ(LoadBytes(odd.GetPointer(), b), b.size());
  ASSERT_NE(odd->GetData("p/c/v"), nullptr);
  EXPECT_EQ(odd->GetOrCreateLong("p/c/v")->Get(), 42);
}

TEST_F(CdbFormTest, MalformedBlocksLoadNothing) {
  // Base: root, Long "n" = 7 (the 71-byte block). Offsets: entry 1 at 40, its fields +0 name,
  // +8 parent, +12 type, +16 data offset, +20 data size.
  ref_ptr<IKCDBNode> src = CreateCDBNode();
  src->GetOrCreateLong("n")->Set(7);
  const Bytes good = SaveBytes(src.GetPointer());
  ASSERT_EQ(good.size(), 71u);
  auto with = [&](std::size_t at, std::uint32_t v) {
    Bytes b = good;
    Set(b, at, v);
    return b;
  };
  // A LongArray entry whose count would need gigabytes.
  ref_ptr<IKCDBNode> arr = CreateCDBNode();
  arr->GetOrCreateLongArray("a")->Set(1, 0);
  Bytes hugeCount = SaveBytes(arr.GetPointer());
  // The last eight bytes are the array's data, with the count first.
  Set(hugeCount, hugeCount.size() - 8, 0x7FFFFFFF);
  // A node entry whose parent is itself through another node: 1 -> 2 -> 1.
  Bytes cycle;
  Put(cycle, 0x44424443u);
  Put(cycle, 3);
  // 72 entry bytes plus the 5-byte pool; entry 1 (a) has parent 2 and entry 2 (b) has parent 1, so
  // neither chain reaches the root.
  Put(cycle, 3 * 24 + 5);
  Put(cycle, 0);
  for (std::uint32_t v : {0u, 0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u, 0u}) Put(cycle, v);
  for (std::uint32_t v : {1u, 0u, 2u, 0xFFFFFFFFu, 0u, 0u}) Put(cycle, v);
  for (std::uint32_t v : {3u, 0u, 1u, 0xFFFFFFFFu, 0u, 0u}) Put(cycle, v);
  for (char c : std::string("\0a\0b\0", 5)) cycle.push_back(static_cast<std::uint8_t>(c));

  // Offsets 40 + n address field n of entry 1. The huge sizes wrap: 0x20000000 entries × 24 =
  // 0x300000000 and 0xFFFFFFF0 + 16 = 0x100000000, both 0 in 32 bits. Name offset 3 is one past
  // the 3-byte pool; data offset 1 with size 4 runs past the 4 data bytes; 16 + 8 hangs the root
  // under the Long.
  const struct {
    const char* name;
    Bytes block;
  } table[] = {
      {"empty", Bytes()},
      {"truncated header", Bytes(good.begin(), good.begin() + 10)},
      {"truncated table", Bytes(good.begin(), good.begin() + 50)},
      {"truncated data", Bytes(good.begin(), good.end() - 1)},
      {"wrong magic", with(0, 0x44424445u)},
      {"huge entry count", with(4, 0x20000000u)},
      {"huge table size", with(8, 0xFFFFFFF0u)},
      {"huge data size", with(12, 0xFFFFFFF0u)},
      {"parent out of range", with(40 + 8, 5)},
      {"parent is a value", with(16 + 8, 1)},
      {"name outside the pool", with(40, 3)},
      {"data outside the block", with(40 + 16, 1)},
      {"unknown type", with(40 + 12, 7)},
      {"value at the top", with(40 + 8, 0xFFFFFFFFu)},
      {"huge array count", hugeCount},
      {"parent cycle", cycle},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.name);
    ref_ptr<IKCDBNode> node = CreateCDBNode();
    // A refused load still clears the node, so this value must be gone afterwards.
    node->GetOrCreateLong("before");
    EXPECT_EQ(LoadBytes(node.GetPointer(), c.block), 0u);
    EXPECT_EQ(node->GetData("before"), nullptr);
  }
  // A name that would act as a path is refused rather than filed elsewhere.
  Bytes slash = good;
  // Offset 16 + 48 is the start of the pool; byte 1 is the n of "n".
  slash[16 + 48 + 1] = '/';
  ref_ptr<IKCDBNode> node = CreateCDBNode();
  EXPECT_EQ(LoadBytes(node.GetPointer(), slash), 0u);
  // Refused without raising any message box.
  EXPECT_TRUE(boxes_.empty());
}

// A block whose last value was bad used to leave the nodes and values read before it in place.
TEST_F(CdbFormTest, FailedLoadLeavesNoHalfBuiltTree) {
  ref_ptr<IKCDBNode> src = CreateCDBNode();
  src->GetOrCreateLong("sub/a")->Set(1);
  src->GetOrCreateLongArray("w/z")->Set(1, 0);  // last in the data block
  Bytes b = SaveBytes(src.GetPointer());
  Set(b, b.size() - 8, 0x7FFFFFFF);  // the array's count
  ref_ptr<IKCDBNode> node = CreateCDBNode();
  node->GetOrCreateLong("before");
  EXPECT_EQ(LoadBytes(node.GetPointer(), b), 0u);
  EXPECT_EQ(node->GetNode("sub"), nullptr);
  EXPECT_EQ(node->GetData("before"), nullptr);
  // An empty cursor shows that no node from the broken block survived.
  KivoCDBCursor* c = node->BeginChildren();
  EXPECT_EQ(node->NextChild(c), nullptr);
  node->EndChildren(c);

  // The same block unbroken loads whole, its children linked to the node loaded into.
  Set(b, b.size() - 8, 1);
  EXPECT_EQ(LoadBytes(node.GetPointer(), b), b.size());
  ASSERT_NE(node->GetNode("sub"), nullptr);
  // The node loaded into has no parent, so it is both parent and root of the loaded children.
  EXPECT_EQ(node->GetNode("sub")->GetParent(), node.Get());
  EXPECT_EQ(node->GetNode("sub")->GetRoot(), node.Get());
  EXPECT_EQ(node->GetOrCreateLong("sub/a")->Get(), 1);
}

TEST_F(CdbFormTest, ShortPayloadStopsValuesButCountsTheBlock) {
  // Two Longs; the first entry claims 8 bytes though a Long takes 4: reading stops after it.
  ref_ptr<IKCDBNode> src = CreateCDBNode();
  src->GetOrCreateLong("a")->Set(1);
  src->GetOrCreateLong("b")->Set(2);
  Bytes b = SaveBytes(src.GetPointer());
  // Field 20 of entry 1 is its data size; the block length is unchanged, so Load still returns
  // b.size().
  Set(b, 40 + 20, 8);
  ref_ptr<IKCDBNode> node = CreateCDBNode();
  EXPECT_EQ(LoadBytes(node.GetPointer(), b), b.size());
  EXPECT_NE(node->GetData("a"), nullptr);
  EXPECT_EQ(node->GetData("b"), nullptr);
}

TEST_F(CdbFormTest, DumpTextSortsAndIndents) {
  ref_ptr<IKCDBNode> root = CreateCDBNode();
  IKCDBNode* top = root->GetOrCreateNode("top");
  top->GetOrCreateString("sub/s")->Set("ok");
  top->GetOrCreateLong("v")->Set(3);
  // Six spaces per level; nodes print "+/" and their name, values print "- name=value", and values
  // come ahead of child nodes.
  EXPECT_EQ(Dump(top), "+/top\n      - v=3\n      +/sub\n            - s=\"ok\"\n");

  ref_ptr<IKCDBNode> all = CreateCDBNode();
  // Only index 1 is set, so index 0 dumps as "" and as 0 below.
  all->GetOrCreateStringArray("sa")->Set("q", 1);
  all->GetOrCreateLongArray("la")->Set(-4, 1);
  all->GetOrCreateBinary("bin")->SetBytes("\x0A\xFF", 2);
  all->GetOrCreateBinary("b");
  all->GetOrCreateLong("\x82\xA0");  // sorted as an unsigned byte: after ASCII
  all->GetOrCreateLong("ab");
  all->GetOrCreateLong("a");
  // A Binary prints lowercase hex bytes, each with a trailing space, and one with no buffer prints
  // nothing after "=".
  EXPECT_EQ(Dump(all.GetPointer()),
            "+/\n      - a=0\n      - ab=0\n      - b=\n      - bin=0a ff \n      - la=0,-4\n"
            "      - sa=\"\",\"q\"\n      - \x82\xA0=0\n");
}

}  // namespace
