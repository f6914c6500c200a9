/*
 * Implements one node of a configuration tree: each node has a table of named child nodes and a
 * table of named typed values, and is reached by paths whose steps are split on '/' or '\\', read
 * in Shift-JIS so that a trail byte never splits a step. Walk resolves a node path from this node;
 * an empty step jumps to the root. WalkValuePath splits a value path into its node part and a
 * final name, which GetData, SetData, RemoveData and GetOrCreate then look up in that node's value
 * table. Children are owned through ref_ptr while parent_ is a raw back link, so Clear and
 * DeleteChild null it before letting go. CopyFrom copies a node by saving it to a memory stream
 * and loading the result.
 */
#include "engine/data/cdb_node.h"

#include "engine/data/cdb_data.h"
#include "engine/data/mem_stream.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/sjis.h"

// A cursor holds std::list iterators into one node's child or value table; only the pair set by
// BeginChildren or BeginData is used. Lists keep iterators valid when other entries are added or
// removed, but the entry under the cursor must not be erased, and the node must outlive the
// cursor.
struct KivoCDBCursor {
  std::list<std::pair<std::string, ref_ptr<KivoCDBNode>>>::iterator child, childEnd;
  std::list<std::pair<std::string, ref_ptr<IKCDBData>>>::iterator data, dataEnd;
};

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The next step of a path from offset i: its text without the separator, and whether one ended
// it. A lead byte and its trail byte are taken together: a trail byte never separates.
std::size_t NextStep(std::string_view path, std::size_t i, std::string* step, bool* separated) {
  step->clear();
  *separated = false;
  while (i < path.size()) {
    const std::size_t n = sjis::CharLenAt(path, i);
    if (n == 1 && IsSeparator(path[i])) {
      *separated = true;
      return i + 1;
    }
    step->append(path.substr(i, n));
    i += n;
  }
  // Example: for "a/b" from 0 the step is "a", separated, and 2 is returned; from 2 the step is
  // "b", not separated, and 3 (the end) is returned.
  return i;
}

}  // namespace

// Clear runs here so that a child kept alive by another reference is left with a null parent_
// rather than a link to this destroyed node.
KivoCDBNode::~KivoCDBNode() { Clear(); }

void KivoCDBNode::Clear() {
  // Taken out first: releasing a value or child cannot reach back into a table being changed.
  auto children = children_.TakeAll();
  for (auto& entry : children)
    if (KivoCDBNode* child = entry.second.Get()) child->parent_ = nullptr;
  // The values are released when this local list goes out of scope, after values_ is already
  // empty.
  auto values = values_.TakeAll();
}

void KivoCDBNode::TakeContents(KivoCDBNode* other) {
  values_ = std::move(other->values_);
  children_ = std::move(other->children_);
  // Without this, the moved children would still name the other node as their parent.
  for (auto& entry : children_.Entries())
    if (KivoCDBNode* child = entry.second.Get()) child->parent_ = this;
}

IKCDBNode* KivoCDBNode::GetParent() { return parent_; }

// Follows parent_ links upward; a node with no parent, including a detached one, is its own root.
IKCDBNode* KivoCDBNode::GetRoot() {
  KivoCDBNode* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

// Example: "a/b" becomes "a/b/" and steps to child a, then b. "/x" starts with an empty step, so
// it jumps to the root, then x. "a//b" also jumps to the root at the empty middle step. An empty
// path returns this node.
KivoCDBNode* KivoCDBNode::Walk(std::string_view path, bool create) {
  std::string text(path);
  // Every step must end with a separator; the last character is found in Shift-JIS, so a
  // trailing lead byte with a 0x5C trail byte still gets one.
  const std::string_view last = sjis::LastChar(text);
  if (!text.empty() && !(last.size() == 1 && IsSeparator(last[0]))) text += '/';
  KivoCDBNode* node = this;
  std::string step;
  bool separated = false;
  for (std::size_t i = 0; i < text.size();) {
    i = NextStep(text, i, &step, &separated);
    if (step.empty()) {
      node = static_cast<KivoCDBNode*>(GetRoot());
      continue;
    }
    KivoCDBNode* next = node->GetChild(step.c_str());
    if (!next) {
      if (!create) return nullptr;
      next = node->CreateChild(step.c_str());
    }
    node = next;
  }
  return node;
}

// Example: "a/b/v" gives node path "a/b/" and name "v". "v" gives node path "" (this node) and
// name "v". "a/" gives node a and an empty name, because no step without a separator follows.
KivoCDBNode* KivoCDBNode::WalkValuePath(const char* path, bool create, std::string* name) {
  const std::string_view text = path ? path : "";
  std::string step;
  bool separated = false;
  std::size_t nodeEnd = 0;
  name->clear();
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t next = NextStep(text, i, &step, &separated);
    if (!separated) {
      *name = step;
      break;
    }
    nodeEnd = next;
    i = next;
  }
  return Walk(text.substr(0, nodeEnd), create);
}

