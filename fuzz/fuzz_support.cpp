/*
 * Builds one engine for the whole process on first use, with its debug output dropped and its
 * message boxes answered without being shown, and shares it with every harness and seed maker.
 * Anything that needs the interface manager must come after StartEngine; InstallPassThroughCipher
 * and LoadBuildModule reach the engine themselves. The pass-through cipher manager is registered
 * under the secure manager's class id, so archive code gets ciphers that copy bytes unchanged. The
 * other helpers wrap input in memory streams, read streams back, write seed archives and tables
 * through the engine's own writers, and keep a temporary folder removed at exit.
 */
#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <system_error>

#include "engine/data/csv_read.h"
#include "engine/engine_classes.h"
#include "engine/runtime/object/accessors.h"
#include "engine/interfaces/archive.h"
#include "engine/interfaces/buffer.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/secure.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/ref_count.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace fuzz {
namespace {

class PassThroughCipher final : public KivoRefObject<IKSecure> {
 public:
  HRESULT Encipher(IKBuffer* in, IKBuffer** out) override { return Copy(in, out); }
  HRESULT Decipher(IKBuffer* in, IKBuffer** out) override { return Copy(in, out); }

 private:
  // Makes a fresh buffer through the interface manager and copies all n bytes into it. An empty
  // input gives an empty buffer with no Alloc call. When Alloc fails, the new buffer is released
  // so nothing is left behind.
  static HRESULT Copy(IKBuffer* in, IKBuffer** out) {
    IUnknown* made = nullptr;
    if (FAILED(GetInterfaceMng()->CreateInstance(kivo_id::CLSID_KivoBuffer, &made)) || !made) return E_FAIL;
    auto* b = static_cast<IKBuffer*>(made);
    const std::uint32_t n = in->GetSize();
    if (n && FAILED(b->Alloc(n))) {
      b->Release();
      return E_FAIL;
    }
    if (n) std::memcpy(b->GetData(), in->GetData(), n);
    *out = b;
    return S_OK;
  }
};

class PassThroughMng final : public KivoRefObject<IKSecureMng> {
 public:
  HRESULT Reserved() override { return E_FAIL; }
  // Every call returns the address of the same member. Its Data1 counts up from 1, so a pointer
  // from an earlier call sees the latest id.
  const GUID* NewCipherId() override {
    id_ = GUID{};
    id_.Data1 = ++next_;
    return &id_;
  }
  // The id is ignored: each call makes a new cipher that passes bytes through.
  HRESULT CreateCipher(const GUID*, IKSecure** out) override {
    *out = new PassThroughCipher();
    (*out)->AddRef();
    return S_OK;
  }

 private:
  GUID id_{};
  std::uint32_t next_ = 0;
};

struct Engine {
  Engine() {
    plat::SetDebugCapture([](const std::string&) {});
    // Answers every box with 1 and never shows it.
    plat::SetMessageBoxHook([](const char*, const char*, unsigned) { return 1; });
    scope = std::make_unique<EngineScope>(&RegisterEngineClasses);
    // The error output's accessor slot is a static of its own: made here, it outlives the
    // engine, whose teardown drops it (a harness that reports errors would else touch a slot
    // already destroyed at exit).
    GetOutputHandler();
    // The same for the image manager's slot, which the character-file reader asks for.
    KivoIfSingleton<IKBgMng>::Slot();
  }
  std::unique_ptr<EngineScope> scope;
  std::set<std::string> modules;
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

struct Folder {
  Folder() {
    // A fresh name: parallel fuzzing jobs each get their own folder.
    std::random_device random;
    // Memory-backed when the machine has it: the INI writer syncs every file it replaces.
    std::error_code shm;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", shm) ? std::filesystem::path("/dev/shm")
                                                       : std::filesystem::temp_directory_path();
    std::error_code ec;
    // Tries up to 100 random names and stops at the first folder it actually creates.
    for (int tries = 0; tries < 100; ++tries) {
      path = base / ("kivo-fuzz-" + std::to_string(random()));
      if (std::filesystem::create_directory(path, ec)) return;
    }
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

}  // namespace

void StartEngine() { TheEngine(); }

bool LoadBuildModule(const char* name) {
  Engine& engine = TheEngine();
  // Only a load that succeeded is recorded, so a failed module is tried again on the next call,
  // and a loaded one is never loaded twice.
  if (engine.modules.count(name)) return true;
  const std::string path = std::string(KIVO_MODULE_DIR) + "/" + name + ".dll";
  if (FAILED(GetInterfaceMng()->LoadModule(path.c_str()))) return false;
  engine.modules.insert(name);
  return true;
}

void InstallPassThroughCipher() {
  StartEngine();
  KivoRegisterClass<PassThroughMng>(GetInterfaceMng(), kivo_id::CLSID_SecureMng);
}

ref_ptr<KivoMemStream> InputStream(const std::uint8_t* data, std::size_t size) {
  // An empty input still gives the stream a real address, a static byte that its zero size keeps
  // unreadable.
  static std::uint8_t empty = 0;
  void* bytes = size ? const_cast<std::uint8_t*>(data) : &empty;
  return ref_ptr<KivoMemStream>(new KivoMemStream(bytes, static_cast<std::uint32_t>(size)));
}

std::vector<std::uint8_t> ReadRest(IKStream* stream, std::uint32_t limit) {
  const std::uint32_t size = stream->GetSize(), at = stream->Tell();
  // With size 10, position 4 and the default limit, six bytes are asked for. A position at or past
  // the end gives none, and the vector is cut to what Read returned.
  std::vector<std::uint8_t> bytes(size > at ? std::min(size - at, limit) : 0);
  if (!bytes.empty()) bytes.resize(stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  return bytes;
}

const std::filesystem::path& TempFolder() {
  static Folder folder;
  return folder.path;
}

std::string MakeArchive(const std::vector<std::pair<std::string, std::string>>& members) {
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  ref_ptr<IKArchive> arc = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
  if (!arc || FAILED(arc->CreateOnStream(out.Get()))) std::abort();
  // Any failure of the writer aborts the process: a seed maker cannot go on without its archive.
  for (const auto& [name, bytes] : members)
    if (FAILED(arc->AddBytes(name.c_str(), bytes.data(), static_cast<std::uint32_t>(bytes.size())))) std::abort();
  if (FAILED(arc->Finish())) std::abort();
  out->Seek(0);
  const std::vector<std::uint8_t> bytes = ReadRest(out.Get());
  return std::string(bytes.begin(), bytes.end());
}

bool WriteFile(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::error_code ec;
  // A folder that cannot be made is not reported here; the failed ReplaceFile reports it.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  return plat::ReplaceFile(path.string().c_str(), data, size);
}

void WriteTableSeeds(const std::filesystem::path& dir, const std::string& stem, const std::string& text) {
  WriteFile(dir / (stem + ".csv"), text);
  KivoCsvRead table;
  // The text must parse both with the flag off and with it on, or the process aborts.
  if (!table.ParseText(text.c_str(), false) || !table.ParseText(text.c_str(), true)) std::abort();
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  // When SaveBcs refuses the table, as it does for an empty one, only the .csv seed is written.
  if (table.SaveBcs(out.Get())) {
    out->Seek(0);
    const std::vector<std::uint8_t> bytes = ReadRest(out.Get());
    WriteFile(dir / (stem + ".bcs"), bytes.data(), bytes.size());
  }
}

}  // namespace fuzz
