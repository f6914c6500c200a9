/*
 * Blurs between scenes using pictures built in advance. SetSecondImage keeps the old scene and
 * builds three blurred levels by repeated 11 x 11 box means. Update maps the time to a level
 * index, a mix within that level and, for modes 0 and 1, an alpha. Draw then blends at most two
 * levels with the old or new scene. Each blur pass pads the picture's borders first, because
 * BoxBlur reads the margins but never writes them.
 */
#include "engine/graphics/image/shading_off_fade.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/interfaces/ids.h"
#include "engine/interfaces/sprite_effector.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/services/output.h"

namespace {

constexpr std::int32_t kBox = 11;
// A full 11 x 11 box of 255 sums to 30855, which comes out as 254 after the multiply and shift;
// the sum times 541 stays far below 2^32.
constexpr std::uint32_t kReciprocal = 541;  // 541 / 65536 stands for 1 / 121

bool SizeOf(IKBg* image, std::int32_t* w, std::int32_t* h) {
  *w = *h = 0;
  if (!image || !image->GetPixels()) return false;
  image->GetSize(w, h);
  return *w > 0 && *h > 0;
}

// Blits of a padded picture onto itself, each (destination, size, source rectangle).
void CopyOut(IKBg* p, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, KivoRect src) {
  if (w <= 0 || h <= 0) return;
  const KivoSize size{w, h};
  p->Blt(p, x, y, 255, &src, &size, nullptr);
}

// e / part and its remainder as 0 ... 255 (in 64 bits: durations come from scenario data).
void LevelAndMix(std::int32_t e, std::int32_t part, std::int32_t* level, std::int32_t* mix) {
  *level = e / part;
  *mix = static_cast<std::int32_t>(static_cast<std::int64_t>(e % part) * 255 / part);
}

}  // namespace

std::uint32_t SfShadingOffFade::GetFlags() {
  return KIVO_EFFECT_DIRTY_ALWAYS | KIVO_EFFECT_KEEP_DIRTY | KIVO_EFFECT_DRAWN;
}

ref_ptr<IKBg> SfShadingOffFade::NewPadded(std::int32_t w, std::int32_t h) {
  ref_ptr<IKBg> image = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  if (!image || image->Create(w + kPad, h + kPad, 0, 0) < 0 || !image->GetPixels()) return ref_ptr<IKBg>();
  return image;
}

void SfShadingOffFade::PadBorders(IKBg* p) {
  std::int32_t W = 0, H = 0;
  if (!SizeOf(p, &W, &H) || W <= kPad || H <= kPad) return;
  // Each corner margin is filled by stretching the nearest inner corner pixel, and each side
  // margin by stretching the inner row or column next to it. The inner picture spans 5 ... W - 7
  // across and 5 ... H - 7 down.
  CopyOut(p, 0, 0, 5, 5, {5, 5, 6, 6});
  CopyOut(p, W - 6, 0, 6, 5, {W - 7, 5, W - 6, 6});
  CopyOut(p, 0, H - 6, 5, 6, {5, H - 7, 6, H - 6});
  CopyOut(p, W - 6, H - 6, 6, 6, {W - 7, H - 7, W - 6, H - 6});
  CopyOut(p, 5, 0, W - 11, 5, {5, 5, W - 6, 6});
  CopyOut(p, 5, H - 6, W - 11, 6, {5, H - 7, W - 6, H - 6});
  CopyOut(p, 0, 5, 5, H - 11, {5, 5, 6, H - 6});
  CopyOut(p, W - 6, 5, 6, H - 11, {W - 7, 5, W - 6, H - 6});
}

