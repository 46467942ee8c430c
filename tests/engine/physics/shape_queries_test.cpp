// Rays, sphere casts and overlaps against box and sphere colliders, and the rules every query
// shares: nearest hit, rays starting inside, layer masks, triggers, changes picked up without
// a sync, disabled, inactive and destroyed colliders, colliders made from content.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "../math/math_test_util.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/physics/physics.hpp"
#include "engine/res/template.hpp"

using namespace eng;
using eng::test::vecNear;

namespace {

// Stands for an unlimited reach in the calls below, and for "nothing found yet" in the brute-force
// search, where the first real distance is smaller than it.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr LayerMask kAll = LayerMask::all();

// Builds an object and its collider in one call. The size is a full extent, not a half one, so the
// default cube at z = 5 has its near face at 4.5, a number many tests rely on. The returned
// pointer does not own the collider, and it must not be used once the collider or its object has
// been destroyed.
BoxCollider* makeBox(const char* name, Vec3 position, Vec3 size = {1, 1, 1}, int layer = kLayerDefault) {
  SceneObject* o = SceneObject::create(name);
  o->transform().setPosition(position);
  o->setLayer(layer);
  auto* b = o->addComponent<BoxCollider>();
  b->setSize(size);
  return b;
}

// The sphere counterpart of makeBox. The radius is set on the collider and the object's scale is
// left alone, so a radius of 1 at z = 9 has its near surface at 8.
SphereCollider* makeSphere(const char* name, Vec3 position, float radius, int layer = kLayerDefault) {
  SceneObject* o = SceneObject::create(name);
  o->transform().setPosition(position);
  o->setLayer(layer);
  auto* s = o->addComponent<SphereCollider>();
  s->setRadius(radius);
  return s;
}

// The name of what a ray along +z from `origin` hits first, or "" for nothing.
std::string firstAlongZ(Vec3 origin, LayerMask mask = kAll) {
  // The hit is read only after the query reports success. An empty name stands for a miss, so an
  // object that should be found needs a non-empty name.
  RaycastHit hit;
  if (!Physics::raycast(origin, Vec3::forward(), kInf, mask, &hit)) return "";
  return hit.object()->name();
}

// ---- shapes under rotation and scale ----------------------------------------------------

enum class Shape { Box, Sphere };

// One row of the table: a collider on a child object, the ray sent at it and the expected answer.
// Position, euler and scale are local to the child, and parentScale is applied above them. Centre
// and size belong to the collider, so both scales act on them as well.
struct ShapeCase {
  const char* name;
  Shape shape;
  Vec3 parentScale;
  Vec3 position;
  Vec3 euler;
  Vec3 scale;
  Vec3 center;
  Vec3 size;  // spheres: x is the radius
  Vec3 origin;
  Vec3 direction;
  // When this is false the test stops after checking the miss, so the distance and normal of that
  // row are placeholders that nothing compares.
  bool hits;
  // Metres along the normalised direction, whatever length the direction itself has.
  float distance;
  Vec3 normal;
};

// gtest finds this overload through the argument's type and prints the case name when a row fails,
// instead of a dump of the struct's bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own. The engine is created in the test body, so each row starts with a
// fresh one.
class TransformedShape : public ::testing::TestWithParam<ShapeCase> {};

// Builds a parent and child from the row, casts one ray and checks distance, point and normal in
// world space. No sync or step runs between setting the transforms and casting, so the query has
// to work from the current values.
TEST_P(TransformedShape, RayMeetsTheWorldShape) {
  const ShapeCase& c = GetParam();
  TestEngine e;
  SceneObject* parent = SceneObject::create("parent");
  parent->transform().setLocalScale(c.parentScale);
  SceneObject* o = SceneObject::create("shape");
  o->transform().setParent(&parent->transform(), false);
  // The local values are written after the parent is attached, so the row's numbers are relative
  // to the scaled parent. Written as world values, they would cancel the parent's scale out of the
  // cases that test it.
  o->transform().setLocalPosition(c.position);
  o->transform().setLocalEulerAngles(c.euler);
  o->transform().setLocalScale(c.scale);
  if (c.shape == Shape::Box) {
    auto* b = o->addComponent<BoxCollider>();
    b->setCenter(c.center);
    b->setSize(c.size);
  } else {
    auto* s = o->addComponent<SphereCollider>();
    s->setCenter(c.center);
    // A sphere takes its radius from x; the other two components of size are ignored.
    s->setRadius(c.size.x);
  }
  RaycastHit hit;
  // An assertion rather than an expectation, because the checks further down read a hit that is
  // meaningful only if the ray met something.
  ASSERT_EQ(Physics::raycast(c.origin, c.direction, kInf, kAll, &hit), c.hits);
  if (!c.hits) return;
  EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
  // The point is worked out from the expected distance, not from hit.distance, so a wrong point
  // cannot hide behind an equally wrong distance. Normalising matters for the direction {0, 0, 7}:
  // 4.5 m along it is z = 4.5, while the raw vector would give 31.5.
  EXPECT_TRUE(vecNear(hit.point, c.origin + c.direction.normalized() * c.distance, 1e-4f));
  EXPECT_TRUE(vecNear(hit.normal, c.normal, 1e-4f));
}

const Vec3 kOne{1, 1, 1};
// Also fills the normal of the rows that expect a miss, where it is not compared.
const Vec3 kZero{0, 0, 0};

// Each distance follows from the half extent after scaling. The long box has half length 2, so a
// ray from z = -10 travels 8, and the ray at x = 1 passes its half width of 0.5. The diamond
// reaches 1.414 on x, but at z = 1.2 its surface is at x = -0.214, giving 9.786. The glancing ray
// passes a unit sphere 0.6 off centre, where the half chord is 0.8, giving 9.2. The negative scale
// gives a radius of 4 * 0.5 = 2, giving 8. The names become part of the test names, so they must
// be unique.
INSTANTIATE_TEST_SUITE_P(ShapeQueries, TransformedShape,
                         ::testing::Values(
                             // Four metres long on x, turned 90 degrees: now long on z.
                             ShapeCase{"box_long_turned",
                                       Shape::Box,
                                       kOne,
                                       kZero,
                                       {0, 90, 0},
                                       {4, 1, 1},
                                       kZero,
                                       kOne,
                                       {0, 0, -10},
                                       {0, 0, 1},
                                       true,
                                       8,
                                       {0, 0, -1}},
                             ShapeCase{"box_long_turned_beside",
                                       Shape::Box,
                                       kOne,
                                       kZero,
                                       {0, 90, 0},
                                       {4, 1, 1},
                                       kZero,
                                       kOne,
                                       {1, 0, -10},
                                       {0, 0, 1},
                                       false,
                                       0,
                                       kZero},
                             ShapeCase{"box_long_turned_side",
                                       Shape::Box,
                                       kOne,
                                       kZero,
                                       {0, 90, 0},
                                       {4, 1, 1},
                                       kZero,
                                       kOne,
                                       {-10, 0, 0},
                                       {1, 0, 0},
                                       true,
                                       9.5f,
                                       {-1, 0, 0}},
                             // A 2 m cube turned 45 degrees is a diamond on the ground plane.
                             ShapeCase{"box_diamond",
                                       Shape::Box,
                                       kOne,
                                       kZero,
                                       {0, 45, 0},
                                       kOne,
                                       kZero,
                                       {2, 2, 2},
                                       {-10, 0, 1.2f},
                                       {1, 0, 0},
                                       true,
                                       10 - (std::sqrt(2.0f) - 1.2f),
                                       {-0.70710678f, 0, 0.70710678f}},
                             // The centre offset is scaled with the object: y spans [1, 3].
                             ShapeCase{"box_offset_centre",
                                       Shape::Box,
                                       kOne,
                                       kZero,
                                       kZero,
                                       {1, 2, 1},
                                       {0, 1, 0},
                                       kOne,
                                       {0, 10, 0},
                                       {0, -1, 0},
                                       true,
                                       7,
                                       {0, 1, 0}},
                             ShapeCase{"box_offset_centre_below",
                                       Shape::Box,
                                       kOne,
                                       kZero,
                                       kZero,
                                       {1, 2, 1},
                                       {0, 1, 0},
                                       kOne,
                                       {0, 0.5f, -10},
                                       {0, 0, 1},
                                       false,
                                       0,
                                       kZero},
                             // Parent stretched on x, child turned: the child's z axis is the stretched one.
                             ShapeCase{"box_under_stretched_parent",
                                       Shape::Box,
                                       {2, 1, 1},
                                       kZero,
                                       {0, 90, 0},
                                       kOne,
                                       kZero,
                                       kOne,
                                       {-10, 0, 0},
                                       {1, 0, 0},
                                       true,
                                       9,
                                       {-1, 0, 0}},
                             ShapeCase{"box_under_stretched_parent_front",
                                       Shape::Box,
                                       {2, 1, 1},
                                       kZero,
                                       {0, 90, 0},
                                       kOne,
                                       kZero,
                                       kOne,
                                       {0, 0, -10},
                                       {0, 0, 1},
                                       true,
                                       9.5f,
                                       {0, 0, -1}},
                             ShapeCase{"box_mirrored",
                                       Shape::Box,
                                       kOne,
                                       kZero,
                                       kZero,
                                       {-2, 1, 1},
                                       kZero,
                                       kOne,
                                       {-10, 0, 0},
                                       {1, 0, 0},
                                       true,
                                       9,
                                       {-1, 0, 0}},
                             // Tall on y, rolled 90 degrees: now wide on x, thin on y.
                             ShapeCase{"box_tall_rolled_top",
                                       Shape::Box,
                                       kOne,
                                       kZero,
                                       {0, 0, 90},
                                       {1, 3, 1},
                                       kZero,
                                       kOne,
                                       {0, 10, 0},
                                       {0, -1, 0},
                                       true,
                                       9.5f,
                                       {0, 1, 0}},
                             ShapeCase{"box_tall_rolled_side",
                                       Shape::Box,
                                       kOne,
                                       kZero,
                                       {0, 0, 90},
                                       {1, 3, 1},
                                       kZero,
                                       kOne,
                                       {-10, 0, 0},
                                       {1, 0, 0},
                                       true,
                                       8.5f,
                                       {-1, 0, 0}},
                             ShapeCase{"box_unnormalised_direction",
                                       Shape::Box,
                                       kOne,
                                       {0, 0, 5},
                                       kZero,
                                       kOne,
                                       kZero,
                                       kOne,
                                       {0, 0, 0},
                                       {0, 0, 7},
                                       true,
                                       4.5f,
                                       {0, 0, -1}},
                             // Spheres stay round: the largest absolute axis of the world scale sets the radius.
                             ShapeCase{"sphere_largest_axis",
                                       Shape::Sphere,
                                       kOne,
                                       kZero,
                                       kZero,
                                       {1, 3, 2},
                                       kZero,
                                       {0.5f, 0, 0},
                                       {0, 0, -10},
                                       {0, 0, 1},
                                       true,
                                       8.5f,
                                       {0, 0, -1}},
                             ShapeCase{"sphere_negative_scale",
                                       Shape::Sphere,
                                       kOne,
                                       kZero,
                                       kZero,
                                       {-4, 1, 1},
                                       kZero,
                                       {0.5f, 0, 0},
                                       {0, -10, 0},
                                       {0, 1, 0},
                                       true,
                                       8,
                                       {0, -1, 0}},
                             ShapeCase{"sphere_under_scaled_parent",
                                       Shape::Sphere,
                                       {2, 2, 2},
                                       kZero,
                                       kZero,
                                       {1.5f, 1.5f, 1.5f},
                                       kZero,
                                       {0.5f, 0, 0},
                                       {10, 0, 0},
                                       {-1, 0, 0},
                                       true,
                                       8.5f,
                                       {1, 0, 0}},
                             ShapeCase{"sphere_offset_centre",
                                       Shape::Sphere,
                                       kOne,
                                       kZero,
                                       kZero,
                                       {2, 2, 2},
                                       {1, 0, 0},
                                       {0.5f, 0, 0},
                                       {2, 10, 0},
                                       {0, -1, 0},
                                       true,
                                       9,
                                       {0, 1, 0}},
                             ShapeCase{"sphere_glancing",
                                       Shape::Sphere,
                                       kOne,
                                       kZero,
                                       kZero,
                                       kOne,
                                       kZero,
                                       {1, 0, 0},
                                       {0.6f, 0, -10},
                                       {0, 0, 1},
                                       true,
                                       9.2f,
                                       {0.6f, 0, -0.8f}},
                             ShapeCase{"sphere_passing_by",
                                       Shape::Sphere,
                                       kOne,
                                       kZero,
                                       kZero,
                                       kOne,
                                       kZero,
                                       {1, 0, 0},
                                       {1.01f, 0, -10},
                                       {0, 0, 1},
                                       false,
                                       0,
                                       kZero}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- rules shared by the queries ----------------------------------------------------------

class ShapeQueries : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so the colliders of one test are not seen by
  // the next. It is declared here because the helpers create objects without being handed an
  // engine.
  TestEngine e;
};

// Three colliders on one line, cast at from in front of all of them and from inside two of them. A
// collider that holds the origin is left out altogether: its far wall is not reported either.
TEST_F(ShapeQueries, NearestWinsAndRaysStartingInsideSeeWhatIsBehind) {
  // Created far to near, so creation order cannot pass for distance order.
  makeSphere("S", {0, 0, 10}, 1);
  makeBox("B", {0, 0, 5});
  makeBox("A", {0, 0, 0}, {2, 2, 2});

  EXPECT_EQ(firstAlongZ({0, 0, -5}), "A");
  EXPECT_EQ(firstAlongZ({0, 0, 0}), "B") << "starting inside A does not report A";
  EXPECT_EQ(firstAlongZ({0, 0, 10}), "") << "starting inside S, nothing lies behind";

  const auto all = Physics::raycastAll({0, 0, -5}, Vec3::forward(), kInf, kAll);
  // Must stop the test on a mismatch, since the loop below indexes three entries.
  ASSERT_EQ(all.size(), 3u);
  const char* names[] = {"A", "B", "S"};
  // Near surfaces measured from z = -5: A begins at -1 (4 m), B at 4.5 (9.5 m) and S at 9 (14 m).
  // Comparing by index also pins the order of raycastAll as near to far.
  const float distances[] = {4, 9.5f, 14};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(all[i].object()->name(), names[i]);
    EXPECT_NEAR(all[i].distance, distances[i], 1e-5f);
  }
  // From the centre of A the list holds B and then S, the same rule about starting inside that the
  // single raycast follows.
  const auto fromInside = Physics::raycastAll({0, 0, 0}, Vec3::forward(), kInf, kAll);
  ASSERT_EQ(fromInside.size(), 2u);
  EXPECT_EQ(fromInside[0].object()->name(), "B");
  // The nearest surface is 4 m away, so a reach of 3.9 gives an empty list.
  EXPECT_TRUE(Physics::raycastAll({0, 0, -5}, Vec3::forward(), 3.9f, kAll).empty());
}

// Zero or NaN directions, negative or NaN reaches, a NaN origin and a negative cast radius all
// count as a miss. The rest checks that the reach is inclusive and that an infinite one finds
// distant colliders.
TEST_F(ShapeQueries, DirectionAndDistanceLimits) {
  makeBox("B", {0, 0, 5});
  // Placed on the y axis, out of the way of the rays along z.
  makeBox("far", {0, 1e6f, 0}, {10, 10, 10});
  RaycastHit hit;
  // A real distance cannot be negative, so -1 shows whether any of the seven rejected calls below
  // wrote to the hit. The same hit is passed to all of them and checked once at the end.
  hit.distance = -1;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, Vec3::zero(), kInf, kAll, &hit));
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, nan, 1}, kInf, kAll, &hit));
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, Vec3::forward(), -1, kAll, &hit));
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, Vec3::forward(), nan, kAll, &hit));
  EXPECT_FALSE(Physics::raycast({nan, 0, 0}, Vec3::forward(), kInf, kAll, &hit));
  EXPECT_FALSE(Physics::sphereCast({0, 0, 0}, 0.5f, Vec3::zero(), kInf, kAll, &hit));
  EXPECT_FALSE(Physics::sphereCast({0, 0, 0}, -0.5f, Vec3::forward(), kInf, kAll, &hit));
  EXPECT_EQ(hit.distance, -1) << "a miss leaves the hit alone";

  // The near face is at exactly 4.5, which a float holds exactly, so this tests the boundary
  // itself and not a rounded neighbour.
  EXPECT_TRUE(Physics::raycast({0, 0, 0}, Vec3::forward(), 4.5f, kAll)) << "the limit itself counts";
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, Vec3::forward(), 4.49f, kAll));
  // The ray's direction has length 3, yet the reach and the reported distance are in metres: 4.5,
  // not the 1.5 that counting in direction lengths would give.
  EXPECT_TRUE(Physics::raycast(Ray({0, 0, 0}, {0, 0, 3}), 10, kAll, &hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-6f);
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, Vec3::up(), kInf, kAll, &hit));
  // The lower face is at y = 999995. Floats near that value are 0.0625 apart, so the tolerance has
  // to be wider than one such step.
  EXPECT_NEAR(hit.distance, 1e6f - 5, 0.1f);
  EXPECT_EQ(hit.object()->name(), "far");
}

