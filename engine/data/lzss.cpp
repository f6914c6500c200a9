/*
 * Compresses and expands LZSS data. A binary-search-tree matcher over a ring window feeds Run,
 * which writes groups of one flag byte and up to eight items: a literal byte (flag bit set) or a
 * two-byte window position and length. The encoders differ only in the sink they give Run.
 * DecodeCore expands into flat output without keeping a window, and the decoders wrap it with
 * different length rules. Tree, window and match fields belong to the object and are reset by each
 * Run.
 */
#include "engine/data/lzss.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

namespace {
constexpr int kN = KivoLZSS::kWindow;
constexpr int kF = KivoLZSS::kLookAhead;
constexpr int kThreshold = 2;  // a match is never shorter than 3

// n bytes (at most kF) between ranges that do not overlap, in a few word moves: the first and
// last words of the run, which may cover each other.
inline void CopyApart(std::uint8_t* dst, const std::uint8_t* from, unsigned n) {
  // From 8 to 16 bytes, two words overlap in the middle; above 16 a third word covers bytes 8 to
  // 15, so this holds while n stays at or below 24.
  if (n >= 8) {
    std::memcpy(dst, from, 8);
    if (n > 16) std::memcpy(dst + 8, from + 8, 8);
    std::memcpy(dst + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(dst, from, 4);
    std::memcpy(dst + n - 4, from + n - 4, 4);
  } else {
    for (unsigned k = 0; k < n; ++k) dst[k] = from[k];
  }
}
}  // namespace

// Files position r in the tree of strings that share its first byte (root kN+1+byte), going right
// on greater-or-equal, and records the longest prefix met in matchPosition_ and matchLength_.
// Comparisons read kF-1 bytes past r, which is why Run mirrors the window's first bytes after its
// end.
void KivoLZSS::InsertNode(int r) {
  int cmp = 1;
  const std::uint8_t* key = &text_[r];
  int p = kN + 1 + key[0];
  rson_[r] = lson_[r] = kNil;
  matchLength_ = 0;
  for (;;) {
    if (cmp >= 0) {
      if (rson_[p] != kNil) {
        p = rson_[p];
      } else {
        rson_[p] = r;
        dad_[r] = p;
        return;
      }
    } else {
      if (lson_[p] != kNil) {
        p = lson_[p];
      } else {
        lson_[p] = r;
        dad_[r] = p;
        return;
      }
    }
    // Starts at 1 because every node in this tree already shares the first byte.
    int i = 1;
    for (; i < kF; ++i)
      if ((cmp = key[i] - text_[p + i]) != 0) break;
    // The first longest match along the path wins.
    if (i > matchLength_) {
      matchPosition_ = p;
      if ((matchLength_ = i) >= kF) break;
    }
  }
  // A full-length match: r takes the old node's place.
  dad_[r] = dad_[p];
  lson_[r] = lson_[p];
  rson_[r] = rson_[p];
  dad_[lson_[p]] = r;
  dad_[rson_[p]] = r;
  if (rson_[dad_[p]] == p)
    rson_[dad_[p]] = r;
  else
    lson_[dad_[p]] = r;
  dad_[p] = kNil;
}

// A node whose dad_ is kNil is not in the tree, because it was never inserted or was replaced, so
// there is nothing to unlink.
void KivoLZSS::DeleteNode(int p) {
  if (dad_[p] == kNil) return;
  int q;
  if (rson_[p] == kNil) {
    q = lson_[p];
  } else if (lson_[p] == kNil) {
    q = rson_[p];
  } else {
    // Replaced by the rightmost node of the left subtree.
    q = lson_[p];
    if (rson_[q] != kNil) {
      do {
        q = rson_[q];
      } while (rson_[q] != kNil);
      rson_[dad_[q]] = lson_[q];
      dad_[lson_[q]] = dad_[q];
      lson_[q] = lson_[p];
      dad_[lson_[p]] = q;
    }
    rson_[q] = rson_[p];
    dad_[rson_[p]] = q;
  }
  dad_[q] = dad_[p];
  if (rson_[dad_[p]] == p)
    rson_[dad_[p]] = q;
  else
    lson_[dad_[p]] = q;
  dad_[p] = kNil;
}

template <class Emit>
bool KivoLZSS::Run(const std::uint8_t* src, std::uint32_t n, Emit&& emit) {
  // Clears the 256 roots and marks every window position as outside the tree, so the first
  // DeleteNode calls of the slide are no-ops.
  for (int i = kN + 1; i <= kN + 256; ++i) rson_[i] = kNil;
  for (int i = 0; i < kN; ++i) dad_[i] = kNil;
  // The window starts as zeros; DecodeCore reads bytes from before the start as zeros to match.
  std::memset(text_, 0, sizeof(text_));
  int s = 0;
  // Writing starts at kN-kF, the same place DecodeCore's writeAt assumes for its first byte.
  int r = kN - kF;
  std::uint32_t in = 0;
  int len = 0;
  for (; len < kF && in < n; ++len) text_[r + len] = src[in++];
  if (len == 0) return true;
  // Files the kF zero positions before r, so input that opens with zero bytes can already match
  // them.
  for (int i = 1; i <= kF; ++i) InsertNode(r - i);
  InsertNode(r);

  std::uint8_t group[1 + 2 * 8];
  group[0] = 0;
  std::uint32_t groupLength = 1;
  std::uint8_t mask = 1;
  do {
    if (matchLength_ > len) matchLength_ = len;
    // A match of two bytes or fewer would cost at least as much as literals, so one literal is
    // sent instead.
    if (matchLength_ <= kThreshold) {
      matchLength_ = 1;
      group[0] |= mask;
      group[groupLength++] = text_[r];
    } else {
      // Low 8 position bits go first; the high 4 take the second byte's top nibble, and its low
      // nibble is 15 minus (length - 3). Example: position 0x2A5 and length 5 give 0xA5 and 0x2D,
      // and DecodeCore reads the length back as kF minus 0xD.
      group[groupLength++] = static_cast<std::uint8_t>(matchPosition_);
      group[groupLength++] =
          static_cast<std::uint8_t>(((matchPosition_ >> 4) & 0xF0) | ((matchLength_ - (kThreshold + 1)) ^ 0xF));
    }
    mask = static_cast<std::uint8_t>(mask << 1);
    // After eight items the group goes out; a sink that returns false ends the whole run.
    if (mask == 0) {
      if (!emit(group, groupLength)) return false;
      group[0] = 0;
      groupLength = 1;
      mask = 1;
    }
    // Slides the window by the coded length, refilling from the input while it lasts.
    const int coded = matchLength_;
    int i = 0;
    for (; i < coded && in < n; ++i) {
      DeleteNode(s);
      const std::uint8_t c = src[in++];
      text_[s] = c;
      if (s < kF - 1) text_[s + kN] = c;  // mirror for comparisons across the wrap
      s = (s + 1) & (kN - 1);
      r = (r + 1) & (kN - 1);
      InsertNode(r);
    }
    // Once the input is spent the window still slides, and len shrinks, so the loop ends when the
    // look-ahead is empty.
    while (i++ < coded) {
      DeleteNode(s);
      s = (s + 1) & (kN - 1);
      r = (r + 1) & (kN - 1);
      if (--len) InsertNode(r);
    }
  } while (len > 0);
  if (groupLength > 1) return emit(group, groupLength);
  return true;
}

// Returns 0 on success and 1 for empty or null input, or when the packed form would reach twice n,
// the size allocated here. *packedSize gets the bytes counted so far in either case.
int KivoLZSS::Encode(const void* src, std::uint32_t n, std::uint8_t** out, std::uint32_t* packedSize, bool allocate) {
  std::uint8_t* dst = nullptr;
  if (allocate && out) {
    dst = new std::uint8_t[n ? static_cast<std::size_t>(n) * 2 : 1];
    *out = dst;
  }
  if (packedSize) *packedSize = 0;
  if (n == 0 || !src) return 1;
  const std::uint64_t limit = static_cast<std::uint64_t>(n) * 2;
  std::uint64_t total = 0;
  const bool ok = Run(static_cast<const std::uint8_t*>(src), n, [&](const std::uint8_t* g, std::uint32_t len) {
    if (total + len >= limit) return false;
    if (dst) std::memcpy(dst + total, g, len);
    total += len;
    return true;
  });
  if (packedSize) *packedSize = static_cast<std::uint32_t>(total);
  return ok ? 0 : 1;
}

std::uint32_t KivoLZSS::PackedSize(const void* src, std::uint32_t n) {
  if (n == 0 || !src) return 0;
  std::uint64_t total = 0;
  Run(static_cast<const std::uint8_t*>(src), n, [&](const std::uint8_t*, std::uint32_t len) {
    total += len;
    return true;
  });
  return static_cast<std::uint32_t>(total);
}

// Returns 1 for empty or null input. With allocate and *capacity 0, it allocates twice n (capped).
// It fails once the output would pass the capacity; on success *capacity becomes the packed size.
HRESULT KivoLZSS::EncodeBuffer(const void* src, std::uint32_t n, std::uint8_t** out, std::uint32_t* capacity,
                               bool allocate) {
  if (n == 0 || !src) return 1;
  if (!out || !capacity) return E_FAIL;
  bool allocated = false;
  if (allocate && *capacity == 0) {
    *capacity = static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(n) * 2, UINT32_MAX));
    *out = new std::uint8_t[*capacity];
    allocated = true;
  }
  std::uint8_t* dst = *out;
  if (!dst) return E_FAIL;
  const std::uint64_t cap = *capacity;
  std::uint64_t total = 0;
  const bool ok = Run(static_cast<const std::uint8_t*>(src), n, [&](const std::uint8_t* g, std::uint32_t len) {
    if (total + len > cap) return false;
    std::memcpy(dst + total, g, len);
    total += len;
    return true;
  });
  if (!ok) {
    if (allocated) {
      delete[] *out;
      *out = nullptr;
    }
    return E_FAIL;
  }
  *capacity = static_cast<std::uint32_t>(total);
  return S_OK;
}

