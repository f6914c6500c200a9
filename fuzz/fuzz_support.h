#pragma once
// What the harnesses and the seed makers share: one engine for the whole process with its output
// dropped, memory streams over the input, a pass-through cipher, the build's modules and a
// temporary folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/mem_stream.h"
#include "engine/interfaces/stream.h"
#include "engine/runtime/object/ref_ptr.h"

namespace fuzz {

// Makes the interface manager with the engine's classes on the first call; later calls do
// nothing. Debug output and message boxes (default button) are dropped.
void StartEngine();

// Loads "<name>.dll" from the build's module folder (once per process). False when it fails.
bool LoadBuildModule(const char* name);

// Registers a cipher manager whose ciphers hand the bytes back unchanged, so that mutations
// reach archive indexes and members instead of dying in the header cipher.
void InstallPassThroughCipher();

// A fixed stream over the caller's bytes (never written by a reader that behaves).
ref_ptr<KivoMemStream> InputStream(const std::uint8_t* data, std::size_t size);

// The bytes from the stream's position to its end, at most limit of them.
std::vector<std::uint8_t> ReadRest(IKStream* stream, std::uint32_t limit = 64u << 20);

// A folder of this process, made on the first call and removed at exit.
const std::filesystem::path& TempFolder();

// An archive made by the engine's writer with the cipher manager registered now.
std::string MakeArchive(const std::vector<std::pair<std::string, std::string>>& members);

// Writes bytes to a file (parent folders made). False when it cannot be written.
bool WriteFile(const std::filesystem::path& path, const void* data, std::size_t size);
inline bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  return WriteFile(path, bytes.data(), bytes.size());
}

// Writes a table as stem.csv and, through the engine's own writer, as stem.bcs. The text must
// parse (the process aborts otherwise: a seed maker with a broken seed is a build fault).
void WriteTableSeeds(const std::filesystem::path& dir, const std::string& stem, const std::string& text);

}  // namespace fuzz
