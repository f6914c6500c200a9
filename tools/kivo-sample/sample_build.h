#pragma once
// The jobs of kivo-sample. Each prints what went wrong on stderr ("file:line: reason" for a
// bad description) and answers false.
#include <string>

namespace sample_gen {

// Makes the whole data tree of SAMPLE_DIR in a staging folder beside out, checks it against the
// manifest, then renames it into place. With bin set, the game's data, empty save folders, the
// icon and config.cfg (as HealConfig leaves it) are put there too, again by renaming.
bool Build(const std::string& sampleDir, const std::string& out, const std::string& bin);

// BIN/config.cfg names the game's data locations and module folder: a file without it gets the
// whole default; keys it lacks, or holds empty, are added and every other line is kept, in one
// atomic replacement. A file that lacks nothing is not written. changed says whether it was.
bool HealConfig(const std::string& bin, bool* changed = nullptr);

// Loads every file of root/MANIFEST.txt as the game does, once from the folders and once from the
// archives, and compares each picture's cells and layers with the manifest.
bool CheckTree(const std::string& root);

// Every picture of the tree scaled into one contact sheet.
bool Sheet(const std::string& root, const std::string& png);

}  // namespace sample_gen
