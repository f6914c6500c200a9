#pragma once
// The endurance scenario: label "00_01" (where a new game starts) plays `pages` pages under
// automatic reading, with voices, music changes, backgrounds changing through cross and rule
// fades, standing characters, event pictures, and a quick save every 500 pages, then leaves
// with "$exit". CP932 text, CR LF rows, in the columns of the sample's scenario files.
#include <string>

namespace soak {

inline constexpr int kPagesPerSave = 500;

std::string ScenarioCsv(int pages);
// The project list naming only that file.
std::string ProjectCsv();

}  // namespace soak
