#pragma once
// The endurance scenario: label "00_01" (where a new game starts) plays `pages` pages under
// automatic reading, with voices, music changes, backgrounds changing through cross and rule
// fades, standing characters, event pictures, and a quick save every 500 pages, then leaves
// with "$exit". Every picture, fade and voice has been seen once by page 130, so that the caches
// are warm for most of the run. CP932 text, CR LF rows, in the columns of the sample's scenario
// files.
#include <string>

namespace soak {

inline constexpr int kPagesPerSave = 500;

std::string ScenarioCsv(int pages);
// The project list naming only that file.
std::string ProjectCsv();

}  // namespace soak
