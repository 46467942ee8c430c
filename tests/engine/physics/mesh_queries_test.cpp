// Rays, sphere casts and overlaps against mesh colliders: a hilly terrain grid, rays through
// shared edges and vertices, grazing rays, back faces, transformed and mirrored meshes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "../math/math_test_util.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/physics/geometry.hpp"
#include "engine/physics/physics.hpp"
#include "terrain_grid.hpp"

using namespace eng;
using eng::test::vecNear;
using physicstest::hillHeight;
using physicstest::makeTerrain;
using physicstest::TerrainGrid;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr LayerMask kAll = LayerMask::all();

struct Tri {
  Vec3 a, b, c;
};

// Looks up the three corners of a triangle by its position in the index list. The index is not
// checked, so a caller must first make sure that a hit really reported one; -1 would read before
// the array.
Tri gridTriangle(const TerrainGrid& g, int index) {
  return {g.vertices[g.indices[3 * index]], g.vertices[g.indices[3 * index + 1]], g.vertices[g.indices[3 * index + 2]]};
}

// True when (x, z) lies in the triangle's projection on the ground (with a small margin).
bool underTriangle(const Tri& t, float x, float z) {
  // Twice the signed area of p, q and (x, z) on the ground plane; the sign tells on which side of
  // the edge the point lies.
  auto edge = [](const Vec3& p, const Vec3& q, float x, float z) {
    return (q.x - p.x) * (z - p.z) - (q.z - p.z) * (x - p.x);
  };
  const float e0 = edge(t.a, t.b, x, z), e1 = edge(t.b, t.c, x, z), e2 = edge(t.c, t.a, x, z);
  constexpr float m = 1e-4f;
  // Both signs are accepted because the winding seen from above is not assumed. For corners (0,0),
  // (0,1), (1,0) and the point (0.25, 0.25) the values are -0.25, -0.5 and -0.25: all negative, so
  // the point is inside.
  return (e0 >= -m && e1 >= -m && e2 >= -m) || (e0 <= m && e1 <= m && e2 <= m);
}

// The height depends on x only; the unnamed z is there to fit the height function that makeTerrain
// takes.
float slope20(float x, float) { return x * std::tan(20.0f * kDeg2Rad); }
float flatAt2_5(float, float) { return 2.5f; }

// GoogleTest builds a new fixture for each test, so a moved terrain or a replaced mesh does not
// carry over to the next one. Members are initialised in declaration order: the engine has to stay
// first, because the initialiser of terrain already creates a scene object.
class TerrainQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    terrain->setLayer(kLayerGround);
    terrain->setTag("Terrain");
    collider = terrain->addComponent<MeshCollider>();
    collider->setMesh(grid.vertices, grid.indices);
  }
  TestEngine e;
  // 40 by 40 cells of 1 m, covering 0 to 40 in x and z.
  TerrainGrid grid = makeTerrain(40, 1.0f);
  SceneObject* terrain = SceneObject::create("terrain");
  MeshCollider* collider = nullptr;
};

TEST_F(TerrainQueries, RayStraightDownFollowsTheHills) {
  std::mt19937 rng(11);
  // Stays 0.3 m inside the border, so a vertical ray cannot miss the terrain.
  std::uniform_real_distribution<float> u(0.3f, 39.7f);
  for (int k = 0; k < 300; ++k) {
    const float x = u(rng), z = u(rng);
    SCOPED_TRACE(testing::Message() << "at " << x << ", " << z);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({x, 60, z}, Vec3::down(), kInf, kAll, &hit));
    EXPECT_NEAR(hit.point.y, grid.surfaceHeight(x, z), 1e-4f);
    // Two references with different tolerances: surfaceHeight is the height of the flat triangles
    // and must match closely, while hillHeight is the smooth function they approximate.
    EXPECT_NEAR(hit.point.y, hillHeight(x, z), 0.05f) << "the grid follows the hills";
    EXPECT_NEAR(hit.distance, 60 - hit.point.y, 1e-4f);
    EXPECT_FLOAT_EQ(hit.point.x, x);
    EXPECT_FLOAT_EQ(hit.point.z, z);
    // Must stop the test here, since the index is used for an array lookup on the next line.
    ASSERT_GE(hit.triangleIndex, 0);
    const Tri t = gridTriangle(grid, hit.triangleIndex);
    EXPECT_TRUE(underTriangle(t, x, z)) << "reported triangle " << hit.triangleIndex;
    // The normal follows the winding: corners (0,0,0), (0,0,1), (1,0,0) give (0, 1, 0), which
    // points up.
    EXPECT_TRUE(vecNear(hit.normal, cross(t.b - t.a, t.c - t.a).normalized(), 1e-5f));
    EXPECT_GT(hit.normal.y, 0.8f);
    EXPECT_EQ(hit.collider.get(), collider);
    EXPECT_EQ(hit.object(), terrain);
    EXPECT_EQ(hit.tag(), "Terrain");
  }
}

