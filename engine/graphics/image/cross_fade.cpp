/*
 * Implements a sprite effect that mixes the snapshot given to Begin with each newly drawn scene,
 * either evenly by level_ or per pixel through a rule map and a 256-entry ramp. The constructors
 * only store the rule in sourceRule_. Begin turns it into workingRule_, which is the caller's map
 * when it already fits the snapshot and is not inverted, otherwise a tiled and possibly inverted
 * copy. Update eases time into level_ and rebuilds the ramp only when the level changes. Draw
 * needs the snapshot from Begin and falls back to showing the new scene when it cannot mix. End
 * drops the snapshot.
 */
#include "engine/graphics/image/cross_fade.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/core/easing.h"
#include "engine/graphics/image/cross_fade_mix.h"
#include "engine/interfaces/sprite_effector.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

namespace {

// This is 255 << 7, the same value the ramp formula gives for a weight of 0xFF00.
constexpr std::uint16_t kAllOld = 0x7F80;

// Vagueness 0 would divide by zero in the ramp: it acts as 1 (a hard edge).
std::uint8_t ClampVagueness(std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 1, 255)); }

bool SameSize(IKBg* a, IKBg* b) {
  std::int32_t aw = 0, ah = 0, bw = 0, bh = 0;
  a->GetSize(&aw, &ah);
  b->GetSize(&bw, &bh);
  return aw == bw && ah == bh;
}

std::int32_t PositiveRemainder(std::int32_t v, std::int32_t m) {
  const std::int32_t r = v % m;
  // The % operator keeps the sign of v, so -3 with m 10 gives -3, and adding m turns that into 7.
  return r < 0 ? r + m : r;
}

}  // namespace

SfCrossFade::SfCrossFade(std::int32_t curve) : curve_(curve) {}

SfCrossFade::SfCrossFade(IKAlphaMap* rule, std::int32_t vagueness, bool invert, const std::int32_t* offset,
                         std::int32_t curve)
    : curve_(curve), vagueness_(ClampVagueness(vagueness)), invert_(invert ? 1 : 0) {
  sourceRule_.Assign(rule);
  if (offset) {
    offset_[0] = offset[0];
    offset_[1] = offset[1];
  }
}

SfCrossFade::SfCrossFade(IKBg* ruleImage, std::int32_t vagueness, bool invert, const std::int32_t* offset,
                         std::int32_t curve)
    : SfCrossFade(static_cast<IKAlphaMap*>(nullptr), vagueness, invert, offset, curve) {
  if (!ruleImage) return;
  ref_ptr<IKAlphaMap> map = KivoCreate<IKAlphaMap>(kivo_id::CLSID_KivoAlphaMap);
  // A rule that cannot be made leaves the plain fade.
  if (map && map->FromImage(ruleImage) >= 0) sourceRule_ = map;
}

std::uint32_t SfCrossFade::GetFlags() {
  return KIVO_EFFECT_FIRST_WHOLE | KIVO_EFFECT_ADD_PARENT | KIVO_EFFECT_KEEP_DIRTY | KIVO_EFFECT_DRAWN;
}

HRESULT SfCrossFade::Begin(std::int32_t, IKBg* snapshot) {
  old_.Assign(snapshot);
  // The local keeps the reference alive after the member is released, so each rule is used by one
  // Begin only.
  ref_ptr<IKAlphaMap> source = sourceRule_;
  sourceRule_.Release();
  if (!source || !snapshot) return S_OK;
  const std::uint32_t* rs = source->GetSizePtr();
  const std::int32_t rw = static_cast<std::int32_t>(rs[0]), rh = static_cast<std::int32_t>(rs[1]);
  // Tiling a rule with a zero side would take a remainder by 0: the plain fade it is.
  if (rw <= 0 || rh <= 0 || !source->GetBits()) return S_OK;
  std::int32_t sw = 0, sh = 0;
  snapshot->GetSize(&sw, &sh);
  if (sw <= 0 || sh <= 0) return S_OK;

  // A matching map is used as it is, by reference, with no copy.
  if (rw == sw && rh == sh && !invert_) {
    workingRule_ = source;
    return S_OK;
  }
  // A copy: tiled when smaller, and the caller's map is never inverted.
  ref_ptr<IKAlphaMap> work = KivoCreate<IKAlphaMap>(kivo_id::CLSID_KivoAlphaMap);
  if (!work || work->Create(sw, sh) < 0) return S_OK;
  // Snapshot pixel (x, y) reads rule pixel ((ox + x) % rw, (oy + y) % rh). For example, with rw
  // 100 and offset -30, ox is 70, so x 0 reads rule column 70.
  const std::int32_t ox = PositiveRemainder(offset_[0], rw), oy = PositiveRemainder(offset_[1], rh);
  const std::uint8_t* src = source->GetBits();
  const std::uint32_t srcPitch = source->GetPitch();
  std::uint8_t* dst = work->GetBits();
  const std::uint32_t dstPitch = work->GetPitch();
  for (std::int32_t y = 0; y < sh; ++y) {
    const std::uint8_t* srow = src + static_cast<std::size_t>((oy + y) % rh) * srcPitch;
    std::uint8_t* drow = dst + static_cast<std::size_t>(y) * dstPitch;
    for (std::int32_t x = 0; x < sw; ++x) drow[x] = srow[(ox + x) % rw];
  }
  if (invert_)
    for (std::int32_t y = 0; y < sh; ++y) {
      std::uint8_t* drow = dst + static_cast<std::size_t>(y) * dstPitch;
      // Inversion is applied after tiling, and only to the copy.
      for (std::int32_t x = 0; x < sw; ++x) drow[x] = static_cast<std::uint8_t>(255 - drow[x]);
    }
  workingRule_ = work;
  return S_OK;
}

