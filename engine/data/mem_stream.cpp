/*
 * Read and Write both run through Transfer, which copies block by block from position_ and moves
 * it on. The growable form first calls EnsureBlocks so that every block a transfer touches exists,
 * and size_ grows to the highest position reached.
 */
#include "engine/data/mem_stream.h"

#include <algorithm>
#include <cstring>

KivoMemStream::KivoMemStream(void* data, std::uint32_t size) : fixed_(true), size_(size) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  // Rounds up, so 10241 bytes give two blocks; Transfer's clamp to size_ keeps access inside the
  // caller's memory.
  const std::uint32_t count = size / kBlockSize + (size % kBlockSize ? 1 : 0);
  blocks_.resize(count);
  for (std::uint32_t k = 0; k < count; ++k)
    blocks_[k] = MemPtr(new MemBlock(bytes + static_cast<std::size_t>(k) * kBlockSize, false));
}

std::uint32_t KivoMemStream::Read(void* dst, std::uint32_t count) {
  if (!dst) return 0;
  return Transfer<false>(static_cast<std::uint8_t*>(dst), count);
}

std::uint32_t KivoMemStream::Write(const void* src, std::uint32_t count) {
  if (!src) return 0;
  return Transfer<true>(static_cast<std::uint8_t*>(const_cast<void*>(src)), count);
}

std::uint32_t KivoMemStream::Seek(std::uint32_t position) {
  position_ = position;
  return 0;
}

void KivoMemStream::Reset() {
  blocks_.clear();
  fixed_ = false;
  position_ = 0;
  size_ = 0;
}

template <bool kWrite>
std::uint32_t KivoMemStream::Transfer(std::uint8_t* bytes, std::uint32_t count) {
  // Reads, and writes in the fixed form, clamp to the bytes left before size_, so a position past
  // the end gives 0.
  if (!kWrite || fixed_) count = position_ >= size_ ? 0 : std::min(count, size_ - position_);
  if (count == 0) return 0;
  // Positions are 32-bit: an end past 4 GiB would wrap the block arithmetic.
  if (static_cast<std::uint64_t>(position_) + count > UINT32_MAX) return 0;
  if (!fixed_) EnsureBlocks(position_, count);
  std::uint32_t done = 0;
  while (done < count) {
    const std::uint32_t k = position_ / kBlockSize;
    const std::uint32_t offset = position_ % kBlockSize;
    const std::uint32_t piece = std::min(count - done, kBlockSize - offset);
    // A missing block ends the transfer early, so the count returned can be short.
    if (k >= blocks_.size() || !blocks_[k].IsValid()) break;
    std::uint8_t* block = blocks_[k].Get()->Data() + offset;
    if constexpr (kWrite)
      std::memcpy(block, bytes + done, piece);
    else
      std::memcpy(bytes + done, block, piece);
    done += piece;
    position_ += piece;
  }
  // Only writes can move position_ past size_; a read leaves it unchanged.
  size_ = std::max(size_, position_);
  return done;
}

void KivoMemStream::EnsureBlocks(std::uint32_t position, std::uint32_t count) {
  const std::uint32_t first = position / kBlockSize;
  // The block holding the end offset itself, so a transfer ending on a boundary makes the next.
  const std::uint32_t last = (position + count) / kBlockSize;
  // Fifty spare slots spare a resize on each following write; slots stay empty until touched.
  if (last >= blocks_.size()) blocks_.resize(static_cast<std::size_t>(last) + 50);
  for (std::uint32_t k = first; k <= last; ++k) {
    if (blocks_[k].IsValid()) continue;
    auto* data = new std::uint8_t[kBlockSize]();
    blocks_[k] = MemPtr(new MemBlock(data, true));
  }
}
