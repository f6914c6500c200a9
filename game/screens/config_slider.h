#pragma once
// ConfigSlider: a volume row, a slider on a Long of the global data. The bar fills up to the knob
// (a second look while the knob is held). A changed whole value is written once; whenever the
// player is not changing it the slider follows the stored value. A commit (the knob let go, or
// the decide key ending a keyboard adjustment) reports the row's test category for that frame; a
// cancelled drag reports nothing.
#include <cstdint>
#include <string>

#include "engine/graphics/widgets/basic_slider.h"
#include "engine/interfaces/geometry.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/screens/config_row.h"

inline constexpr char kConfigKnobPath[] = "pic/parts/config/cfg_pick.lyr";
inline constexpr char kConfigBarPath[] = "parts/config/cfg_slider_base.lyr";
inline constexpr char kConfigFillPath[] = "parts/config/cfg_slider_bar.lyr";

class ConfigSlider final : public ConfigRow {
 public:
  // The slider on the knob and bar pictures with the fill over the bar; the row gets no size.
  ConfigSlider();
  ~ConfigSlider() override = default;

  // The fill, then the write or the follow.
  HRESULT Update() override;
  std::string GetTestSound() override;
  void RestoreDefault() override;
  void Revert() override;

  // Takes the key's value (made 0 when absent) as the value at opening and the last written one.
  void SetKey(const char* key);
  void SetTestCategory(const char* category) { test_ = category ? category : ""; }

  KivoBasicSlider* Slider() const { return slider_.Get(); }
  IKSpriteBg* Fill() const { return fill_.Get(); }
  const KivoRect& NormalRect() const { return normal_; }
  const KivoRect& DraggingRect() const { return dragging_; }
  std::int32_t LastWritten() const { return lastWritten_; }

 private:
  void Write(std::int32_t value);

  ref_ptr<IKSpriteBg> fill_;
  ref_ptr<KivoBasicSlider> slider_;
  KivoRect normal_ = {0, 0, 0, 0};
  KivoRect dragging_ = {0, 0, 0, 0};
  std::string key_;
  std::int32_t atOpening_ = 0;
  std::string test_;
  std::int32_t lastWritten_ = 0;
};