// The window is never kept: a match's bytes are the output's own bytes `distance` back, where
// distance is how far its window position lies behind the write position (0 standing for a full
// window), and bytes from before the start are the window's initial zeros. This gives exactly the
// window's result byte by byte, overlapping copies included, while copying whole runs at once.
KivoLZSS::DecodeResult KivoLZSS::DecodeCore(const std::uint8_t* src, std::uint32_t m, std::uint8_t* out,
                                            std::uint64_t limit) {
  DecodeResult res;
  std::uint32_t in = 0;
  std::uint64_t made = 0;
  unsigned flags = 0;  // the flag byte in the low 8 bits, items left counted in the high bits
  while (made < limit) {
    // After a flag byte is loaded as 0xFFbb, each shift brings the next of its eight set high bits
    // to bit 8. The ninth shift brings a 0 there, which calls for the next flag byte after exactly
    // eight items.
    if (((flags >>= 1) & 0x100) == 0) {
      if (in >= m) break;
      flags = src[in++] | 0xFF00u;
      // A flag byte as the last input byte is reported apart from plain exhaustion.
      if (in >= m) {
        res.end = End::AfterFlag;
        break;
      }
      // Eight literals with room for all of them: one copy.
      if ((flags & 0xFF) == 0xFF && m - in >= 8 && limit - made >= 8) {
        if (out) std::memcpy(out + made, src + in, 8);
        in += 8;
        made += 8;
        flags = 0;  // the group is used up
        continue;
      }
    }
    if (flags & 1) {
      if (in >= m) break;
      if (out) out[made] = src[in];
      ++in;
      ++made;
      continue;
    }
    // A match needs two bytes; a single one left is counted as consumed and reported as a cut
    // match.
    if (in + 1 >= m) {
      if (in < m) {
        ++in;
        res.end = End::InsideMatch;
      }
      break;
    }
    const unsigned b0 = src[in++];
    const unsigned b1 = src[in++];
    const unsigned position = b0 | ((b1 & 0xF0u) << 4);
    // Clipped so that a match never writes past the limit.
    const std::uint64_t length = std::min<std::uint64_t>(kF - (b1 & 0x0Fu), limit - made);
    if (out) {
      // The window position of the next byte, since the encoder starts writing at kN-kF.
      const unsigned writeAt = static_cast<unsigned>((kN - kF + made) & (kN - 1));
      // Example: with made 10, writeAt is kN-kF+10; a position of kN-kF+7 gives distance 3, so the
      // copy reads from out+7. With length 5, the bytes at 7, 8, 9, 7, 8 are written in turn.
      std::uint64_t distance = (writeAt - position) & (kN - 1);
      if (distance == 0) distance = kN;
      std::uint8_t* dst = out + made;
      if (distance <= made) {
        const std::uint8_t* from = dst - distance;
        // Overlapping runs are copied byte by byte, so freshly written bytes repeat, as the window
        // would do.
        if (distance >= length) {
          CopyApart(dst, from, static_cast<unsigned>(length));
        } else {
          for (std::uint64_t k = 0; k < length; ++k) dst[k] = from[k];
        }
      } else {
        for (std::uint64_t k = 0; k < length; ++k) dst[k] = made + k >= distance ? out[made + k - distance] : 0;
      }
    }
    made += length;
  }
  res.produced = static_cast<std::uint32_t>(made);
  res.consumed = in;
  // Complete survives only when the limit was reached.
  if (res.end == End::Complete && made < limit) res.end = End::Exhausted;
  return res;
}