// Three boxes in a row on different layers, so the name that comes back tells which layers the
// mask let through. A collider outside the mask does not block the ones behind it.
TEST_F(ShapeQueries, LayerMasksSelectWhatIsHit) {
  makeBox("plain", {0, 0, 2}, {1, 1, 1}, kLayerDefault);
  makeBox("ghost", {0, 0, 4}, {1, 1, 1}, kLayerNoContact);
  BoxCollider* hull = makeBox("hull", {0, 0, 6}, {1, 1, 1}, kLayerHull);
  // The next checks mix layer names with plain indices, such as LayerMask::of(9) for the ghost's
  // layer, so the test stops here if the numbering differs.
  ASSERT_EQ(nameToLayer("Hull"), 8);
  ASSERT_EQ(nameToLayer("NoContact"), 9);

  EXPECT_EQ(firstAlongZ({0, 0, 0}), "plain");
  EXPECT_EQ(firstAlongZ({0, 0, 0}, layerMask({"Hull"})), "hull");
  EXPECT_EQ(firstAlongZ({0, 0, 0}, LayerMask::of(9)), "ghost");
  EXPECT_EQ(firstAlongZ({0, 0, 0}, layerMask({"Hull", "NoContact"})), "ghost");
  // Everything but the default layer leaves both ghost and hull, and the ghost at z = 4 is the
  // nearer.
  EXPECT_EQ(firstAlongZ({0, 0, 0}, ~LayerMask::of(kLayerDefault)), "ghost");
  EXPECT_EQ(firstAlongZ({0, 0, 0}, layerMask({"Ground"})), "");
  EXPECT_EQ(Physics::raycastAll({0, 0, 0}, Vec3::forward(), kInf, layerMask({"Hull"})).size(), 1u);

  RaycastHit hit;
  // The swept sphere goes straight through plain and ghost, which the mask leaves out, before it
  // reaches the hull.
  ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 0.2f, Vec3::forward(), kInf, layerMask({"Hull"}), &hit));
  EXPECT_EQ(hit.object()->layer(), kLayerHull);
  std::vector<Ref<Collider>> out;
  // The sphere spans z from 1 to 7 and touches all three boxes, so the mask alone makes the
  // difference between 1 here and 3 in the next call.
  EXPECT_EQ(Physics::overlapSphere({0, 0, 4}, 3, layerMask({"Hull"}), out), 1);
  EXPECT_EQ(Physics::overlapSphere({0, 0, 4}, 3, kAll, out), 3);

  // A layer change counts at once.
  hull->object().setLayer(kLayerGround);
  EXPECT_EQ(firstAlongZ({0, 0, 0}, layerMask({"Hull"})), "");
  EXPECT_EQ(firstAlongZ({0, 0, 0}, layerMask({"Ground"})), "hull");
}

