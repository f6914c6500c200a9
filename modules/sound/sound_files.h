#pragma once
// Sound files through the engine's stream manager (opened on the main thread only), and the one
// debug line every refused file gets.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/interfaces/stream.h"
#include "engine/runtime/object/ref_ptr.h"
#include "modules/sound/wav_reader.h"

namespace sound {

// Random access over an engine stream (kept referenced).
class StreamSource final : public ByteSource {
 public:
  explicit StreamSource(IKStream* stream);
  std::uint32_t Size() override { return size_; }
  bool ReadAt(std::uint32_t offset, void* dst, std::uint32_t count) override;

 private:
  ref_ptr<IKStream> stream_;
  std::uint32_t size_;
};

// Writes "[sound] path: reason".
void ReportRefused(const char* path, const char* reason);

// Opens path through the stream manager; null with *reason set when it does not open.
std::unique_ptr<ByteSource> OpenSource(const char* path, const char** reason);

// The same for a reader on another thread: the source reads only through objects opened for it.
// A disk file has its own handle already; an archive member is opened on an archive opened anew
// on its own handle, since members opened through the manager's cached archives all read through
// that archive's one stream. *own is false when only the shared route reaches the file (an alias
// whose target lies inside an archive): that source is for the main thread.
std::unique_ptr<ByteSource> OpenOwnSource(const char* path, const char** reason, bool* own);

// Reads and decodes a whole effect or voice; null after reporting why.
std::shared_ptr<const PcmClip> LoadClip(const char* path);

}  // namespace sound
