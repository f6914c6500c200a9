// The sound module's WAV reader, both ways the game uses it: an effect or voice decoded whole,
// and a piece of music walked once and streamed through its ring.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "modules/sound/music_stream.h"
#include "modules/sound/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sound::PcmClip clip;
  sound::DecodeWav(data, size, &clip);

  // The stream keeps its source: give it a copy that lives as long as it does.
  struct OwnedSource final : sound::ByteSource {
    explicit OwnedSource(const std::uint8_t* d, std::size_t n) : bytes(d, d + n), mem(bytes.data(), bytes.size()) {}
    std::uint32_t Size() override { return mem.Size(); }
    bool ReadAt(std::uint32_t offset, void* dst, std::uint32_t count) override { return mem.ReadAt(offset, dst, count); }
    std::vector<std::uint8_t> bytes;
    sound::MemorySource mem;
  };
  std::shared_ptr<sound::MusicStream> music;
  if (!sound::MusicStream::Open(std::make_unique<OwnedSource>(data, size), true, 0, &music) && music) {
    std::vector<std::int16_t> out(4096 * 2);
    for (int i = 0; i < 4; ++i) {
      music->Ring()->Read(out.data(), 4096);
      music->Refill();
    }
  }
  return 0;
}