int KivoLZSS::Decode(const void* src, std::uint32_t m, std::uint32_t plainLength, std::uint8_t** out,
                     std::uint32_t* consumed, bool allocate) {
  // Returns 0 only when exactly plainLength bytes come out; 1 otherwise.
  if (plainLength == 0 || !out) return 1;
  // A length no packed block of m bytes can give is refused before anything is allocated.
  if (!src || plainLength > kMaxExpansion * m) return 1;
  if (allocate) *out = new std::uint8_t[plainLength];
  if (!*out) return 1;
  const DecodeResult res = DecodeCore(static_cast<const std::uint8_t*>(src), m, *out, plainLength);
  if (res.produced != plainLength) return 1;
  if (consumed) *consumed = res.consumed;
  return 0;
}

int KivoLZSS::DecodeInto(const void* src, std::uint32_t m, std::uint32_t plainLength, std::uint8_t** out,
                         bool allocate) {
  return Decode(src, m, plainLength, out, nullptr, allocate);
}

// Counts without writing; a stream cut after a flag byte or inside a match gives 0.
std::uint32_t KivoLZSS::UnpackedSize(const void* src, std::uint32_t m) {
  if (m == 0 || !src) return 0;
  const DecodeResult res = DecodeCore(static_cast<const std::uint8_t*>(src), m, nullptr, UINT32_MAX);
  if (res.end == End::AfterFlag || res.end == End::InsideMatch) return 0;
  return res.produced;
}

