/*
 * Declares the configuration database's value classes: a 32-bit integer, a string, an array of
 * each, and a binary buffer. A template base supplies each class's name and the fixed type code it
 * reports, which the block form uses to choose the payload layout. The arrays are vectors bounded
 * by kCDBMaxArrayCount, and the binary value holds a reference-counted buffer.
 */
#pragma once
// The five value classes of the configuration database.
#include <string>
#include <vector>

#include "engine/data/key_name.h"
#include "engine/interfaces/cdb.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

// The name and type shared by every value class.
template <class I, std::int32_t kType>
class KivoCDBDataBase : public KivoRefObject<I> {
 public:
  const char* GetName() override { return name_.c_str(); }
  // A null name is stored as empty; the call fails when keyName::Set rejects the name.
  HRESULT SetName(const char* name) override { return name_.Set(name ? name : "") ? S_OK : E_FAIL; }
  std::int32_t GetType() override { return kType; }

 protected:
  keyName name_;
};

class KivoCDBDataLong final : public KivoCDBDataBase<IKCDBDataLong, KIVO_CDB_LONG> {
 public:
  HRESULT Set(std::int32_t value) override {
    value_ = value;
    return S_OK;
  }
  std::int32_t Get() override { return value_; }

 private:
  std::int32_t value_ = 0;
};

class KivoCDBDataString final : public KivoCDBDataBase<IKCDBDataString, KIVO_CDB_STRING> {
 public:
  HRESULT Set(const char* text) override {
    // A null text is stored as the empty string, so Get never returns null.
    value_ = text ? text : "";
    return S_OK;
  }
  const char* Get() override { return value_.c_str(); }

 private:
  std::string value_;
};

// Arrays grow on access past the end; a script or a file cannot make them grow without bound.
constexpr std::int32_t kCDBMaxArrayCount = 1 << 20;

class KivoCDBDataLongArray final : public KivoCDBDataBase<IKCDBDataLongArray, KIVO_CDB_LONG_ARRAY> {
 public:
  KivoCDBDataLongArray() { values_.reserve(10); }
  HRESULT Set(std::int32_t value, std::int32_t index) override;
  std::int32_t Get(std::int32_t index) override;
  std::int32_t GetCount() override { return static_cast<std::int32_t>(values_.size()); }

 private:
  std::vector<std::int32_t> values_;
};

class KivoCDBDataStringArray final : public KivoCDBDataBase<IKCDBDataStringArray, KIVO_CDB_STRING_ARRAY> {
 public:
  KivoCDBDataStringArray() { values_.reserve(10); }
  HRESULT Set(const char* text, std::int32_t index) override;
  const char* Get(std::int32_t index) override;
  std::int32_t GetCount() override { return static_cast<std::int32_t>(values_.size()); }

 private:
  std::vector<std::string> values_;
};

class KivoCDBDataBinary final : public KivoCDBDataBase<IKCDBDataBinary, KIVO_CDB_BINARY> {
 public:
  HRESULT SetBuffer(IKBuffer* buffer) override;
  HRESULT SetBytes(const void* data, std::uint32_t size) override;
  HRESULT GetBuffer(IKBuffer** out) override;
  HRESULT GetBytes(void** data, std::uint32_t* size) override;
  std::uint32_t GetSize() override;
  void* GetPointer() override;

 private:
  // Empty until SetBuffer or SetBytes is called. While it is empty, GetBuffer and GetBytes fail
  // and GetSize is 0.
  ref_ptr<IKBuffer> buffer_;
};
