/*
 * Implements the 4x4 row-vector matrix helpers and KivoSpriteMatrix::Compose. Compose multiplies
 * the transform pieces left to right. Because p' = p x M, the leftmost piece acts first: scale,
 * then skew, then rotation, then post-scale, then the optional perspective. The result is wrapped
 * in a move to and from the sprite's anchor, stored in the matrix field and passed to the sprite's
 * SetMatrix.
 */
#include "engine/graphics/core/sprite_matrix.h"

#include <cmath>
#include <cstring>

namespace {

// The constants the game's transforms were tuned with.
constexpr float kPerspective = 0.001f;
constexpr float kScreenCentreX = 400.0f;
constexpr float kScreenCentreY = 300.0f;

void Scale(float* m, float sx, float sy) {
  MatrixIdentity(m);
  m[0] = sx;
  m[5] = sy;
}

// This is a horizontal shear followed by a vertical shear: x' = x + kx*y and y' = ky*x' + y = ky*x
// + (kx*ky + 1)*y, which is why m[5] is not 1.
void Skew(float* m, float kx, float ky) {
  MatrixIdentity(m);
  m[1] = ky;
  m[4] = kx;
  m[5] = kx * ky + 1.0f;
}

void Rotation(float* m, char axis, float t) {
  MatrixIdentity(m);
  const float c = std::cos(t), s = std::sin(t);
  switch (axis) {
    case 'x': m[5] = c; m[6] = s; m[9] = -s; m[10] = c; break;
    case 'y': m[0] = c; m[2] = -s; m[8] = s; m[10] = c; break;
    default: m[0] = c; m[1] = s; m[4] = -s; m[5] = c; break;  // z
  }
}

// With m[11] set, TransformPoint divides by w = 1 + 0.001*z, so a point at z = 1000 has all three
// coordinates halved.
void Perspective(float* m) {
  MatrixIdentity(m);
  m[11] = kPerspective;
}

bool IsAxis(char c) { return c == 'x' || c == 'y' || c == 'z'; }

}  // namespace

