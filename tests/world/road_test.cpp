// Roads: the curve through the markers, the strip's cross-sections on the ground, short segments,
// a river crossing, the trees along the edges and the registry the vehicles search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/ai_pilot.hpp"
#include "missions/mission_generator.hpp"
#include "world/bridge.hpp"
#include "world/road.hpp"

namespace {

bool finite(eng::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class RoadTest : public ::testing::Test {
 protected:
  eng::TestEngine e;

  void SetUp() override { resetStatics(); }
  void TearDown() override { resetStatics(); }
  static void resetStatics() {
    MissionGenerator::resetStatics();
    RoadManager::resetStatics();
    Road::resetStatics();
    Bridge::resetStatics();
    AIPilot::resetStatics();
  }

  // A flat ground box whose top is at `top`, spanning x in [-500, 500] and z in [z0, z1].
  void ground(float z0, float z1, float top = 10) {
    eng::SceneObject* o = e.world().createObject("Ground");
    o->setLayer(eng::kLayerGround);
    o->transform().setPosition({0, top - 5, (z0 + z1) / 2});
    o->addComponent<eng::BoxCollider>()->setSize({1000, 10, z1 - z0});
  }

  // A road object as the location templates hold it, started, its curve laid through `nodes`
  // and its mesh built at once.
  Road& road(const std::vector<eng::Vec3>& nodes, bool withFilter = true) {
    eng::SceneObject* o = e.world().createObject("Road");
    if (withFilter) o->addComponent<eng::MeshFilter>();
    o->addComponent<eng::MeshRenderer>();
    auto* s = o->addComponent<SplineCurve>();
    auto* r = o->addComponent<Road>();
    e.step();
    s->CalculateSpline(nodes);
    r->BuildRoadMesh();
    return *r;
  }

  static float laneY(const Road& r, std::size_t c) { return r.vertices[4 * c + 1].y; }
};

TEST(SplineCurveTest, SegmentCounts) {
  struct Case {
    float length;
    int sectors;
  };
  // 1000 m: 1000 / (1000 / 23 + 57) = 9.95; under about 59.6 m none; never more than 22.
  const Case cases[] = {{1000, 9}, {59, 0}, {60, 1}, {30, 0}, {100000, 22}, {1e9f, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    SplineCurve s;
    s.CalculateSpline({{0, 7, 0}, {0, -3, c.length}});
    EXPECT_EQ(s.SegmentsNum(), 1);
    EXPECT_EQ(s.Sectors(0), c.sectors);
    EXPECT_EQ(s.Sectors(1), c.sectors);  // the last node repeats its segment's entry
    EXPECT_EQ(s.SectorsNum(), c.sectors);
    EXPECT_NEAR(s.par[0].y, c.length / 3, c.length * 1e-6f);
    EXPECT_EQ(s.pos[0].y, 0);
    EXPECT_EQ(s.pos[1].y, 0);
  }
  SplineCurve s;
  s.CalculateSpline({{0, 0, 0}, {0, 0, 1000}});
  EXPECT_NEAR(s.par[0].x, 9.95f, 0.01f);
  EXPECT_NEAR(s.par[0].y, 333.33f, 0.01f);
}

TEST(SplineCurveTest, DirectionsNeverNaN) {
  struct Case {
    const char* what;
    std::vector<eng::Vec3> nodes;
    std::vector<eng::Vec3> dir;
  };
  const Case cases[] = {
      {"straight", {{0, 0, 0}, {0, 0, 100}, {0, 0, 200}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
      // Turning straight back the two halves cancel: the node takes its own segment's chord.
      {"turns back", {{0, 0, 0}, {0, 0, 100}, {0, 0, 0}}, {{0, 0, 1}, {0, 0, -1}, {0, 0, -1}}},
      // Two markers on one spot: no chord at all, so +z.
      {"one spot", {{5, 0, 5}, {5, 3, 5}}, {{0, 0, 1}, {0, 0, 1}}},
      {"right angle", {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}}, {{0, 0, 1}, {0.7071f, 0, 0.7071f}, {1, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SplineCurve s;
    s.CalculateSpline(c.nodes);
    ASSERT_EQ(s.dir.size(), c.dir.size());
    for (std::size_t k = 0; k < c.dir.size(); ++k) EXPECT_NEAR((s.dir[k] - c.dir[k]).length(), 0, 1e-4f) << k;
    for (int k = 0; k < s.SegmentsNum(); ++k)
      for (float t : {0.0f, 0.3f, 1.0f}) {
        EXPECT_TRUE(finite(s.GetPoint(k, t)));
        EXPECT_NEAR(s.GetDirection(k, t).length(), 1, 1e-4f);
      }
  }
}

TEST(SplineCurveTest, ContinuousAcrossNodes) {
  SplineCurve s;
  s.CalculateSpline({{0, 0, 0}, {300, 0, 200}, {350, 0, 900}, {-200, 0, 1300}, {-250, 0, 1400}});
  ASSERT_EQ(s.SegmentsNum(), 4);
  for (int k = 0; k + 1 < s.SegmentsNum(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR((s.GetPoint(k, 1) - s.GetPoint(k + 1, 0)).length(), 0, 1e-4f);
    EXPECT_NEAR((s.GetDirection(k, 1) - s.GetDirection(k + 1, 0)).length(), 0, 1e-4f);
    EXPECT_NEAR((s.GetPoint(k, 0) - s.pos[static_cast<std::size_t>(k)]).length(), 0, 1e-4f);
  }
  // t is clamped to the segment.
  EXPECT_EQ(s.GetPoint(1, -3), s.GetPoint(1, 0));
  EXPECT_EQ(s.GetPoint(1, 7), s.GetPoint(1, 1));
  // A bridge segment is straight: its mid point lies on the chord.
  s.MakeBridge(1);
  const eng::Vec3 mid = (s.pos[1] + s.pos[2]) * 0.5f;
  EXPECT_NEAR((s.GetPoint(1, 0.5f) - mid).length(), 0, 1e-3f);
  EXPECT_EQ((SplineCurve::Rotate90L({1, 2, 3})), (eng::Vec3{-3, 2, 1}));
  EXPECT_EQ((SplineCurve::Rotate90R({1, 2, 3})), (eng::Vec3{3, 2, -1}));
}

TEST_F(RoadTest, StraightRoadOnFlatGround) {
  ground(-100, 1100);
  struct Case {
    bool train;
    float half;  // half the whole strip
    float lane;  // half the lane
  };
  for (const Case c : {Case{false, 10, 5}, Case{true, 8, 3}}) {
    SCOPED_TRACE(c.train ? "railway" : "road");
    MissionGenerator::train = c.train;
    Road& r = road({{0, 0, 0}, {0, 0, 1000}});
    // Nine cross-sections of the one segment, the far node gets none of its own.
    ASSERT_EQ(r.vert, 36);
    ASSERT_EQ(r.vertices.size(), 36U);
    EXPECT_EQ(r.trianglesCount, 18 * 8);
    EXPECT_EQ(r.triangles.size(), 18U * 8);
    const SplineCurve& s = *r.spline;
    for (std::size_t k = 0; k < 9; ++k) {
      SCOPED_TRACE(k);
      const eng::Vec3 p = s.GetPoint(0, static_cast<float>(k) / 9);
      // Going +z, the left is -x: e = 0 is the right outer edge at +x.
      EXPECT_NEAR(r.vertices[4 * k].x, c.half, 1e-3f);
      EXPECT_NEAR(r.vertices[4 * k + 1].x, c.lane, 1e-3f);
      EXPECT_NEAR(r.vertices[4 * k + 2].x, -c.lane, 1e-3f);
      EXPECT_NEAR(r.vertices[4 * k + 3].x, -c.half, 1e-3f);
      EXPECT_NEAR(r.vertices[4 * k].z, p.z, 1e-3f);
      EXPECT_NEAR(r.vertices[4 * k].y, 10, 1e-3f);
      EXPECT_NEAR(laneY(r, k), 10.5f, 1e-3f);
      EXPECT_NEAR(r.vertices[4 * k + 3].y, 10, 1e-3f);
      EXPECT_NEAR(r.uv[4 * k].x, p.z / (2 * c.half), 1e-3f);  // one repeat per strip width
      EXPECT_EQ(r.uv[4 * k + 1].y, 0.75f);
      EXPECT_EQ(r.colors[4 * k].a, 0);
      const float lane = (k == 0 || k == 8) ? 0 : 0.2f;  // faded at both ends
      EXPECT_NEAR(r.colors[4 * k + 1].a, lane, 1e-5f);
      EXPECT_NEAR(r.colors[4 * k + 2].a, lane, 1e-5f);
      EXPECT_FALSE(r.bridge[4 * k]);
    }
    EXPECT_LT(r.vertices[33].z, 1000 - 100);
    EXPECT_NEAR(r.vertices[33].z, s.GetPoint(0, 8.0f / 9).z, 1e-3f);
    // The first joining pair of triangles, as offsets from the cross-section.
    EXPECT_EQ((std::vector<int>(r.triangles.begin(), r.triangles.begin() + 6)), (std::vector<int>{0, 1, 4, 1, 5, 4}));
    ASSERT_TRUE(r.mesh);
    EXPECT_EQ(r.mesh->vertexCount(), 36);
    e.world().destroy(&r.object());
    e.step();
  }
}

TEST_F(RoadTest, ShortSegmentsKeepTheTail) {
  ground(-100, 1200);
  // Two 30 m segments have no cross-section of their own; each still gets the one at its
  // start, so the 1000 m segment behind them is walked whole.
  Road& r = road({{0, 0, 0}, {0, 0, 30}, {0, 0, 60}, {0, 0, 1060}});
  ASSERT_EQ(r.vert, 4 * 11);
  EXPECT_NEAR(r.vertices[1].z, 0, 1e-3f);
  EXPECT_NEAR(r.vertices[5].z, 30, 1e-3f);
  EXPECT_NEAR(r.vertices[9].z, 60, 1e-3f);
  const SplineCurve& s = *r.spline;
  // The last cross-section is the eighth ninth of the last segment.
  EXPECT_NEAR((r.vertices[41] - r.vertices[42]).length(), 10, 1e-3f);
  EXPECT_NEAR(r.vertices[41].z, s.GetPoint(2, 8.0f / 9).z, 1e-3f);
  EXPECT_EQ(r.trianglesCount, 18 * 10);
  // A two-marker road on one spot builds a single cross-section and no triangles.
  Road& dot = road({{50, 0, 50}, {50, 0, 50}});
  EXPECT_EQ(dot.vert, 4);
  EXPECT_EQ(dot.trianglesCount, 0);
  for (const eng::Vec3& v : dot.vertices) EXPECT_TRUE(finite(v));
}

TEST_F(RoadTest, LaneLiftedOverACrest) {
  // The lane edges lie on low ground; a little behind the centre line stands higher.
  ground(-100, 88, 30);
  ground(88, 1200, 10);
  Road& r = road({{0, 0, 0}, {0, 0, 1000}});
  // Cross-section 1 sits at z ~ 111 on the low ground; the look behind reaches the 30 m step.
  EXPECT_NEAR(r.vertices[4].y, 10, 1e-3f);
  EXPECT_NEAR(laneY(r, 1), 30 + 2.5f, 1e-3f);
  EXPECT_NEAR(laneY(r, 2), 10.5f, 1e-3f);
  // The shoulder blend grows with the lane's height over the edge: |10 - 32.5| / 12 > 1.
  EXPECT_EQ(r.colors[5].a, 1);
}

TEST_F(RoadTest, RiverCrossingLeavesAGap) {
  // Ground on both banks, none over the river between z = 420 and 580.
  ground(-100, 420);
  ground(580, 1100);
  Road& r = road({{0, 0, 0}, {0, 0, 400}, {60, 0, 600}, {0, 0, 1000}});
  const SplineCurve& s = *r.spline;
  ASSERT_EQ(r.bridgeSegment, (std::vector<bool>{false, true, false}));
  // Segment 0 (400 m) gives 5 cross-sections, the bridge keeps one, segment 2 (404 m) 5.
  ASSERT_EQ(s.Sectors(0), 5);
  ASSERT_EQ(s.Sectors(2), 5);
  ASSERT_EQ(r.vert, 4 * 11);
  // The bridge segment is straight.
  EXPECT_NEAR((s.GetPoint(1, 0.5f) - (s.pos[1] + s.pos[2]) * 0.5f).length(), 0, 1e-3f);
  // Its cross-section at the first bank and the next one on the far bank stand at deck height.
  EXPECT_FALSE(r.bridge[4 * 4]);
  EXPECT_TRUE(r.bridge[4 * 5]);
  EXPECT_FALSE(r.bridge[4 * 6]);
  EXPECT_NEAR(laneY(r, 4), 10.5f, 1e-4f);
  EXPECT_NEAR(laneY(r, 5), Road::kDeckHeight, 1e-4f);
  EXPECT_NEAR(laneY(r, 6), Road::kDeckHeight, 1e-4f);
  EXPECT_NEAR(laneY(r, 7), 10.5f, 1e-4f);
  // Centred on the two bank nodes.
  for (const auto& [c, node] :
       {std::pair<std::size_t, std::size_t>{4 * 5, 1}, std::pair<std::size_t, std::size_t>{4 * 6, 2}}) {
    const eng::Vec3 mid = (r.vertices[c + 1] + r.vertices[c + 2]) * 0.5f;
    EXPECT_NEAR(std::hypot(mid.x - s.pos[node].x, mid.z - s.pos[node].z), 0, 1e-2f) << node;
  }
  // No triangle joins the bridge cross-section to the far bank; the one before it is joined.
  std::vector<int> joined;
  for (std::size_t t = 0; t < r.triangles.size(); t += 18) joined.push_back(r.triangles[t]);
  EXPECT_EQ(joined, (std::vector<int>{0, 4, 8, 12, 16, 24, 28, 32, 36}));
  EXPECT_EQ(r.trianglesCount, 18 * 9);
  // The last segment is never a bridge, even over water.
  EXPECT_FALSE(r.IsBridge(2));
  EXPECT_FALSE(r.IsBridge(-1));
}

TEST_F(RoadTest, OneTreePerCrossSectionButTheLast) {
  ground(-100, 1100);
  Road& r = road({{0, 0, 0}, {0, 0, 1000}});
  const std::vector<eng::Vec3> trees = r.TreePositions();
  ASSERT_EQ(trees.size(), 8U);
  for (std::size_t k = 0; k < trees.size(); ++k) {
    SCOPED_TRACE(k);
    const eng::Vec3 p = trees[k];
    // On an outer edge (x = +-10), from this cross-section up to 0.8 of the way to the next.
    EXPECT_NEAR(std::fabs(p.x), 10, 1e-3f);
    const float z0 = r.vertices[4 * k].z, z1 = r.vertices[4 * k + 4].z;
    EXPECT_GE(p.z, z0 - 1e-3f);
    EXPECT_LE(p.z, z0 + 0.8f * (z1 - z0) + 1e-3f);
  }
}

TEST_F(RoadTest, MissingMeshHolderAndCollider) {
  ground(-100, 1100);
  Road& r = road({{0, 0, 0}, {0, 0, 1000}}, false);
  EXPECT_EQ(e.log().count("MeshFilter not found!"), 1U);
  EXPECT_FALSE(r.mesh);
  EXPECT_EQ(r.vert, 36);
  r.createPhysics = true;
  r.UpdateMeshCollider();
  EXPECT_EQ(e.log().count("MeshCollider not found!"), 1U);
  auto* c = r.object().addComponent<eng::MeshCollider>();
  r.UpdateMeshCollider();
  ASSERT_TRUE(c->mesh());
}

TEST_F(RoadTest, RegistryFindsTheNearestRoad) {
  struct Case {
    const char* what;
    std::vector<float> x;  // one straight road along z per entry, at this x
    eng::Vec3 from;
    int want;  // index of the road found, -1 none
  };
  // The best distance is kept in whole metres: 10.7 m leaves 10, and 10.3 m is not below it.
  const Case cases[] = {
      {"truncated metres", {10.7f, -10.3f}, {0, 0, 0}, 0},
      {"nearer by a metre", {10.7f, -9.3f}, {0, 0, 0}, 1},
      {"too far", {6000.5f}, {0, 0, 0}, -1},
      {"fifth not registered", {100, 90, 80, 70, 1}, {0, 0, 0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoadManager::resetStatics();
    std::vector<Road*> made;
    for (float x : c.x) made.push_back(&road({{x, 0, 0}, {x, 0, 1000}}));
    Road* found = RoadManager::FindRoad(c.from);
    EXPECT_EQ(found, c.want < 0 ? nullptr : made[static_cast<std::size_t>(c.want)]);
    for (Road* r : made) e.world().destroy(&r->object());
    e.step();
  }
  // A removed road frees its slot for the next one.
  RoadManager::resetStatics();
  std::vector<Road*> four;
  for (float x : {100.0f, 200.0f, 300.0f, 400.0f}) four.push_back(&road({{x, 0, 0}, {x, 0, 1000}}));
  e.world().destroy(&four[1]->object());
  e.step();
  Road& late = road({{5, 0, 0}, {5, 0, 1000}});
  EXPECT_EQ(RoadManager::roads[1].get(), &late);
  EXPECT_EQ(RoadManager::FindRoad({0, 0, 0}), &late);
  EXPECT_NEAR(late.DistanceToRoad({0, 0, 0}), 5, 1e-4f);
}

TEST_F(RoadTest, SwitchMaterialAlternates) {
  ground(-100, 1100);
  Road& r = road({{0, 0, 0}, {0, 0, 1000}});
  r.myMaterial = std::make_shared<eng::Material>(std::shared_ptr<eng::Shader>{});
  r.mapMaterial = std::make_shared<eng::Material>(std::shared_ptr<eng::Shader>{});
  r.r->setSharedMaterial(r.myMaterial);
  RoadManager::MapOnOff();
  EXPECT_EQ(r.r->sharedMaterial(), r.mapMaterial);
  RoadManager::MapOnOff();
  EXPECT_EQ(r.r->sharedMaterial(), r.myMaterial);
  EXPECT_EQ(e.log().count("Road SwitchMaterial"), 2U);
}

}  // namespace
