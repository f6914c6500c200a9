/*
 * Owns a heap byte block. Alloc and Resize always leave a non-null block, even for size zero.
 */
#include "engine/runtime/services/buffer.h"

#include <algorithm>
#include <cstring>

KivoBuffer::~KivoBuffer() { delete[] data_; }

HRESULT KivoBuffer::Alloc(std::uint32_t size) {
  Free();
  // At least one byte, so GetData is non-null after a zero-size Alloc.
  data_ = new unsigned char[size ? size : 1];
  size_ = size;
  return S_OK;
}

HRESULT KivoBuffer::Resize(std::uint32_t size) {
  auto* block = new unsigned char[size ? size : 1];
  // Keeps the common prefix: growing from 8 to 16 copies 8 bytes, and shrinking to 4 copies 4.
  if (data_) std::memcpy(block, data_, std::min(size, size_));
  Free();
  data_ = block;
  size_ = size;
  return S_OK;
}

HRESULT KivoBuffer::Free() {
  size_ = 0;
  delete[] data_;
  data_ = nullptr;
  return S_OK;
}
