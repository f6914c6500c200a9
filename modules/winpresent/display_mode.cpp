/*
 * Chooses a display mode for a full-screen request by scoring how well each qualifying mode's
 * depth fits and comparing how many pixels it has beyond the requested size.
 */
#include "modules/winpresent/display_mode.h"

namespace {

// How well a mode's depth fits the requested one: higher is better, -1 rejects.
int DepthScore(int requested, int mode) {
  // Any other requested depth scores 0 for every mode, so the first qualifying mode always stays.
  if (requested != 16 && requested != 24 && requested != 32) return 0;
  if (mode != 16 && mode != 24 && mode != 32) return -1;
  if (mode == requested) return 3;
  if (requested == 16) return mode == 32 ? 2 : 1;
  if (requested == 24) return mode == 32 ? 2 : 1;
  return mode == 24 ? 2 : 1;  // 32 bits asked
}

}  // namespace

int ChooseDisplayMode(const std::vector<plat::DisplayModeInfo>& modes, const DisplayMode& request) {
  int chosen = -1;
  int chosenScore = 0;
  long long chosenWaste = 0;
  const auto reqW = static_cast<std::uint32_t>(request.width);
  const auto reqH = static_cast<std::uint32_t>(request.height);
  for (std::size_t i = 0; i < modes.size(); ++i) {
    const plat::DisplayModeInfo& m = modes[i];
    if (m.bitsPerPixel <= 8) continue;
    if (static_cast<std::uint32_t>(m.width) < reqW || static_cast<std::uint32_t>(m.height) < reqH) continue;
    const int score = DepthScore(request.bitsPerPixel, m.bitsPerPixel);
    if (score < 0) continue;
    const long long waste = static_cast<long long>(m.width) * m.height - static_cast<long long>(reqW) * reqH;
    // For 640x480 at 32 bits: 640x480x16 is taken first (score 1), 640x480x32 replaces it (score
    // 3, waste 0), and a later 800x600x32 (waste 172800) cannot.
    if (chosen < 0 || (waste <= chosenWaste && score > chosenScore)) {
      chosen = static_cast<int>(i);
      chosenScore = score;
      chosenWaste = waste;
    }
  }
  return chosen;
}
