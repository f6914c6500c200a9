#pragma once
// A memory stream whose stored form is sealed: a 16-byte header (magic, checksum, random word,
// plain length; bytes 4-15 exchanged in fixed pairs) followed by the LZSS form of the
// complemented bytes. The checksum only detects damage; it proves nothing about who wrote it.
// A stream bound to a file is written back to it when released.
#include <cstdint>
#include <string>

#include "engine/data/mem_stream.h"

class KivoSealStream final : public KivoMemStream {
 public:
  static constexpr std::uint32_t kMagic = 0x4C45534Bu;  // "KSEL"
  static constexpr std::uint32_t kInitialSize = 100;

  // Holds 100 zero bytes, position 0, no file bound.
  KivoSealStream();
  ~KivoSealStream() override;

  // Replaces the contents with the sealed block at the source's position and leaves the source
  // just after it. On failure: false, the contents are 100 zero bytes.
  bool ReadFrom(IKStream* source);
  // Writes the sealed form of the whole contents and unbinds; 0 (and nothing written, binding
  // kept) for empty contents.
  std::uint32_t WriteTo(IKStream* target);
  // Writes the sealed form to the file (atomically replaced); 0 when it cannot be written.
  std::uint32_t SaveFile(const char* path);
  // Reads the file; binds to it unless readOnly, and only when it read. A missing file answers
  // true (false when readOnly), binding nothing and keeping the contents.
  bool OpenFile(const char* path, bool readOnly);

  const std::string& BoundPath() const { return bound_; }

  static std::uint32_t Checksum(const std::uint8_t* bytes, std::uint32_t n);
  // Applies (or undoes: the set is its own inverse) the byte exchanges of header bytes 4-15.
  static void SwapHeader(std::uint8_t* header);

 private:
  void FillZeros();

  std::string bound_;
};
