#pragma once
// Sprite matrices: 16 floats, row-major, points as row vectors (p' = p x M, translation in the
// last row, divided by the fourth component). KivoSpriteMatrix describes a transform by its
// parameters and composes it into a sprite's matrix about the sprite's pivot.
#include <cstdint>
#include <string>

#include "engine/interfaces/sprite.h"
#include "engine/runtime/object/kivo_object.h"

// dst = a x b; dst may be a or b.
void MultiplyMatrix4(float* dst, const float* a, const float* b);
// out = (p, 1) x m with the perspective divide; out may be p.
void TransformPoint(float* out, const float* m, const float* p);
// out = inverse of m by LU decomposition with scaled partial pivoting; a zero pivot is replaced
// by 1e-20, so a singular matrix gives huge values rather than a failure.
void InvertMatrix4(float* out, const float* m);

void MatrixIdentity(float* m);
void MatrixTranslation(float* m, float x, float y, float z);

class KivoSpriteMatrix : public KivoObject {
 public:
  KivoSpriteMatrix();
  ~KivoSpriteMatrix() override = default;

  void SetScale(float sx, float sy) {
    scaleX = sx;
    scaleY = sy;
  }
  // Builds the matrix field and hands it to the sprite's SetMatrix.
  HRESULT Compose(IKSprite* sprite);

  float angle1 = 0, angle2 = 0, angle3 = 0;
  float scaleX = 1.0f, scaleY = 1.0f;
  float postScaleX = 1.0f, postScaleY = 1.0f;
  float skewX = 0, skewY = 0;
  std::int32_t perspective = 0;  // 0 none, 1 about the sprite, 2 about the screen centre
  std::string axisOrder;         // up to three of x, y, z
  float matrix[16];
};
