#pragma once
// KivoImageEffector: dresses any image with an outline (the alpha widened by summing), a drop
// shadow and a recolouring, through the blend forms the glyph composition uses.
#include "engine/interfaces/font.h"
#include "engine/runtime/object/ref_count.h"

class KivoImageEffector final : public KivoRefObject<IKImageEffector> {
 public:
  HRESULT Apply(const ImageEffectParam* param, IKBg* source, IKBg** out) override;
};
