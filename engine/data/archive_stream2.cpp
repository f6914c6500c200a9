/*
 * Serves reads of one archive member by mapping its position to 0x20000-byte blocks, deciphering
 * each block with cipher (block index mod 4), and copying out of a small most-recently-used cache.
 * Read splits a request at block boundaries and calls FetchBlock once per block. FetchBlock reads
 * the enciphered block from the shared archive stream at offset_ plus the block's start, then
 * restores that stream's position.
 */
#include "engine/data/archive_stream2.h"

#include <algorithm>
#include <cstring>

#include "engine/data/archive_ciphers.h"
#include "engine/data/archive_form.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

using archive_form::kBlockSize;

KivoArchiveStream2::KivoArchiveStream2(IKStream* archive, IKSecure* const ciphers[4], std::uint32_t offset,
                                       std::uint32_t size)
    : archive_(archive), offset_(offset), size_(size) {
  for (int i = 0; i < 4; ++i) ciphers_[i] = ref_ptr<IKSecure>(ciphers[i]);
}

std::uint32_t KivoArchiveStream2::Seek(std::uint32_t position) {
  position_ = std::min(position, size_);
  return 0;
}

IKBuffer* KivoArchiveStream2::FetchBlock(std::uint32_t index) {
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->index == index) {
      // A hit moves the block to the front, which keeps the least recently used block at the back
      // for eviction.
      cache_.splice(cache_.begin(), cache_, it);
      return cache_.front().data.Get();
    }
  }
  const std::uint64_t start = static_cast<std::uint64_t>(index) * kBlockSize;
  if (start >= size_ || !archive_) return nullptr;
  // The last block may be short: for a 300000-byte member, block 2 starts at 262144 and is 37856
  // bytes.
  const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(size_ - start, kBlockSize));
  IKSecure* cipher = ciphers_[index % 4].Get();
  ref_ptr<IKBuffer> plain = KivoCreate<IKBuffer>(kivo_id::CLSID_KivoBuffer);
  if (!cipher || !plain || FAILED(plain->Alloc(length))) return nullptr;

  const std::uint32_t back = archive_->Tell();
  archive_->Seek(static_cast<std::uint32_t>(offset_ + start));
  // A short read (a truncated archive) delivers nothing rather than undefined bytes.
  const bool whole = archive_->Tell() == offset_ + start && archive_->Read(plain->GetData(), length) == length;
  archive_->Seek(back);
  if (!whole) return nullptr;

  ref_ptr<IKBuffer> deciphered = archive_form::Decipher(cipher, plain.Get());
  if (!deciphered) return nullptr;
  cache_.push_front({index, deciphered});
  while (cache_.size() > kCachedBlocks) cache_.pop_back();
  return cache_.front().data.Get();
}

std::uint32_t KivoArchiveStream2::Read(void* dst, std::uint32_t count) {
  if (!dst || position_ >= size_) return 0;
  // The count is clamped to what remains: at position 100 of a 150-byte member, a request for 1000
  // bytes returns at most 50.
  const std::uint32_t wanted = std::min(count, size_ - position_);
  auto* out = static_cast<std::uint8_t*>(dst);
  std::uint32_t copied = 0;
  while (copied < wanted) {
    const std::uint32_t at = position_ + copied;
    IKBuffer* block = FetchBlock(at / kBlockSize);
    if (!block) break;
    const std::uint32_t inBlock = at % kBlockSize;
    const std::uint32_t held = block->GetSize();
    if (inBlock >= held) break;  // a deciphered block shorter than its place
    const std::uint32_t n = std::min(wanted - copied, held - inBlock);
    std::memcpy(out + copied, static_cast<const std::uint8_t*>(block->GetData()) + inBlock, n);
    copied += n;
    if (inBlock + n < kBlockSize && copied < wanted) break;  // the short block ended the data
  }
  // Advances only by the bytes copied, so a later Read starts again at the block that could not be
  // fetched.
  Seek(position_ + copied);
  return copied;
}
