// The "CDBD" block form of a database subtree and its text dump.
//   header: "CDBD", entry count, table-and-names size, data size
//   entries (24 bytes): name offset, 0, parent index, type (-1 node), data offset, data size
//   then the name pool (NUL-terminated names) and the data block (payloads).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/data/cdb_data.h"
#include "engine/data/cdb_node.h"
#include "engine/data/key_name.h"
#include "engine/data/mem_stream.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/services/output.h"
#include "platform/byte_order.h"

namespace {

constexpr std::uint32_t kMagic = 0x44424443u;  // "CDBD"
// Marks an entry with no parent, the root, and also serves as the type of an entry that is a node
// rather than a value.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::uint32_t kEntrySize = 24;

// One decoded table entry. The second stored word is always written as 0 and skipped on load.
struct Entry {
  std::uint32_t nameOffset = 0;
  std::uint32_t parent = kNone;
  std::uint32_t type = kNone;
  std::uint32_t dataOffset = 0;
  std::uint32_t dataSize = 0;
};

// A string payload is its byte length followed by its bytes without the NUL, so "ab" becomes a
// length word of 2 followed by two bytes.
void PutText(std::vector<std::uint8_t>& out, const char* text) {
  const std::size_t n = std::strlen(text);
  byte_order::AppendU32LE(&out, static_cast<std::uint32_t>(n));
  out.insert(out.end(), text, text + n);
}

// KIVO_CDB_NONE is accepted here but carries no payload; Load skips such entries.
bool KnownType(std::uint32_t t) {
  return t == KIVO_CDB_NONE || t == KIVO_CDB_LONG || t == KIVO_CDB_LONG_ARRAY || t == KIVO_CDB_STRING ||
         t == KIVO_CDB_STRING_ARRAY || t == KIVO_CDB_BINARY;
}

// Byte-wise order of unsigned bytes, a prefix first.
bool NameLess(const char* a, const char* b) {
  // Bytes compare as unsigned, so upper-case ASCII sorts before lower-case, and "ab" sorts before
  // "abc".
  const std::size_t la = std::strlen(a), lb = std::strlen(b);
  const int c = std::memcmp(a, b, std::min(la, lb));
  return c != 0 ? c < 0 : la < lb;
}

// Reads a payload from the entry's slice of the data block.
class Slice {
 public:
  Slice(const std::uint8_t* p, std::uint32_t size) : p_(p), size_(size) {}
  bool U32(std::uint32_t* v) {
    // Each check subtracts from the remaining size rather than adding to used_, so a huge count
    // cannot wrap past the end of the slice.
    if (size_ - used_ < 4) return false;
    *v = byte_order::GetU32LE(p_, used_);
    used_ += 4;
    return true;
  }
  // A text of n bytes, cut at its first NUL.
  bool Text(std::uint32_t n, std::string* s) {
    if (size_ - used_ < n) return false;
    const char* t = reinterpret_cast<const char*>(p_ + used_);
    s->assign(t, strnlen(t, n));
    used_ += n;
    return true;
  }
  bool Bytes(std::uint32_t n, const std::uint8_t** bytes) {
    if (size_ - used_ < n) return false;
    *bytes = p_ + used_;
    used_ += n;
    return true;
  }
  std::uint32_t Used() const { return used_; }

 private:
  const std::uint8_t* p_;
  std::uint32_t size_;
  std::uint32_t used_ = 0;
};

}  // namespace

// Holds the layout steps for Save and Load, and reads KivoCDBNode's value and child maps directly.
class KivoCDBForm {
 public:
  // A numbered item: either a node or a value, with the number of its parent node (kNone for the
  // root).
  struct Item {
    KivoCDBNode* node = nullptr;
    IKCDBData* data = nullptr;
    std::uint32_t parent = kNone;
  };

  // Pre-order: a node, its values, then each child with its own subtree.
  static void Number(KivoCDBNode* node, std::uint32_t parent, std::vector<Item>& items) {
    // A parent always gets a lower number than its values and children, so a saved block lists
    // parents first.
    const std::uint32_t self = static_cast<std::uint32_t>(items.size());
    items.push_back({node, nullptr, parent});
    for (auto& v : node->values_.Entries()) items.push_back({nullptr, v.second.Get(), self});
    for (auto& c : node->children_.Entries()) Number(c.second.Get(), self, items);
  }

