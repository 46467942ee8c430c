// House rows: the mesh tables of a row (ends, stretches, mitres, atlas cells), the rows that
// cannot be built, the random proportions, and the row's timeline with its ground shadows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/math/random.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "missions/mission.hpp"
#include "world/house_generator.hpp"
#include "world/lightmap.hpp"

namespace {

::testing::AssertionResult near(eng::Vec3 a, eng::Vec3 b, float tol = 1e-3f) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}
::testing::AssertionResult near(eng::Vec2 a, eng::Vec2 b, float tol = 1e-4f) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

class HouseGenTest : public ::testing::Test {
 protected:
  eng::TestEngine e;

  void SetUp() override {
    Mission::on = false;
    Lightmap::resetStatics();
  }
  void TearDown() override {
    Mission::on = false;
    Lightmap::resetStatics();
  }

  // A row with fixed proportions (W 10, H 10, roofH 3, wall cell 0, roof row 0) through the
  // given local points, created live (its timed task starts at the next start flush).
  HouseGen& row(const std::vector<eng::Vec3>& pts, float roofOffsetZ = 0, bool withFilter = true) {
    eng::SceneObject* o = e.world().createObject("Row");
    o->transform().setPosition({1000, 20, 500});
    if (withFilter) o->addComponent<eng::MeshFilter>();
    o->addComponent<eng::MeshRenderer>();
    auto* h = o->addComponent<HouseGen>();
    h->randomizeOnStart = false;
    h->roofOffsetZ = roofOffsetZ;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      eng::SceneObject* p = e.world().createObject("P" + std::to_string(i));
      p->transform().setParent(&o->transform(), false);
      p->transform().setLocalPosition(pts[i]);
      h->points.emplace_back(p);
    }
    h->wallTex.assign(pts.size(), 0);
    h->roofTex.assign(pts.size(), 0);
    h->roofColor.assign(pts.size(), eng::Color{1, 0.5f, 0.3f, 1});
    return *h;
  }
};

// The two-point rows: counts, ends and the ridge's texture coordinates, gable and hipped.
TEST_F(HouseGenTest, TwoPointRowsGableAndHipped) {
  struct Case {
    float offset;
    float m;  // inset of the ridge texture at each end (m2 = m3 = offset)
  };
  for (const Case c : {Case{0, 0}, Case{3, 3}}) {
    SCOPED_TRACE(c.offset);
    HouseGen& h = row({{0, 0, 0}, {0, 0, 20}}, c.offset);
    ASSERT_TRUE(h.Init());
    ASSERT_EQ(h.vertices.size(), 30U);
    ASSERT_EQ(h.triangles.size(), 42U);
    ASSERT_TRUE(h.mesh);
    EXPECT_EQ(h.mesh->vertexCount(), 30);
    EXPECT_EQ(h.mesh->indices(0).size(), 42U);
    const std::size_t l = 14;
    const float R = 0.6875f;
    // Straight along +z, the back lies to -x; the ridge stands 3 m above the 10 m walls, half
    // the depth back, `offset` inside each end.
    EXPECT_TRUE(near(h.vertices[l + 6], {-5, 13, c.offset}));
    EXPECT_TRUE(near(h.vertices[l + 7], {-5, 13, 20 - c.offset}));
    EXPECT_TRUE(near(h.vertices[4], h.vertices[l + 6]));
    EXPECT_TRUE(near(h.vertices[11], h.vertices[l + 7]));
    EXPECT_TRUE(near(h.vertices[l + 15], {-10, 0, 20}));
    EXPECT_TRUE(near(h.uv[l + 6], {c.m / 20, R + 0.0625f}));
    EXPECT_TRUE(near(h.uv[l + 7], {0.25f * 4 - c.m / 20, R + 0.0625f}));
    // The back eave is never shifted on a two-point row: it starts and ends like the front one.
    EXPECT_TRUE(near(h.uv[l + 10], h.uv[l + 4]));
    EXPECT_TRUE(near(h.uv[l + 11], h.uv[l + 5]));
    const std::vector<int> firstEnd(h.triangles.begin(), h.triangles.begin() + 18);
    EXPECT_EQ(firstEnd, (std::vector<int>{0, 1, 2, 1, 3, 2, 5, 6, 4, 7, 9, 8, 8, 9, 10, 12, 11, 13}));
    EXPECT_EQ(h.triangles[18], 14);
    EXPECT_EQ(h.triangles[41], 14 + 12 + 3);
    if (c.offset == 0) {
      EXPECT_TRUE(near(h.uv[4], {0.125f, 0.671875f}));
      EXPECT_EQ(h.colors[4], (eng::Color{1, 1, 1, 1}));
      EXPECT_EQ(h.colors[5], (eng::Color{1, 1, 1, 1}));
    } else {
      EXPECT_TRUE(near(h.uv[4], {0.165f, R + 0.0625f}));
      EXPECT_TRUE(near(h.uv[5], {0.33f, R}));
      EXPECT_EQ(h.colors[5], (eng::Color{1, 0.5f, 0.3f, 1}));
      // The ridge colour is the roof colour blended to white by its alpha (1 here).
      EXPECT_EQ(h.colors[4], (eng::Color{1, 1, 1, 1}));
    }
    // After the build every marker carries the scale (3, 3, 3).
    for (const auto& p : h.points) EXPECT_EQ(p->transform().localScale(), (eng::Vec3{3, 3, 3}));
    eng::destroy(&h.object());
    e.step();
  }
}

