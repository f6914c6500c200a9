#include "modules/sound/sound_files.h"

#include <vector>

#include "engine/runtime/object/accessors.h"
#include "platform/debug_output.h"

namespace sound {

StreamSource::StreamSource(IKStream* stream) : size_(stream ? stream->GetSize() : 0) { stream_.Assign(stream); }

bool StreamSource::ReadAt(std::uint32_t offset, void* dst, std::uint32_t count) {
  if (!stream_ || offset > size_ || count > size_ - offset) return false;
  stream_->Seek(offset);
  if (stream_->Tell() != offset) return false;
  return stream_->Read(dst, count) == count;
}

void ReportRefused(const char* path, const char* reason) {
  std::string line = "[sound] ";
  line += path ? path : "(null)";
  line += ": ";
  line += reason;
  line += "\n";
  plat::DebugWrite(line.c_str());
}

std::unique_ptr<ByteSource> OpenSource(const char* path, const char** reason) {
  *reason = "cannot open";
  if (!path || !*path) return nullptr;
  IKStreamMng* mng = GetStreamMng();
  IKStream* stream = nullptr;
  if (!mng || mng->Open(path, &stream) < 0 || !stream) return nullptr;
  auto src = std::make_unique<StreamSource>(stream);
  stream->Release();
  return src;
}

std::shared_ptr<const PcmClip> LoadClip(const char* path) {
  const char* why = nullptr;
  std::unique_ptr<ByteSource> src = OpenSource(path, &why);
  if (!src) {
    ReportRefused(path, why);
    return nullptr;
  }
  const std::uint32_t size = src->Size();
  if (size > kMaxWholeFileBytes) {
    ReportRefused(path, "file too large");
    return nullptr;
  }
  std::vector<std::uint8_t> bytes(size);
  if (size && !src->ReadAt(0, bytes.data(), size)) {
    ReportRefused(path, "read failed");
    return nullptr;
  }
  auto clip = std::make_shared<PcmClip>();
  if ((why = DecodeWav(bytes.data(), bytes.size(), clip.get()))) {
    ReportRefused(path, why);
    return nullptr;
  }
  return clip;
}

}  // namespace sound
