// Every collider a swept sphere touches: order by first contact, one entry per collider, the
// sweep's reach and width, colliders already touched at the start, layer masks and bad input.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/physics/physics.hpp"

using namespace eng;

namespace {

// Used as the distance, this leaves a sweep unbounded; it also serves as a bad radius in the last
// test.
constexpr float kInf = std::numeric_limits<float>::infinity();

// size is the full extent of the box: centred at z = 10 with a depth of 5, the near box has its
// front face at 7.5.
void makeBox(const char* name, Vec3 position, Vec3 size, int layer = kLayerDefault) {
  SceneObject* o = SceneObject::create(name);
  o->transform().setPosition(position);
  o->setLayer(layer);
  o->addComponent<BoxCollider>()->setSize(size);
}

// Keeps the order and any repeats of the hits, so one comparison checks sorting, count and one
// entry per collider together.
std::vector<std::string> names(const std::vector<RaycastHit>& hits) {
  std::vector<std::string> out;
  for (const RaycastHit& h : hits) out.push_back(h.object()->name());
  return out;
}

class SphereCastAll : public ::testing::Test {
 protected:
  TestEngine e;
};

TEST_F(SphereCastAll, EveryTouchedColliderOnceNearestFirstWithTheSingleCastsContact) {
  // Made far side first, so the order cannot come from creation.
  makeBox("far", {0, 0, 30}, {2, 2, 2});
  makeBox("wide", {1.8f, 0, 20}, {2, 2, 2});  // 0.8 m off the path: touched only by a wide sphere
  makeBox("near", {0, 0, 10}, {2, 2, 5});
  makeBox("behind", {0, 0, -10}, {2, 2, 2});

  // The wide box starts 0.8 m off the path with its front edge at z = 19. A sphere of radius 1
  // meets that edge sqrt(1 - 0.64) = 0.6 m early, at 18.4, which falls between near at 6.5 and far
  // at 28.
  EXPECT_EQ(names(Physics::sphereCastAll({0, 0, 0}, 1, Vec3::forward(), kInf, LayerMask::all())),
            (std::vector<std::string>{"near", "wide", "far"}));
  EXPECT_EQ(names(Physics::sphereCastAll({0, 0, 0}, 0.5f, Vec3::forward(), kInf, LayerMask::all())),
            (std::vector<std::string>{"near", "far"}))
      << "0.5 m does not reach a box 0.8 m to the side";
  // The length of 7 must not scale the distances, which the checks below expect in metres.
  const auto hits = Physics::sphereCastAll({0, 0, 0}, 1, {0, 0, 7}, kInf, LayerMask::all());
  ASSERT_EQ(hits.size(), 3u) << "a long direction is normalised";
  RaycastHit single;
  ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 1, Vec3::forward(), kInf, LayerMask::all(), &single));
  EXPECT_NEAR(hits[0].distance, single.distance, 1e-5f) << "the first entry is what sphereCast finds";
  EXPECT_NEAR(hits[0].distance, 10 - 2.5f - 1, 1e-4f);
  EXPECT_NEAR(hits[2].distance, 30 - 1 - 1, 1e-4f);
  EXPECT_LT(hits[0].distance, hits[1].distance);

  EXPECT_EQ(names(Physics::sphereCastAll({0, 0, 0}, 1, Vec3::forward(), 20, LayerMask::all())),
            (std::vector<std::string>{"near", "wide"}))
      << "the far box lies beyond 20 m";
  // From z = 9 the sphere spans 8 to 10 and the near box 7.5 to 12.5, so they overlap before the
  // sweep moves.
  EXPECT_EQ(names(Physics::sphereCastAll({0, 0, 9}, 1, Vec3::forward(), kInf, LayerMask::all())),
            (std::vector<std::string>{"wide", "far"}))
      << "a collider touched at the start is not reported";
  // These boxes are all on the default layer, so a mask of Hull alone leaves nothing to hit.
  EXPECT_EQ(names(Physics::sphereCastAll({0, 0, 0}, 1, Vec3::forward(), kInf, layerMask({"Hull"}))),
            (std::vector<std::string>{}));
}

TEST_F(SphereCastAll, LayersAndBadInput) {
  makeBox("ground", {0, -5, 0}, {50, 2, 50}, kLayerGround);
  makeBox("hull", {0, 5, 0}, {2, 2, 2}, kLayerHull);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The mask admits both boxes; the hull is missing only because it lies overhead, against the
  // sweep.
  EXPECT_EQ(names(Physics::sphereCastAll({0, 0, 0}, 1, Vec3::down(), kInf, layerMask({"Ground", "Hull"}))),
            (std::vector<std::string>{"ground"}));
  EXPECT_EQ(names(Physics::sphereCastAll({0, 0, 0}, 1, Vec3::up(), kInf, layerMask({"Ground"}))),
            (std::vector<std::string>{}));
  EXPECT_EQ(names(Physics::sphereCastAll({0, 0, 0}, 1, Vec3::up(), kInf, layerMask({"Hull"}))),
            (std::vector<std::string>{"hull"}));
  // The hull hangs above and the mask takes all layers, so a valid upward cast would hit it. An
  // empty result from here on therefore comes from the one bad argument.
  for (const float radius : {-1.0f, nan, kInf})
    EXPECT_TRUE(Physics::sphereCastAll({0, 0, 0}, radius, Vec3::up(), kInf, LayerMask::all()).empty()) << radius;
  EXPECT_TRUE(Physics::sphereCastAll({0, 0, 0}, 1, Vec3::zero(), kInf, LayerMask::all()).empty());
  EXPECT_TRUE(Physics::sphereCastAll({0, nan, 0}, 1, Vec3::up(), kInf, LayerMask::all()).empty());
  EXPECT_TRUE(Physics::sphereCastAll({0, 0, 0}, 1, Vec3::up(), nan, LayerMask::all()).empty());
  EXPECT_TRUE(Physics::sphereCastAll({0, 0, 0}, 1, Vec3::up(), -1, LayerMask::all()).empty());
}

}  // namespace
