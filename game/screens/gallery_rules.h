#pragma once
// The gallery's arithmetic, kept apart from its sprites so that it can be checked by tables: the
// picture pan of the viewer, the tab scan, the tens groups of CG numbers, the completion
// percentage, the thumbnail frame cell and the list cell size.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/interfaces/geometry.h"

// A curve over [0, 1] for InterpolateWithCurve.
using EaseCurve = double (*)(double p);
// 1 - (1 - p)^2.
double QuadraticEaseOut(double p);

// from when from = to or elapsed < 0; to when elapsed >= duration; else from + curve(elapsed /
// duration) x (to - from), truncated toward zero.
std::int32_t InterpolateWithCurve(EaseCurve curve, std::int32_t duration, std::int32_t elapsed, std::int32_t from,
                                  std::int32_t to);

// The viewer's screen width, its pan time and its step (a twentieth of the picture's width).
inline constexpr std::int32_t kViewerWidth = 800;
inline constexpr std::int32_t kPanMs = 300;

// Where a picture of width w starts: centred, truncated toward zero.
std::int32_t ViewerStartX(std::int32_t w);

enum class PanKey { kNone, kRight, kLeft };
// The next pan goal from goal g. Right: g - w/20, not below 800 - w; left: g + w/20, not above 0.
// These clamps are kept as they are: a picture narrower than the screen jumps straight to
// 800 - w (right) or 0 (left).
std::int32_t PanGoal(std::int32_t g, std::int32_t w, PanKey key);

// One frame of the tab buttons.
struct TabStatus {
  bool pressBegan = false;  // the press-began bit of the frame's status word
  bool on = false;
};
struct TabScan {
  std::int32_t current = 0;   // the current tab after the scan
  std::int32_t entering = -1; // the page shown next, -1 when nothing changes
  std::int32_t leaving = -1;  // the page hidden, -1 when nothing changes
  std::array<bool, 3> switchOff = {false, false, false};  // tabs to switch off
  bool Changed(std::int32_t before) const { return current != before; }
};
// For each tab i in order whose press began: current becomes i, every other tab that is on is
// switched off and names the leaving page; the scan stops at the first tab whose press names a
// leaving page. Clicking the tab already on names none and changes nothing.
TabScan ScanTabs(const std::array<TabStatus, 3>& tabs, std::int32_t current);

// A tens group of CG numbers: up to six places in ascending order (0 for an empty place), with a
// seen bit per place.
struct CgGroup {
  static constexpr int kPlaces = 6;
  std::array<std::int32_t, kPlaces> numbers = {0, 0, 0, 0, 0, 0};
  std::uint8_t seen = 0;
  bool AnySeen() const { return seen != 0; }
  // Every number from place 0 up to the first empty place has been seen.
  bool Complete() const;
};
struct CgNumber {
  std::int32_t number = 0;
  bool seen = false;
};
struct CgGrouping {
  std::vector<CgGroup> groups;
  std::uint32_t total = 0;  // every number, placed or not
  std::uint32_t seen = 0;   // every seen number, placed or not
};
// Groups numbers (sorted ascending first) by value div 10. A seventh or later number of one
// group has no place; it still counts in total and seen, so the percentage stays honest.
CgGrouping GroupCgNumbers(std::vector<CgNumber> numbers);

// part x 100 / whole (unsigned), 0 when whole is 0.
std::uint32_t CompletionPercent(std::uint32_t part, std::uint32_t whole);

// The frame cell of a thumbnail: focus with confirm or select 2, focus 3, unavailable 4, confirm or
// select 0, else 1.
std::int32_t ThumbFrameCell(bool focus, bool confirmOrSelect, bool available);

// The list cell from the list rectangle and the thumbnail frame's cell 0, so that four cells span
// the list: (R - L) + ((r - l) - 4 (R - L)) / 3 by the same on the heights.
KivoSize GalleryCellSize(const KivoRect& list, const KivoRect& thumb);

// The y of music title i from the top t of "%bgm" of height span, for titles h high: t + (h +
// (span - 12 h) / 11) x i.
std::int32_t BgmButtonY(std::int32_t top, std::int32_t span, std::int32_t h, std::int32_t i);