TEST_F(HouseGenTest, RightAngleCornerMitresOnTheBisector) {
  HouseGen& h = row({{0, 0, 0}, {0, 0, 20}, {20, 0, 20}});
  ASSERT_TRUE(h.Init());
  // Stretch 0 runs along +z with its back to -x, stretch 1 along +x with its back to +z; both
  // back walls meet at the corner's mitre point W square behind each stretch.
  const eng::Vec3 backCorner{-10, 0, 30};
  EXPECT_TRUE(near(h.vertices[14 + 15], backCorner));
  EXPECT_TRUE(near(h.vertices[30 + 14], backCorner));
  EXPECT_TRUE(near(h.vertices[14 + 7], h.vertices[30 + 6]));
  EXPECT_TRUE(near(h.vertices[14 + 7], {-5, 13, 25}));
  // The back walls are 30 m (5 m past the front on the outside of the corner): b = 6.
  EXPECT_TRUE(near(h.uv[14 + 13], {0.125f * 6, 0.21875f}));
  // The back eave of the inner end is shifted by twice the mitre's ridge offset.
  const float m3 = std::hypot(h.vertices[14 + 7].x - (-5), h.vertices[14 + 7].z - 20);
  EXPECT_NEAR(m3, 5, 1e-3f);
  EXPECT_TRUE(near(h.uv[14 + 11], {0.25f * 4 - 2 * m3 / 20, 0.6875f}));
}

TEST_F(HouseGenTest, WallCellsAndRepeats) {
  struct Case {
    float length;
    int wallTex;
    eng::Vec2 corner;
    float height;
    int repeats;
  };
  const Case cases[] = {
      {4.9f, 0, {0, 0}, 0.125f, 1},      {25, 0, {0, 0}, 0.125f, 5},          {10, 1, {0.5f, 0}, 0.125f, 2},
      {10, 2, {0, 0.125f}, 0.09375f, 2}, {10, 11, {0.5f, 0.5f}, 0.09375f, 2}, {5, 7, {0.5f, 0.3125f}, 0.09375f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.length << " m, cell " << c.wallTex);
    HouseGen& h = row({{0, 0, 0}, {0, 0, c.length}});
    h.wallTex[0] = c.wallTex;
    ASSERT_TRUE(h.Init());
    EXPECT_TRUE(near(h.uv[14], c.corner));
    EXPECT_TRUE(near(h.uv[15], {c.corner.x + 0.125f * static_cast<float>(c.repeats), c.corner.y}));
    EXPECT_TRUE(near(h.uv[16], {c.corner.x, c.corner.y + c.height}));
    EXPECT_TRUE(near(h.uv[19], {0.25f * static_cast<float>(c.repeats), 0.6875f}));
    eng::destroy(&h.object());
    e.step();
  }
}