// Raycast, sphere cast and overlap report triggers like solid colliders. A caller that wants solid
// things has to tell them apart itself, by isTrigger on the result or by layer.
TEST_F(ShapeQueries, TriggersAreHitByEveryQuery) {
  BoxCollider* zone = makeBox("zone", {0, 0, 5}, {2, 2, 2});
  zone->isTrigger = true;
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, Vec3::forward(), kInf, kAll, &hit));
  EXPECT_TRUE(hit.collider->isTrigger);
  EXPECT_TRUE(Physics::sphereCast({0, 0, 0}, 0.5f, Vec3::forward(), kInf, kAll));
  std::vector<Ref<Collider>> out;
  // The small sphere lies wholly inside the zone and touches none of its faces, so being inside
  // counts as overlapping.
  EXPECT_EQ(Physics::overlapSphere({0, 0, 5}, 0.1f, kAll, out), 1);
}

// Moves, turns, rescales and reshapes between queries, all in the same frame, with no sync.
TEST_F(ShapeQueries, ChangesAreSeenByTheNextQuery) {
  BoxCollider* box = makeBox("box", {0, 0, 5});
  Transform& t = box->transform();
  RaycastHit hit;
  // Returns -1 for a miss, which cannot be a real distance, so hits and misses can both be checked
  // with EXPECT_NEAR.
  auto along = [&](Vec3 origin) {
    return Physics::raycast(origin, Vec3::forward(), kInf, kAll, &hit) ? hit.distance : -1.0f;
  };
  EXPECT_NEAR(along({0, 0, 0}), 4.5f, 1e-5f);
  t.setPosition({0, 0, 8});
  EXPECT_NEAR(along({0, 0, 0}), 7.5f, 1e-5f);
  // The size of 1 on z becomes 4 in the world, so the half depth is 2 and the face moves to 8 - 2
  // = 6.
  t.setLocalScale({1, 1, 4});
  EXPECT_NEAR(along({0, 0, 0}), 6.0f, 1e-5f);
  // Size and scale multiply: 2 * 4 is 8 m deep, half of that is 4, and the face is at 8 - 4 = 4.
  box->setSize({1, 1, 2});
  EXPECT_NEAR(along({0, 0, 0}), 4.0f, 1e-5f);
  // The offset is scaled too: 1 * 4 puts the centre at z = 12, and the face at 12 - 4 = 8.
  box->setCenter({0, 0, 1});
  EXPECT_NEAR(along({0, 0, 0}), 8.0f, 1e-5f);
  // Turned: 1 m deep along z, 8 m wide along x, and the offset centre swings to +x, so the
  // box spans x in [0, 8].
  t.setEulerAngles({0, 90, 0});
  EXPECT_NEAR(along({3.5f, 0, 0}), 7.5f, 1e-4f);
  EXPECT_NEAR(along({-3.5f, 0, 0}), -1.0f, 1e-6f) << "the centre offset turned with it";

  // Moving a parent moves the child's collider.
  SceneObject* carrier = SceneObject::create("carrier");
  // Attaching leaves the box where it is in the world. The move on the next line then lifts it by
  // 10 on y, so the ray at y = 0 misses and the same ray at y = 10 finds the old distance.
  box->transform().setParent(&carrier->transform(), true);
  carrier->transform().setPosition({0, 10, 0});
  EXPECT_NEAR(along({0, 0, 0}), -1.0f, 1e-6f);
  EXPECT_NEAR(along({3.5f, 10, 0}), 7.5f, 1e-4f);

  // Kept at y = -10, away from the box that now sits at y = 10. The three distances below are 20 -
  // 1, 20 - 3 and, with the centre pulled back by 5, 15 - 3.
  SphereCollider* ball = makeSphere("ball", {0, -10, 20}, 1);
  EXPECT_NEAR(along({0, -10, 0}), 19.0f, 1e-5f);
  ball->setRadius(3);
  EXPECT_NEAR(along({0, -10, 0}), 17.0f, 1e-5f);
  ball->setCenter({0, 0, -5});
  EXPECT_NEAR(along({0, -10, 0}), 12.0f, 1e-5f);
}