  // Appends the value's payload in the layout its type code names; ReadValue reads the same
  // layouts back.
  static void Payload(IKCDBData* data, std::vector<std::uint8_t>& out) {
    const std::int32_t type = data->GetType();
    switch (type) {
      case KIVO_CDB_LONG:
        byte_order::AppendU32LE(&out, static_cast<std::uint32_t>(static_cast<IKCDBDataLong*>(data)->Get()));
        break;
      case KIVO_CDB_LONG_ARRAY: {
        auto* a = static_cast<IKCDBDataLongArray*>(data);
        const std::int32_t n = a->GetCount();
        byte_order::AppendU32LE(&out, static_cast<std::uint32_t>(n));
        for (std::int32_t i = 0; i < n; ++i) byte_order::AppendU32LE(&out, static_cast<std::uint32_t>(a->Get(i)));
        break;
      }
      case KIVO_CDB_STRING:
        PutText(out, static_cast<IKCDBDataString*>(data)->Get());
        break;
      case KIVO_CDB_STRING_ARRAY: {
        auto* a = static_cast<IKCDBDataStringArray*>(data);
        const std::int32_t n = a->GetCount();
        byte_order::AppendU32LE(&out, static_cast<std::uint32_t>(n));
        for (std::int32_t i = 0; i < n; ++i) PutText(out, a->Get(i));
        break;
      }
      case KIVO_CDB_BINARY: {
        auto* b = static_cast<IKCDBDataBinary*>(data);
        const std::uint32_t n = b->GetSize();
        const auto* p = static_cast<const std::uint8_t*>(b->GetPointer());
        // A binary value with no buffer is saved as length 0.
        byte_order::AppendU32LE(&out, p ? n : 0);
        if (p) out.insert(out.end(), p, p + n);
        break;
      }
      default:
        // Any other type code stops the program, because a value class with an unknown type cannot
        // be saved.
        Fatal("KivoCDBNode::Save 存在してはいけないデータタイプ %08x", static_cast<unsigned>(type));
    }
  }

  // Reads one value into node; false when the payload needs more than its slice.
  static bool ReadValue(KivoCDBNode* node, const std::string& name, std::uint32_t type, Slice& in,
                        ref_ptr<IKBuffer>* scratch) {
    // The casts below rely on GetOrCreateHere returning a value of the requested type.
    IKCDBData* value = node->GetOrCreateHere(name, static_cast<std::int32_t>(type));
    std::uint32_t n = 0;
    std::string text;
    switch (type) {
      case KIVO_CDB_LONG:
        if (!in.U32(&n)) return false;
        static_cast<IKCDBDataLong*>(value)->Set(static_cast<std::int32_t>(n));
        return true;
      case KIVO_CDB_LONG_ARRAY: {
        // The count is checked against the slice before anything grows.
        if (!in.U32(&n) || n > static_cast<std::uint32_t>(kCDBMaxArrayCount)) return false;
        auto* a = static_cast<IKCDBDataLongArray*>(value);
        // Each element is read from the slice before it is set. A count of 1000 in a 12-byte slice
        // (4 bytes for the count, 8 for two elements) fails at the third element, and Load then
        // discards the staged tree.
        for (std::uint32_t i = 0; i < n; ++i) {
          std::uint32_t v = 0;
          if (!in.U32(&v)) return false;
          a->Set(static_cast<std::int32_t>(v), static_cast<std::int32_t>(i));
        }
        return true;
      }
      case KIVO_CDB_STRING:
        if (!in.U32(&n) || !in.Text(n, &text)) return false;
        static_cast<IKCDBDataString*>(value)->Set(text.c_str());
        return true;
      case KIVO_CDB_STRING_ARRAY: {
        if (!in.U32(&n) || n > static_cast<std::uint32_t>(kCDBMaxArrayCount)) return false;
        auto* a = static_cast<IKCDBDataStringArray*>(value);
        for (std::uint32_t i = 0; i < n; ++i) {
          std::uint32_t len = 0;
          if (!in.U32(&len) || !in.Text(len, &text)) return false;
          a->Set(text.c_str(), static_cast<std::int32_t>(i));
        }
        return true;
      }
      case KIVO_CDB_BINARY: {
        const std::uint8_t* bytes = nullptr;
        if (!in.U32(&n) || !in.Bytes(n, &bytes)) return false;
        *scratch = KivoCreate<IKBuffer>(kivo_id::CLSID_KivoBuffer);
        if (!scratch->IsValid()) return false;
        (*scratch)->Alloc(n);
        if (n) std::memcpy((*scratch)->GetData(), bytes, n);
        static_cast<IKCDBDataBinary*>(value)->SetBuffer(scratch->Get());
        return true;
      }
      default:
        return false;
    }
  }
};

