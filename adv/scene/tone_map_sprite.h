#pragma once
// ToneMapSprite: the "#sep" overlay. It draws nothing of its own: it recolours what lies under
// it, every pixel of the target becoming entry (R + G + B) / 3 of a 256-colour table (0x00RRGGBB).
// It ignores its own opacity and any matrix (a matrix, its own or inherited, means it draws
// nothing: SetMatrix is ignored). Main thread only.
#include <array>
#include <cstdint>

#include "engine/graphics/core/sprite.h"
#include "engine/interfaces/bg.h"

class ToneMapSprite : public KivoSprite {
 public:
  // The table of picture (null: a grey ramp).
  explicit ToneMapSprite(IKBg* picture = nullptr);
  ~ToneMapSprite() override;

  // Grey ramp, then the picture's first width * height pixels (at most 256, row by row, top byte
  // dropped) replace the first entries. Marks the table changed. Answers 0.
  virtual HRESULT SetToneTable(IKBg* picture);

  HRESULT SetMatrix(const float*) override { return S_OK; }
  bool UpdateDrawState(const SpriteDrawState* parent, IKDrawTarget* target) override;
  HRESULT Draw(IKBg* image, const SpriteDrawState* state, const KivoRect* rect) override;

  const std::array<std::uint32_t, 256>& Table() const { return table_; }

 private:
  std::array<std::uint32_t, 256> table_{};
  // The table by R + G + B, so that the remap needs no division per pixel.
  std::array<std::uint32_t, 766> bySum_{};
  bool tableChanged_ = false;
};
