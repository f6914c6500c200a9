#include "modules/sound/sound_files.h"

#include <vector>

#include "engine/runtime/object/accessors.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/debug_output.h"
#include "platform/sjis.h"

namespace sound {

namespace {

// The components of path as the stream manager walks them: the text after the last "|", split
// at "/" and "\" outside double-byte characters, empty components dropped.
std::vector<std::string> Components(const char* path) {
  const char* tail = path;
  for (const char* p = path; *p; p = sjis::Next(p))
    if (*p == '|') tail = p + 1;
  std::vector<std::string> out(1);
  const std::string_view s(tail);
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = sjis::CharLenAt(s, i);
    if (n == 1 && (s[i] == '/' || s[i] == '\\')) {
      if (!out.back().empty()) out.emplace_back();
    } else {
      out.back().append(s.substr(i, n));
    }
    i += n;
  }
  if (out.back().empty()) out.pop_back();
  return out;
}

// The member at path read through an archive opened anew (and archives inside it), or null. The
// archive file is the first prefix of the path that resolves to a disk file; the names after it
// are looked up in that archive, and a member with names left over is itself an archive.
std::unique_ptr<ByteSource> OpenOwnMember(IKStreamMng* mng, const char* path) {
  if ((path[0] == '/' || path[0] == '\\') && (path[1] == '/' || path[1] == '\\')) return nullptr;
  const std::vector<std::string> parts = Components(path);
  std::string prefix;
  std::size_t at = 0;
  for (; at < parts.size(); ++at) {
    prefix += (at ? "/" : "") + parts[at];
    const std::int32_t code = mng->Query(prefix.c_str());
    if (code == KIVO_RESOLVE_DISK_FILE) break;
    if (code != KIVO_RESOLVE_NO_FILE) return nullptr;  // the archive lies inside an alias's target
  }
  if (at + 1 >= parts.size()) return nullptr;
  IKArchive* raw = nullptr;
  if (FAILED(mng->OpenArchive(prefix.c_str(), &raw)) || !raw) return nullptr;
  ref_ptr<IKArchive> archive = ref_ptr<IKArchive>::Adopt(raw);
  std::string inner;
  for (++at; at < parts.size(); ++at) {
    inner += (inner.empty() ? "" : "/") + parts[at];
    IKStream* member = nullptr;
    if (FAILED(archive->OpenFile(inner.c_str(), &member)) || !member) continue;  // a folder
    ref_ptr<IKStream> stream = ref_ptr<IKStream>::Adopt(member);
    if (at + 1 == parts.size()) return std::make_unique<StreamSource>(stream.Get());
    archive = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
    if (!archive || FAILED(archive->Open(stream.Get()))) return nullptr;
    inner.clear();
  }
  return nullptr;
}

}  // namespace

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

std::unique_ptr<ByteSource> OpenOwnSource(const char* path, const char** reason, bool* own) {
  *own = false;
  *reason = "cannot open";
  if (!path || !*path) return nullptr;
  IKStreamMng* mng = GetStreamMng();
  IKStream* raw = nullptr;
  const std::int32_t code = mng ? mng->Resolve(path, &raw) : KIVO_RESOLVE_FAILED;
  if (!raw) return nullptr;
  ref_ptr<IKStream> stream = ref_ptr<IKStream>::Adopt(raw);
  if (code == KIVO_RESOLVE_ARCHIVE_MEMBER) {
    if (std::unique_ptr<ByteSource> member = OpenOwnMember(mng, path)) {
      *own = true;
      return member;
    }
  } else {
    *own = code == KIVO_RESOLVE_DISK_FILE;  // a new file stream for every open
  }
  return std::make_unique<StreamSource>(stream.Get());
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