// Writes this node's subtree as one CDBD block at the stream's position. Returns how far the
// stream's position moved, so a short write shows as a smaller result.
std::uint32_t KivoCDBNode::Save(IKStream* stream) {
  if (!stream) return 0;
  const std::uint32_t start = stream->Tell();
  std::vector<KivoCDBForm::Item> items;
  KivoCDBForm::Number(this, kNone, items);
  const auto count = static_cast<std::uint32_t>(items.size());

  std::vector<Entry> entries(count);
  std::vector<std::uint8_t> names, data;
  for (std::uint32_t i = 0; i < count; ++i) {
    const KivoCDBForm::Item& it = items[i];
    Entry& e = entries[i];
    e.parent = it.parent;
    // Names are stored NUL-terminated in one pool and found by offset; the root's own name is
    // saved too.
    e.nameOffset = static_cast<std::uint32_t>(names.size());
    const char* name = it.node ? it.node->GetName() : it.data->GetName();
    names.insert(names.end(), name, name + std::strlen(name) + 1);
    if (it.data) {
      e.type = static_cast<std::uint32_t>(it.data->GetType());
      // Node entries keep data offset 0, data size 0 and type kNone.
      e.dataOffset = static_cast<std::uint32_t>(data.size());
      KivoCDBForm::Payload(it.data, data);
      e.dataSize = static_cast<std::uint32_t>(data.size()) - e.dataOffset;
    }
  }
  // Built whole in memory, so the block is written once with its sizes in place.
  std::vector<std::uint8_t> block;
  block.reserve(16 + count * kEntrySize + names.size() + data.size());
  byte_order::AppendU32LE(&block, kMagic);
  byte_order::AppendU32LE(&block, count);
  // The third header word counts the table together with the name pool: 3 entries whose names take
  // 10 bytes give 3 × 24 + 10 = 82.
  byte_order::AppendU32LE(&block, static_cast<std::uint32_t>(count * kEntrySize + names.size()));
  byte_order::AppendU32LE(&block, static_cast<std::uint32_t>(data.size()));
  for (const Entry& e : entries) {
    for (std::uint32_t v : {e.nameOffset, 0u, e.parent, e.type, e.dataOffset, e.dataSize})
      byte_order::AppendU32LE(&block, v);
  }
  block.insert(block.end(), names.begin(), names.end());
  block.insert(block.end(), data.begin(), data.end());
  stream->Write(block.data(), static_cast<std::uint32_t>(block.size()));
  return stream->Tell() - start;
}