// Many colliders moving between queries exercise the refit and rebuild of the world tree:
// every answer must match checking each box by hand.
TEST_F(ShapeQueries, ManyMovingCollidersMatchABruteForceAnswer) {
  // The fixed seed makes a failing round repeat on the same toolchain. The standard fixes the
  // generator's output but not the distribution's, so another library may produce different
  // positions.
  std::mt19937 rng(21);
  std::uniform_real_distribution<float> u(-30.0f, 30.0f);
  std::vector<BoxCollider*> boxes;
  for (int i = 0; i < 60; ++i) boxes.push_back(makeBox(("b" + std::to_string(i)).c_str(), {u(rng), u(rng), u(rng)}));
  for (int round = 0; round < 150; ++round) {
    // Moves 20 of the 60 boxes each round, starting at 0, 1 or 2 in turn, so after any three
    // rounds each box has moved. The rest stay put, which leaves a mix of old and new positions in
    // front of the query.
    for (int i = round % 3; i < 60; i += 3) boxes[i]->transform().setPosition({u(rng), u(rng), u(rng)});
    // Box centres stay within 30 of the origin on z, so a start at z = -40 is never inside a box.
    // That keeps the rule about rays starting inside out of the comparison.
    const Vec3 o{u(rng), u(rng), -40};
    // Aim at a box so most rounds hit something.
    const Vec3 d = (boxes[round % 60]->transform().position() - o).normalized();
    float expected = kInf;
    const BoxCollider* want = nullptr;
    for (BoxCollider* b : boxes) {
      float t = 0;
      // The bounds equal the box itself here because no box is turned or put under a turned
      // parent. With rotation the bounds would be larger than the shape, and this check would
      // expect hits that do not exist.
      if (b->bounds().intersectRay(Ray(o, d), &t) && t < expected) {
        expected = t;
        want = b;
      }
    }
    RaycastHit hit;
    // Both sides must agree on whether there is a hit at all, so rounds in which the hand check
    // finds nothing are tested too.
    ASSERT_EQ(Physics::raycast(o, d, kInf, kAll, &hit), want != nullptr) << "round " << round;
    if (want) {
      // Compares identity and not just distance, so a neighbour at almost the same depth is not
      // accepted.
      EXPECT_EQ(hit.collider.get(), want) << "round " << round;
      EXPECT_NEAR(hit.distance, expected, 1e-3f) << "round " << round;
    }
  }
}

