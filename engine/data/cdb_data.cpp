/*
 * Implements the array and binary values of the configuration database. Both array types share
 * Reach, which accepts indexes 0 to kCDBMaxArrayCount - 1 and grows the array to cover them, so
 * both Set and Get past the end extend the array. The binary value holds one buffer, and reports
 * size 0 and a null pointer when it has none.
 */
#include "engine/data/cdb_data.h"

#include <cstring>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

namespace {
// Grows the array to index + 1 elements; false for an index that is refused.
template <class T>
bool Reach(std::vector<T>& v, std::int32_t index) {
  if (index < 0 || index >= kCDBMaxArrayCount) return false;
  // Growth fills with zeros or empty strings: setting index 5 on an empty array makes 6 elements,
  // with indexes 0 to 4 zero.
  if (static_cast<std::size_t>(index) >= v.size()) v.resize(static_cast<std::size_t>(index) + 1);
  return true;
}
}  // namespace

HRESULT KivoCDBDataLongArray::Set(std::int32_t value, std::int32_t index) {
  if (!Reach(values_, index)) return E_FAIL;
  values_[index] = value;
  return S_OK;
}

// Reading past the end also grows the array, so Get(9) on a 3-element array leaves GetCount at 10.
// A refused index gives 0.
std::int32_t KivoCDBDataLongArray::Get(std::int32_t index) { return Reach(values_, index) ? values_[index] : 0; }

HRESULT KivoCDBDataStringArray::Set(const char* text, std::int32_t index) {
  if (!Reach(values_, index)) return E_FAIL;
  values_[index] = text ? text : "";
  return S_OK;
}

const char* KivoCDBDataStringArray::Get(std::int32_t index) {
  return Reach(values_, index) ? values_[index].c_str() : "";
}

HRESULT KivoCDBDataBinary::SetBuffer(IKBuffer* buffer) {
  // Keeps the caller's buffer rather than copying its bytes; a null buffer clears the value.
  if (buffer)
    buffer_.Assign(buffer);
  else
    buffer_.Release();
  return S_OK;
}

HRESULT KivoCDBDataBinary::SetBytes(const void* data, std::uint32_t size) {
  ref_ptr<IKBuffer> buffer = KivoCreate<IKBuffer>(kivo_id::CLSID_KivoBuffer);
  if (!buffer.IsValid()) return E_FAIL;
  buffer->Alloc(size);
  if (size > 0 && data) std::memcpy(buffer->GetData(), data, size);
  // Unlike SetBuffer, this gives the value its own copy of the bytes.
  buffer_ = buffer;
  return S_OK;
}

HRESULT KivoCDBDataBinary::GetBuffer(IKBuffer** out) {
  if (!out) return E_FAIL;
  *out = buffer_.Get();
  if (!*out) return E_FAIL;
  (*out)->AddRef();
  return S_OK;
}

HRESULT KivoCDBDataBinary::GetBytes(void** data, std::uint32_t* size) {
  IKBuffer* b = buffer_.Get();
  if (data) *data = b ? b->GetData() : nullptr;
  if (size) *size = b ? b->GetSize() : 0;
  return b ? S_OK : E_FAIL;
}

std::uint32_t KivoCDBDataBinary::GetSize() {
  IKBuffer* b = buffer_.Get();
  return b ? b->GetSize() : 0;
}

void* KivoCDBDataBinary::GetPointer() {
  IKBuffer* b = buffer_.Get();
  return b ? b->GetData() : nullptr;
}