HRESULT KivoLZSS::DecodeBuffer(const void* src, std::uint32_t m, std::uint8_t** out, std::uint32_t* plainLength,
                               bool allocate) {
  if (m == 0 || !src || !out || !plainLength) return E_FAIL;
  if (allocate) {
    if (*plainLength == 0) *plainLength = UnpackedSize(src, m);
    if (*plainLength == 0 || *plainLength > kMaxExpansion * m) return E_FAIL;
    *out = new std::uint8_t[*plainLength];
  } else if (*plainLength == 0 || !*out) {
    return E_FAIL;
  }
  const DecodeResult res = DecodeCore(static_cast<const std::uint8_t*>(src), m, *out, *plainLength);
  if (res.end == End::InsideMatch) {
    // Like EncodeBuffer: an array made here is not handed back on failure.
    if (allocate) {
      delete[] *out;
      *out = nullptr;
    }
    return E_FAIL;
  }
  // Otherwise the length becomes what was produced, which is less than the capacity when the input
  // ran out first.
  if (res.end != End::AfterFlag) *plainLength = res.produced;
  return S_OK;
}

// Two passes with a fresh coder: PackedSize sizes the buffer, then EncodeBuffer fills exactly that
// many bytes.
ref_ptr<IKBuffer> KivoLZSS::CompressToBuffer(const void* src, std::uint32_t n) {
  auto coder = std::make_unique<KivoLZSS>();
  const std::uint32_t size = coder->PackedSize(src, n);
  ref_ptr<IKBuffer> buffer = KivoCreate<IKBuffer>(kivo_id::CLSID_KivoBuffer);
  if (!buffer.IsValid()) return buffer;
  buffer->Alloc(size);
  auto* dst = static_cast<std::uint8_t*>(buffer->GetData());
  std::uint32_t capacity = size;
  coder->EncodeBuffer(src, n, &dst, &capacity, false);
  return buffer;
}

ref_ptr<IKBuffer> KivoLZSS::DecompressToBuffer(const void* src, std::uint32_t m, std::uint32_t plainLength) {
  auto coder = std::make_unique<KivoLZSS>();
  if (plainLength == 0 && m > 0) {
    plainLength = coder->UnpackedSize(src, m);
    if (plainLength == 0) return ref_ptr<IKBuffer>();
  }
  // Checked before allocating: the length may come from a file.
  if (plainLength > kMaxExpansion * m) return ref_ptr<IKBuffer>();
  ref_ptr<IKBuffer> buffer = KivoCreate<IKBuffer>(kivo_id::CLSID_KivoBuffer);
  if (!buffer.IsValid()) return buffer;
  buffer->Alloc(plainLength);
  // Nothing to expand, so the empty buffer is returned as it is.
  if (plainLength == 0) return buffer;
  const DecodeResult res = coder->DecodeCore(static_cast<const std::uint8_t*>(src), m,
                                             static_cast<std::uint8_t*>(buffer->GetData()), plainLength);
  // Anything short of the whole length would hand out undefined bytes as data.
  if (res.produced != plainLength) return ref_ptr<IKBuffer>();
  return buffer;
}