// Rays exactly through grid vertices (six triangles meet), along axis edges and the quad
// diagonals, straight down and slanted, on a terrain placed at awkward float offsets: every
// ray hits, and hits once.
TEST_F(TerrainQueries, RaysThroughSharedEdgesAndVerticesDoNotSlipThrough) {
  const struct {
    const char* name;
    Vec3 position;
    float yaw;
  } placements[] = {{"at the origin", {0, 0, 0}, 0},
                    {"offset", {0.1f, 0.3f, 0.7f}, 0},
                    {"offset and turned", {-13.3f, 2.2f, 7.9f}, 90}};
  // The slanted directions are deliberately left without unit length; only the origin below is
  // computed with the normalised one.
  const Vec3 directions[] = {Vec3::down(), Vec3{0.3f, -1, 0.2f}, Vec3{-0.7f, -1, 0.4f}};
  for (const auto& p : placements) {
    terrain->transform().setPosition(p.position);
    terrain->transform().setEulerAngles({0, p.yaw, 0});
    // Misses and double hits are counted and checked after the loops, so a failure reports one
    // total per placement rather than thousands of lines.
    int rays = 0, misses = 0, doubles = 0;
    // Quarter-metre steps land exactly on vertices, on axis edges and (where x + z is whole)
    // on the diagonals.
    for (int i = 8; i <= 152; ++i)
      for (int j = 8; j <= 152; j += 3) {
        // Quarters are exact in a float, so x and z land on the grid lines without rounding. The
        // range 2 to 38 keeps the rays away from the border.
        const float x = i * 0.25f, z = j * 0.25f;
        const Vec3 surface = terrain->transform().transformPoint({x, grid.surfaceHeight(x, z), z});
        for (const Vec3& d : directions) {
          const Vec3 origin = surface - d.normalized() * 30.0f;
          RaycastHit hit;
          ++rays;
          if (!Physics::raycast(origin, d, kInf, kAll, &hit)) {
            ++misses;
            // Without a hit there is no point to compare.
            continue;
          }
          EXPECT_TRUE(vecNear(hit.point, surface, 2e-3f)) << p.name << " at " << x << ", " << z;
          // On a shared edge several triangles can meet the ray at once, yet the collider has to
          // be listed a single time.
          if (Physics::raycastAll(origin, d, kInf, kAll).size() != 1) ++doubles;
        }
      }
    EXPECT_EQ(misses, 0) << p.name << ", of " << rays << " rays";
    EXPECT_EQ(doubles, 0) << p.name << ": one collider is one hit";
  }
}

TEST_F(TerrainQueries, BackFacesAreNeverHit) {
  RaycastHit hit;
  // From below, the ray runs along the surface normals instead of against them, so the triangles
  // show their backs. The sphere cast must follow the same rule as the two ray queries.
  EXPECT_FALSE(Physics::raycast({20.3f, -50, 20.6f}, Vec3::up(), kInf, kAll, &hit));
  EXPECT_TRUE(Physics::raycastAll({20.3f, -50, 20.6f}, Vec3::up(), kInf, kAll).empty());
  EXPECT_FALSE(Physics::sphereCast({20.3f, -50, 20.6f}, 1.0f, Vec3::up(), kInf, kAll, &hit));
  // A ray from above passes the surface once and is reported once.
  EXPECT_EQ(Physics::raycastAll({20.3f, 50, 20.6f}, Vec3::down(), kInf, kAll).size(), 1u);
}

