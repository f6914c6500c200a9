/*
 * Splits a PNG into its chunks and rebuilds it with an encoded layer tree as an extra chunk right
 * after IHDR. SplitChunks walks the length, type, data and CRC framing, and requires the first
 * chunk to be a 13-byte IHDR and the last one read to be IEND. PngSize and AttachLyrTree both run
 * it before reading any fixed offset, so those offsets are inside the file. AttachLyrTree
 * serialises the tree with SaveToBuffer, frames it under the lyr::kInfoChunk type with its own
 * CRC, and copies over every other chunk except older ones of that type.
 */
#include "tools/kivo-lyr/lyr_write.h"

#include <cstring>
#include <string>

#include "engine/data/lyr_form.h"
#include "engine/interfaces/buffer.h"
#include "engine/runtime/object/ref_ptr.h"
#include "platform/byte_order.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One entry per chunk; length counts only the data, not the 12 framing bytes (length, type, CRC).
struct Chunk {
  std::size_t at;  // offset of the length field
  std::uint32_t length;
  std::string type;
};

// The chunks of a PNG file up to IEND; false when the file is not a well-framed PNG.
bool SplitChunks(const Bytes& png, std::vector<Chunk>* chunks) {
  if (png.size() < 8 || std::memcmp(png.data(), lyr::kPngSignature, 8) != 0) return false;
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::uint32_t length = byte_order::GetU32BE(&png[at]);
    // The 64-bit sum keeps a huge length from wrapping the bounds check.
    if (length > 0x7FFFFFFFu || at + 12 + std::uint64_t{length} > png.size()) return false;
    chunks->push_back({at, length, std::string(reinterpret_cast<const char*>(&png[at + 4]), 4)});
    at += 12 + std::size_t{length};
    // Bytes after IEND are never looked at.
    if (chunks->back().type == "IEND") break;
  }
  // A file that runs out before IEND, including one with fewer than 12 bytes left, fails here.
  return !chunks->empty() && chunks->front().type == "IHDR" && chunks->front().length == 13 &&
         chunks->back().type == "IEND";
}

}  // namespace

// Offsets 16 and 20 are IHDR's width and height: 8 signature bytes, 4 length bytes and 4 type
// bytes come first. Values above 0x7FFFFFFF come out negative.
bool PngSize(const Bytes& png, std::int32_t* width, std::int32_t* height) {
  std::vector<Chunk> chunks;
  if (!SplitChunks(png, &chunks)) return false;
  *width = static_cast<std::int32_t>(byte_order::GetU32BE(&png[16]));
  *height = static_cast<std::int32_t>(byte_order::GetU32BE(&png[20]));
  return true;
}

bool AttachLyrTree(const Bytes& png, IKCDBNode* tree, Bytes* result) {
  std::vector<Chunk> chunks;
  if (!SplitChunks(png, &chunks)) return false;
  IKBuffer* raw = nullptr;
  tree->SaveToBuffer(&raw);
  const ref_ptr<IKBuffer> block = ref_ptr<IKBuffer>::Adopt(raw);
  if (!block) return false;
  const auto* info = static_cast<const std::uint8_t*>(block->GetData());
  // The chunk buffer holds the type followed by the data, because the CRC covers both.
  Bytes chunk(lyr::kInfoChunk, lyr::kInfoChunk + 4);
  chunk.insert(chunk.end(), info, info + block->GetSize());
  // Signature and IHDR, then the tree, then every other chunk but an older tree.
  Bytes out(png.begin(), png.begin() + 8 + 25);
  // The length field excludes the 4 type bytes.
  byte_order::AppendU32BE(&out, static_cast<std::uint32_t>(chunk.size() - 4));
  out.insert(out.end(), chunk.begin(), chunk.end());
  byte_order::AppendU32BE(&out, lyr::ChunkCrc(chunk.data(), chunk.size()));
  // This starts at 1 because the first 33 bytes (8 + 12 framing + 13 data) already copied IHDR.
  for (std::size_t i = 1; i < chunks.size(); ++i)
    if (chunks[i].type != lyr::kInfoChunk)
      out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(chunks[i].at),
                 png.begin() + static_cast<std::ptrdiff_t>(chunks[i].at + 12 + chunks[i].length));
  *result = std::move(out);
  return true;
}