void MatrixIdentity(float* m) {
  std::memset(m, 0, sizeof(float) * 16);
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void MatrixTranslation(float* m, float x, float y, float z) {
  MatrixIdentity(m);
  m[12] = x;
  m[13] = y;
  m[14] = z;
}

// The product goes to a temporary first, so dst may alias a or b without entries being overwritten
// in the middle of a sum.
void MultiplyMatrix4(float* dst, const float* a, const float* b) {
  float t[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      t[r * 4 + c] = a[r * 4] * b[c] + a[r * 4 + 1] * b[4 + c] + a[r * 4 + 2] * b[8 + c] + a[r * 4 + 3] * b[12 + c];
  std::memcpy(dst, t, sizeof t);
}

void TransformPoint(float* out, const float* m, const float* p) {
  // The input is copied to locals before out is written, which lets out be the same array as p.
  const float x = p[0], y = p[1], z = p[2];
  const float w = x * m[3] + y * m[7] + z * m[11] + m[15];
  out[0] = (x * m[0] + y * m[4] + z * m[8] + m[12]) / w;
  out[1] = (x * m[1] + y * m[5] + z * m[9] + m[13]) / w;
  out[2] = (x * m[2] + y * m[6] + z * m[10] + m[14]) / w;
}

void InvertMatrix4(float* out, const float* m) {
  constexpr double kTiny = 1e-20;
  double a[4][4];
  for (int i = 0; i < 16; ++i) a[i / 4][i % 4] = m[i];
  int index[4];
  double scale[4];
  // Each row's scale is 1 over its largest magnitude, or 1 for an all-zero row. Pivots are
  // therefore chosen by their size relative to their own row.
  for (int i = 0; i < 4; ++i) {
    double big = 0;
    for (int j = 0; j < 4; ++j) big = std::fmax(big, std::fabs(a[i][j]));
    scale[i] = big == 0 ? 1.0 : 1.0 / big;
  }
  // Crout's method: upper triangle with unit diagonal in the lower one.
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < j; ++i) {
      double sum = a[i][j];
      for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = -1;
    int imax = j;
    for (int i = j; i < 4; ++i) {
      double sum = a[i][j];
      for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      const double v = scale[i] * std::fabs(sum);
      if (v > big) {
        big = v;
        imax = i;
      }
    }
    // The row moved down keeps its scale with it. index[j] records the exchange so the
    // substitution below can replay it.
    if (imax != j) {
      for (int k = 0; k < 4; ++k) std::swap(a[imax][k], a[j][k]);
      scale[imax] = scale[j];
    }
    index[j] = imax;
    if (a[j][j] == 0) a[j][j] = kTiny;
    for (int i = j + 1; i < 4; ++i) a[i][j] /= a[j][j];
  }
  // Solving A x = e_col for each unit vector gives one column of the inverse. The recorded row
  // exchanges are applied to b as it is substituted.
  for (int col = 0; col < 4; ++col) {
    double b[4] = {0, 0, 0, 0};
    b[col] = 1;
    for (int i = 0; i < 4; ++i) {  // forward substitution with the row exchanges
      const int ip = index[i];
      double sum = b[ip];
      b[ip] = b[i];
      for (int k = 0; k < i; ++k) sum -= a[i][k] * b[k];
      b[i] = sum;
    }
    for (int i = 3; i >= 0; --i) {
      double sum = b[i];
      for (int k = i + 1; k < 4; ++k) sum -= a[i][k] * b[k];
      b[i] = sum / a[i][i];
    }
    for (int r = 0; r < 4; ++r) out[r * 4 + col] = static_cast<float>(b[r]);
  }
}

KivoSpriteMatrix::KivoSpriteMatrix() { MatrixIdentity(matrix); }

HRESULT KivoSpriteMatrix::Compose(IKSprite* sprite) {
  float m[16], f[16];
  MatrixIdentity(m);
  bool touched = false;
  if (scaleX != 1.0f || scaleY != 1.0f) {
    Scale(m, scaleX, scaleY);
    touched = true;
  }
  if (skewX != 0 || skewY != 0) {
    Skew(f, skewX, skewY);
    MultiplyMatrix4(m, m, f);
    touched = true;
  }
  if (angle1 != 0 || angle2 != 0 || angle3 != 0) {
    float r[16];
    if (!axisOrder.empty()) {
      // Angles belong to positions: the first letter turns by angle1 whatever its axis. An order
      // that does not start with an axis letter turns nothing.
      MatrixIdentity(r);
      const float angles[3] = {angle1, angle2, angle3};
      for (std::size_t i = 0; i < 3 && i < axisOrder.size() && IsAxis(axisOrder[i]); ++i) {
        Rotation(f, axisOrder[i], angles[i]);
        MultiplyMatrix4(r, r, f);
      }
    } else {
      // Without an order, z turns by angle3 first, then x by angle1, then y by angle2.
      Rotation(r, 'z', angle3);
      Rotation(f, 'x', angle1);
      MultiplyMatrix4(r, r, f);
      Rotation(f, 'y', angle2);
      MultiplyMatrix4(r, r, f);
    }
    MultiplyMatrix4(m, m, r);
    touched = true;
  }
  if (postScaleX != 1.0f || postScaleY != 1.0f) {
    Scale(f, postScaleX, postScaleY);
    MultiplyMatrix4(m, m, f);
    touched = true;
  }
  // Perspective mode 1 on its own also brings in the pivot. Both the pivot and perspective mode 2
  // are skipped when no sprite is given.
  bool pivot = touched;
  if (perspective == 1) {
    Perspective(f);
    MultiplyMatrix4(m, m, f);
    pivot = true;
  }
  if (pivot && sprite) {
    const float* a = sprite->GetAnchor();
    if (a[0] != 0 || a[1] != 0 || a[2] != 0) {
      MatrixTranslation(f, -a[0], -a[1], -a[2]);
      // m becomes T(-a) x m x T(a). Points are moved so the anchor sits at the origin,
      // transformed, then moved back, so the anchor itself stays in place.
      MultiplyMatrix4(m, f, m);
      MatrixTranslation(f, a[0], a[1], a[2]);
      MultiplyMatrix4(m, m, f);
    }
  }
  if (perspective == 2 && sprite) {
    const float* p = sprite->GetPosition();
    // The perspective is taken about the screen centre. A sprite at (400, 300, 0) gets plain P
    // between two zero translations, while any other position shifts where the perspective is
    // centred.
    MatrixTranslation(f, p[0] - kScreenCentreX, p[1] - kScreenCentreY, p[2]);
    MultiplyMatrix4(m, m, f);
    Perspective(f);
    MultiplyMatrix4(m, m, f);
    MatrixTranslation(f, kScreenCentreX - p[0], kScreenCentreY - p[1], -p[2]);
    MultiplyMatrix4(m, m, f);
  }
  std::memcpy(matrix, m, sizeof matrix);
  if (sprite) sprite->SetMatrix(matrix);
  return S_OK;
}