// Switches colliders off in three ways (the component, its object, a parent object) and back on,
// with no step between the change and the query. The box stands in front of the ball, so the name
// returned shows which of them took part.
TEST_F(ShapeQueries, DisabledAndInactiveCollidersTakeNoPart) {
  BoxCollider* box = makeBox("box", {0, 0, 5});
  SceneObject* parent = SceneObject::create("parent");
  SphereCollider* ball = makeSphere("ball", {0, 0, 9}, 1);
  ball->transform().setParent(&parent->transform(), true);

  box->setEnabled(false);
  EXPECT_EQ(firstAlongZ({0, 0, 0}), "ball");
  box->setEnabled(true);
  EXPECT_EQ(firstAlongZ({0, 0, 0}), "box");
  box->object().setActive(false);
  EXPECT_EQ(firstAlongZ({0, 0, 0}), "ball");
  // The ball's own object stays active; the inactive parent alone takes it out.
  parent->setActive(false);
  EXPECT_EQ(firstAlongZ({0, 0, 0}), "") << "an inactive parent hides the child's collider";
  std::vector<Ref<Collider>> out;
  // The sphere spans z from 2 to 12 and would touch both box and ball if either still took part.
  EXPECT_EQ(Physics::overlapSphere({0, 0, 7}, 5, kAll, out), 0);
  EXPECT_FALSE(Physics::sphereCast({0, 0, 0}, 1, Vec3::forward(), kInf, kAll));

  // Added while hidden: nothing until shown.
  SceneObject* hidden = SceneObject::create("hidden");
  hidden->setActive(false);
  hidden->transform().setPosition({0, 0, 3});
  // The collider is added while its object is inactive, so it has to start taking part when the
  // object is activated, not when the component is added. It stands at z = 3, in front of the
  // others, so it is named first once shown.
  hidden->addComponent<BoxCollider>();
  EXPECT_EQ(firstAlongZ({0, 0, 0}), "");
  hidden->setActive(true);
  EXPECT_EQ(firstAlongZ({0, 0, 0}), "hidden");
  parent->setActive(true);
  box->object().setActive(true);
  // The box component was enabled again earlier, so activating its object is enough. Box, ball and
  // hidden are all back.
  EXPECT_EQ(Physics::raycastAll({0, 0, 0}, Vec3::forward(), kInf, kAll).size(), 3u);
}