IKCDBNode* KivoCDBNode::GetNode(const char* path) { return Walk(path ? path : "", false); }
IKCDBNode* KivoCDBNode::GetOrCreateNode(const char* path) { return Walk(path ? path : "", true); }

// Walks like Walk without creating anything. A missing step returns E_FAIL. An empty path, or one
// whose last step is a root jump, reaches no named node, so nothing is deleted and S_OK is
// returned.
HRESULT KivoCDBNode::DeleteNode(const char* path) {
  std::string text = path ? path : "";
  const std::string_view last = sjis::LastChar(text);
  if (!text.empty() && !(last.size() == 1 && IsSeparator(last[0]))) text += '/';
  KivoCDBNode* node = this;
  bool byName = false;
  std::string step;
  bool separated = false;
  for (std::size_t i = 0; i < text.size();) {
    i = NextStep(text, i, &step, &separated);
    if (step.empty()) {
      node = static_cast<KivoCDBNode*>(GetRoot());
      byName = false;
      continue;
    }
    node = node->GetChild(step.c_str());
    if (!node) return E_FAIL;
    byName = true;
  }
  // A root has no parent, so it is never deleted this way.
  if (byName && node->parent_) {
    const std::string name = node->name_;  // the node may go with its entry
    node->parent_->DeleteChild(name.c_str());
  }
  return S_OK;
}

KivoCDBNode* KivoCDBNode::GetChild(const char* name) {
  ref_ptr<KivoCDBNode>* p = children_.Find(name ? name : "");
  return p ? p->Get() : nullptr;
}

// The name goes through keyName, and the child's name_ and its table key both use key.Text(). The
// table holds the child; the returned pointer is borrowed.
KivoCDBNode* KivoCDBNode::CreateChild(const char* name) {
  keyName key;
  key.Set(name ? name : "");
  if (children_.Find(key.Text())) return nullptr;
  auto* child = new KivoCDBNode();
  child->name_ = key.Text();
  child->parent_ = this;
  children_.Put(key.Text(), ref_ptr<KivoCDBNode>(child));
  return child;
}

// A name with no child is not an error: S_OK is returned either way.
HRESULT KivoCDBNode::DeleteChild(const char* name) {
  const std::string key = name ? name : "";
  if (ref_ptr<KivoCDBNode>* p = children_.Find(key)) {
    ref_ptr<KivoCDBNode> keep = *p;  // released after the table has let go
    // The child may live on through other references, so it must stop pointing at this node.
    if (KivoCDBNode* child = keep.Get()) child->parent_ = nullptr;
    children_.Erase(key);
  }
  return S_OK;
}

// Creates nothing. A missing node or value gives null, and a found value is borrowed from the
// table.
IKCDBData* KivoCDBNode::GetData(const char* path) {
  std::string name;
  KivoCDBNode* node = WalkValuePath(path, false, &name);
  if (!node) return nullptr;
  ref_ptr<IKCDBData>* p = node->values_.Find(name);
  return p ? p->Get() : nullptr;
}

HRESULT KivoCDBNode::SetData(const char* path, IKCDBData* value) {
  std::string name;
  KivoCDBNode* node = WalkValuePath(path, true, &name);
  if (!node || !value) return E_FAIL;
  // Put replaces any value of that name and moves the entry to the end of the enumeration order.
  node->values_.Put(name, ref_ptr<IKCDBData>(value));
  return value->SetName(name.c_str());
}

HRESULT KivoCDBNode::RemoveData(const char* path) {
  std::string name;
  KivoCDBNode* node = WalkValuePath(path, false, &name);
  if (node) {
    ref_ptr<IKCDBData>* p = node->values_.Find(name);
    // Holding the value here makes it be released after Erase returns, not inside the table's
    // erase. A missing node or name still returns S_OK.
    ref_ptr<IKCDBData> keep;
    if (p) keep = *p;
    node->values_.Erase(name);
  }
  return S_OK;
}

