/*
 * Checks boxes, rays and rectangles mostly against values worked out by hand, with exact
 * comparison where the arithmetic allows it and a tolerance where rotations or square roots come
 * in. Transformed boxes are also compared with a slower reference built from their eight corners.
 * Boxes and rectangles treat their edges differently: a box includes its faces and counts touching
 * as intersecting, while a rectangle leaves out its maximum edges and doesn't count touching as
 * overlap.
 */
#include <gtest/gtest.h>

#include <vector>

#include "math_test_util.hpp"

namespace eng {
namespace {

using test::vecNear;

TEST(MathBounds, Basics) {
  // The braces take the centre and the half sizes, so x runs from 1 - 1 = 0 to 1 + 1 = 2.
  // fromCenterSize takes full sizes instead, hence the 2s there.
  Bounds b{{1, 2, 3}, {1, 1, 1}};
  EXPECT_EQ(b.min(), (Vec3{0, 1, 2}));
  EXPECT_EQ(b.max(), (Vec3{2, 3, 4}));
  EXPECT_EQ(b.size(), (Vec3{2, 2, 2}));
  EXPECT_EQ(Bounds::fromCenterSize({1, 2, 3}, {2, 2, 2}), b);
  EXPECT_EQ(Bounds::fromMinMax({0, 1, 2}, {2, 3, 4}), b);
  EXPECT_TRUE(b.contains({1, 2, 3}));
  EXPECT_TRUE(b.contains({0, 1, 2}));  // faces inclusive
  EXPECT_TRUE(b.contains({2, 3, 4}));
  EXPECT_FALSE(b.contains({2.01f, 3, 4}));
  b.encapsulate(Vec3{5, 2, 3});
  EXPECT_EQ(b.max().x, 5.0f);
  EXPECT_EQ(b.min().x, 0.0f);
  // This box reaches down to -0.5 on each axis, below the old minimum of (0, 1, 2), so all three
  // minimums move.
  b.encapsulate(Bounds{{0, 0, 0}, {0.5f, 0.5f, 0.5f}});
  EXPECT_EQ(b.min(), (Vec3{-0.5f, -0.5f, -0.5f}));
  b.setMinMax({0, 0, 0}, {2, 2, 2});
  // The amount is added to the full size, half on each side: the minimum goes from 0 to -0.5 and
  // the size from 2 to 3.
  b.expand(1.0f);
  EXPECT_EQ(b.min(), (Vec3{-0.5f, -0.5f, -0.5f}));
  EXPECT_EQ(b.size(), (Vec3{3, 3, 3}));
  const Bounds c{{0, 0, 0}, {1, 1, 1}};
  EXPECT_TRUE(c.intersects({{1.5f, 0, 0}, {0.5f, 0.5f, 0.5f}}));  // touching counts
  EXPECT_FALSE(c.intersects({{1.6f, 0, 0}, {0.5f, 0.5f, 0.5f}}));
  // Each axis is clamped on its own: 5 becomes 1, 0.5 stays and -3 becomes -1. A point inside is
  // therefore its own closest point.
  EXPECT_EQ(c.closestPoint({5, 0.5f, -3}), (Vec3{1, 0.5f, -1}));
  EXPECT_EQ(c.closestPoint({0.2f, 0.3f, 0.4f}), (Vec3{0.2f, 0.3f, 0.4f}));
  EXPECT_FLOAT_EQ(c.sqrDistance({3, 0, 0}), 4.0f);
  // One unit outside on x and one on y: 1 + 1 = 2.
  EXPECT_FLOAT_EQ(c.sqrDistance({2, 2, 0}), 2.0f);
  EXPECT_EQ(c.sqrDistance({0.5f, 0, 0}), 0.0f);
}

TEST(MathBounds, FromPoints) {
  const std::vector<Vec3> pts = {{1, 2, 3}, {-1, 5, 0}, {0, 0, 7}};
  const Bounds b = Bounds::fromPoints(pts);
  EXPECT_EQ(b.min(), (Vec3{-1, 0, 0}));
  EXPECT_EQ(b.max(), (Vec3{1, 5, 7}));
  // No points give the default box, and a single point gives a box of zero size around it.
  EXPECT_EQ(Bounds::fromPoints({}), Bounds{});
  const Vec3 one[] = {{4, 4, 4}};
  EXPECT_EQ(Bounds::fromPoints(one), (Bounds{{4, 4, 4}, {0, 0, 0}}));
}

TEST(MathBounds, TransformedMatchesCorners) {
  const Bounds b{{1, 0, -2}, {1, 2, 0.5f}};
  // The fixed seed repeats the same transforms on each run.
  Random rng(3);
  for (int i = 0; i < 100; ++i) {
    const Mat4 m = Mat4::trs({rng.uniform(-10, 10), rng.uniform(-10, 10), rng.uniform(-10, 10)}, rng.rotationUniform(),
                             {rng.uniform(0.1f, 3), rng.uniform(0.1f, 3), rng.uniform(0.1f, 3)});
    std::vector<Vec3> corners;
    for (int c = 0; c < 8; ++c) {
      // The three bits of c choose the minimum or maximum per axis, so 5 (binary 101) is maximum
      // x, minimum y, maximum z.
      const Vec3 local{c & 1 ? b.max().x : b.min().x, c & 2 ? b.max().y : b.min().y, c & 4 ? b.max().z : b.min().z};
      corners.push_back(m.multiplyPoint3x4(local));
    }
    const Bounds expected = Bounds::fromPoints(corners);
    // Must be the tightest box around the turned corners; one that is merely large enough fails.
    const Bounds got = b.transformed(m);
    ASSERT_TRUE(vecNear(got.min(), expected.min(), 1e-4f));
    ASSERT_TRUE(vecNear(got.max(), expected.max(), 1e-4f));
  }
  // A quarter turn about y swaps x and z extents.
  const Bounds r = Bounds{{0, 0, 0}, {1, 2, 3}}.transformed(Mat4::rotate(Quat::euler(0, 90, 0)));
  EXPECT_TRUE(vecNear(r.extents, {3, 2, 1}, 1e-5f));
  // 45 degrees: the square's diagonal.
  const Bounds d = Bounds{{0, 0, 0}, {1, 1, 1}}.transformed(Mat4::rotate(Quat::euler(0, 45, 0)));
  EXPECT_TRUE(vecNear(d.extents, {std::sqrt(2.0f), 1, std::sqrt(2.0f)}, 1e-5f));
}

TEST(MathBounds, IntersectRay) {
  const Bounds b{{0, 0, 10}, {1, 1, 1}};
  // Starts at a value no hit can give, so a distance that was never written shows up.
  float dist = -1;
  // Straight at the near face.
  EXPECT_TRUE(b.intersectRay(Ray({0, 0, 0}, {0, 0, 1}), &dist));
  EXPECT_NEAR(dist, 9.0f, 1e-5f);
  // Direction is normalised by the ray, so the distance is in metres.
  EXPECT_TRUE(b.intersectRay(Ray({0, 0, 0}, {0, 0, 7}), &dist));
  EXPECT_NEAR(dist, 9.0f, 1e-5f);
  // Diagonal hit.
  EXPECT_TRUE(b.intersectRay(Ray({-5, 0, 5}, {1, 0, 1}), &dist));
  // The ray reaches x = -1 and z = 9 together after 4 units along each axis, so it meets the box
  // exactly on an edge, at a length of 4 * sqrt(2).
  EXPECT_NEAR(dist, 4.0f * std::sqrt(2.0f), 1e-4f);
  // From inside: distance 0.
  dist = -1;
  EXPECT_TRUE(b.intersectRay(Ray({0.5f, 0, 10}, {1, 1, 0}), &dist));
  EXPECT_EQ(dist, 0.0f);
  // Pointing away.
  EXPECT_FALSE(b.intersectRay(Ray({0, 0, 0}, {0, 0, -1}), &dist));
  // Parallel to the x faces but outside the slab: miss; inside the slab: hit.
  EXPECT_FALSE(b.intersectRay(Ray({2, 0, 0}, {0, 0, 1})));
  EXPECT_FALSE(b.intersectRay(Ray({0, -1.5f, 0}, {0, 0, 1})));
  EXPECT_TRUE(b.intersectRay(Ray({0.99f, 0.99f, 0}, {0, 0, 1}), &dist));
  EXPECT_NEAR(dist, 9.0f, 1e-5f);
  // Passing beside the box.
  EXPECT_FALSE(b.intersectRay(Ray({0, 0, 0}, {1, 0, 1})));
  // Box behind a ray that starts past it.
  EXPECT_FALSE(b.intersectRay(Ray({0, 0, 20}, {0, 0, 1})));
  // No distance pointer needed.
  EXPECT_TRUE(b.intersectRay(Ray({0, 0, 0}, {0, 0, 1})));
}

TEST(MathRay, NormalisesAndPoints) {
  const Ray r({1, 2, 3}, {0, 0, 10});
  EXPECT_EQ(r.direction, Vec3::forward());
  EXPECT_EQ(r.point(2), (Vec3{1, 2, 5}));
  // A zero direction has no length to divide by, and stays zero instead of turning into NaN.
  const Ray z({0, 0, 0}, Vec3::zero());
  EXPECT_EQ(z.direction, Vec3::zero());
  EXPECT_EQ(Ray{}.direction, Vec3::forward());
}

TEST(MathRect, Basics) {
  // The fields are x, y, width and height, so xMax is 10 + 30 = 40 and yMax is 20 + 40 = 60.
  const Rect r{10, 20, 30, 40};
  EXPECT_EQ(r.xMin(), 10.0f);
  EXPECT_EQ(r.xMax(), 40.0f);
  EXPECT_EQ(r.yMin(), 20.0f);
  EXPECT_EQ(r.yMax(), 60.0f);
  EXPECT_EQ(r.center(), (Vec2{25, 40}));
  EXPECT_EQ(r.size(), (Vec2{30, 40}));
  EXPECT_EQ(r.min(), (Vec2{10, 20}));
  EXPECT_EQ(r.max(), (Vec2{40, 60}));
  EXPECT_EQ(Rect::fromMinMax(10, 20, 40, 60), r);
  EXPECT_EQ(Rect::fromMinMax(Vec2{10, 20}, Vec2{40, 60}), r);
  // Min inclusive, max exclusive.
  EXPECT_TRUE(r.contains({10, 20}));
  EXPECT_TRUE(r.contains({39.99f, 59.99f}));
  EXPECT_FALSE(r.contains({40, 30}));
  EXPECT_FALSE(r.contains({20, 60}));
  EXPECT_FALSE(r.contains({9.99f, 30}));
  // Spans 35 to 45 and 55 to 65, so the two share a 5 by 5 corner.
  EXPECT_TRUE(r.overlaps({35, 55, 10, 10}));
  EXPECT_FALSE(r.overlaps({40, 20, 10, 10}));  // only touching
  EXPECT_TRUE(r.overlaps({0, 0, 100, 100}));   // containing
}

}  // namespace
}  // namespace eng
