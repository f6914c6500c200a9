#pragma once
// The endurance run's memory as a picture: resident memory (MiB, blue) and the live allocations
// within it (green) against pages shown, with the 80 MiB goal as a line, written as a PNG through
// the platform.
#include <string>
#include <vector>

namespace soak {

struct Sample {
  long long pages = 0;
  long long residentKib = 0;
  long long clockMs = 0;  // the program's (fake) clock
  long long cpuMs = 0;    // the program's processor time so far
  long long heapKib = 0;  // live allocations
};

// False when the file cannot be written.
bool WriteMemoryPlot(const std::vector<Sample>& samples, double goalMib, const std::string& path);

}  // namespace soak