TEST_F(TerrainQueries, SphereCastOnHillsTouchesWithoutPenetrating) {
  std::mt19937 rng(5);
  // Tilt is at most 0.3 m sideways per metre of fall, so a 20 m drop drifts no more than 6 m per
  // axis. Starting between 9 and 31 leaves the centre between 3 and 37, and the 1.5 m sphere still
  // clears the border.
  std::uniform_real_distribution<float> u(9.0f, 31.0f), tilt(-0.3f, 0.3f);
  const float r = 1.5f;
  for (int k = 0; k < 60; ++k) {
    const Vec3 start{u(rng), 20, u(rng)};
    const Vec3 dir = Vec3{tilt(rng), -1, tilt(rng)}.normalized();
    SCOPED_TRACE(testing::Message() << "from " << start.x << ", " << start.z);
    RaycastHit hit;
    ASSERT_TRUE(Physics::sphereCast(start, r, dir, kInf, kAll, &hit));
    // dir has unit length, so the hit distance gives the centre of the sphere at the moment of
    // contact.
    const Vec3 centre = start + dir * hit.distance;
    std::vector<Ref<Collider>> touching;
    // The contact is bracketed by 1 % of the radius: a sphere of 1.515 at this centre must overlap
    // and one of 1.485 must not. Together they show that the cast stopped neither early nor late.
    EXPECT_EQ(Physics::overlapSphere(centre, r * 1.01f, kAll, touching), 1) << "touches";
    EXPECT_EQ(Physics::overlapSphere(centre, r * 0.99f, kAll, touching), 0) << "does not sink in";
    // Full-size spheres at earlier points of the path must be free, otherwise the cast would have
    // passed over a first contact and reported a later one.
    for (float f : {0.25f, 0.5f, 0.9f, 0.98f})
      EXPECT_EQ(Physics::overlapSphere(start + dir * (hit.distance * f), r, kAll, touching), 0)
          << "no earlier contact at " << f;
    EXPECT_NEAR(distance(hit.point, centre), r, 1e-3f) << "the point is on the sphere";
    EXPECT_TRUE(vecNear(hit.normal, (centre - hit.point).normalized(), 1e-3f));
    RaycastHit ray;
    ASSERT_TRUE(Physics::raycast(start, dir, kInf, kAll, &ray));
    // The ray follows the path of the centre, and the sphere's surface reaches the terrain before
    // its centre can.
    EXPECT_LT(hit.distance, ray.distance);
  }
}

TEST_F(TerrainQueries, MovedOrReplacedMeshIsFoundWithoutASync) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({10.5f, 60, 10.5f}, Vec3::down(), kInf, kAll, &hit));
  const float before = hit.point.y;
  // The query follows at once, with no step or sync call between, so it has to pick up the new
  // position by itself. The same holds for the mesh changes below.
  terrain->transform().setPosition({0, 10, 0});
  ASSERT_TRUE(Physics::raycast({10.5f, 60, 10.5f}, Vec3::down(), kInf, kAll, &hit));
  EXPECT_NEAR(hit.point.y, before + 10, 1e-4f);

  collider->setMesh(nullptr);
  EXPECT_FALSE(Physics::raycast({10.5f, 60, 10.5f}, Vec3::down(), kInf, kAll));
  // 4 cells of 5 m span 20 m, so the ray at 10.5 still falls on the new mesh.
  const TerrainGrid flat = makeTerrain(4, 5.0f, physicstest::flatHeight);
  collider->setMesh(flat.vertices, flat.indices);
  ASSERT_TRUE(Physics::raycast({10.5f, 60, 10.5f}, Vec3::down(), kInf, kAll, &hit));
  // The flat mesh appears at 10 because the object keeps the position set earlier; replacing the
  // mesh does not reset the transform.
  EXPECT_NEAR(hit.point.y, 10, 1e-5f);
}

