#pragma once
// The text description of a standing-character file (UTF-8, one statement a line, "#" starts a
// comment; a word in double quotes may hold spaces):
//   rect X0 Y0 X1 Y1             the character's rectangle (default: the box around all layers)
//   set X0 Y0 X1 Y1              the override rectangle, stored under the layer name "%%set"
//   layer NAME FILE X Y [OPTION] a PNG or ".lyr" part placed at (X, Y) with its picture's size;
//                                FILE is relative to the description's folder
//   face N BASE                  face number N belongs to body variant BASE
//   cloth BASE NAME LAYER        costume NAME of BASE is the layer LAYER
//   faceset BASE N LAYER...      the layers of face N of BASE, in frame order (one line a face)
// Layers are declared before they are used. Names are stored in Shift-JIS.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/interfaces/cdb.h"

// What the tool reads of a description or a part: far more than a valid one (a layer is at most
// 4096 x 4096), so only a file that is not a picture at all is refused for its size.
constexpr std::size_t kMaxStxSourceBytes = std::size_t{256} << 20;

struct StxPart {
  std::string member;  // archive member name (Shift-JIS)
  std::vector<std::uint8_t> bytes;
};

// Fills tree with the "info" tree and parts with the pictures to store. False with a message in
// *error ("line N: ...") for a malformed statement, an unknown layer, a face without a base, a face
// given twice or a part that is not a readable picture.
bool BuildStxInfo(const std::string& text, const std::filesystem::path& folder, IKCDBNode* tree,
                  std::vector<StxPart>* parts, std::string* error);
