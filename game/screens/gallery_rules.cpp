/*
 * Keeps the gallery's arithmetic in plain functions of their arguments: easing, viewer start and
 * pan goals, the tab scan, the tens grouping of CG numbers, the percentage and the layout sizes.
 * The screen and its pages call these, so each result can be traced by hand.
 */
#include "game/screens/gallery_rules.h"

#include <algorithm>
#include <cmath>

double QuadraticEaseOut(double p) { return 1.0 - (1.0 - p) * (1.0 - p); }

std::int32_t InterpolateWithCurve(EaseCurve curve, std::int32_t duration, std::int32_t elapsed, std::int32_t from,
                                  std::int32_t to) {
  // With duration 300, elapsed 150, from 0 and to 100: p is 0.5, the quadratic curve gives 0.75,
  // and the result is 75.
  if (from == to || elapsed < 0) return from;
  if (elapsed >= duration) return to;
  const double p = static_cast<double>(elapsed) / static_cast<double>(duration);
  const double v = static_cast<double>(from) + curve(p) * (static_cast<double>(to) - static_cast<double>(from));
  // Truncation goes toward zero, so an ease from 0 to -100 that reaches -75.5 gives -75, not -76.
  return static_cast<std::int32_t>(std::trunc(v));
}

// A 1000-wide picture starts at (800 - 1000) / 2 = -100; a 600-wide one starts at 100.
std::int32_t ViewerStartX(std::int32_t w) { return (kViewerWidth - w) / 2; }

// For w 1600 from goal 0, right gives max(0 - 80, -800) = -80; left from -40 gives min(40, 0) = 0.
std::int32_t PanGoal(std::int32_t g, std::int32_t w, PanKey key) {
  switch (key) {
    case PanKey::kRight:
      return std::max(g - w / 20, kViewerWidth - w);
    case PanKey::kLeft:
      return std::min(g + w / 20, 0);
    case PanKey::kNone:
      break;
  }
  return g;
}

// A tab whose press began while no other tab is on still moves current to it, and the scan goes on
// to later tabs.
TabScan ScanTabs(const std::array<TabStatus, 3>& tabs, std::int32_t current) {
  TabScan scan;
  scan.current = current;
  for (std::int32_t i = 0; i < 3; ++i) {
    if (!tabs[static_cast<std::size_t>(i)].pressBegan) continue;
    scan.current = i;
    std::int32_t leaving = -1;
    for (std::int32_t j = 0; j < 3; ++j) {
      if (j == i || !tabs[static_cast<std::size_t>(j)].on) continue;
      scan.switchOff[static_cast<std::size_t>(j)] = true;
      leaving = j;
    }
    if (leaving >= 0) {
      scan.entering = i;
      scan.leaving = leaving;
      break;
    }
  }
  // When current ends where it began, any entering or leaving set along the way is cleared, so the
  // caller sees no switch.
  if (!scan.Changed(current)) {
    scan.entering = -1;
    scan.leaving = -1;
  }
  return scan;
}

// The loop stops at the first empty place: numbers {11, 12, 0, ...} are complete with seen 0b011
// but not with 0b001; a group whose place 0 is empty counts as complete.
bool CgGroup::Complete() const {
  for (int k = 0; k < kPlaces && numbers[static_cast<std::size_t>(k)] != 0; ++k)
    if (!(seen & (1u << k))) return false;
  return true;
}

CgGrouping GroupCgNumbers(std::vector<CgNumber> numbers) {
  // The stable sort keeps equal numbers in the order they were given.
  std::stable_sort(numbers.begin(), numbers.end(),
                   [](const CgNumber& a, const CgNumber& b) { return a.number < b.number; });
  CgGrouping out;
  CgGroup group;
  int place = 0;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const CgNumber& n = numbers[i];
    // A group ends where number / 10 changes: 9, 10, 15, 21 give {9}, {10, 15} and {21}.
    if (i > 0 && n.number / 10 != numbers[i - 1].number / 10) {
      out.groups.push_back(group);
      group = CgGroup{};
      place = 0;
    }
    ++out.total;
    if (n.seen) ++out.seen;
    // From the seventh number of a group on, numbers are only counted, not placed.
    if (place < CgGroup::kPlaces) {
      group.numbers[static_cast<std::size_t>(place)] = n.number;
      if (n.seen) group.seen = static_cast<std::uint8_t>(group.seen | (1u << place));
      ++place;
    }
  }
  if (!numbers.empty()) out.groups.push_back(group);
  return out;
}

std::uint32_t CompletionPercent(std::uint32_t part, std::uint32_t whole) {
  // The product is formed in 64 bits, so part x 100 cannot overflow; 7 of 9 gives 700 / 9 = 77.
  return whole == 0 ? 0 : static_cast<std::uint32_t>(static_cast<std::uint64_t>(part) * 100u / whole);
}

std::int32_t ThumbFrameCell(bool focus, bool confirmOrSelect, bool available) {
  if (focus) return confirmOrSelect ? 2 : 3;
  if (!available) return 4;
  return confirmOrSelect ? 0 : 1;
}

KivoSize GalleryCellSize(const KivoRect& list, const KivoRect& thumb) {
  const std::int32_t tw = thumb.x1 - thumb.x0, th = thumb.y1 - thumb.y0;
  const std::int32_t lw = list.x1 - list.x0, lh = list.y1 - list.y0;
  // With a 400-wide list and a 90-wide thumbnail, the cell is 90 + (400 - 360) / 3 = 103 wide.
  return KivoSize{tw + (lw - 4 * tw) / 3, th + (lh - 4 * th) / 3};
}

std::int32_t BgmButtonY(std::int32_t top, std::int32_t span, std::int32_t h, std::int32_t i) {
  // With top 0, span 360 and h 24, the gap is (360 - 288) / 11 = 6, so title 2 sits at (24 + 6) x
  // 2 = 60.
  return top + (h + (span - 12 * h) / 11) * i;
}