std::uint32_t KivoCDBNode::Load(IKStream* stream) {
  // The node is cleared first, so any failure below leaves it empty rather than holding its old
  // contents.
  Clear();
  if (!stream) return 0;
  const std::uint32_t start = stream->Tell();
  const std::uint32_t size = stream->GetSize();
  std::uint8_t header[16];
  // Returns 0 when the stream has no full header or the magic is wrong; the stream is then left
  // after whatever was read.
  if (stream->Read(header, 16) != 16 || byte_order::GetU32LE(header) != kMagic) return 0;
  const std::uint32_t count = byte_order::GetU32LE(header, 4);
  const std::uint32_t tableSize = byte_order::GetU32LE(header, 8);
  const std::uint32_t dataSize = byte_order::GetU32LE(header, 12);
  // Every size is checked against the bytes the stream holds before anything is allocated.
  const std::uint64_t left = size > start + 16u ? size - (start + 16u) : 0;
  // The table must hold every entry: 5 entries need at least 120 bytes, and what is left over is
  // the name pool.
  if (static_cast<std::uint64_t>(count) * kEntrySize > tableSize) return 0;
  // The 64-bit sum keeps two sizes near 0xFFFFFFFF from wrapping past the check.
  if (static_cast<std::uint64_t>(tableSize) + dataSize > left) return 0;
  std::vector<std::uint8_t> table(tableSize);
  std::vector<std::uint8_t> data(dataSize);
  if (tableSize && stream->Read(table.data(), tableSize) != tableSize) return 0;
  if (dataSize && stream->Read(data.data(), dataSize) != dataSize) return 0;

  const std::uint8_t* pool = table.data() + count * kEntrySize;
  const std::uint32_t poolSize = tableSize - count * kEntrySize;
  std::vector<Entry> entries(count);
  std::vector<std::string> names(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* p = table.data() + i * kEntrySize;
    Entry& e = entries[i];
    using byte_order::GetU32LE;
    e = Entry{GetU32LE(p), GetU32LE(p, 8), GetU32LE(p, 12), GetU32LE(p, 16), GetU32LE(p, 20)};
    // Each name must start inside the pool and end with a NUL before the pool's end.
    if (e.nameOffset >= poolSize) return 0;
    const void* nul = std::memchr(pool + e.nameOffset, 0, poolSize - e.nameOffset);
    if (!nul) return 0;
    names[i].assign(reinterpret_cast<const char*>(pool + e.nameOffset),
                    static_cast<const std::uint8_t*>(nul) - (pool + e.nameOffset));
    // A name is filed as it stands; one that would act as a path is refused.
    if (!keyName::IsValid(names[i])) return 0;
    if (e.type != kNone && !KnownType(e.type)) return 0;
    // Node entries (type kNone) skip the data range check, and their data fields are ignored.
    if (e.type != kNone && static_cast<std::uint64_t>(e.dataOffset) + e.dataSize > dataSize) return 0;
    if (e.parent != kNone && e.parent >= count) return 0;
    // A value must belong to a node: it needs a parent, and the loop below requires that parent to
    // be a node entry.
    if (e.type != kNone && e.parent == kNone) return 0;
  }
  for (const Entry& e : entries)
    if (e.parent != kNone && entries[e.parent].type != kNone) return 0;

  // The tree is built on a staging node and moved in only once every value has been read, so a
  // block that fails part-way leaves this node cleared rather than half-built.
  ref_ptr<KivoCDBNode> staged(new KivoCDBNode());
  // Map node entries to nodes, making parents first; the chain is bounded, so a cycle fails.
  std::vector<KivoCDBNode*> nodes(count, nullptr);
  std::vector<std::uint32_t> chain;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Only node entries are placed in this pass; values are attached in the next one.
    if (entries[i].type != kNone || nodes[i]) continue;
    chain.clear();
    std::uint32_t j = i;
    // Walks up the parents until it reaches a placed node or a root. Every root entry maps to the
    // staged node, so several roots merge into one tree.
    while (j != kNone && !nodes[j]) {
      if (entries[j].parent == kNone) {
        nodes[j] = staged.Get();
        break;
      }
      // A chain longer than count entries must revisit one, so a parent loop such as 1 → 2 → 1
      // fails here instead of spinning.
      if (chain.size() > count) return 0;
      chain.push_back(j);
      j = entries[j].parent;
    }
    // Children are made from the top of the chain down, so each parent exists before its child. An
    // existing child of the same name is reused, which merges duplicate node entries.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      KivoCDBNode* parent = nodes[entries[*it].parent];
      KivoCDBNode* child = parent->GetChild(names[*it].c_str());
      nodes[*it] = child ? child : parent->CreateChild(names[*it].c_str());
    }
  }

  ref_ptr<IKBuffer> scratch;
  for (std::uint32_t i = 0; i < count; ++i) {
    const Entry& e = entries[i];
    // Values of type KIVO_CDB_NONE pass validation but are not created.
    if (e.type == kNone || e.type == KIVO_CDB_NONE) continue;
    // The slice's range was already checked against the data block in the entry loop.
    Slice in(data.data() + e.dataOffset, e.dataSize);
    if (!KivoCDBForm::ReadValue(nodes[e.parent], names[i], e.type, in, &scratch)) return 0;
    // A payload shorter than its entry says stops the reading of values; the block still counts.
    if (in.Used() != e.dataSize) break;
  }
  // Only now does this node receive the tree that was read.
  TakeContents(staged.Get());
  const std::uint32_t total = 16 + tableSize + dataSize;
  // Leaves the stream at the block's end, so a following block can be read from there.
  stream->Seek(start + total);
  return total;
}