// Destroying is deferred: the colliders still answer queries until the step, and are gone after
// it. A hit kept from before must then read as empty instead of pointing at something that no
// longer exists.
TEST_F(ShapeQueries, DestroyedCollidersDisappearAtTheEndOfTheFrame) {
  BoxCollider* box = makeBox("box", {0, 0, 5});
  box->object().setTag("Crate");
  SphereCollider* ball = makeSphere("ball", {0, 0, 9}, 1);
  makeBox("wall", {0, 0, 20});
  // Filled before the destruction and deliberately kept, so the end of the test can look at it
  // again.
  RaycastHit boxHit;
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, Vec3::forward(), kInf, kAll, &boxHit));
  EXPECT_EQ(boxHit.tag(), "Crate");

  // The two calls differ: this one destroys the whole object, the next just the collider component
  // of the ball. Both must drop out of the queries.
  destroy(&box->object());
  destroy(ball);
  EXPECT_EQ(firstAlongZ({0, 0, 0}), "box") << "removal waits for the end of the frame";
  e.step();
  EXPECT_EQ(firstAlongZ({0, 0, 0}), "wall");
  EXPECT_EQ(Physics::raycastAll({0, 0, 0}, Vec3::forward(), kInf, kAll).size(), 1u);
  // The stored hit follows the collider's lifetime: its reference turns false, object() gives null
  // and tag() gives an empty string, so code that holds a hit across frames must check it before
  // use.
  EXPECT_FALSE(boxHit.collider);
  EXPECT_EQ(boxHit.object(), nullptr);
  EXPECT_EQ(boxHit.tag(), "");
}

