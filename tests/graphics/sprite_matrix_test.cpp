// Matrix products, point transforms, the inverse and composing a KivoSpriteMatrix.
#include <cmath>

#include "engine/graphics/core/sprite_matrix.h"
#include "tests/graphics/sprite_fixture.h"

namespace {

using M = std::vector<float>;

// Copies the 16 floats of a matrix into a vector so EXPECT_EQ compares and prints whole matrices
// exactly.
M Of(const float* m) { return M(m, m + 16); }

// Compares element by element within 1e-4, for results that pass through sin, cos or division.
void ExpectNear(const float* a, const float* b) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-4f) << "element " << i;
}

// Builds a rotation by t about x for 'x', and about z for any other letter, in the row-vector
// layout TransformPoint uses.
void Rot(float* m, char axis, float t) {
  const float c = std::cos(t), s = std::sin(t);
  MatrixIdentity(m);
  if (axis == 'x') {
    m[5] = c; m[6] = s; m[9] = -s; m[10] = c;
  } else {
    m[0] = c; m[1] = s; m[4] = -s; m[5] = c;
  }
}

class SpriteMatrixTest : public EngineTest {};

TEST_F(SpriteMatrixTest, ProductPointAndInverse) {
  // The 0.01 in a[3] gives the matrix a perspective term, so the inverse and the point transform
  // both exercise the w divide.
  const float a[16] = {1, 2, 0, 0.01f, 0, 1, 3, 0, 4, 0, 1, 0, 5, 6, 7, 1};
  float b[16], inv[16], prod[16], id[16];
  MatrixIdentity(id);
  InvertMatrix4(inv, a);
  MultiplyMatrix4(prod, a, inv);
  ExpectNear(prod, id);
  std::copy(a, a + 16, b);
  MultiplyMatrix4(b, b, id);  // in place
  EXPECT_EQ(Of(b), Of(a));

  const float p[3] = {1, 2, 3};
  float out[3];
  TransformPoint(out, a, p);
  // Points are row vectors (x, y, z, 1): here w = 1 * 0.01 + 2 * 0 + 3 * 0 + 1 = 1.01, and each
  // coordinate is divided by it.
  const float w = 1 * a[3] + 2 * a[7] + 3 * a[11] + a[15];
  EXPECT_FLOAT_EQ(out[0], (1 * a[0] + 2 * a[4] + 3 * a[8] + a[12]) / w);
  EXPECT_FLOAT_EQ(out[1], (1 * a[1] + 2 * a[5] + 3 * a[9] + a[13]) / w);
  EXPECT_FLOAT_EQ(out[2], (1 * a[2] + 2 * a[6] + 3 * a[10] + a[14]) / w);

  const float singular[16] = {};  // zero pivots become 1e-20: finite, no trap
  InvertMatrix4(inv, singular);
  for (float v : inv) EXPECT_FALSE(std::isnan(v));
}

TEST_F(SpriteMatrixTest, ComposeScalesAboutThePivot) {
  auto sprite = MakeSprite();
  sprite->SetSize(100, 50);
  KivoSpriteMatrix plain;
  plain.Compose(sprite.Get());
  float id[16];
  MatrixIdentity(id);
  ASSERT_NE(sprite->GetMatrix(), nullptr);
  EXPECT_EQ(Of(sprite->GetMatrix()), Of(id));

  KivoSpriteMatrix zoom;
  zoom.SetScale(2, 2);
  zoom.Compose(sprite.Get());
  // Scaling by 2 about the default pivot at the centre (50, 25) of the 100 x 50 sprite: x' = 2x -
  // 50 and y' = 2y - 25, hence -50 and -25.
  EXPECT_EQ(Of(sprite->GetMatrix()), (M{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -50, -25, 0, 1}));
  sprite->SetAnchorFlags(0x11);
  // With these anchor flags the translation vanishes, so the pivot is at the origin.
  zoom.Compose(sprite.Get());
  EXPECT_EQ(Of(sprite->GetMatrix()), (M{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

TEST_F(SpriteMatrixTest, AxisOrderAndPerspective) {
  auto sprite = MakeSprite();
  sprite->SetAnchorFlags(0x11);  // pivot at the origin: the rotation alone
  KivoSpriteMatrix m;
  // Each letter takes the angle in its place: z with angle1 = 0.5 and x with angle2 = 0.25,
  // composed in the same order as MultiplyMatrix4(rz, rx).
  m.axisOrder = "zx";
  m.angle1 = 0.5f;
  m.angle2 = 0.25f;
  m.angle3 = 1.0f;  // ignored: only two letters
  m.Compose(sprite.Get());
  float rz[16], rx[16], want[16];
  Rot(rz, 'z', 0.5f);
  Rot(rx, 'x', 0.25f);
  MultiplyMatrix4(want, rz, rx);
  ExpectNear(sprite->GetMatrix(), want);

  KivoSpriteMatrix p;
  // With perspective 1, a point at depth 1000 comes out at half its x and y: 100 and 60 become 50
  // and 30.
  p.perspective = 1;
  p.Compose(sprite.Get());
  const float pt[3] = {100, 60, 1000};
  float out[3];
  TransformPoint(out, sprite->GetMatrix(), pt);
  EXPECT_FLOAT_EQ(out[0], 50);
  EXPECT_FLOAT_EQ(out[1], 30);

  // About the screen centre: a sprite at the centre keeps its x and y at any depth.
  sprite->SetPosition(400, 300, 500);
  KivoSpriteMatrix c;
  c.perspective = 2;
  c.Compose(sprite.Get());
  const float origin[3] = {0, 0, 0};
  float placed[16], t[16];
  MatrixTranslation(t, 400, 300, 500);
  // The composed matrix followed by a translation to the sprite's position carries its local
  // origin onto the screen.
  MultiplyMatrix4(placed, sprite->GetMatrix(), t);
  TransformPoint(out, placed, origin);
  EXPECT_NEAR(out[0], 400, 1e-3);
  EXPECT_NEAR(out[1], 300, 1e-3);
}

}  // namespace