void SfShadingOffFade::BoxBlur(IKBg* dst, IKBg* src) {
  std::int32_t W = 0, H = 0, dw = 0, dh = 0;
  if (!SizeOf(src, &W, &H) || !SizeOf(dst, &dw, &dh) || dw != W || dh != H || W <= kPad || H <= kPad) return;
  const std::uint32_t* const* in = src->GetRowTable();
  std::uint32_t* const* out = dst->GetRowTable();
  // Running sums of 11 rows per column and channel, sized from the picture's width.
  std::vector<std::uint32_t> columns(static_cast<std::size_t>(W) * 3, 0);
  auto addRow = [&](std::int32_t y, bool add) {
    const std::uint32_t* row = in[y];
    for (std::int32_t x = 0; x < W; ++x) {
      const std::uint32_t p = row[x];
      std::uint32_t* c = &columns[static_cast<std::size_t>(x) * 3];
      if (add) {
        c[0] += p & 0xFF;
        c[1] += (p >> 8) & 0xFF;
        c[2] += (p >> 16) & 0xFF;
      } else {
        c[0] -= p & 0xFF;
        c[1] -= (p >> 8) & 0xFF;
        c[2] -= (p >> 16) & 0xFF;
      }
    }
  };
  for (std::int32_t y = 0; y < kBox; ++y) addRow(y, true);
  const std::int32_t innerW = W - kPad, innerH = H - kPad;
  for (std::int32_t y = 0; y < innerH; ++y) {
    std::uint32_t s0 = 0, s1 = 0, s2 = 0;
    for (std::int32_t x = 0; x < kBox; ++x) {
      s0 += columns[x * 3];
      s1 += columns[x * 3 + 1];
      s2 += columns[x * 3 + 2];
    }
    // Output goes to the inner area only. For inner pixel x the window covers padded columns x ...
    // x + 10, centred on x + kMargin.
    std::uint32_t* row = out[y + kMargin] + kMargin;
    for (std::int32_t x = 0;; ++x) {
      row[x] = ((s0 * kReciprocal) >> 16) | ((s1 * kReciprocal) >> 16) << 8 | ((s2 * kReciprocal) >> 16) << 16;
      if (x + 1 >= innerW) break;
      const std::size_t gone = static_cast<std::size_t>(x) * 3, come = static_cast<std::size_t>(x + kBox) * 3;
      // The window slides by adding the column that enters and removing the one that leaves. The
      // unsigned difference may wrap, but the sum wraps back to the right value.
      s0 += columns[come] - columns[gone];
      s1 += columns[come + 1] - columns[gone + 1];
      s2 += columns[come + 2] - columns[gone + 2];
    }
    if (y + 1 < innerH) {
      addRow(y, false);
      addRow(y + kBox, true);
    }
  }
}

// One stage of the blur ladder: stage 0 blurs once, stage 1 twice, later stages four times. cur's
// borders are padded first; scratch is working space of the same padded size. Null when no
// picture can be made.
ref_ptr<IKBg> SfShadingOffFade::BlurStage(IKBg* cur, IKBg* scratch, std::int32_t stage, std::int32_t w,
                                          std::int32_t h) {
  // cur is padded here, and each pass's output is padded before the next pass reads it.
  PadBorders(cur);
  ref_ptr<IKBg> next = NewPadded(w, h);
  if (!next) return next;
  if (stage == 0) {
    BoxBlur(next.Get(), cur);
    return next;
  }
  BoxBlur(scratch, cur);
  PadBorders(scratch);
  BoxBlur(next.Get(), scratch);
  if (stage >= 2) {
    PadBorders(next.Get());
    BoxBlur(scratch, next.Get());
    PadBorders(scratch);
    BoxBlur(next.Get(), scratch);
  }
  return next;
}