// The terrain under transforms that stretch, turn and mirror it: hits land on the transformed
// surface, normals stay perpendicular to it and on its upper (front) side, and the underside
// still hits nothing: a mirrored copy is not inside out.
struct PlacementCase {
  const char* name;
  Vec3 position;
  Vec3 euler;
  Vec3 scale;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case name; without it
// a failure would show the raw bytes of the struct.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class TransformedTerrain : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(TransformedTerrain, HitsFollowTheWorldSurface) {
  const PlacementCase& pc = GetParam();
  TestEngine e;
  const TerrainGrid grid = makeTerrain(30, 1.0f);
  SceneObject* o = SceneObject::create("terrain");
  o->transform().setPosition(pc.position);
  o->transform().setEulerAngles(pc.euler);
  o->transform().setLocalScale(pc.scale);
  o->addComponent<MeshCollider>()->setMesh(grid.vertices, grid.indices);
  const Transform& t = o->transform();

  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(0.5f, 29.5f);
  for (int k = 0; k < 100; ++k) {
    const float x = u(rng), z = u(rng);
    const Vec3 surface = t.transformPoint({x, grid.surfaceHeight(x, z), z});
    SCOPED_TRACE(testing::Message() << pc.name << " at local " << x << ", " << z);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(surface + Vec3::up() * 80.0f, Vec3::down(), kInf, kAll, &hit));
    EXPECT_TRUE(vecNear(hit.point, surface, 2e-3f));
    const Tri lt = gridTriangle(grid, hit.triangleIndex);
    // The corners are transformed instead of the local normal, so the expected plane does not
    // depend on how normals are carried through a non-uniform scale.
    const Vec3 a = t.transformPoint(lt.a), b = t.transformPoint(lt.b), c = t.transformPoint(lt.c);
    // Being perpendicular to two edges fixes the normal only up to its sign. A cross product of
    // the transformed corners would not settle it, because mirroring reverses their winding; the
    // check on normal.y does.
    EXPECT_NEAR(dot(hit.normal, (b - a).normalized()), 0.0f, 1e-4f);
    EXPECT_NEAR(dot(hit.normal, (c - a).normalized()), 0.0f, 1e-4f);
    EXPECT_GT(hit.normal.y, 0.0f) << "the front stays on top";
    EXPECT_FALSE(Physics::raycast(surface - Vec3::up() * 80.0f, Vec3::up(), kInf, kAll));
    RaycastHit sphere;
    EXPECT_TRUE(Physics::sphereCast(surface + Vec3::up() * 80.0f, 0.5f, Vec3::down(), kInf, kAll, &sphere));
  }
}

