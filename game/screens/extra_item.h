#pragma once
// The bonus screen's items: the fixed table of the eight bonus scenarios, which of them can be
// chosen, and the button that shows one of them.
//
// An item is available by the clear bits the endings set (and item 5 only once item 4's scenario
// has been read). An available item shows the thumbnail of its CG once its label has been read,
// else its placeholder cell; an unavailable one is disabled and shows nothing.
#include <array>
#include <cstdint>
#include <string>

#include "engine/interfaces/cdb.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/shell/common_button.h"

inline constexpr std::int32_t kBonusItemCount = 8;

struct BonusEntry {
  const char* label;
  std::int32_t cg;
  std::uint32_t clearBits;  // all of these must be set
  std::int32_t readItem;    // -1, or an item whose label must have been read as well
};
extern const std::array<BonusEntry, kBonusItemCount> kBonusTable;

// Bit i set: item i can be chosen. clearBits: the global "/torivane/system/clear"; readMask: bit
// i set when item i's label has been read.
std::uint32_t BonusAvailability(std::uint32_t clearBits, std::uint32_t readMask);

// Bit i set when the global data holds a Long other than 0 at "/labels/" + item i's label. Looks
// only: nothing is created, and a value of another type counts as unread.
std::uint32_t BonusReadMask(IKCDBNode* global);

class ExtraItem final : public CommonButton {
 public:
  // A momentary button on the item picture's first area, acting on release.
  ExtraItem();
  ~ExtraItem() override;

  // The thumbnail of CG n: the table data's "/cg/n/thumbnail" under "pic/" (an empty text shows
  // an empty thumbnail).
  void ShowCgThumbnail(std::int32_t cg);
  // Cell index of the placeholder picture.
  void ShowDummyThumbnail(std::int32_t index);

  const std::string& Label() const { return label_; }
  void SetLabel(const char* label) { label_ = label ? label : ""; }

  // What the item shows: kNone, or the CG number / placeholder cell in ShownNumber.
  enum class Shown { kNone, kCg, kDummy };
  Shown ShownKind() const { return shown_; }
  std::int32_t ShownNumber() const { return shownNumber_; }
  IKSpriteBg* Thumbnail() const { return thumbnail_.Get(); }  // lent; null before a thumbnail

 private:
  // A fresh thumbnail sprite placed at the item picture's "%thumb" 0, as the item's child.
  IKSpriteBg* NewThumbnail();

  std::string label_;
  ref_ptr<IKSpriteBg> thumbnail_;
  Shown shown_ = Shown::kNone;
  std::int32_t shownNumber_ = -1;
};
