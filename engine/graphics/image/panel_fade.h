#pragma once
// SfPanelFade: the old scene breaks into a grid of square panels over the new scene; in the order
// of one of four rank tables each panel turns by up to 30 degrees, grows to 1.2 times its size
// and fades out. SfRotateFade (rotate_fade.h) turns its corners the same way.
#include <cstdint>
#include <vector>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/fader_plugin.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

struct FadePanel {
  std::int32_t cx = 0, cy = 0;
  std::int32_t delay = 0;  // ms after the start at which the panel starts to move
  std::uint8_t alpha = 255;
  KivoPoint src[4] = {};  // top-left, top-right, bottom-left, bottom-right in the panel image
  KivoPoint dst[4] = {};  // the same corners on the screen
};

// Turns (x, y) by the angle, scales it and moves it to (cx, cy); truncated toward zero. The
// cosine and the scale are single precision, as the transitions were tuned with.
KivoPoint TurnCorner(std::int32_t x, std::int32_t y, double angle, float scale, std::int32_t cx, std::int32_t cy);

class SfPanelFade final : public KivoRefObject<IKFaderPlugin> {
 public:
  static constexpr std::int32_t kColumns = 8;
  static constexpr std::int32_t kRows = 6;

  // A pattern outside 0 ... 3 takes table 0.
  explicit SfPanelFade(std::int32_t pattern) : pattern_(pattern) {}
  ~SfPanelFade() override = default;

  std::uint32_t GetFlags() override;
  HRESULT Begin(std::int32_t duration, IKBg* snapshot) override;
  HRESULT SetSecondImage(std::int32_t, IKBg*, IKBg*) override { return S_OK; }
  HRESULT Update(std::int32_t duration, std::int32_t time, IKBg* image) override;
  // The panel image and list stay until the object goes: Begin builds them anew.
  HRESULT End() override { return S_OK; }
  HRESULT Draw(IKBg* target, const KivoRect* clip, IKBg* image) override;

  // The rank table of a pattern, 6 rows of 8.
  static const std::uint8_t* Table(std::int32_t pattern);

  std::int32_t Pattern() const { return pattern_; }
  std::int32_t Edge() const { return edge_; }
  std::int32_t PanelTime() const { return panelTime_; }
  std::int32_t Spread() const { return spread_; }
  IKBg* PanelImage() { return panelImage_.Get(); }
  const std::vector<FadePanel>& Panels() const { return panels_; }

 private:
  std::int32_t edge_ = 0;
  std::int32_t panelTime_ = 0;
  std::int32_t spread_ = 0;
  ref_ptr<IKBg> panelImage_;
  std::vector<FadePanel> panels_;
  std::int32_t pattern_;
};