// A mirrored case has a negative product of scale factors, such as 1.5 * 1 * -2 = -3. The names
// become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(MeshQueries, TransformedTerrain,
                         ::testing::Values(PlacementCase{"moved_and_turned", {100, -5, 50}, {0, 90, 0}, {1, 1, 1}},
                                           PlacementCase{"stretched", {-20, 3, 7}, {0, 30, 0}, {2, 0.5f, 3}},
                                           PlacementCase{"tilted", {0, 0, 0}, {10, 0, 5}, {1, 1, 1}},
                                           PlacementCase{"mirrored_x", {0, 0, 0}, {0, 0, 0}, {-1, 1, 1}},
                                           PlacementCase{"mirrored_z_stretched", {5, 1, 5}, {0, 30, 0}, {1.5f, 1, -2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A ray skimming a 20-degree slope at a small angle meets it where the analytic plane says,
// including along a line of shared edges; a ray parallel to the slope never meets it.
TEST(MeshQueries, GrazingRaysAlongASlope) {
  TestEngine e;
  const TerrainGrid grid = makeTerrain(20, 1.0f, slope20);
  SceneObject::create("slope")->addComponent<MeshCollider>()->setMesh(grid.vertices, grid.indices);
  // h is measured straight up from the slope, so the distance at right angles to it is h *
  // cos(alpha), about 0.047 m.
  const float alpha = 20.0f * kDeg2Rad, h = 0.05f, x0 = 10.0f;
  // z = 5 runs exactly along a row of shared edges, 5.37 through the triangles' interiors.
  for (float z : {5.0f, 5.37f})
    for (float deltaDeg : {0.5f, 2.0f})
      for (float way : {-1.0f, 1.0f}) {  // downhill, uphill
        SCOPED_TRACE(testing::Message() << "z " << z << ", angle " << deltaDeg << ", way " << way);
        const float delta = deltaDeg * kDeg2Rad;
        // delta is the angle between ray and slope. Downhill the ray must drop more steeply than
        // the ground to meet it, at 20.5 degrees for delta 0.5; uphill it must climb less steeply,
        // at 19.5.
        const float pitch = way < 0 ? alpha + delta : alpha - delta;
        const Vec3 dir{way * std::cos(pitch), way * std::sin(pitch), 0};
        const Vec3 origin{x0, x0 * std::tan(alpha) + h, z};
        // The perpendicular gap divided by the sine of the meeting angle: about 5.38 m for 0.5
        // degrees and 1.35 m for 2. From x = 10 both stay within the 20 m grid in either
        // direction.
        const float expected = h * std::cos(alpha) / std::sin(delta);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(origin, dir, kInf, kAll, &hit));
        // The tolerance grows with the distance, because at such flat angles a tiny height error
        // shifts the hit far along the ray.
        EXPECT_NEAR(hit.distance, expected, 2e-3f * expected);
        EXPECT_TRUE(vecNear(hit.normal, Vec3{-std::sin(alpha), std::cos(alpha), 0}, 1e-4f));
        const Vec3 parallel{way * std::cos(alpha), way * std::sin(alpha), 0};
        EXPECT_FALSE(Physics::raycast(origin, parallel, kInf, kAll)) << "parallel above the slope";
      }
}

// A flat mesh 2.5 m up: a sphere of radius r falling from 20 m travels 20 - 2.5 - r, whether
// it lands on a vertex, an edge or inside a triangle, and on a stretched copy too.
TEST(MeshQueries, SphereCastOntoAFlatMeshTravelsHeightMinusRadius) {
  TestEngine e;
  const TerrainGrid grid = makeTerrain(10, 1.0f, flatAt2_5);
  SceneObject* plain = SceneObject::create("plain");
  plain->addComponent<MeshCollider>()->setMesh(grid.vertices, grid.indices);
  SceneObject* stretched = SceneObject::create("stretched");
  stretched->transform().setPosition({100, 0, 0});
  // The y scale stays 1, so the surface remains at 2.5 while the copy covers x from 100 to 130 and
  // z from 0 to 5.
  stretched->transform().setLocalScale({3, 1, 0.5f});
  stretched->addComponent<MeshCollider>()->setMesh(grid.vertices, grid.indices);

  for (float r : {0.25f, 1.0f, 3.0f})
    for (Vec3 at : {Vec3{5, 0, 5}, Vec3{5.5f, 0, 5}, Vec3{5.3f, 0, 6.7f}, Vec3{105.1f, 0, 2.2f}}) {
      SCOPED_TRACE(testing::Message() << "radius " << r << " at " << at.x << ", " << at.z);
      RaycastHit hit;
      ASSERT_TRUE(Physics::sphereCast(at + Vec3{0, 20, 0}, r, Vec3::down(), kInf, kAll, &hit));
      // For r = 1 the sphere travels 16.5 m.
      EXPECT_NEAR(hit.distance, 20 - 2.5f - r, 1e-4f);
      EXPECT_TRUE(vecNear(hit.point, at + Vec3{0, 2.5f, 0}, 1e-4f));
      EXPECT_TRUE(vecNear(hit.normal, Vec3::up(), 1e-5f));
    }
  // Just past the border of the stretched copy (local z 0 is world z 0; the sphere's centre is
  // 0.8 r beyond it) the sphere lands on the border edge: it drops 0.6 r less far.
  for (float r : {0.5f, 2.0f}) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::sphereCast({102, 20, -0.8f * r}, r, Vec3::down(), kInf, kAll, &hit));
    // At contact the centre is 0.8 r beside the edge and sqrt(1 - 0.64) r = 0.6 r above it. For r
    // = 2 the sphere drops 17.5 - 1.2 = 16.3 m.
    EXPECT_NEAR(hit.distance, 20 - 2.5f - 0.6f * r, 1e-3f) << "radius " << r;
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-4f);
  }
}

