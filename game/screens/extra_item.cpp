/*
 * Decides which of the eight bonus scenarios can be chosen and draws the button for each.
 * BonusReadMask turns read marks into bits, and BonusAvailability combines them with the clear
 * bits. ExtraItem then shows a CG thumbnail, a placeholder cell or nothing; each Show call
 * replaces the previous thumbnail sprite.
 */
#include "game/screens/extra_item.h"

#include "adv/scenario/scenario.h"
#include "engine/data/cdb_values.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/image/bg_info.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"

namespace {

constexpr char kItemPicture[] = "pic/parts/memory/thumb.lyr";
constexpr char kDummyPicture[] = "pic/parts/memory/ex_thumb_dmy.lyr";

}  // namespace

const std::array<BonusEntry, kBonusItemCount> kBonusTable = {{
    {"m_ravela", 511, 0x1, -1},
    {"m_lumiko", 521, 0x2, -1},
    {"m_lumikofenne", 261, 0x2 | 0x4, -1},
    {"m_fenne", 531, 0x4, -1},
    {"m_bodan01", 541, 0x8, -1},
    {"m_bodan02", 711, 0x8, 4},
    {"m_ezri", 741, 0x10, -1},
    {"m_gisa", 561, 0x20, -1},
}};

std::uint32_t BonusAvailability(std::uint32_t clearBits, std::uint32_t readMask) {
  std::uint32_t available = 0;
  for (std::int32_t i = 0; i < kBonusItemCount; ++i) {
    const BonusEntry& e = kBonusTable[static_cast<std::size_t>(i)];
    // Every required clear bit must be present: item 2 needs 0x2 and 0x4, so clear bits 0x6 pass
    // it and 0x2 alone does not.
    if ((clearBits & e.clearBits) != e.clearBits) continue;
    // With clear bits 0x8 and an empty read mask, only bit 4 is set (0x10); once item 4 is read,
    // bit 5 joins it for 0x30.
    if (e.readItem >= 0 && !(readMask & (1u << e.readItem))) continue;
    available |= 1u << i;
  }
  return available;
}

std::uint32_t BonusReadMask(IKCDBNode* global) {
  if (!global) return 0;
  std::uint32_t read = 0;
  for (std::int32_t i = 0; i < kBonusItemCount; ++i) {
    const std::string path = std::string("/labels/") + kBonusTable[static_cast<std::size_t>(i)].label;
    IKCDBDataLong* mark = GetLongData(global, path.c_str());
    if (mark && mark->Get() != 0) read |= 1u << i;
  }
  return read;
}

ExtraItem::ExtraItem() : CommonButton(LoadImage(kItemPicture, 5).Get(), 0, kMomentary, true) {}

ExtraItem::~ExtraItem() = default;

IKSpriteBg* ExtraItem::NewThumbnail() {
  // The old sprite leaves the tree before its reference is replaced. The shown state is reset
  // before the null check, so a failed creation reports kNone.
  if (thumbnail_ && thumbnail_->HasParent()) thumbnail_->Detach();
  thumbnail_ = CreateSpriteBg();
  shown_ = Shown::kNone;
  shownNumber_ = -1;
  if (!thumbnail_) return nullptr;
  ref_ptr<IKBg> item = LoadImage(kItemPicture, 5);
  KivoBgInfo info(item.Get());
  const KivoRect at = LayerRect(info, "%thumb");
  thumbnail_->SetPosition(at.x0, at.y0, 0);
  AddChild(thumbnail_.Get(), 0);
  return thumbnail_.Get();
}

void ExtraItem::ShowCgThumbnail(std::int32_t cg) {
  IKSpriteBg* sprite = NewThumbnail();
  if (!sprite) return;
  // Recorded before the table lookup, so the item reports CG n even when no picture gets loaded.
  shown_ = Shown::kCg;
  shownNumber_ = cg;
  IKScenario* engine = GetAdvEngine();
  IKCDBNode* table = engine ? engine->GetTableCDB() : nullptr;
  if (!table) return;
  const std::string key = "/cg/" + std::to_string(cg) + "/thumbnail";
  // Get-or-create: an absent key is created in the table data.
  const std::string file = table->GetOrCreateString(key.c_str())->Get();
  if (file.empty()) return;
  ref_ptr<IKBg> picture = LoadImage(("pic/" + file).c_str(), 5);
  if (picture) sprite->SetImage(picture.Get());
}

void ExtraItem::ShowDummyThumbnail(std::int32_t index) {
  IKSpriteBg* sprite = NewThumbnail();
  if (!sprite) return;
  shown_ = Shown::kDummy;
  shownNumber_ = index;
  ref_ptr<IKBg> picture = LoadImage(kDummyPicture, 5);
  if (!picture) return;
  sprite->SetImage(picture.Get());
  // ExtraMenu passes the item's table index here, so each placeholder shows its own cell.
  sprite->SelectCell(index);
}