std::uint32_t KivoCDBNode::SaveToBuffer(IKBuffer** out) {
  // *out stays null unless a buffer is handed out; the return is the saved size either way.
  if (out) *out = nullptr;
  ref_ptr<KivoMemStream> stream(new KivoMemStream());
  const std::uint32_t written = Save(stream.Get());
  ref_ptr<IKBuffer> buffer = KivoCreate<IKBuffer>(kivo_id::CLSID_KivoBuffer);
  // With no out or no buffer, the block is still saved to memory and its size returned.
  if (!buffer.IsValid() || !out) return written;
  buffer->Alloc(stream->GetSize());
  stream->Seek(0);
  stream->Read(buffer->GetData(), stream->GetSize());
  *out = buffer.Get();
  (*out)->AddRef();
  return written;
}

std::uint32_t KivoCDBNode::LoadFromBuffer(IKBuffer* buffer) {
  if (!buffer) return 0;
  ref_ptr<KivoMemStream> stream(new KivoMemStream(buffer->GetData(), buffer->GetSize()));
  return Load(stream.Get());
}

namespace {

// Text form of one value for the dump: numbers in decimal, strings in quotes, binary as lower-case
// hex bytes each followed by a space, and array elements separated by commas.
std::string ValueText(IKCDBData* data) {
  std::string s;
  switch (data->GetType()) {
    case KIVO_CDB_LONG:
      s = std::to_string(static_cast<IKCDBDataLong*>(data)->Get());
      break;
    case KIVO_CDB_STRING:
      s = std::string("\"") + static_cast<IKCDBDataString*>(data)->Get() + "\"";
      break;
    case KIVO_CDB_BINARY: {
      auto* b = static_cast<IKCDBDataBinary*>(data);
      const auto* p = static_cast<const std::uint8_t*>(b->GetPointer());
      // Three characters plus the NUL fit in 4 bytes: byte 10 becomes "0a ".
      char hex[4];
      for (std::uint32_t i = 0; p && i < b->GetSize(); ++i) {
        std::snprintf(hex, sizeof(hex), "%02x ", p[i]);
        s += hex;
      }
      break;
    }
    case KIVO_CDB_LONG_ARRAY: {
      auto* a = static_cast<IKCDBDataLongArray*>(data);
      for (std::int32_t i = 0; i < a->GetCount(); ++i) s += (i ? "," : "") + std::to_string(a->Get(i));
      break;
    }
    case KIVO_CDB_STRING_ARRAY: {
      auto* a = static_cast<IKCDBDataStringArray*>(data);
      for (std::int32_t i = 0; i < a->GetCount(); ++i) s += std::string(i ? ",\"" : "\"") + a->Get(i) + "\"";
      break;
    }
    default:
      break;
  }
  return s;
}

}  // namespace

void KivoCDBNode::DumpText(IKStream* stream, std::int32_t depth) {
  if (!stream) return;
  // Each level indents by 6 spaces: a node at depth 2 gets 6 spaces and its values 12. A depth of
  // 0 or less is treated as 1.
  if (depth <= 0) depth = 1;
  std::string text(static_cast<std::size_t>(depth - 1) * 6, ' ');
  text += "+/" + name_ + "\n";
  std::vector<IKCDBData*> values;
  for (auto& v : values_.Entries()) values.push_back(v.second.Get());
  // Values and children are written in NameLess order, the byte order of their names, whatever
  // order the maps hold them in.
  std::sort(values.begin(), values.end(), [](IKCDBData* a, IKCDBData* b) { return NameLess(a->GetName(), b->GetName()); });
  for (IKCDBData* v : values)
    text += std::string(static_cast<std::size_t>(depth) * 6, ' ') + "- " + v->GetName() + "=" + ValueText(v) + "\n";
  // A node's line and all its values are written in one call, before any child is dumped.
  stream->Write(text.data(), static_cast<std::uint32_t>(text.size()));
  std::vector<KivoCDBNode*> children;
  for (auto& c : children_.Entries()) children.push_back(c.second.Get());
  std::sort(children.begin(), children.end(),
            [](KivoCDBNode* a, KivoCDBNode* b) { return NameLess(a->GetName(), b->GetName()); });
  for (KivoCDBNode* c : children) c->DumpText(stream, depth + 1);
}
