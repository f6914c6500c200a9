#pragma once
// A node of the configuration database: named children and named, typed values in two separate
// tables (a value and a child may share a name), both enumerated in insertion order.
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/data/key_name.h"
#include "engine/interfaces/cdb.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoCDBNode;

// A table keyed by text (hashed with keyName) that keeps insertion order.
template <class V>
class KivoCDBTable {
 public:
  using Entry = std::pair<std::string, V>;
  using List = std::list<Entry>;

  V* Find(const std::string& name) {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &it->second->second;
  }
  // Replaces any entry of that name (the new one goes last).
  void Put(const std::string& name, const V& value) {
    Erase(name);
    entries_.emplace_back(name, value);
    index_[name] = std::prev(entries_.end());
  }
  void Erase(const std::string& name) {
    auto it = index_.find(name);
    if (it == index_.end()) return;
    auto entry = it->second;
    index_.erase(it);
    entries_.erase(entry);
  }
  // Moves the entries out, so that releasing them cannot touch the table.
  List TakeAll() {
    index_.clear();
    return std::move(entries_);
  }
  List& Entries() { return entries_; }

 private:
  List entries_;
  std::unordered_map<std::string, typename List::iterator, keyNameHash> index_;
};

class KivoCDBNode final : public KivoRefObject<IKCDBNode> {
 public:
  KivoCDBNode() = default;
  ~KivoCDBNode() override;

  const char* GetName() override { return name_.c_str(); }
  IKCDBNode* GetParent() override;
  IKCDBNode* GetNode(const char* path) override;
  IKCDBNode* GetOrCreateNode(const char* path) override;
  IKCDBNode* GetRoot() override;
  HRESULT DeleteNode(const char* path) override;
  HRESULT CopyFrom(IKCDBNode* other) override;
  IKCDBData* GetData(const char* path) override;
  HRESULT RemoveData(const char* path) override;
  IKCDBDataLong* GetOrCreateLong(const char* path) override;
  IKCDBDataString* GetOrCreateString(const char* path) override;
  IKCDBDataBinary* GetOrCreateBinary(const char* path) override;
  IKCDBDataLongArray* GetOrCreateLongArray(const char* path) override;
  IKCDBDataStringArray* GetOrCreateStringArray(const char* path) override;
  KivoCDBCursor* BeginChildren() override;
  IKCDBNode* NextChild(KivoCDBCursor* cursor) override;
  HRESULT EndChildren(KivoCDBCursor* cursor) override;
  KivoCDBCursor* BeginData() override;
  IKCDBData* NextData(KivoCDBCursor* cursor) override;
  HRESULT EndData(KivoCDBCursor* cursor) override;
  std::uint32_t SaveToBuffer(IKBuffer** out) override;
  std::uint32_t Save(IKStream* stream) override;
  std::uint32_t LoadFromBuffer(IKBuffer* buffer) override;
  std::uint32_t Load(IKStream* stream) override;
  void DumpText(IKStream* stream, std::int32_t depth) override;

  virtual KivoCDBNode* GetChild(const char* name);
  // Null when a child of that name exists. An invalid name is reported and still used.
  virtual KivoCDBNode* CreateChild(const char* name);
  virtual HRESULT DeleteChild(const char* name);

  // Files the value under the value path (replacing any value of that name) and names it.
  HRESULT SetData(const char* path, IKCDBData* value);

 private:
  friend class KivoCDBForm;
  using ChildTable = KivoCDBTable<ref_ptr<KivoCDBNode>>;
  using DataTable = KivoCDBTable<ref_ptr<IKCDBData>>;

  KivoCDBNode* Walk(std::string_view path, bool create);
  // The node part of a value path resolved, and the value's name.
  KivoCDBNode* WalkValuePath(const char* path, bool create, std::string* name);
  // The value of that bare name and type in this node, made (replacing another type) if needed.
  IKCDBData* GetOrCreateHere(const std::string& name, std::int32_t type);
  IKCDBData* GetOrCreate(const char* path, std::int32_t type);
  void Clear();
  // Moves the other node's values and children into this empty node.
  void TakeContents(KivoCDBNode* other);

  std::string name_;
  KivoCDBNode* parent_ = nullptr;  // a back link holding no reference
  DataTable values_;
  ChildTable children_;
};

// A new root node made through the interface manager (empty when creation failed).
ref_ptr<IKCDBNode> CreateCDBNode();