void SfShadingOffFade::BuildBlurLevels(IKBg* picture) {
  KivoPCount stopwatch("バッファ作成");
  std::int32_t w = 0, h = 0;
  if (!SizeOf(picture, &w, &h)) return;
  ref_ptr<IKBg> cur = NewPadded(w, h), scratch = NewPadded(w, h);
  if (!cur || !scratch) return;
  cur->Blt(picture, kMargin, kMargin, 255, nullptr, nullptr, nullptr);
  std::vector<ref_ptr<IKBg>> built;
  // The stages add 1, 2, 4, 4, 4 and 4 passes, so 1, 3, 7, 11, 15 and 19 in total, and the odd
  // stages are kept. A failed stage returns with levels_ untouched, which leaves it empty after
  // SetSecondImage's clear.
  for (std::int32_t stage = 0; stage < 6; ++stage) {
    ref_ptr<IKBg> next = BlurStage(cur.Get(), scratch.Get(), stage, w, h);
    if (!next) return;
    if (stage % 2 == 1) built.push_back(next);
    cur = next;
  }
  levels_ = std::move(built);
}

void SfShadingOffFade::BuildBlurLevelsBoth(IKBg* newScene, IKBg* oldScene) {
  BuildBlurLevels(newScene);
  std::vector<ref_ptr<IKBg>> blurredNew = std::move(levels_);
  // levels_ is cleared after the move so that any failure below leaves it empty, and Draw then
  // falls back to the new scene.
  levels_.clear();
  KivoPCount stopwatch("バッファ作成");
  std::int32_t w = 0, h = 0;
  if (blurredNew.size() != 3 || !SizeOf(oldScene, &w, &h)) return;
  ref_ptr<IKBg> cur = NewPadded(w, h), scratch = NewPadded(w, h);
  if (!cur || !scratch) return;
  cur->Blt(oldScene, kMargin, kMargin, 255, nullptr, nullptr, nullptr);
  std::vector<ref_ptr<IKBg>> built;
  // The old scene is blurred by 1, 3 and 7 passes in total. Each stage's mixed picture is also
  // what the next stage blurs further, so the new scene's share builds up.
  for (std::int32_t stage = 0; stage < 3; ++stage) {
    ref_ptr<IKBg> next = BlurStage(cur.Get(), scratch.Get(), stage, w, h);
    if (!next) return;
    // Mixed in at 63, 127 and 191, the most blurred new picture first.
    next->Blt(blurredNew[2 - stage].Get(), 0, 0, static_cast<std::uint32_t>((stage + 1) * 255 / 4), nullptr, nullptr,
              nullptr);
    built.push_back(next);
    cur = next;
  }
  levels_ = std::move(built);
}

HRESULT SfShadingOffFade::SetSecondImage(std::int32_t, IKBg* oldScene, IKBg* newScene) {
  kept_.Assign(oldScene);
  levels_.clear();
  if (mode_ == 0) BuildBlurLevels(oldScene);
  else if (mode_ == 1) BuildBlurLevels(newScene);
  else if (mode_ == 2) BuildBlurLevelsBoth(newScene, oldScene);
  return S_OK;
}