void SfCrossFade::BuildRamp(std::uint8_t level, std::int32_t vagueness, std::uint16_t* ramp) {
  const std::int32_t v = std::clamp(vagueness, 1, 255);
  // Rule values below start get kAllOld, values from start to end follow a falling ramp, and
  // values from end on get 0. For example, level 255 with v 64 gives start (256 * 319 >> 8) - 64 =
  // 255 and end 256, so only entry 255 lies on the ramp.
  std::int32_t start = (((level + 1) * (v + 255)) >> 8) - v;
  // The end is taken before a negative start is raised to 0.
  const std::int32_t end = std::min(start + v, 256);
  // A v of 1 makes a single step of 0xFF00, which is a hard edge.
  const std::int32_t step = 0xFF00 / v;
  std::int32_t weight = 0xFF00;
  if (start < 0) {
    // The weight is moved forward to the point the ramp would reach at index 0. For example, level
    // 0 with v 64 gives start -63, step 1020 and weight 1020, so ramp[0] is already 0.
    weight = 0xFF00 + step * start;
    start = 0;
  }
  std::int32_t i = 0;
  for (; i < start; ++i) ramp[i] = kAllOld;
  for (; i < end; ++i) {
    weight -= step;
    // The high byte of the weight times 128 puts the ramp on the same scale as kAllOld and
    // PlainFade's level_ * 128.
    ramp[i] = static_cast<std::uint16_t>((weight >> 8) << 7);
  }
  for (; i < 256; ++i) ramp[i] = 0;
}

HRESULT SfCrossFade::Update(std::int32_t duration, std::int32_t time, IKBg*) {
  // The eased value is clamped to a byte before use.
  const auto level = static_cast<std::uint8_t>(std::clamp(EaseInt(curve_, duration, time, 255, 0), 0, 255));
  // An unchanged level returns early, so the ramp is rebuilt once for each distinct level.
  if (level == level_) return S_OK;
  level_ = level;
  // Only the rule mix reads the ramp. The plain mix reads level_ directly.
  if (workingRule_) {
    BuildRamp(level_, vagueness_, ramp_);
    ++rampBuilds_;
  }
  return S_OK;
}

HRESULT SfCrossFade::End() {
  // After End, Draw finds no snapshot and just shows the new scene.
  old_.Release();
  return S_OK;
}

HRESULT SfCrossFade::Draw(IKBg* target, const KivoRect* clip, IKBg* image) {
  return workingRule_ ? RuleFade(target, clip, image) : PlainFade(target, clip, image);
}

bool SfCrossFade::MixArea(IKBg* target, const KivoRect* clip, IKBg* image, KivoRect* area) {
  // Mixing needs all three pictures to have pixels and the same size. When that fails, the callers
  // show the new scene instead.
  if (!target || !image || !old_ || !target->GetPixels() || !image->GetPixels() || !old_->GetPixels()) return false;
  if (!SameSize(target, image) || !SameSize(target, old_.Get())) return false;
  const KivoRect* bounds = target->GetRect();
  *area = clip ? *clip : *bounds;
  // The clip is intersected with the target's rectangle.
  area->x0 = std::max(area->x0, bounds->x0);
  area->y0 = std::max(area->y0, bounds->y0);
  area->x1 = std::min(area->x1, bounds->x1);
  area->y1 = std::min(area->y1, bounds->y1);
  return true;
}

HRESULT SfCrossFade::ShowNew(IKBg* target, const KivoRect* clip, IKBg* image) {
  if (!target || !image || !image->GetPixels()) return S_OK;
  return target->Blt(image, 0, 0, 255, nullptr, nullptr, clip);
}

HRESULT SfCrossFade::PlainFade(IKBg* target, const KivoRect* clip, IKBg* image) {
  KivoRect a;
  // Pictures of different sizes cannot be mixed pixel for pixel: the new scene is shown.
  if (!MixArea(target, clip, image, &a)) return ShowNew(target, clip, image);
  // At level 255 this is 32640, the same as kAllOld.
  const auto weight = static_cast<std::uint16_t>(level_ * 128);
  std::uint32_t* const* dst = target->GetRowTable();
  const std::uint32_t* const* next = image->GetRowTable();
  const std::uint32_t* const* old = old_->GetRowTable();
  for (std::int32_t y = a.y0; y < a.y1; ++y)
    CrossFadeRowSse2(dst[y] + a.x0, next[y] + a.x0, old[y] + a.x0, a.x1 - a.x0, weight);
  return S_OK;
}

HRESULT SfCrossFade::RuleFade(IKBg* target, const KivoRect* clip, IKBg* image) {
  KivoRect a;
  if (!MixArea(target, clip, image, &a)) return ShowNew(target, clip, image);
  const std::uint32_t* rs = workingRule_->GetSizePtr();
  std::int32_t w = 0, h = 0;
  target->GetSize(&w, &h);
  const std::uint8_t* rule = workingRule_->GetBits();
  // A rule that no longer matches the target's size, for example after the target changed size
  // since Begin, falls back to the plain mix.
  if (!rule || static_cast<std::int32_t>(rs[0]) != w || static_cast<std::int32_t>(rs[1]) != h)
    return PlainFade(target, clip, image);
  const std::uint32_t pitch = workingRule_->GetPitch();
  std::uint32_t* const* dst = target->GetRowTable();
  const std::uint32_t* const* next = image->GetRowTable();
  const std::uint32_t* const* old = old_->GetRowTable();
  for (std::int32_t y = a.y0; y < a.y1; ++y)
    RuleFadeRowSse2(dst[y] + a.x0, next[y] + a.x0, old[y] + a.x0, rule + static_cast<std::size_t>(y) * pitch + a.x0,
                    ramp_, a.x1 - a.x0);
  return S_OK;
}
