#include "engine/data/stream_mng.h"

#include "engine/data/archive2.h"
#include "engine/data/file_stream.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/sjis.h"
#include "platform/files.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Moves the next component of a normalised path out of rest: the text up to and including the
// next "/" (a leading "//" belongs to it). False when rest is empty.
bool NextComponent(std::string* rest, std::string* component) {
  if (rest->empty()) return false;
  std::size_t i = rest->size() >= 2 && (*rest)[0] == '/' && (*rest)[1] == '/' ? 2 : 0;
  while (i < rest->size()) {
    const std::size_t n = sjis::CharLenAt(*rest, i);
    i += n;
    if (n == 1 && (*rest)[i - 1] == '/') break;
  }
  component->assign(*rest, 0, i);
  rest->erase(0, i);
  return true;
}

// A trailing "/" is always a character of its own: no trail byte is 0x2F.
void StripSlash(std::string* component) {
  if (!component->empty() && component->back() == '/') component->pop_back();
}

// True when the components of rest, taken from an alias's target, climb above that target.
bool ClimbsOut(std::string rest) {
  int depth = 0;
  std::string component;
  while (NextComponent(&rest, &component)) {
    StripSlash(&component);
    if (component == "..") {
      if (--depth < 0) return true;
    } else if (!component.empty() && component != ".") {
      ++depth;
    }
  }
  return false;
}

}  // namespace

std::string KivoStreamMng::Normalize(std::string_view path) {
  std::string out;
  std::size_t i = 0;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    out = "//";
    while (i < path.size() && IsSeparator(path[i])) ++i;
  }
  while (i < path.size()) {
    const std::size_t n = sjis::CharLenAt(path, i);
    if (n == 1 && IsSeparator(path[i])) {
      if (out.empty() || out.back() != '/') out += '/';
    } else {
      out.append(path.substr(i, n));
    }
    i += n;
  }
  return out;
}

HRESULT KivoStreamMng::Open(const char* path, IKStream** out) {
  if (out) *out = nullptr;
  return (Resolve(path, out) & KIVO_RESOLVE_DISK_FILE) ? S_OK : E_FAIL;
}

std::int32_t KivoStreamMng::Query(const char* path) { return Resolve(path, nullptr); }

HRESULT KivoStreamMng::SetAlias(const char* name, const char* target) {
  const std::string full = std::string(target ? target : "") + "/";
  aliases_[Normalize(name ? name : "")] = Normalize(full);
  return S_OK;
}

HRESULT KivoStreamMng::OpenArchive(const char* path, IKArchive** out) {
  if (!out) return E_FAIL;
  *out = nullptr;
  IKStream* raw = nullptr;
  if (FAILED(Open(path, &raw))) return E_FAIL;
  ref_ptr<IKStream> stream = ref_ptr<IKStream>::Adopt(raw);
  ref_ptr<IKArchive> archive = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
  if (!archive || FAILED(archive->Open(stream.Get()))) return E_FAIL;
  archive.CopyTo(out);
  return S_OK;
}

ref_ptr<KivoArchive2> KivoStreamMng::ArchiveFor(const std::string& key, IKStream* stream) {
  if (archives_) {
    IUnknown* hit = nullptr;
    // Only this manager fills its cache, and only with KivoArchive2 objects.
    if (SUCCEEDED(archives_->Get(key.c_str(), &hit)) && hit)
      return ref_ptr<KivoArchive2>::Adopt(static_cast<KivoArchive2*>(static_cast<IKArchive*>(hit)));
  }
  ref_ptr<KivoArchive2> archive(new KivoArchive2());
  if (FAILED(archive->Open(stream))) return ref_ptr<KivoArchive2>();
  if (archives_) archives_->Add(key.c_str(), archive.Get(), kArchiveCacheSize, kArchiveCacheTag);
  return archive;
}

std::int32_t KivoStreamMng::Resolve(const char* path, IKStream** out) {
  if (out) *out = nullptr;
  if (!archives_) {
    archives_ = KivoCreate<IKIfCash1>(kivo_id::CLSID_KivoIfCash);
    if (archives_) archives_->ClearAndSetLimit(kArchiveCacheLimit);
  }
  if (!path) return KIVO_RESOLVE_NO_FILE;

  // Only the text after the last "|" counts; a "|" trail byte is part of its character.
  const char* tail = path;
  for (const char* p = path; *p; p = sjis::Next(p)) {
    if (*p == '|') tail = p + 1;
  }
  std::string rest = Normalize(tail);
  std::string component;
  if (!NextComponent(&rest, &component)) return KIVO_RESOLVE_NO_FILE;
  StripSlash(&component);

  // The first component may stand for a target (looked up once).
  auto alias = aliases_.find(component);
  if (alias != aliases_.end()) {
    if (alias->second.front() == '/' || ClimbsOut(rest)) return KIVO_RESOLVE_FAILED;
    rest = alias->second + rest;
    NextComponent(&rest, &component);
    StripSlash(&component);
  }

  // The disk walk ends at the first component that is a plain file; a missing component does
  // not stop it.
  std::string disk;
  for (;;) {
    disk += component;
    if (plat::ProbePath(disk.c_str()) == plat::PathKind::File) break;
    disk += '\\';
    if (!NextComponent(&rest, &component)) return KIVO_RESOLVE_NO_FILE;
    StripSlash(&component);
  }
  ref_ptr<KivoFileStream> file(new KivoFileStream());
  if (!file->Open(disk.c_str(), "rb")) return KIVO_RESOLVE_FAILED;
  ref_ptr<IKStream> stream(file.Get());
  if (rest.empty()) {
    if (out) stream.CopyTo(out);
    return KIVO_RESOLVE_DISK_FILE;
  }

  // The file is an archive; walk its index, and on into archives stored as members. Each archive
  // is cached under the path that reached it; "|" marks where an archive's own names begin, so
  // that no nested archive's key can equal another file's.
  std::string key = disk;
  for (;;) {
    ref_ptr<KivoArchive2> archive = ArchiveFor(key, stream.Get());
    if (!archive) return KIVO_RESOLVE_FAILED;
    IKCDBNode* index = nullptr;
    if (FAILED(archive->GetIndex(&index))) return KIVO_RESOLVE_FAILED;
    ref_ptr<IKCDBNode> root = ref_ptr<IKCDBNode>::Adopt(index);
    IKCDBNode* node = root.Get();
    // A 2.1 archive stores its names upper-cased, so its names are looked up upper-cased.
    const bool upper = archive->VersionFlag() != 0;
    std::string inner;
    key += '|';
    for (;;) {
      if (!NextComponent(&rest, &component)) return KIVO_RESOLVE_ARCHIVE_FOLDER;
      StripSlash(&component);
      if (component.empty()) return KIVO_RESOLVE_FAILED;
      if (upper) component = UpperCaseArchiveName(component);
      inner += component;
      key += component;
      if (node->GetData(component.c_str())) break;
      node = node->GetNode(component.c_str());
      if (!node) return KIVO_RESOLVE_FAILED;
      if (rest.empty()) return KIVO_RESOLVE_ARCHIVE_FOLDER;
      inner += '/';
      key += '\\';
    }
    IKStream* member = nullptr;
    if (FAILED(archive->OpenFile(inner.c_str(), &member))) return KIVO_RESOLVE_FAILED;
    stream = ref_ptr<IKStream>::Adopt(member);
    if (rest.empty()) {
      if (out) stream.CopyTo(out);
      return KIVO_RESOLVE_ARCHIVE_MEMBER;
    }
  }
}
