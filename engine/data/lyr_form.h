#pragma once
// The ".lyr" form: a valid PNG file that carries the picture's information tree ("CDBD" bytes)
// in the private ancillary chunk "kvIn", placed before the first image data chunk. Any PNG viewer
// shows the picture; the ".lyr" loader attaches the tree as the image's "info" block.
#include <cstdint>
#include <vector>

#include "engine/interfaces/stream.h"

namespace lyr {

inline constexpr char kInfoChunk[5] = "kvIn";
inline constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Larger information blocks are refused as damage.
constexpr std::uint32_t kMaxInfoBytes = 16u << 20;

enum class InfoResult { Found, Missing, Damaged };

// CRC-32 as PNG chunks use it, over the chunk type and data.
std::uint32_t ChunkCrc(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc = 0);

// Walks the chunks from the stream's position (the PNG signature) up to the first image data.
// With data null only the chunk's presence is checked; otherwise its bytes are read (and their
// CRC checked) into *data. The stream's position is left anywhere.
InfoResult FindInfoChunk(IKStream* s, std::vector<std::uint8_t>* data);

}  // namespace lyr
