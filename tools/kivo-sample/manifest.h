#pragma once
// The manifest of the sample game: every file the game reads, one a line ("#" starts a comment):
//   GAME/PATH [cells N] [LAYER COUNT]...
// "cells N" asks for at least N cells; "LAYER COUNT" for instances 0 .. COUNT-1 of a layer.
#include <string>
#include <utility>
#include <vector>

namespace sample_gen {

struct ManifestEntry {
  std::string path;  // UTF-8 game path ("pic/...", "se/...")
  int cells = 0;
  std::vector<std::pair<std::string, int>> layers;
  int line = 0;
};

// False with "MANIFEST.txt:LINE: reason".
bool ReadManifest(const std::string& text, std::vector<ManifestEntry>* out, std::string* error);

}  // namespace sample_gen
