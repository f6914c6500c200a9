#pragma once
// The LZSS packed form: a 4096-byte window (zeroed, write position 4078), groups of one flag byte
// (bit 0 first; 1 = literal) and up to eight items; a match is two bytes b0, b1: position
// b0 | (b1 & 0xF0) << 4, length 18 - (b1 & 0x0F). No header, no terminator.
// Byte arrays that these operations allocate are new[] arrays owned by the caller (delete[]).
// The coder holds about 50 KB of state: make it on the heap, not on a small fiber stack.
#include <cstdint>

#include "engine/interfaces/buffer.h"
#include "engine/runtime/object/kivo_object.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoLZSS final : public KivoObject {
 public:
  static constexpr int kWindow = 4096;
  static constexpr int kLookAhead = 18;
  static constexpr int kNil = kWindow;
  // The most plain bytes one packed byte can stand for (a flag byte and eight 2-byte matches
  // give 144 bytes from 17): plain lengths taken from files are checked against it.
  static constexpr std::uint64_t kMaxExpansion = 9;

  KivoLZSS() = default;
  ~KivoLZSS() override = default;

  // 0; 1 for an empty input or when the packed size would reach 2n. With allocate, *out receives
  // a new 2n-byte array (the caller's whatever the result); without it nothing is written.
  int Encode(const void* src, std::uint32_t n, std::uint8_t** out, std::uint32_t* packedSize, bool allocate);
  std::uint32_t PackedSize(const void* src, std::uint32_t n);
  // S_OK; 1 for an empty input; E_FAIL when the packed data exceeds *capacity (an array it
  // allocated is then freed and *out cleared). With allocate and capacity 0, allocates 2n bytes.
  HRESULT EncodeBuffer(const void* src, std::uint32_t n, std::uint8_t** out, std::uint32_t* capacity, bool allocate);

  // 0 after exactly plainLength bytes; 1 when plainLength is 0, when the packed bytes run out
  // first, or when plainLength exceeds what m packed bytes can give (nothing is allocated then).
  int Decode(const void* src, std::uint32_t m, std::uint32_t plainLength, std::uint8_t** out, std::uint32_t* consumed,
             bool allocate);
  int DecodeInto(const void* src, std::uint32_t m, std::uint32_t plainLength, std::uint8_t** out, bool allocate);
  // The plain length; 0 when the data ends right after a flag byte or inside a match, and for m 0.
  std::uint32_t UnpackedSize(const void* src, std::uint32_t m);
  // Decodes until the packed bytes end or *plainLength bytes are made; *plainLength receives the
  // count made (unchanged when the data ends right after a flag byte). With allocate, a length of
  // 0 is first found by UnpackedSize. E_FAIL for m 0, for length 0 without allocate, for data
  // ending inside a match, or for a length beyond what m packed bytes can give. On failure an
  // array it allocated is freed and *out cleared.
  HRESULT DecodeBuffer(const void* src, std::uint32_t m, std::uint8_t** out, std::uint32_t* plainLength, bool allocate);

  // The packed form of n bytes in a new buffer (empty pointer when no buffer can be made).
  static ref_ptr<IKBuffer> CompressToBuffer(const void* src, std::uint32_t n);
  // The plain bytes in a new buffer; plainLength 0 is found by UnpackedSize. Empty pointer
  // unless exactly plainLength bytes were decoded.
  static ref_ptr<IKBuffer> DecompressToBuffer(const void* src, std::uint32_t m, std::uint32_t plainLength);

 private:
  enum class End { Complete, Exhausted, AfterFlag, InsideMatch };
  struct DecodeResult {
    std::uint32_t produced = 0;
    std::uint32_t consumed = 0;
    End end = End::Complete;
  };

  // Runs the encoder; emit(group, length) returns false to stop. False when stopped.
  template <class Emit>
  bool Run(const std::uint8_t* src, std::uint32_t n, Emit&& emit);
  void InsertNode(int r);
  void DeleteNode(int p);
  // Decodes into out (null: count only) until limit bytes were made or the input ends.
  DecodeResult DecodeCore(const std::uint8_t* src, std::uint32_t m, std::uint8_t* out, std::uint64_t limit);

  std::uint8_t text_[kWindow + kLookAhead - 1] = {};
  // Roots of the 256 trees are the slots kWindow + 1 + byte of rson_.
  int lson_[kWindow + 257] = {};
  int rson_[kWindow + 257] = {};
  int dad_[kWindow + 257] = {};
  int matchPosition_ = 0;
  int matchLength_ = 0;
};
