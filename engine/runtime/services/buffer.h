/*
 * Exposes a resizable byte block through the buffer interface, with reference counting from the
 * base class.
 */
#pragma once
// KivoBuffer: a byte block passed between modules by interface.
#include "engine/interfaces/buffer.h"
#include "engine/runtime/object/ref_count.h"

class KivoBuffer final : public KivoRefObject<IKBuffer> {
 public:
  ~KivoBuffer() override;
  HRESULT Alloc(std::uint32_t size) override;
  HRESULT Resize(std::uint32_t size) override;
  HRESULT Free() override;
  void* GetData() override { return data_; }
  std::uint32_t GetSize() override { return size_; }

 private:
  // Owned here and freed with delete[].
  unsigned char* data_ = nullptr;
  std::uint32_t size_ = 0;
};
