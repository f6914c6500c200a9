/*
 * Keeps a standing character's composed costume and face on screen. SetStxFile takes the file and
 * places and sizes the sprite from its rectangle. STX_SetStand asks the file to compose a set,
 * replaces the costume child, restarts the blink clock and builds a new schedule for "eye" faces.
 * Update runs each frame: it adds or drops the frame child and picks that child's picture by the
 * clock's place in the schedule.
 */
#include "engine/graphics/stand/stx_sprite.h"

#include <algorithm>

#include "engine/graphics/core/sprite_bg_create.h"
#include "platform/clock.h"

namespace {

std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

KivoStxSprite::KivoStxSprite() = default;

KivoStxSprite::~KivoStxSprite() = default;

KivoRandom& KivoStxSprite::BlinkRandom() {
  // Seeded once from the clock, so that characters and runs do not blink alike.
  static KivoRandom random(plat::TimeMs());
  return random;
}

HRESULT KivoStxSprite::SetStxFile(KivoStxFile* file) {
  if (!file) return E_FAIL;
  file_.Assign(file);
  const KivoRect& r = file->Rect();
  SetPosition(r.x0, r.y0, 0);
  // The size is computed in 64 bits because the rectangle comes from the file; for example x0 =
  // INT32_MIN and x1 = INT32_MAX give 4294967295, which Clamp32 cuts to INT32_MAX.
  SetSize(Clamp32(std::int64_t{r.x1} - r.x0), Clamp32(std::int64_t{r.y1} - r.y0));
  return S_OK;
}

HRESULT KivoStxSprite::STX_SetStand(const char* cloth, std::int32_t face, std::int32_t) {
  if (!file_) return S_OK;
  // On failure the previous set stays and is shown again.
  file_->GetData(cloth, face, &set_, false);

  // The old costume child is detached before the new one is made, so each call leaves only one
  // costume child.
  if (clothSprite_ && clothSprite_->HasParent()) clothSprite_->Detach();
  clothSprite_ = CreateSpriteBg();
  if (clothSprite_) {
    clothSprite_->SetImage(set_.clothImage.Get());
    clothSprite_->SetPosition(set_.clothRect.x0, set_.clothRect.y0, 0);
    AddChild(clothSprite_.Get(), 0);
  }
  // Cleared so the next Update hands the frame child its picture from the new set.
  shownFrame_ = nullptr;
  // Back to 0 so the schedule starts again from its first pause.
  blinkClock_.Set(0, 0);
  if (set_.option == "eye") BuildSchedule();
  return S_OK;
}

void KivoStxSprite::BuildSchedule() {
  RandomSource r = random_ ? random_ : RandomSource([](std::int32_t n) { return BlinkRandom().Below(n); });
  // One blink, a double blink, then two single blinks.
  schedule_ = {
      {0, 2000 + r(3000)}, {1, 50}, {2, 120}, {0, 5000 + r(2000)}, {2, 120}, {1, 50}, {2, 120},
      {0, 2000 + r(2000)}, {1, 50}, {2, 120}, {0, 4000 + r(2000)}, {1, 50}, {2, 120},
  };
  // The cycle length in ms: with every r(n) at 0 it is 13800.
  total_ = 0;
  for (const BlinkStep& s : schedule_) total_ += s.duration;
}

std::int32_t KivoStxSprite::CurrentFrameIndex() {
  if (schedule_.empty() || total_ <= 0) return 0;
  // Wraps the clock into one cycle: at 15000 ms with total 13800, t = 1200, inside the first
  // pause, so frame 0.
  std::int32_t t = blinkClock_.Get() % total_;
  if (t < 0) t += total_;
  for (const BlinkStep& s : schedule_) {
    if (t < s.duration) return s.frame;
    t -= s.duration;
  }
  return 0;  // the end mark
}

HRESULT KivoStxSprite::Update() {
  const auto frames = static_cast<std::int32_t>(set_.frames.size());
  // With fewer than two frames the face is already drawn into the costume, so no frame child is
  // needed.
  if (frames < 2) {
    if (frameSprite_) {
      if (frameSprite_->HasParent()) frameSprite_->Detach();
      frameSprite_.Release();
      shownFrame_ = nullptr;
    }
    return S_OK;
  }
  if (!frameSprite_) {
    frameSprite_ = CreateSpriteBg();
    if (!frameSprite_) return S_OK;
    AddChild(frameSprite_.Get(), 1);
    shownFrame_ = nullptr;
  }
  // The modulo keeps the schedule's frame 2 in range for a two-frame face: 2 % 2 = 0.
  const StxLayer& frame = set_.frames[static_cast<std::size_t>(CurrentFrameIndex() % frames)];
  if (frame.image.Get() != shownFrame_) {
    frameSprite_->SetImage(frame.image.Get());
    shownFrame_ = frame.image.Get();
  }
  frameSprite_->SetPosition(frame.rect.x0, frame.rect.y0, 0);
  return S_OK;
}
