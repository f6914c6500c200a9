/*
 * Wraps a C file opened through the platform layer as an IKStream: reads, writes and positions go
 * straight to the C library, and any call on a stream without a file returns 0. Open closes any
 * earlier file first, and Close and Discard both clear the path.
 */
#include "engine/data/file_stream.h"

#include "platform/files.h"

KivoFileStream::~KivoFileStream() { Close(); }

std::uint32_t KivoFileStream::Read(void* dst, std::uint32_t count) {
  if (!file_ || !dst) return 0;
  return static_cast<std::uint32_t>(std::fread(dst, 1, count, file_));
}

std::uint32_t KivoFileStream::Write(const void* src, std::uint32_t count) {
  if (!file_ || !src) return 0;
  return static_cast<std::uint32_t>(std::fwrite(src, 1, count, file_));
}

// The answer is the position Tell reads back afterwards, so it shows where the file really is,
// whatever fseek managed.
std::uint32_t KivoFileStream::Seek(std::uint32_t position) {
  if (!file_) return 0;
  std::fseek(file_, static_cast<long>(position), SEEK_SET);
  return Tell();
}

// Seeks to the end and back to where it was; an ftell error at the end gives a size of 0.
std::uint32_t KivoFileStream::GetSize() {
  if (!file_) return 0;
  const long here = std::ftell(file_);
  std::fseek(file_, 0, SEEK_END);
  const long end = std::ftell(file_);
  std::fseek(file_, here, SEEK_SET);
  return end < 0 ? 0 : static_cast<std::uint32_t>(end);
}

std::uint32_t KivoFileStream::Tell() {
  if (!file_) return 0;
  const long pos = std::ftell(file_);
  return pos < 0 ? 0 : static_cast<std::uint32_t>(pos);
}

bool KivoFileStream::Open(const char* path, const char* mode) {
  Close();
  if (!path || !*path || !mode) return false;
  file_ = plat::OpenFile(path, mode);
  if (!file_) return false;
  path_ = path;
  return true;
}

bool KivoFileStream::Close() {
  bool ok = true;
  if (file_) ok = plat::CloseFile(file_);
  file_ = nullptr;
  path_.clear();
  return ok;
}

void KivoFileStream::Discard() {
  plat::DiscardFile(file_);
  file_ = nullptr;
  path_.clear();
}