// Rows that cannot be built: no mesh, and an error that names the row where the content is at
// fault. The markers are left as they were.
TEST_F(HouseGenTest, RowsThatCannotBeBuilt) {
  struct Case {
    const char* what;
    std::vector<eng::Vec3> pts;
    std::size_t listLength;  // entries of the per-marker lists
    bool filter;
    const char* error;  // nullptr: silently nothing
  };
  const Case cases[] = {
      {"one point", {{0, 0, 0}}, 1, true, nullptr},
      {"no points", {}, 0, true, nullptr},
      {"lists shorter than the points", {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}, 2, true, "the row is not built"},
      {"the row turns back", {{0, 0, 0}, {0, 0, 10}, {0, 0, 0}}, 3, true, "turns back at point 1"},
      {"no mesh holder", {{0, 0, 0}, {0, 0, 10}}, 2, false, "MeshFilter not found!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e.log().clear();
    HouseGen& h = row(c.pts, 0, c.filter);
    h.wallTex.resize(c.listLength);
    h.roofTex.resize(c.listLength);
    h.roofColor.resize(c.listLength);
    const bool built = h.Init();
    EXPECT_FALSE(h.mesh);
    if (c.error) {
      EXPECT_TRUE(e.log().contains(c.error));
      if (c.filter) {
        EXPECT_FALSE(built);
        EXPECT_TRUE(e.log().contains("'Row'"));
        EXPECT_TRUE(h.vertices.empty());
        for (const auto& p : h.points) EXPECT_EQ(p->transform().localScale(), (eng::Vec3{1, 1, 1}));
      }
    } else {
      EXPECT_FALSE(built);
      EXPECT_EQ(e.log().countContaining("HouseGen"), 0);
    }
    eng::destroy(&h.object());
    e.step();
  }
}

TEST_F(HouseGenTest, RandomProportionsStayInTheirRanges) {
  HouseGen& h = row({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
  bool sawHipped = false, sawGable = false;
  for (int i = 0; i < 200; ++i) {
    h.Randomize();
    ASSERT_GE(h.H, 8);
    ASSERT_LE(h.H, 17);
    ASSERT_GE(h.W - h.H / 8 - 8, 0);
    ASSERT_LE(h.W - h.H / 8 - 8, 3);
    ASSERT_GE(h.roofH, 2);
    ASSERT_LE(h.roofH, 4);
    ASSERT_TRUE(h.roofOffsetZ == 0 || h.roofOffsetZ == 3);
    sawHipped = sawHipped || h.roofOffsetZ == 3;
    sawGable = sawGable || h.roofOffsetZ == 0;
    ASSERT_EQ(h.wallTex.size(), 3U);
    for (std::size_t k = 0; k < 3; ++k) {
      ASSERT_LE(h.wallTex[k], 11);
      ASSERT_LE(h.roofTex[k], 4);
      bool known = false;
      for (const eng::Color& c : HouseGen::colorsT) known = known || c == h.roofColor[k];
      ASSERT_TRUE(known);
    }
    h.RandomizeLow();
    ASSERT_TRUE(h.H == 8 || h.H == 9);
    ASSERT_GE(h.W, 9);
    ASSERT_LE(h.W, 12);
  }
  EXPECT_TRUE(sawHipped && sawGable);
}

TEST_F(HouseGenTest, ShadowsTenPointsPerStretchAndNotTheLastPoint) {
  HouseGen& h = row({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
  const std::vector<eng::Vec3> pts = h.ShadowPoints();
  ASSERT_EQ(pts.size(), 20U);
  const eng::Vec3 base{1000, 20, 500};
  EXPECT_TRUE(near(pts[0], base));
  EXPECT_TRUE(near(pts[9], base + eng::Vec3{0, 0, 9}));
  EXPECT_TRUE(near(pts[10], base + eng::Vec3{0, 0, 10}));
  EXPECT_TRUE(near(pts[19], base + eng::Vec3{9, 0, 10}));
  for (const eng::Vec3& p : pts) EXPECT_FALSE(near(p, base + eng::Vec3{10, 0, 10}));
}

// The row's own timeline: the mesh one frame after it starts, the shadows three frames later,
// and the markers hidden while a mission runs.
TEST_F(HouseGenTest, BuildsOneFrameAfterStartAndStampsThreeFramesLater) {
  Mission::on = true;
  HouseGen& h = row({{0, 0, 0}, {0, 0, 30}});
  h.randomizeOnStart = true;
  Lightmap::Clear();
  const eng::Vec2 px = Lightmap::Pixel(eng::Vec3{1000, 20, 500});
  const auto shaded = [&] {
    return Lightmap::rt->getPixel(static_cast<int>(px.x), static_cast<int>(px.y)) != eng::Color{1, 1, 1, 1};
  };
  e.step();  // starts
  EXPECT_FALSE(h.mesh);
  e.step();
  ASSERT_TRUE(h.mesh);
  EXPECT_EQ(h.wallTex.size(), 2U);
  for (const auto& p : h.points) EXPECT_FALSE(p->ownActive());
  e.stepFrames(2);
  EXPECT_FALSE(shaded());
  e.step();
  EXPECT_TRUE(shaded());
}

}  // namespace
