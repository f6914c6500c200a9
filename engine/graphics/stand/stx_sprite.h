#pragma once
// KivoStxSprite: a standing character. A costume child (priority 0) shows the composed costume,
// with a one-layer face already in it; a face with two or more frames gets a frame child
// (priority 1) that shows one frame at a time. When the face's first layer carries the option
// "eye", the frames follow a blink schedule of random pauses, restarted by every STX_SetStand.
// Layer rectangles are screen coordinates: the owner puts the sprite back at (0, 0, 0) after
// SetStxFile.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/graphics/core/sprite.h"
#include "engine/graphics/stand/stx_file.h"
#include "engine/graphics/stand/stx_layer_set.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "engine/runtime/services/counter.h"
#include "engine/runtime/services/random.h"

struct BlinkStep {
  std::int32_t frame;
  std::int32_t duration;  // ms
};

class KivoStxSprite : public KivoSprite {
 public:
  // r(n): a whole number from 0 to n - 1.
  using RandomSource = std::function<std::int32_t(std::int32_t)>;

  KivoStxSprite();
  ~KivoStxSprite() override;

  // Holds the file and takes its rectangle as position and size. E_FAIL for null.
  virtual HRESULT SetStxFile(KivoStxFile* file);
  // Composes the costume and face and shows them; a failed composition keeps the previous set.
  // The blink clock restarts; an "eye" face gets a new schedule, any other keeps the old one.
  // Nothing without a file. Answers 0.
  virtual HRESULT STX_SetStand(const char* cloth, std::int32_t face, std::int32_t unused);

  // The frame update.
  HRESULT Update() override;

  // Where the blink pauses come from; empty restores the shared blink generator (seeded from the
  // clock on first use).
  void SetRandomSource(RandomSource source) { random_ = std::move(source); }
  static KivoRandom& BlinkRandom();

  const StxLayerSet& Set() const { return set_; }
  const std::vector<BlinkStep>& Schedule() const { return schedule_; }
  std::int32_t Total() const { return total_; }
  IKSpriteBg* ClothSprite() { return clothSprite_.Get(); }  // lent; null before STX_SetStand
  IKSpriteBg* FrameSprite() { return frameSprite_.Get(); }  // lent; null unless frames show
  // The frame the schedule selects now (0 without a schedule).
  std::int32_t CurrentFrameIndex();

 private:
  void BuildSchedule();

  ref_ptr<IKSpriteBg> clothSprite_;
  ref_ptr<IKSpriteBg> frameSprite_;
  std::vector<BlinkStep> schedule_;
  std::int32_t total_ = 0;
  KivoTimeCounter blinkClock_;
  StxLayerSet set_;
  ref_ptr<KivoStxFile> file_;
  RandomSource random_;
  IKBg* shownFrame_ = nullptr;  // the picture the frame child was last given; compared only
};
