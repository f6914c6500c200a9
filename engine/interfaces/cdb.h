#pragma once
// The configuration database: a tree of named nodes holding named, typed values, addressed by
// paths in which "/" and "\" separate steps (a leading or empty step goes to the root).
//
// Contract
// - Main thread only; every operation acts now.
// - Every node and value pointer returned here is lent without a reference: a node holds its
//   children and values, so a pointer stays valid until its entry is deleted, replaced or
//   reloaded, or its root is released. Texts answered are lent on the same terms.
// - A value path's last step names the value; the steps before it name nodes.
#include <cstdint>

#include "engine/interfaces/buffer.h"
#include "engine/interfaces/stream.h"
#include "engine/interfaces/unknown.h"

// Value type ids (bit values, as stored in the "CDBD" form).
enum KivoCDBType : std::int32_t {
  KIVO_CDB_NONE = 0,
  KIVO_CDB_LONG = 1,
  KIVO_CDB_LONG_ARRAY = 2,
  KIVO_CDB_STRING = 0x10,
  KIVO_CDB_STRING_ARRAY = 0x20,
  KIVO_CDB_BINARY = 0x100,
};

struct IKCDBData : IUnknown {
  virtual const char* GetName() = 0;
  // 0, or E_FAIL for a name holding an unpaired "/" or "\" (stored anyway, reported).
  virtual HRESULT SetName(const char* name) = 0;
  virtual std::int32_t GetType() = 0;
};

struct IKCDBDataLong : IKCDBData {
  virtual HRESULT Set(std::int32_t value) = 0;
  virtual std::int32_t Get() = 0;
};

struct IKCDBDataString : IKCDBData {
  virtual HRESULT Set(const char* text) = 0;  // copied; null stores ""
  virtual const char* Get() = 0;
};

// Set and Get at or past the end grow the array to index + 1 first. Negative indexes and those
// past the cap (2^20) are refused: Set answers E_FAIL, Get 0 or "". Texts are copied.
struct IKCDBDataLongArray : IKCDBData {
  virtual HRESULT Set(std::int32_t value, std::int32_t index) = 0;
  virtual std::int32_t Get(std::int32_t index) = 0;
  virtual std::int32_t GetCount() = 0;
};

struct IKCDBDataStringArray : IKCDBData {
  virtual HRESULT Set(const char* text, std::int32_t index) = 0;
  virtual const char* Get(std::int32_t index) = 0;
  virtual std::int32_t GetCount() = 0;
};

struct IKCDBDataBinary : IKCDBData {
  // Holds the caller's buffer (a reference added, no copy); null empties the value.
  virtual HRESULT SetBuffer(IKBuffer* buffer) = 0;
  // Copies the bytes into a new buffer; E_FAIL when none can be made.
  virtual HRESULT SetBytes(const void* data, std::uint32_t size) = 0;
  // The held buffer with a reference added; E_FAIL and null without one.
  virtual HRESULT GetBuffer(IKBuffer** out) = 0;
  // E_FAIL with null and 0 without a buffer.
  virtual HRESULT GetBytes(void** data, std::uint32_t* size) = 0;
  virtual std::uint32_t GetSize() = 0;  // 0 without a buffer
  virtual void* GetPointer() = 0;       // the held bytes, lent; null without a buffer
};

// An enumeration cursor; every Begin must be matched by its End.
struct KivoCDBCursor;

struct IKCDBNode : IUnknown {
  virtual const char* GetName() = 0;
  virtual IKCDBNode* GetParent() = 0;
  // Null when a step is missing; nothing is created.
  virtual IKCDBNode* GetNode(const char* path) = 0;
  // Makes the missing steps.
  virtual IKCDBNode* GetOrCreateNode(const char* path) = 0;
  virtual IKCDBNode* GetRoot() = 0;
  // 0; E_FAIL when a step is missing. The root and the node itself are never deleted.
  virtual HRESULT DeleteNode(const char* path) = 0;
  // Replaces this node's values and children by deep copies of the other's (through the "CDBD"
  // form). E_FAIL for null or when the copy is incomplete.
  virtual HRESULT CopyFrom(IKCDBNode* other) = 0;
  // Null when the path names no value.
  virtual IKCDBData* GetData(const char* path) = 0;
  virtual HRESULT RemoveData(const char* path) = 0;  // S_OK, present or not
  // The value at the path, made (with the missing nodes) when absent; a value of another type
  // under the name is replaced.
  virtual IKCDBDataLong* GetOrCreateLong(const char* path) = 0;
  virtual IKCDBDataString* GetOrCreateString(const char* path) = 0;
  virtual IKCDBDataBinary* GetOrCreateBinary(const char* path) = 0;
  virtual IKCDBDataLongArray* GetOrCreateLongArray(const char* path) = 0;
  virtual IKCDBDataStringArray* GetOrCreateStringArray(const char* path) = 0;
  // Children and values enumerate in insertion order; the tables must not change meanwhile.
  // Begin allocates a cursor, Next answers each entry and then null, End frees the cursor.
  virtual KivoCDBCursor* BeginChildren() = 0;
  virtual IKCDBNode* NextChild(KivoCDBCursor* cursor) = 0;
  virtual HRESULT EndChildren(KivoCDBCursor* cursor) = 0;
  virtual KivoCDBCursor* BeginData() = 0;
  virtual IKCDBData* NextData(KivoCDBCursor* cursor) = 0;
  virtual HRESULT EndData(KivoCDBCursor* cursor) = 0;
  // The "CDBD" form of this subtree: bytes written (0 for a null stream); the buffer is handed
  // out with a reference (out is set to null first, and stays so when no buffer can be made).
  virtual std::uint32_t SaveToBuffer(IKBuffer** out) = 0;
  virtual std::uint32_t Save(IKStream* stream) = 0;
  // Replaces this node's contents by the block at the stream's position (the node is emptied
  // first) and answers the bytes consumed; 0 on failure (never negative: test for 0). Every
  // count, offset and size is checked before use; a failure after the checks may leave part of
  // the block loaded.
  virtual std::uint32_t LoadFromBuffer(IKBuffer* buffer) = 0;
  virtual std::uint32_t Load(IKStream* stream) = 0;
  // The indented text listing; depth 0 is taken as 1.
  virtual void DumpText(IKStream* stream, std::int32_t depth) = 0;
};