HRESULT SfShadingOffFade::Update(std::int32_t duration, std::int32_t time, IKBg*) {
  if (mode_ < 0 || mode_ > 2) return S_OK;
  const double d = duration, t = time;
  // Too short to split into levels (the fader passes 0 for a zero-length fade): finished.
  const std::int32_t parts = mode_ == 2 ? 4 : 3;
  // These end states draw the new scene alone: level 3 in mode 0 (alpha 255) and in mode 1 (old
  // scene at 0), or level 4 in mode 2.
  if (duration < parts) {
    level_ = parts == 4 ? 4 : 3;
    mix_ = 0;
    alpha_ = 255;
    return S_OK;
  }
  auto eased = [&](double v) -> std::int32_t {
    if (time >= duration) return duration;
    if (time < 0) return 0;
    return static_cast<std::int32_t>(v);
  };
  const double rest = (t - d) * (t - d) / (d * d);
  if (mode_ == 0) {
    // This eases in as 1 - cos. With d = 900 and t = 450, e = 263, so with parts of 300 the level
    // is 0 and the mix is 263 * 255 / 300 = 223; alpha there is 127.
    const std::int32_t e = eased(d * (1.0 - std::cos(1.570796 * t / d)));
    LevelAndMix(e, duration / 3, &level_, &mix_);
    // e / (d / 3) can pass 3 for short fades; the last level is all new.
    if (level_ > 3) level_ = 3;
    if (time >= duration) alpha_ = 255;
    else if (time < 0) alpha_ = 0;
    else alpha_ = static_cast<std::int32_t>(255.0 * (std::cos(3.141592 - 3.141592 * t / d) + 1.0) * 0.5);
  } else if (mode_ == 1) {
    const std::int32_t e = eased(d * (1.0 - rest));
    LevelAndMix(e, duration / 3, &level_, &mix_);
    if (time >= duration) alpha_ = 255;
    else if (time < 0) alpha_ = 0;
    else alpha_ = static_cast<std::int32_t>(255.0 * (1.0 - rest));
  } else {
    // This eases in and out as (1 - cos(pi t / d)) / 2 over four parts. alpha_ is not set here,
    // because Draw's mode 2 does not read it.
    const std::int32_t e = eased(d * (std::cos(3.141592 - 3.141592 * t / d) + 1.0) * 0.5);
    LevelAndMix(e, duration / 4, &level_, &mix_);
  }
  return S_OK;
}

HRESULT SfShadingOffFade::End() {
  kept_.Release();
  levels_.clear();
  return S_OK;
}

HRESULT SfShadingOffFade::Draw(IKBg* target, const KivoRect*, IKBg* image) {
  if (!target) return S_OK;
  auto put = [&](IKBg* picture, std::int32_t at, std::int32_t opacity) {
    if (picture && opacity > 0)
      target->Blt(picture, at, at, static_cast<std::uint32_t>(std::clamp(opacity, 0, 255)), nullptr, nullptr, nullptr);
  };
  auto blurred = [&](std::int32_t i, std::int32_t opacity) {
    // Padded pictures go at (-kMargin, -kMargin) so that their inner area lines up with the
    // screen. clip is not used, and an opacity of 0 draws nothing.
    if (i >= 0 && i < static_cast<std::int32_t>(levels_.size())) put(levels_[i].Get(), -kMargin, opacity);
  };
  // Without its pictures (an unknown mode, or they could not be made) the new scene shows.
  if (levels_.size() != 3) {
    put(image, 0, 255);
    return S_OK;
  }
  if (mode_ == 0) {
    // At level 0 the old scene is drawn, then the 3-pass level over it at mix. Levels 1 and 2
    // cross to the next level, and level 3 draws no blur. The new scene then goes over everything
    // at alpha.
    if (level_ == 0) {
      put(kept_.Get(), 0, 255);
      blurred(0, mix_);
    } else if (level_ < 3) {
      blurred(level_ - 1, 255);
      blurred(level_, mix_);
    }
    put(image, 0, alpha_);
  } else if (mode_ == 1) {
    // Mode 1 runs the levels backwards, from 19 passes down to 3, then brings in the sharp new
    // scene at mix, while the old scene on top fades out by 255 - alpha.
    if (level_ <= 1) {
      blurred(2 - level_, 255);
      blurred(1 - level_, mix_);
    } else if (level_ == 2) {
      blurred(0, 255);
      put(image, 0, mix_);
    } else {
      put(image, 0, 255);
    }
    put(kept_.Get(), 0, 255 - alpha_);
  } else {
    // Mode 2 steps through the old scene, the three mixed levels and then the new scene, crossing
    // each into the next at mix.
    if (level_ == 0) {
      put(kept_.Get(), 0, 255);
      blurred(0, mix_);
    } else if (level_ <= 2) {
      blurred(level_ - 1, 255);
      blurred(level_, mix_);
    } else if (level_ == 3) {
      blurred(2, 255);
      put(image, 0, mix_);
    } else {
      put(image, 0, 255);
    }
  }
  return S_OK;
}