TEST(MeshQueries, OverlapSphereTouchesTheSurface) {
  TestEngine e;
  const TerrainGrid grid = makeTerrain(10, 1.0f, flatAt2_5);
  auto* mesh = SceneObject::create("plain")->addComponent<MeshCollider>();
  mesh->setMesh(grid.vertices, grid.indices);
  std::vector<Ref<Collider>> out;
  // Radii come in pairs just above and just below the true distance. That is 0.5 over the face,
  // 0.3 beside the border, and sqrt(0.09 + 0.16 + 0.09), about 0.583, from the corner.
  const struct {
    Vec3 centre;
    float radius;
    int expected;
  } cases[] = {
      {{4.3f, 3.0f, 4.6f}, 0.51f, 1},  {{4.3f, 3.0f, 4.6f}, 0.49f, 0},
      {{4.3f, 2.0f, 4.6f}, 0.51f, 1},                                    // from below: overlaps do not care about faces
      {{-0.3f, 2.5f, 5.0f}, 0.31f, 1}, {{-0.3f, 2.5f, 5.0f}, 0.29f, 0},  // past the border
      {{-0.3f, 2.9f, -0.3f}, 0.6f, 1}, {{-0.3f, 2.9f, -0.3f}, 0.55f, 0},  // past the corner
      {{5, 2.5f, 5}, 50.0f, 1},                                           // swallows the whole mesh
  };
  for (const auto& c : cases)
    EXPECT_EQ(Physics::overlapSphere(c.centre, c.radius, kAll, out), c.expected)
        << c.centre.x << ", " << c.centre.y << ", " << c.centre.z << " r " << c.radius;
  Physics::overlapSphere({4.3f, 3.0f, 4.6f}, 0.51f, kAll, out);
  // The same vector has been through the whole loop above, so a size of 1 also shows that a query
  // replaces earlier results instead of appending to them.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].get(), mesh);
}

// A closed cube mesh wound outward: hit from outside on the near face, and a ray starting
// inside meets only back faces, so it hits nothing.
TEST(MeshQueries, ClosedMeshIsHitFromOutsideOnly) {
  TestEngine e;
  std::vector<Vec3> v;
  // Bits 0, 1 and 2 of i choose the sign of x, y and z: i = 5 gives (1, -1, 1).
  for (int i = 0; i < 8; ++i) v.push_back({(i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f});
  // Corners go round each face in order, so that the split along q[0] and q[2] gives two proper
  // halves. Their turning direction is mixed and is corrected below.
  const int quads[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  std::vector<std::uint32_t> idx;
  for (const auto& q : quads)
    for (const auto& tri : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
      const Vec3 n = cross(v[tri[1]] - v[tri[0]], v[tri[2]] - v[tri[0]]);
      // The cube is centred on the origin, so the sum of a triangle's corners points outward.
      // Triangle 0, 2, 6 has the normal (4, 0, 0) and the sum (-3, 1, -1); the dot product is -12,
      // so its last two corners are swapped.
      const bool outward = dot(n, v[tri[0]] + v[tri[1]] + v[tri[2]]) > 0;
      idx.insert(idx.end(), {std::uint32_t(tri[0]), std::uint32_t(outward ? tri[1] : tri[2]),
                             std::uint32_t(outward ? tri[2] : tri[1])});
    }
  SceneObject* cube = SceneObject::create("cube");
  cube->transform().setPosition({0, 0, 10});
  cube->addComponent<MeshCollider>()->setMesh(v, idx);

  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0.2f, 0.3f, 0}, Vec3::forward(), kInf, kAll, &hit));
  // The cube is centred at z = 10 with half size 1, which puts the near face at 9.
  EXPECT_NEAR(hit.distance, 9.0f, 1e-5f);
  EXPECT_TRUE(vecNear(hit.normal, Vec3::back(), 1e-6f));
  EXPECT_FALSE(Physics::raycast({0.2f, 0.3f, 10}, Vec3::forward(), kInf, kAll));
  EXPECT_FALSE(Physics::raycast({0.2f, 0.3f, 10}, Vec3{0.3f, -0.6f, 1}, kInf, kAll));
  EXPECT_EQ(Physics::raycastAll({0.2f, 0.3f, 0}, Vec3::forward(), kInf, kAll).size(), 1u);
}

