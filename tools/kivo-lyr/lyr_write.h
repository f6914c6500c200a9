#pragma once
// Puts a layer tree into a PNG file's bytes as its "kvIn" chunk, right after IHDR (an older tree
// is dropped), which is the ".lyr" form the loader reads.
#include <cstdint>
#include <vector>

#include "engine/interfaces/cdb.h"

// False when png is not a well-framed PNG or the tree cannot be encoded; *out untouched then.
bool AttachLyrTree(const std::vector<std::uint8_t>& png, IKCDBNode* tree, std::vector<std::uint8_t>* out);

// The picture size from the IHDR of a well-framed PNG; false otherwise.
bool PngSize(const std::vector<std::uint8_t>& png, std::int32_t* width, std::int32_t* height);