TEST_F(ShapeQueries, OverlapSphereFindsBoxesSpheresAndMeshes) {
  BoxCollider* diamond = makeBox("diamond", {0, 0, 0}, {2, 2, 2});
  diamond->transform().setEulerAngles({0, 45, 0});
  SphereCollider* ball = makeSphere("ball", {5, 0, 0}, 1);
  auto* floor = SceneObject::create("floor")->addComponent<MeshCollider>();
  // Two triangles sharing the edge between vertices 1 and 2 make a flat 20 m square at y = -3. It
  // has no thickness, so a sphere touches it when its centre is within one radius of that plane.
  floor->setMesh({{-10, -3, -10}, {-10, -3, 10}, {10, -3, -10}, {10, -3, 10}}, {0, 1, 2, 2, 1, 3});

  std::vector<Ref<Collider>> out{Ref<Collider>(ball)};  // replaced, not appended to
  // Most cases come in pairs just short of and just past contact. The ball's surface is at x = 6,
  // 0.5 m from a centre at 6.5, so a radius of 0.49 misses and 0.51 touches; the floor pair has
  // the same 0.5 m gap on y.
  const struct {
    const char* what;
    Vec3 centre;
    float radius;
    const Collider* expected;
  } cases[] = {
      // (1.2, 1.2) is inside the diamond's box but 0.697 m from its face.
      {"beside the turned box", {1.2f, 0, 1.2f}, 0.65f, nullptr},
      {"reaching the turned box", {1.2f, 0, 1.2f}, 0.75f, diamond},
      {"inside the box", {0.1f, 0.2f, 0}, 0.01f, diamond},
      {"short of the ball", {6.5f, 0, 0}, 0.49f, nullptr},
      {"reaching the ball", {6.5f, 0, 0}, 0.51f, ball},
      {"inside the ball", {5.2f, 0, 0}, 0.01f, ball},
      {"short of the floor", {8, -2.5f, 8}, 0.49f, nullptr},
      {"reaching the floor", {8, -2.5f, 8}, 0.51f, floor},
  };
  for (const auto& c : cases) {
    const int n = Physics::overlapSphere(c.centre, c.radius, kAll, out);
    // The same vector goes into each call. Comparing its size with the returned count shows that
    // results from the previous case were cleared, also when nothing is found.
    EXPECT_EQ(n, static_cast<int>(out.size())) << c.what;
    EXPECT_EQ(n, c.expected ? 1 : 0) << c.what;
    // The size is checked again because the expectation above does not stop the test, and out[0]
    // must not be read from an empty vector.
    if (c.expected && n == 1) {
      EXPECT_EQ(out[0].get(), c.expected) << c.what;
    }
  }
  // All three at once with a radius of 3.5: the turned box is about 0.59 m away, the floor 2 m and
  // the ball's surface about 2.16 m.
  EXPECT_EQ(Physics::overlapSphere({2, -1, 0}, 3.5f, kAll, out), 3);
}

// Checks where a moving sphere first touches. The distance is how far its centre travels, the
// point lies on the collider that was hit, and the normal runs from that point towards the
// sphere's centre.
TEST_F(ShapeQueries, SphereCastsAgainstFacesEdgesCornersAndSpheres) {
  makeBox("cube", {0, 0, 0}, {2, 2, 2});  // top at y = 1, sides at x, z = +-1
  // Spaced along z so that each cast meets one target: the casts at the ball start at z = 100,
  // already past the diamond.
  BoxCollider* diamond = makeBox("diamond", {0, 0, 50}, {2, 2, 2});
  diamond->transform().setEulerAngles({0, 45, 0});
  makeSphere("ball", {0, 0, 120}, 2);
  // Half the diagonal of a 2 m square, which is how far the diamond's upright edges stand from its
  // centre.
  const float s2 = std::sqrt(2.0f);
  // On the corner, the centre passes 0.5 m away horizontally, so a radius of 1 stops sqrt(1 -
  // 0.25) = 0.866 above it, after 10 - 1 - 0.866 = 8.134 m. Against the ball, contact comes when
  // the centres are 1 + 2 = 3 apart: head-on after 20 - 3 = 17 m, and 2.5 off centre after 20 -
  // sqrt(9 - 6.25) = 18.342 m. The contact point there lies two thirds of the way from the ball's
  // centre to the cast sphere's, because the ball's radius is 2 of those 3 metres.
  const struct {
    const char* what;
    Vec3 origin;
    float radius;
    Vec3 direction;
    float distance;
    Vec3 point;
    Vec3 normal;
  } cases[] = {
      {"onto the top face", {0.3f, 10, -0.2f}, 0.5f, Vec3::down(), 8.5f, {0.3f, 1, -0.2f}, Vec3::up()},
      // The centre passes 0.6 r beside the top edge, so it stops 0.8 r above the edge.
      {"onto a top edge", {1.6f, 10, 0.2f}, 1, Vec3::down(), 10 - 1.8f, {1, 1, 0.2f}, {0.6f, 0.8f, 0}},
      {"onto a corner",
       {1 + 0.5f / s2, 10, 1 + 0.5f / s2},
       1,
       Vec3::down(),
       10 - 1 - std::sqrt(0.75f),
       {1, 1, 1},
       Vec3{0.5f / s2, std::sqrt(0.75f), 0.5f / s2}},
      {"onto a turned box's upright edge",
       {-10, 0, 50},
       0.5f,
       Vec3::right(),
       10 - s2 - 0.5f,
       {-s2, 0, 50},
       Vec3::left()},
      {"head-on onto a sphere", {0, 0, 100}, 1, Vec3::forward(), 17, {0, 0, 118}, Vec3::back()},
      {"glancing a sphere",
       {2.5f, 0, 100},
       1,
       Vec3::forward(),
       20 - std::sqrt(9 - 6.25f),
       Vec3{2.5f, 0, 120 - std::sqrt(9 - 6.25f)} * (2.0f / 3.0f) + Vec3{0, 0, 120} * (1.0f / 3.0f),
       Vec3{2.5f, 0, -std::sqrt(9 - 6.25f)} / 3.0f},
  };
  for (const auto& c : cases) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::sphereCast(c.origin, c.radius, c.direction, kInf, kAll, &hit)) << c.what;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
    EXPECT_TRUE(vecNear(hit.point, c.point, 1e-4f)) << c.what;
    EXPECT_TRUE(vecNear(hit.normal, c.normal, 1e-4f)) << c.what;
  }
  // An offset of 3.1 is more than the summed radii of 3.
  EXPECT_FALSE(Physics::sphereCast({3.1f, 0, 100}, 1, Vec3::forward(), kInf, kAll)) << "passes the ball";
  // Contact with the top face comes after 10 - 1 - 0.5 = 8.5 m, just past the reach of 8.4.
  EXPECT_FALSE(Physics::sphereCast({0, 10, 0}, 0.5f, Vec3::down(), 8.4f, kAll)) << "stops short";

  // A zero radius is a ray.
  RaycastHit sphere, ray;
  ASSERT_TRUE(Physics::sphereCast({0.3f, 10, 0.4f}, 0, Vec3::down(), kInf, kAll, &sphere));
  ASSERT_TRUE(Physics::raycast({0.3f, 10, 0.4f}, Vec3::down(), kInf, kAll, &ray));
  EXPECT_NEAR(sphere.distance, ray.distance, 1e-5f);
}

