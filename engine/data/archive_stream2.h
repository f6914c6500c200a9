#pragma once
// A read-only stream over one archive member. Blocks are deciphered on demand and the three most
// recently used are kept; every block fetch puts the shared archive stream back where it was, so
// member streams of one archive may be read in any interleaving.
#include <cstdint>
#include <list>

#include "engine/interfaces/buffer.h"
#include "engine/interfaces/secure.h"
#include "engine/interfaces/stream.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoArchiveStream2 final : public KivoRefObject<IKStream> {
 public:
  static constexpr std::uint32_t kCachedBlocks = 3;

  // offset: the member's first block as a position of the archive stream. A null cipher makes
  // its blocks unreadable.
  KivoArchiveStream2(IKStream* archive, IKSecure* const ciphers[4], std::uint32_t offset, std::uint32_t size);

  // Stops before a block that cannot be read or deciphered.
  std::uint32_t Read(void* dst, std::uint32_t count) override;
  std::uint32_t Write(const void*, std::uint32_t) override { return 0; }
  // Clamps to the size; always 0.
  std::uint32_t Seek(std::uint32_t position) override;
  std::uint32_t GetSize() override { return size_; }
  std::uint32_t Tell() override { return position_; }

 private:
  struct CachedBlock {
    std::uint32_t index;
    ref_ptr<IKBuffer> data;
  };

  // The deciphered block, or null when it cannot be read in full or deciphered.
  IKBuffer* FetchBlock(std::uint32_t index);

  ref_ptr<IKStream> archive_;
  ref_ptr<IKSecure> ciphers_[4];
  std::uint32_t offset_;
  std::uint32_t size_;
  std::uint32_t position_ = 0;
  std::list<CachedBlock> cache_;  // most recently used first
};
