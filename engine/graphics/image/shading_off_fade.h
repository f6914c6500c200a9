#pragma once
// SfShadingOffFade: the scene goes soft. Mode 0 blurs the old scene out while the new one fades
// in, mode 1 brings the new scene into focus while the old one fades out, mode 2 blurs the old
// scene into a blurred new one that then sharpens. Every blurred picture is built once, in
// SetSecondImage; a frame only blends two of them.
//
// Blurred pictures are padded: (w + 11) x (h + 11) XRGB with the picture at (5, 5), so an
// 11 x 11 box fits around every inner pixel.
#include <cstdint>
#include <vector>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/fader_plugin.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

class SfShadingOffFade final : public KivoRefObject<IKFaderPlugin> {
 public:
  static constexpr std::int32_t kMargin = 5;  // 5 before, 6 after the picture
  static constexpr std::int32_t kPad = 11;

  // flush is kept for the scene's settings; the transition does not use it.
  SfShadingOffFade(std::int32_t mode, bool flush) : flush_(flush ? 1 : 0), mode_(mode) {}
  ~SfShadingOffFade() override = default;

  std::uint32_t GetFlags() override;
  HRESULT Begin(std::int32_t, IKBg*) override { return S_OK; }
  HRESULT SetSecondImage(std::int32_t duration, IKBg* oldScene, IKBg* newScene) override;
  HRESULT Update(std::int32_t duration, std::int32_t time, IKBg* image) override;
  HRESULT End() override;
  HRESULT Draw(IKBg* target, const KivoRect* clip, IKBg* image) override;

  // Copies the inner border of a padded picture outwards into its margins.
  static void PadBorders(IKBg* padded);
  // dst's inner pixels := the 11 x 11 box mean of src's (both padded, one size); dst's margins
  // are left alone and the fourth byte is written 0.
  static void BoxBlur(IKBg* dst, IKBg* src);
  // A new padded picture for a w x h screen (all 0), or empty when it cannot be made.
  static ref_ptr<IKBg> NewPadded(std::int32_t w, std::int32_t h);

  const std::vector<ref_ptr<IKBg>>& Levels() const { return levels_; }
  std::int32_t Level() const { return level_; }
  std::int32_t Mode() const { return mode_; }
  bool Flush() const { return flush_ != 0; }
  std::int32_t Mix() const { return mix_; }
  std::int32_t Alpha() const { return alpha_; }

 private:
  static ref_ptr<IKBg> BlurStage(IKBg* cur, IKBg* scratch, std::int32_t stage, std::int32_t w, std::int32_t h);
  // Levels after 3, 11 and 19 passes of picture.
  void BuildBlurLevels(IKBg* picture);
  // Mode 2: the old scene blurring, with the new scene's levels mixed in ever stronger.
  void BuildBlurLevelsBoth(IKBg* newScene, IKBg* oldScene);

  ref_ptr<IKBg> kept_;
  std::vector<ref_ptr<IKBg>> levels_;
  std::int32_t flush_;
  std::int32_t mode_;
  std::int32_t level_ = 0;
  std::int32_t mix_ = 0;
  std::int32_t alpha_ = 0;
};