// The hierarchy must never hide the nearest triangle: compare with testing every triangle.
TEST(MeshQueries, NearestHitMatchesTestingEveryTriangle) {
  const TerrainGrid grid = makeTerrain(30, 1.0f);
  // The mesh is queried directly, without an engine, collider or transform.
  const CollisionMesh mesh(grid.vertices, grid.indices);
  ASSERT_EQ(mesh.triangleCount(), 30 * 30 * 2);
  std::mt19937 rng(17);
  // Origins reach 10 m past the 30 m grid and also lie below the surface, so the sample contains
  // misses as well as hits.
  std::uniform_real_distribution<float> pos(-10.0f, 40.0f), height(-8.0f, 20.0f), dir(-1.0f, 1.0f);
  int hits = 0;
  for (int k = 0; k < 2000; ++k) {
    const Vec3 o{pos(rng), height(rng), pos(rng)};
    // Directions lean downward and are not normalised; t therefore counts multiples of d, the same
    // way in both searches.
    const Vec3 d{dir(rng), dir(rng) - 0.5f, dir(rng)};
    const float tMax = k % 3 == 0 ? 15.0f : kInf;
    CollisionMesh::RayHit got;
    const bool found = mesh.raycast(o, d, tMax, got);
    const WatertightRay ray(o, d);
    float best = tMax;
    bool any = false;
    for (int s = 0; s < mesh.triangleCount(); ++s) {
      const auto& t = mesh.slotTriangle(s);
      float tt = 0;
      // Repeats the front-face rule: a triangle counts only when the ray runs against its normal.
      // Passing best as the limit makes the loop keep the nearest hit, whatever the slot order.
      if (dot(d, t.normal) < 0 && ray.intersect(t.a, t.b, t.c, best, tt)) {
        best = tt;
        any = true;
      }
    }
    ASSERT_EQ(found, any) << "ray " << k;
    if (found) {
      ++hits;
      // Compared exactly, not within a tolerance. Only t is checked, since two triangles sharing
      // an edge can both be the nearest.
      EXPECT_EQ(got.t, best) << "ray " << k;
    }
  }
  EXPECT_GT(hits, 200) << "the sample must exercise hits";
}

TEST(MeshQueries, SharedMeshesAndFaultyTriangleLists) {
  TestEngine e;
  const TerrainGrid grid = makeTerrain(4, 1.0f, physicstest::flatHeight);
  // One mesh object serves both colliders, each with its own transform, so the second tile must be
  // found at x = 50 without a copy of the data.
  auto shared = std::make_shared<const CollisionMesh>(grid.vertices, grid.indices);
  for (float x : {0.0f, 50.0f}) {
    SceneObject* o = SceneObject::create("tile");
    o->transform().setPosition({x, 0, 0});
    o->addComponent<MeshCollider>()->setMesh(shared);
  }
  EXPECT_TRUE(Physics::raycast({1.5f, 5, 1.5f}, Vec3::down(), kInf, kAll));
  EXPECT_TRUE(Physics::raycast({51.5f, 5, 1.5f}, Vec3::down(), kInf, kAll));

  // One good triangle, one pointing past the vertices, one without area, two stray indices.
  const std::vector<Vec3> v{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {2, 0, 0}};
  // 11 indices make three triples and two strays. Triple 0, 1, 9 exceeds the 4 vertices, and 0, 2,
  // 3 lies entirely on the x axis, which leaves only the first.
  const CollisionMesh faulty(v, {0, 1, 2, 0, 1, 9, 0, 2, 3, 1, 2});
  EXPECT_EQ(faulty.triangleCount(), 1);
  EXPECT_EQ(e.log().countContaining("CollisionMesh: 1 triangles refer to vertices past"), 1u);
  EXPECT_EQ(e.log().countContaining("not a whole number of triangles"), 1u);
  CollisionMesh::RayHit hit;
  ASSERT_TRUE(faulty.raycast({0.2f, 1, 0.2f}, Vec3::down(), kInf, hit));
  EXPECT_EQ(hit.triangle, 0);

  // An empty mesh is valid input: it builds without triangles and its raycast reports no hit.
  const CollisionMesh empty({}, {});
  EXPECT_EQ(empty.triangleCount(), 0);
  EXPECT_FALSE(empty.raycast({0, 1, 0}, Vec3::down(), kInf, hit));
}

}  // namespace
