/*
 * Checks the in-memory CDB tree: key-name hashing and validity, path resolution, values looked up
 * and replaced by path, arrays that grow on access, binary values holding buffers, and child
 * creation, deletion and enumeration. It also checks how invalid key names are reported. Each
 * CdbTest starts from a fresh root node and drops it before the base fixture tears down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/cdb_node.h"
#include "engine/data/key_name.h"
#include "tests/support/engine_test.h"

namespace {

class CdbTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root_ = CreateCDBNode();
    ASSERT_TRUE(root_.IsValid());
  }
  void TearDown() override {
    // Released here so the tree is gone before EngineTest's teardown runs.
    root_.Release();
    EngineTest::TearDown();
  }
  IKCDBNode* root() { return root_.GetPointer(); }

  ref_ptr<IKCDBNode> root_;
};

TEST(KeyNameTest, Hashes) {
  EXPECT_EQ(keyName::HashOf(""), 0x04DBA7A9u);
  EXPECT_EQ(keyName::HashOf("a"), 0xD73A874Au);
  EXPECT_EQ(keyName::HashOf("\x82"), 0xD73A866Bu);  // the byte counts as -126
  EXPECT_EQ(keyName::HashOf("ab"), 0x8D2D434Cu);
  EXPECT_TRUE(keyName::IsValid("表"));  // trail byte 0x5C
  EXPECT_FALSE(keyName::IsValid("a/b"));
  // Both separators, slash and backslash, make a name invalid, while a 0x5C trail byte inside a
  // two-byte character does not.
  EXPECT_FALSE(keyName::IsValid("a\\"));
}

TEST_F(CdbTest, PathsResolveStepsAndRoot) {
  IKCDBNode* b = root()->GetOrCreateNode("a/b");
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->GetName(), "b");
  EXPECT_STREQ(b->GetParent()->GetName(), "a");
  // A trailing slash is ignored, and a backslash separates steps just like a slash.
  EXPECT_EQ(root()->GetNode("a/b/"), b);
  EXPECT_EQ(root()->GetNode("a\\b"), b);
  // A leading slash starts from the root, an empty path is the node itself, and "/" alone is the
  // root.
  EXPECT_EQ(b->GetNode("/a/b"), b);
  EXPECT_EQ(b->GetNode(""), b);
  EXPECT_EQ(b->GetNode("/"), root());
  EXPECT_EQ(b->GetRoot(), root());
  EXPECT_EQ(root()->GetNode("a/missing"), nullptr);
  IKCDBNode* top = root()->GetOrCreateNode("top");
  EXPECT_EQ(b->GetNode("x//top"), nullptr);  // x is missing before the jump to the root
  root()->GetOrCreateNode("a/b/x");
  EXPECT_EQ(b->GetNode("x//top"), top);  // "//" jumps to the root
  EXPECT_NE(root()->GetOrCreateNode(".."), nullptr);  // an ordinary name
  EXPECT_EQ(root()->GetNode("..")->GetParent(), root());
  // A name whose trail byte is 0x5C is one step.
  IKCDBNode* hyo = root()->GetOrCreateNode("表");
  ASSERT_NE(hyo, nullptr);
  EXPECT_STREQ(hyo->GetName(), "表");
  EXPECT_EQ(root()->GetNode("表/"), hyo);
}

TEST_F(CdbTest, ValuesByTypeNameAndPath) {
  root()->GetOrCreateLong("x/y")->Set(5);
  IKCDBDataString* s = root()->GetOrCreateString("x/y");
  ASSERT_NE(s, nullptr);
  // Asking for a String where a Long of that name exists replaces the Long instead of failing.
  EXPECT_EQ(root()->GetData("x/y"), s);  // the Long was replaced
  EXPECT_EQ(s->GetType(), KIVO_CDB_STRING);
  EXPECT_STREQ(s->GetName(), "y");
  EXPECT_EQ(root()->GetOrCreateString("x/y"), s);
  // A value and a child of one name are independent.
  root()->GetOrCreateNode("x/y");
  EXPECT_EQ(root()->GetData("x/y"), s);
  root()->GetOrCreateLong("/x/z")->Set(1);
  EXPECT_NE(root()->GetNode("x")->GetData("z"), nullptr);
  // A trailing slash here names a value with the empty name under x.
  EXPECT_NE(root()->GetOrCreateLong("x/")->GetName(), nullptr);  // the empty name
  EXPECT_STREQ(root()->GetData("x/")->GetName(), "");
  EXPECT_EQ(root()->RemoveData("x/y"), S_OK);
  EXPECT_EQ(root()->GetData("x/y"), nullptr);
  // Removing a value on a missing path still succeeds.
  EXPECT_EQ(root()->RemoveData("nothing/here"), S_OK);
  EXPECT_EQ(root()->GetData("nothing/here"), nullptr);
}

TEST_F(CdbTest, ArraysGrowOnAccessWithinLimits) {
  IKCDBDataLongArray* a = root()->GetOrCreateLongArray("a");
  // Get past the end grows the array with zeros, so index 5 makes six elements.
  EXPECT_EQ(a->Get(5), 0);
  EXPECT_EQ(a->GetCount(), 6);
  EXPECT_EQ(a->Set(9, 2), S_OK);
  EXPECT_EQ(a->Get(2), 9);
  // Set takes the value, then the index; a negative index or 0x7FFFFFFF fails, and reads there
  // give 0 without growing, so the count stays 6.
  EXPECT_EQ(a->Set(1, -1), E_FAIL);
  EXPECT_EQ(a->Get(-1), 0);
  EXPECT_EQ(a->Set(1, 0x7FFFFFFF), E_FAIL);
  EXPECT_EQ(a->Get(0x7FFFFFFF), 0);
  EXPECT_EQ(a->GetCount(), 6);
  IKCDBDataStringArray* s = root()->GetOrCreateStringArray("s");
  EXPECT_STREQ(s->Get(3), "");
  EXPECT_EQ(s->GetCount(), 4);
  s->Set("t", 1);
  EXPECT_STREQ(s->Get(1), "t");
  EXPECT_EQ(s->Set("t", -2), E_FAIL);
}

TEST_F(CdbTest, BinaryValues) {
  IKCDBDataBinary* b = root()->GetOrCreateBinary("b");
  // The non-null starting values prove that the failing calls reset their outputs to null and 0.
  IKBuffer* out = reinterpret_cast<IKBuffer*>(1);
  void* data = reinterpret_cast<void*>(1);
  std::uint32_t size = 7;
  EXPECT_EQ(b->GetBuffer(&out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(b->GetBytes(&data, &size), E_FAIL);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(b->GetSize(), 0u);
  EXPECT_EQ(b->GetPointer(), nullptr);
  ASSERT_EQ(b->SetBytes("abc", 3), S_OK);
  EXPECT_EQ(b->GetSize(), 3u);
  ASSERT_EQ(b->GetBuffer(&out), S_OK);
  EXPECT_EQ(std::string(static_cast<char*>(out->GetData()), 3), "abc");
  // A null buffer empties the value.
  ASSERT_EQ(b->SetBuffer(nullptr), S_OK);
  EXPECT_EQ(b->GetSize(), 0u);
  ASSERT_EQ(b->SetBuffer(out), S_OK);  // held, not copied
  EXPECT_EQ(b->GetPointer(), out->GetData());
  // GetBuffer handed out a reference, which the test releases here.
  out->Release();
}

TEST_F(CdbTest, ChildrenCreateDeleteAndEnumerate) {
  auto* node = static_cast<KivoCDBNode*>(root());
  ASSERT_NE(node->CreateChild("c1"), nullptr);
  // A second child with the same name is refused with nullptr.
  EXPECT_EQ(node->CreateChild("c1"), nullptr);
  node->CreateChild("c0");
  root()->GetOrCreateLong("v2");
  root()->GetOrCreateLong("v1");
  std::vector<std::string> names;
  KivoCDBCursor* c = root()->BeginChildren();
  while (IKCDBNode* n = root()->NextChild(c)) names.push_back(n->GetName());
  EXPECT_EQ(root()->EndChildren(c), S_OK);
  c = root()->BeginData();
  while (IKCDBData* d = root()->NextData(c)) names.push_back(d->GetName());
  root()->EndData(c);
  EXPECT_EQ(names, (std::vector<std::string>{"c1", "c0", "v2", "v1"}));  // insertion order

  root()->GetOrCreateNode("c1/deep");
  // Deleting "/" reports success but leaves the children in place, while a path through a missing
  // node fails.
  EXPECT_EQ(root()->DeleteNode("/"), S_OK);
  EXPECT_NE(root()->GetNode("c1"), nullptr);
  EXPECT_EQ(root()->DeleteNode("missing/c1"), E_FAIL);
  EXPECT_EQ(root()->DeleteNode("c1/deep"), S_OK);
  EXPECT_EQ(root()->GetNode("c1/deep"), nullptr);
  // A deleted node still held elsewhere becomes a root.
  ref_ptr<IKCDBNode> held(root()->GetNode("c1"));
  EXPECT_EQ(root()->DeleteNode("c1"), S_OK);
  EXPECT_EQ(root()->GetNode("c1"), nullptr);
  EXPECT_EQ(held->GetParent(), nullptr);
  // Deleting a child that does not exist succeeds.
  EXPECT_EQ(node->DeleteChild("nothing"), S_OK);
}

TEST_F(CdbTest, InvalidKeyIsReportedThroughSystemError) {
  IKCDBDataLong* v = root()->GetOrCreateLong("v");
  // Cleared so the box counts below start at zero.
  boxes_.clear();
  // A name with a slash returns E_FAIL and raises one message box whose text ends with the name.
  EXPECT_EQ(v->SetName("a/b"), E_FAIL);
  EXPECT_STREQ(v->GetName(), "a/b");  // stored anyway
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "キー名として異常です a/b");
  // CreateChild reports and still creates.
  EXPECT_NE(static_cast<KivoCDBNode*>(root())->CreateChild("x\\y"), nullptr);
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(v->SetName("fine"), S_OK);
  // A valid name raises no further box.
  EXPECT_EQ(boxes_.size(), 2u);
}

}  // namespace
