#pragma once
// A stream over a table of 10240-byte blocks: growable (blocks made on first touch, never moved,
// unwritten bytes read as zeros) or fixed over caller memory (never copied, freed or grown).
#include <cstdint>
#include <vector>

#include "engine/interfaces/stream.h"
#include "engine/runtime/object/kivo_object.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoMemStream : public KivoRefObject<IKStream> {
 public:
  static constexpr std::uint32_t kBlockSize = 10240;

  class MemBlock final : public KivoObject {
   public:
    MemBlock(std::uint8_t* data, bool owns) : data_(data), owns_(owns) {}
    ~MemBlock() override {
      if (owns_) delete[] data_;
    }
    std::uint8_t* Data() const { return data_; }

   private:
    std::uint8_t* data_;
    bool owns_;
  };
  using MemPtr = ref_ptr<MemBlock>;

  KivoMemStream() = default;
  // Fixed form over the caller's memory, which must outlive the stream.
  KivoMemStream(void* data, std::uint32_t size);
  ~KivoMemStream() override = default;

  // Reads clamp to the size; writes clamp only in the fixed form. A transfer whose end would
  // pass 4 GiB is refused (0).
  std::uint32_t Read(void* dst, std::uint32_t count) override;
  std::uint32_t Write(const void* src, std::uint32_t count) override;
  // Sets the position (may lie past the end); always 0.
  std::uint32_t Seek(std::uint32_t position) override;
  std::uint32_t GetSize() override { return size_; }
  std::uint32_t Tell() override { return position_; }

  // Drops every block; the stream becomes an empty growable one.
  virtual void Reset();

 private:
  template <bool kWrite>
  std::uint32_t Transfer(std::uint8_t* bytes, std::uint32_t count);
  void EnsureBlocks(std::uint32_t position, std::uint32_t count);

  bool fixed_ = false;
  std::vector<MemPtr> blocks_;
  std::uint32_t position_ = 0;
  std::uint32_t size_ = 0;
};