// The sphere cast version of the rule for rays starting inside: a collider the sphere already
// touches at its start is skipped, and the cast goes on to what lies behind it. A caller sweeping
// from a resting position therefore gets no hit for the surface it rests against.
TEST_F(ShapeQueries, SphereCastStartingInContactSkipsThatCollider) {
  makeBox("upper", {0, 0, 0}, {2, 2, 2});
  makeBox("lower", {0, -10, 0}, {2, 2, 2});
  RaycastHit hit;
  // 0.3 m above the upper box's top with a 0.5 m radius: already touching it.
  ASSERT_TRUE(Physics::sphereCast({0, 1.3f, 0}, 0.5f, Vec3::down(), kInf, kAll, &hit));
  EXPECT_EQ(hit.object()->name(), "lower");
  // The lower box's top is at y = -9, so the centre stops at -8.5 after 9.8 m, having passed
  // through the whole upper box.
  EXPECT_NEAR(hit.distance, 1.3f - (-9 + 0.5f), 1e-4f);
  // The ball spans y from -31 to -29, so the cast from -29.5 starts inside it. Going up, the next
  // thing in the way is the underside of the lower box at y = -11.
  makeSphere("ball", {0, -30, 0}, 1);
  ASSERT_TRUE(Physics::sphereCast({0, -29.5f, 0}, 0.2f, Vec3::up(), kInf, kAll, &hit));
  EXPECT_EQ(hit.object()->name(), "lower") << "started inside the ball";
}

// Collider fields set from a template, and live copies of the result.
TEST_F(ShapeQueries, CollidersComeFromContentAndCopies) {
  // Registered with capitals and an extension, then loaded as "props/hangar", so the load also
  // depends on how resource names are matched.
  e.resources().registerMemory("Props/Hangar.tpl.json", R"({"objects":[
      {"id":1,"name":"Hangar","layer":"Hull","components":[
        {"type":"BoxCollider","center":[0,2,0],"size":[6,4,10],"isTrigger":true}]},
      {"id":2,"name":"Beacon","parent":1,"position":[0,10,0],"components":[
        {"type":"SphereCollider","center":[0,1,0],"radius":1.5}]}]})");
  auto tpl = e.resources().load<Template>("props/hangar");
  ASSERT_TRUE(tpl);
  // Taken before anything is instantiated, so it covers reading the template: a field that was
  // reported as a problem would fail here even if the queries below still passed.
  EXPECT_EQ(e.log().countLevel(LogLevel::Warning) + e.log().countLevel(LogLevel::Error), 0u);
  const Vec3 at{100, 0, 0};
  // The position passed in places the root. Beacon's position is relative to its parent, so it
  // ends up at (100, 10, 0).
  SceneObject* hangar = e.world().instantiate(*tpl, &at);
  ASSERT_NE(hangar, nullptr);

  RaycastHit hit;
  // The box spans x from 97 to 103, y from 0 to 4 and z from -5 to 5, so the ray from z = -20
  // travels 15 m. It runs 2 m off centre on x, where a 1 m wide box would be missed, so the size
  // must have come from the content.
  ASSERT_TRUE(Physics::raycast({98, 3, -20}, Vec3::forward(), kInf, layerMask({"Hull"}), &hit));
  EXPECT_NEAR(hit.distance, 15, 1e-4f);
  EXPECT_TRUE(hit.collider->isTrigger);
  ASSERT_TRUE(Physics::raycast({100, 30, 0}, Vec3::down(), kInf, kAll, &hit));
  EXPECT_EQ(hit.object()->name(), "Beacon");
  // Beacon's sphere is centred at y = 10 + 1 = 11 with a radius of 1.5, so its top is at 12.5,
  // well above the hangar's own top at 4.
  EXPECT_NEAR(hit.point.y, 12.5f, 1e-4f);

  // Copies the live object and not the template, then moves the copy to the far side of the origin
  // so a ray there cannot meet the original. The ray at x = -102 repeats the earlier one 2 m off
  // centre and must give the same 15 m.
  SceneObject* copy = e.world().instantiate(*hangar);
  copy->transform().setPosition({-100, 0, 0});
  ASSERT_TRUE(Physics::raycast({-102, 3, -20}, Vec3::forward(), kInf, kAll, &hit));
  EXPECT_EQ(hit.object(), copy);
  EXPECT_NEAR(hit.distance, 15, 1e-4f);
  EXPECT_TRUE(hit.collider->isTrigger);
  // The extra parentheses are needed: the preprocessor would otherwise split the macro's arguments
  // at the commas inside the braces.
  EXPECT_EQ(copy->getComponent<BoxCollider>()->size(), (Vec3{6, 4, 10}));
}

}  // namespace
