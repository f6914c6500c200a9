#pragma once
// A stream over a C file opened through the platform layer (CP932 path; "wb" replaces the file
// atomically when the stream is closed).
#include <cstdio>
#include <string>

#include "engine/interfaces/stream.h"
#include "engine/runtime/object/ref_count.h"

class KivoFileStream final : public KivoRefObject<IKStream> {
 public:
  ~KivoFileStream() override;

  std::uint32_t Read(void* dst, std::uint32_t count) override;
  std::uint32_t Write(const void* src, std::uint32_t count) override;
  // Returns the position read back from the file.
  std::uint32_t Seek(std::uint32_t position) override;
  // Leaves the position where it was.
  std::uint32_t GetSize() override;
  std::uint32_t Tell() override;

  // Closes first; false for a null or empty path or a file that cannot be opened.
  bool Open(const char* path, const char* mode);
  // For a written file, false when a write or the final replacement failed.
  bool Close();
  // Closes without keeping what was written: a replaced file stays as it was before Open.
  void Discard();
  const char* GetPath() const { return path_.c_str(); }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};