// A value of that name and the same type is returned as it is. One of another type is replaced by
// a new, empty value of the asked type.
IKCDBData* KivoCDBNode::GetOrCreateHere(const std::string& name, std::int32_t type) {
  if (ref_ptr<IKCDBData>* p = values_.Find(name)) {
    if (p->Get() && p->Get()->GetType() == type) return p->Get();
  }
  IKCDBData* value = nullptr;
  switch (type) {
    case KIVO_CDB_LONG: value = new KivoCDBDataLong(); break;
    case KIVO_CDB_LONG_ARRAY: value = new KivoCDBDataLongArray(); break;
    case KIVO_CDB_STRING: value = new KivoCDBDataString(); break;
    case KIVO_CDB_STRING_ARRAY: value = new KivoCDBDataStringArray(); break;
    case KIVO_CDB_BINARY: value = new KivoCDBDataBinary(); break;
    // An unknown type returns null and leaves the table unchanged.
    default: return nullptr;
  }
  ref_ptr<IKCDBData> held(value);
  values_.Put(name, held);
  value->SetName(name.c_str());
  return value;
}

IKCDBData* KivoCDBNode::GetOrCreate(const char* path, std::int32_t type) {
  std::string name;
  KivoCDBNode* node = WalkValuePath(path, true, &name);
  return node ? node->GetOrCreateHere(name, type) : nullptr;
}

// These static_casts rely on GetOrCreateHere returning only a value whose type matches the one
// asked for, whether found or newly made.
IKCDBDataLong* KivoCDBNode::GetOrCreateLong(const char* path) {
  return static_cast<IKCDBDataLong*>(GetOrCreate(path, KIVO_CDB_LONG));
}
IKCDBDataString* KivoCDBNode::GetOrCreateString(const char* path) {
  return static_cast<IKCDBDataString*>(GetOrCreate(path, KIVO_CDB_STRING));
}
IKCDBDataBinary* KivoCDBNode::GetOrCreateBinary(const char* path) {
  return static_cast<IKCDBDataBinary*>(GetOrCreate(path, KIVO_CDB_BINARY));
}
IKCDBDataLongArray* KivoCDBNode::GetOrCreateLongArray(const char* path) {
  return static_cast<IKCDBDataLongArray*>(GetOrCreate(path, KIVO_CDB_LONG_ARRAY));
}
IKCDBDataStringArray* KivoCDBNode::GetOrCreateStringArray(const char* path) {
  return static_cast<IKCDBDataStringArray*>(GetOrCreate(path, KIVO_CDB_STRING_ARRAY));
}

// The cursor is heap-allocated and must be passed to EndChildren to free it.
KivoCDBCursor* KivoCDBNode::BeginChildren() {
  auto* c = new KivoCDBCursor();
  c->child = children_.Entries().begin();
  c->childEnd = children_.Entries().end();
  return c;
}

IKCDBNode* KivoCDBNode::NextChild(KivoCDBCursor* cursor) {
  if (!cursor || cursor->child == cursor->childEnd) return nullptr;
  // Returns the current entry and advances past it; a null cursor, or one at the end, yields null.
  return (cursor->child++)->second.Get();
}

HRESULT KivoCDBNode::EndChildren(KivoCDBCursor* cursor) {
  delete cursor;
  return S_OK;
}

// Same shape as BeginChildren, for the value table; the cursor is freed by EndData.
KivoCDBCursor* KivoCDBNode::BeginData() {
  auto* c = new KivoCDBCursor();
  c->data = values_.Entries().begin();
  c->dataEnd = values_.Entries().end();
  return c;
}

IKCDBData* KivoCDBNode::NextData(KivoCDBCursor* cursor) {
  if (!cursor || cursor->data == cursor->dataEnd) return nullptr;
  return (cursor->data++)->second.Get();
}

HRESULT KivoCDBNode::EndData(KivoCDBCursor* cursor) {
  delete cursor;
  return S_OK;
}

HRESULT KivoCDBNode::CopyFrom(IKCDBNode* other) {
  if (!other) return E_FAIL;
  ref_ptr<KivoMemStream> stream(new KivoMemStream());
  const std::uint32_t saved = other->Save(stream.Get());
  // The stream is rewound so that Load reads from the first byte written by Save.
  stream->Seek(0);
  // The other node may lie inside this one and go when this one is cleared: it is not used
  // after the save.
  const std::uint32_t loaded = Load(stream.Get());
  // Succeeds only when Save wrote a nonzero count and Load reported the same count, so an empty or
  // partial load fails.
  return saved != 0 && loaded == saved ? S_OK : E_FAIL;
}

ref_ptr<IKCDBNode> CreateCDBNode() { return KivoCreate<IKCDBNode>(kivo_id::CLSID_KivoCDBNode); }
