#pragma once
// The text description of a ".lyr" picture, one statement a line ("#" starts a comment):
//   cells W H N                  N cells of W x H in a horizontal strip (default: one cell, the
//                                whole picture)
//   layer NAME I x0 y0 x1 y1     rectangle of instance I of layer NAME, in cell-0 coordinates
//   option NAME I "TEXT"         option text of instance I of layer NAME (bytes kept as written)
// Instances of a layer must run 0, 1, 2... without a gap: readers stop at the first one missing.
#include <cstdint>
#include <string>

#include "engine/interfaces/cdb.h"

// Fills tree from the description for a picture of width x height. False with a message in
// *error ("line N: ...") when the text is malformed.
bool BuildLyrInfo(const std::string& text, std::int32_t width, std::int32_t height, IKCDBNode* tree,
                  std::string* error);
