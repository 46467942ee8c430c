/*
 * Checks the 4x4 matrix type with exact layout checks, hand-worked points and seeded random
 * matrices. Whole matrices are compared within a tolerance by matNear and vectors by vecNear,
 * while EXPECT_EQ marks results that must match exactly. randomTrs supplies the poses for one of
 * the inverse tests. The tests share no state: each builds its own matrices and seeds its own
 * generator, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math_test_util.hpp"

namespace eng {
namespace {

using test::vecNear;

::testing::AssertionResult matNear(const Mat4& a, const Mat4& b, float tol) {
  for (int i = 0; i < 16; ++i) {
    // Written as a negated <= because any comparison with NaN is false: a NaN element is then
    // reported as a mismatch instead of slipping through.
    if (!(std::fabs(a.m[i] - b.m[i]) <= tol)) {
      // Undoes the column-major index, so i = 13 is reported as row 1, col 3.
      return ::testing::AssertionFailure()
             << "element (row " << i % 4 << ", col " << i / 4 << "): " << a.m[i] << " vs " << b.m[i] << ", tol " << tol;
    }
  }
  return ::testing::AssertionSuccess();
}

// Builds an invertible pose: each scale factor is at least 0.2, so the determinant stays near or
// above 0.2 * 0.2 * 0.2 = 0.008, clear of the singular case.
Mat4 randomTrs(Random& rng) {
  // Braced initialisers are evaluated left to right, so a given seed yields the same pose with
  // every compiler.
  const Vec3 t{rng.uniform(-100, 100), rng.uniform(-100, 100), rng.uniform(-100, 100)};
  const Vec3 s{rng.uniform(0.2f, 5), rng.uniform(0.2f, 5), rng.uniform(0.2f, 5)};
  return Mat4::trs(t, rng.rotationUniform(), s);
}

TEST(MathMat4, LayoutIsColumnMajor) {
  const Mat4 t = Mat4::translate({1, 2, 3});
  // Element (row, col) lives at m[col * 4 + row], which puts the translation in column 3 at
  // indices 12 to 14.
  EXPECT_EQ(t.m[12], 1.0f);
  EXPECT_EQ(t.m[13], 2.0f);
  EXPECT_EQ(t.m[14], 3.0f);
  EXPECT_EQ(t.at(0, 3), 1.0f);
  EXPECT_EQ(t.at(2, 3), 3.0f);
  EXPECT_EQ(t.getColumn(3), (Vec4{1, 2, 3, 1}));
  EXPECT_EQ(t.getRow(0), (Vec4{1, 0, 0, 1}));
  EXPECT_EQ(t.getPosition(), (Vec3{1, 2, 3}));
  Mat4 m;
  EXPECT_EQ(m, Mat4::identity());
  m.setColumn(1, {5, 6, 7, 8});
  EXPECT_EQ(m.m[4], 5.0f);
  EXPECT_EQ(m.at(3, 1), 8.0f);
  EXPECT_EQ(m.transposed().at(1, 3), 8.0f);
  EXPECT_EQ(m.transposed().transposed(), m);
}

TEST(MathMat4, TrsAndTransforms) {
  const Vec3 t{1, -2, 3};
  const Quat r = Quat::euler(20, 30, 40);
  const Vec3 s{2, 3, 0.5f};
  const Mat4 m = Mat4::trs(t, r, s);
  // Scale acts first, then rotation, then translation; swapping factors gives another matrix
  // because the scale is not uniform.
  EXPECT_TRUE(matNear(m, Mat4::translate(t) * Mat4::rotate(r) * Mat4::scale(s), 1e-6f));
  const Vec3 p{0.5f, 1.5f, -2};
  EXPECT_TRUE(vecNear(m.multiplyPoint3x4(p), t + r * Vec3::scale(s, p), 1e-5f));
  EXPECT_TRUE(vecNear(m.multiplyPoint(p), t + r * Vec3::scale(s, p), 1e-5f));
  // A vector is a direction, so the expected value leaves out t.
  EXPECT_TRUE(vecNear(m.multiplyVector(p), r * Vec3::scale(s, p), 1e-5f));
  const Vec4 h = m * Vec4(p, 1.0f);
  EXPECT_TRUE(vecNear(h.xyz(), m.multiplyPoint3x4(p), 1e-6f));
  // Rotation matrices follow the quaternion convention.
  EXPECT_TRUE(vecNear(Mat4::rotate(Quat::euler(0, 90, 0)).multiplyVector(Vec3::forward()), Vec3::right(), 1e-6f));
  // (A * B) applies B first.
  const Mat4 a = Mat4::translate({10, 0, 0}), b = Mat4::scale({2, 2, 2});
  // (1, 1, 1) is doubled to (2, 2, 2) and then moved to (12, 2, 2); the opposite order would give
  // (22, 2, 2).
  EXPECT_TRUE(vecNear((a * b).multiplyPoint3x4({1, 1, 1}), {12, 2, 2}, 1e-6f));
}

TEST(MathMat4, InverseOfRandomTrs) {
  Random rng(42);
  for (int i = 0; i < 500; ++i) {
    const Mat4 m = randomTrs(rng);
    // Starts false so that the assertion passes only if inverse() sets it.
    bool ok = false;
    const Mat4 inv = m.inverse(&ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(matNear(inv * m, Mat4::identity(), 2e-4f)) << "case " << i;
    ASSERT_TRUE(matNear(m * inv, Mat4::identity(), 2e-4f)) << "case " << i;
  }
}

TEST(MathMat4, InverseOfGeneralMatrices) {
  Random rng(7);
  for (int i = 0; i < 200; ++i) {
    Mat4 m;
    for (float& v : m.m) v = rng.uniform(-2, 2);
    // Diagonal entries end up between 3 and 7 while the others stay within +-2.
    for (int d = 0; d < 4; ++d) m.at(d, d) += 5.0f;  // keep it well conditioned
    bool ok = false;
    const Mat4 inv = m.inverse(&ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(matNear(inv * m, Mat4::identity(), 1e-5f)) << "case " << i;
  }
  // The perspective matrix inverts too (unprojection).
  const Mat4 p = Mat4::perspective(60, 1.5f, 0.1f, 1000);
  EXPECT_TRUE(matNear(p.inverse() * p, Mat4::identity(), 1e-4f));
}

TEST(MathMat4, SingularInverseGivesIdentity) {
  // Starts true, and is set back to true before the next call, so each check proves that inverse()
  // cleared it.
  bool ok = true;
  EXPECT_EQ(Mat4::zero().inverse(&ok), Mat4::identity());
  EXPECT_FALSE(ok);
  ok = true;
  // The zero y scale wipes out column 1 whatever the rotation, so the determinant can be expected
  // to be exactly 0.
  const Mat4 flat = Mat4::trs({1, 2, 3}, Quat::euler(10, 20, 30), {1, 0, 1});
  EXPECT_EQ(flat.inverse(&ok), Mat4::identity());
  EXPECT_FALSE(ok);
  EXPECT_EQ(flat.determinant(), 0.0f);
  EXPECT_EQ(Mat4::zero().inverse(), Mat4::identity());  // ok pointer optional
  EXPECT_NEAR(Mat4::scale({2, 3, 4}).determinant(), 24.0f, 1e-5f);
}

TEST(MathMat4, PerspectiveMapsNearAndFarLookingAlongPlusZ) {
  const float fov = 60, aspect = 16.0f / 9.0f, n = 0.5f, f = 2000;
  const Mat4 p = Mat4::perspective(fov, aspect, n, f);
  // Camera looks along +z: near -> -1, far -> +1 in NDC z.
  EXPECT_NEAR(p.multiplyPoint({0, 0, n}).z, -1.0f, 1e-5f);
  EXPECT_NEAR(p.multiplyPoint({0, 0, f}).z, 1.0f, 1e-4f);
  const float mid = p.multiplyPoint({0, 0, 10}).z;
  EXPECT_GT(mid, -1.0f);
  EXPECT_LT(mid, 1.0f);
  // w = +z, so points in front have positive w.
  EXPECT_NEAR((p * Vec4(0, 0, 10, 1)).w, 10.0f, 1e-5f);
  // The frustum edges land on the NDC edges; x right and y up keep their signs.
  const float z = 10.0f, halfH = std::tan(fov * 0.5f * kDeg2Rad) * z;
  // fov is the full vertical angle: halfH is tan(30 degrees) * 10, about 5.77, the top edge at
  // that depth.
  EXPECT_NEAR(p.multiplyPoint({0, halfH, z}).y, 1.0f, 1e-5f);
  EXPECT_NEAR(p.multiplyPoint({0, -halfH, z}).y, -1.0f, 1e-5f);
  // The horizontal extent is the vertical one times the aspect, about 10.26 here.
  EXPECT_NEAR(p.multiplyPoint({halfH * aspect, 0, z}).x, 1.0f, 1e-5f);
  EXPECT_NEAR(p.multiplyPoint({-halfH * aspect, 0, z}).x, -1.0f, 1e-5f);
  // Depth increases with distance.
  EXPECT_LT(p.multiplyPoint({0, 0, 5}).z, p.multiplyPoint({0, 0, 50}).z);
}

TEST(MathMat4, OrthoMapsTheBoxToNdc) {
  const Mat4 o = Mat4::ortho(-4, 4, -3, 3, 1, 101);
  EXPECT_TRUE(vecNear(o.multiplyPoint({-4, -3, 1}), {-1, -1, -1}, 1e-6f));
  EXPECT_TRUE(vecNear(o.multiplyPoint({4, 3, 101}), {1, 1, 1}, 1e-6f));
  // The box centre, with z = (1 + 101) / 2 = 51, maps to the origin.
  EXPECT_TRUE(vecNear(o.multiplyPoint({0, 0, 51}), {0, 0, 0}, 1e-6f));
  // This box is not centred on the origin, so the x and y offsets of the matrix are tested too.
  const Mat4 off = Mat4::ortho(0, 800, 0, 600, -1, 1);
  EXPECT_TRUE(vecNear(off.multiplyPoint({800, 600, 1}), {1, 1, 1}, 1e-6f));
  EXPECT_TRUE(vecNear(off.multiplyPoint({0, 0, -1}), {-1, -1, -1}, 1e-6f));
}

TEST(MathMat4, CameraViewIsInverseOfWorldPose) {
  // A camera at (0, 10, -20) yawed 90 degrees looks along +x; a point 50 m ahead of it lands at
  // the screen centre and within the depth range.
  const Vec3 eye{0, 10, -20};
  const Quat rot = Quat::euler(0, 90, 0);
  const Mat4 view = Mat4::trs(eye, rot, Vec3::one()).inverse();
  const Mat4 proj = Mat4::perspective(60, 1.0f, 0.1f, 1000);
  // Yawed forward is +x, so the target is (50, 10, -20).
  const Vec3 target = eye + rot * Vec3::forward() * 50.0f;
  EXPECT_TRUE(vecNear(view.multiplyPoint3x4(target), {0, 0, 50}, 1e-4f));
  // The view matrix applies first, taking the world point into camera space before projection.
  const Vec3 ndc = (proj * view).multiplyPoint(target);
  EXPECT_NEAR(ndc.x, 0.0f, 1e-5f);
  EXPECT_NEAR(ndc.y, 0.0f, 1e-5f);
  EXPECT_GT(ndc.z, -1.0f);
  EXPECT_LT(ndc.z, 1.0f);
  // A point to the camera's right appears on the right of the screen.
  EXPECT_GT((proj * view).multiplyPoint(target + rot * Vec3::right() * 5.0f).x, 0.0f);
}

}  // namespace
}  // namespace eng
