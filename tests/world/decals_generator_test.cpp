// Decal scattering: which source triangles are accepted, what a mesh too low or without colours
// or a generator without a mesh filter leads to, the texture triangles with their traded corners,
// and the tangent request of mesh builders.
#include <gtest/gtest.h>

#include <any>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "world/decals_generator.hpp"
#include "world/tangent.hpp"

namespace {

// n separate triangles; triangle k sits at x = 10 k with corner heights y(k) and blues b(k).
struct Tri {
  // The defaults describe a triangle the generator accepts (3 m up, no blue), so a test spells out
  // only the corner that should make one fail.
  std::array<float, 3> y{3, 3, 3};
  std::array<float, 3> blue{0, 0, 0};
};

// Corners are never shared: triangle k owns vertices 3k to 3k + 2, so a vertex number gives its
// triangle and corner directly. With withColours false the colours are simply never set, which is
// the input for the error case.
std::shared_ptr<eng::Mesh> source(const std::vector<Tri>& tris, bool withColours = true) {
  std::vector<eng::Vec3> v;
  std::vector<eng::Color> col;
  std::vector<eng::Vec2> uv;
  std::vector<std::uint32_t> idx;
  for (std::size_t k = 0; k < tris.size(); ++k) {
    // The 10 m step lets a test recover the triangle from a position: the corners of triangle 6
    // have x = 60, 60 and 61, and the first one divided by 10 gives 6.
    const float x = 10.0f * static_cast<float>(k);
    const std::array<eng::Vec3, 3> p = {eng::Vec3{x, tris[k].y[0], 0}, eng::Vec3{x, tris[k].y[1], 1},
                                        eng::Vec3{x + 1, tris[k].y[2], 0}};
    for (std::size_t j = 0; j < 3; ++j) {
      idx.push_back(static_cast<std::uint32_t>(v.size()));
      v.push_back(p[j]);
      col.push_back({0.3f, 0.6f, tris[k].blue[j], 1});
      // The texture coordinates are the ground position (x, z), so u grows along +x. The tangent
      // test relies on this to know the expected tangent.
      uv.push_back({p[j].x, p[j].z});
    }
  }
  auto m = std::make_shared<eng::Mesh>("Ground");
  m->setVertices(std::move(v));
  if (withColours) m->setColors(std::move(col));
  m->setUv(std::move(uv));
  m->setIndices(std::move(idx));
  // The normals are computed from positions and indices, so both must be set first. With level
  // corners this winding gives a normal pointing up.
  m->recalculateNormals();
  return m;
}

// One generator on one object in its own engine. Without a filter the `filter` pointer stays null,
// so a test using Rig(false) must not read it.
struct Rig {
  eng::TestEngine e;
  eng::SceneObject* o = nullptr;
  DecalsGenerator* gen = nullptr;
  eng::MeshFilter* filter = nullptr;
  explicit Rig(bool withFilter = true) {
    o = e.world().createObject("Decals");
    if (withFilter) filter = o->addComponent<eng::MeshFilter>();
    gen = o->addComponent<DecalsGenerator>();
  }
};

TEST(DecalsGenerator, AcceptsOnlyTrianglesWhollyAboveOneMetreAndOutsideForest) {
  struct Case {
    const char* what;
    Tri tri;
    bool accepted;
  };
  const Case cases[] = {
      {"high, open", {{3, 3, 3}, {0, 0, 0}}, true},         {"blue exactly 0.5", {{3, 3, 3}, {0.5f, 0.5f, 0.5f}}, true},
      {"all at 1 m", {{1, 1, 1}, {0, 0, 0}}, false},        {"all below 1 m", {{0.2f, -1, 0.9f}, {0, 0, 0}}, false},
      {"one corner at 1 m", {{3, 3, 1}, {0, 0, 0}}, false}, {"one forest corner", {{3, 3, 3}, {0, 0.6f, 0}}, false},
      {"NaN blue", {{3, 3, 3}, {0, NAN, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    // Six copies of one triangle make the result independent of which one the generator picks: it
    // takes all picks or none. 2400 vertices are 800 decals of three corners.
    r.gen->GenerateOnMesh(source(std::vector<Tri>(6, c.tri)));
    EXPECT_EQ(r.gen->vertices.size(), c.accepted ? 2400U : 0U);
    // Nothing accepted: no mesh at all, not an empty one.
    EXPECT_EQ(r.filter->mesh != nullptr, c.accepted);
    EXPECT_EQ(r.gen->mesh != nullptr, c.accepted);
    EXPECT_EQ(r.e.log().countLevel(eng::LogLevel::Error), 0U);
  }
}

TEST(DecalsGenerator, AcceptedDecalsCopyQualifyingTrianglesFromTheWholeList) {
  Rig r;
  // Triangles 1 and 4 are forest, 2 lies at the water line; 0 and the last one (6) qualify.
  std::vector<Tri> tris(7);
  tris[1].blue = {0.9f, 0, 0};
  tris[4].blue = {0, 0, 0.7f};
  tris[2].y = {3, 0.5f, 3};
  auto m = source(tris);
  r.gen->GenerateOnMesh(m);
  const std::size_t n = r.gen->vertices.size() / 3;
  ASSERT_GT(n, 0U);
  // A pick that lands on a forest or low triangle is dropped and not drawn again, so with three
  // bad triangles out of seven the count stays below 800.
  ASSERT_LT(n, 800U);
  std::set<int> picked;
  for (std::size_t k = 0; k < n; ++k) {
    const int t = static_cast<int>(std::lround(r.gen->vertices[3 * k].x / 10));
    EXPECT_TRUE(t == 0 || t == 3 || t == 5 || t == 6) << t;
    picked.insert(t);
    for (std::size_t j = 0; j < 3; ++j) {
      // Positions and colours keep the corner order of the source triangle; only the texture
      // corners are traded, as the next test shows.
      EXPECT_EQ(r.gen->vertices[3 * k + j], m->vertices()[static_cast<std::size_t>(3 * t) + j]);
      EXPECT_EQ(r.gen->colors[3 * k + j], m->colors()[static_cast<std::size_t>(3 * t) + j]);
      // The index list simply counts up, because decals share no vertices even when they copy the
      // same source triangle.
      EXPECT_EQ(r.gen->triangles[3 * k + j], 3 * k + j);
    }
  }
  // The first and the last triangle can both be drawn.
  EXPECT_EQ(picked, (std::set<int>{0, 3, 5, 6}));
}

TEST(DecalsGenerator, TextureTrianglesTradeCornersInRunsOfThree) {
  Rig r;
  // All four triangles qualify, so no pick is lost and decal k is also pick k. The k % 3 pattern
  // below depends on that.
  r.gen->GenerateOnMesh(source(std::vector<Tri>(4)));
  const auto& uv = r.gen->uv;
  ASSERT_EQ(uv.size(), 2400U);
  const auto& table = DecalsGenerator::kUvArray;
  std::set<int> used;
  for (std::size_t k = 0; k < uv.size() / 3; ++k) {
    // Decal k shows texture triangle (a, b, c) as (a, b, c), (b, a, c) or (a, c, b).
    std::array<std::size_t, 3> order{0, 1, 2};
    if (k % 3 == 1) order = {1, 0, 2};
    if (k % 3 == 2) order = {0, 2, 1};
    int found = -1;
    // Looks for the table triangle that, read in this decal's corner order, gives its three
    // coordinates exactly. For k = 4 the order is (1, 0, 2), so uv[12] must equal entry 3t + 1 and
    // uv[13] entry 3t.
    for (int t = 0; t < 8 && found < 0; ++t) {
      bool same = true;
      for (std::size_t j = 0; j < 3; ++j)
        same = same && uv[3 * k + j] == table[static_cast<std::size_t>(3 * t) + order[j]];
      if (same) found = t;
    }
    EXPECT_GE(found, 0) << "decal " << k;
    used.insert(found);
  }
  // With 800 decals drawn at random, each of the eight texture triangles is expected to turn up at
  // least once.
  EXPECT_EQ(used.size(), 8U);

  const std::shared_ptr<eng::Mesh> m = r.filter->mesh;
  ASSERT_TRUE(m);
  EXPECT_EQ(m->uv(), uv);
  ASSERT_EQ(m->normals().size(), 2400U);
  ASSERT_EQ(m->tangents().size(), 2400U);
  for (std::size_t i = 0; i < 2400; ++i) {
    const eng::Vec4 t = m->tangents()[i];
    EXPECT_NEAR(eng::Vec3(t.x, t.y, t.z).length(), 1, 1e-4f) << i;
    // w holds only the handedness of the tangent frame, so it must be exactly 1 or -1, while the
    // xyz part has unit length within rounding.
    EXPECT_TRUE(t.w == 1 || t.w == -1) << i;
  }
}

TEST(DecalsGenerator, FaultsAreReported) {
  {
    SCOPED_TRACE("no mesh filter");
    Rig r(false);
    r.gen->GenerateOnMesh(source(std::vector<Tri>(3)));
    EXPECT_EQ(r.e.log().count("MeshFilter not found!"), 1U);
    // The decal arrays are filled before the filter is needed, so they are complete here although
    // no mesh was made from them.
    EXPECT_EQ(r.gen->vertices.size(), 2400U);
    EXPECT_FALSE(r.gen->mesh);
  }
  {
    SCOPED_TRACE("no vertex colours");
    Rig r;
    r.gen->GenerateOnMesh(source(std::vector<Tri>(3), false));
    EXPECT_EQ(r.e.log().countLevel(eng::LogLevel::Error), 1U);
    EXPECT_TRUE(r.e.log().contains("no vertex colours"));
    EXPECT_FALSE(r.filter->mesh);
  }
  {
    SCOPED_TRACE("no triangles");
    Rig r;
    auto m = source(std::vector<Tri>(3));
    // The vertices and colours stay, so it is the empty index list alone that leaves the generator
    // with nothing to pick from.
    m->setIndices({});
    r.gen->GenerateOnMesh(m);
    EXPECT_TRUE(r.gen->vertices.empty());
    EXPECT_FALSE(r.filter->mesh);
  }
}

TEST(DecalsGenerator, AnswersTheBuildersTangentRequestAndGeneratesByMessage) {
  Rig r;
  auto m = source(std::vector<Tri>(2));
  // sendMessage returns how many components answered: the generator alone gives 1, and after a
  // Tangent joins it gives 2.
  EXPECT_EQ(eng::sendMessage(*r.o, "CreateTangent", std::any(m)), 1);
  ASSERT_EQ(m->tangents().size(), 6U);
  // Texture u runs along x, so the tangent does too.
  EXPECT_NEAR(m->tangents()[0].x, 1, 1e-4f);
  // Beside a Tangent both answer, with the same result.
  r.o->addComponent<Tangent>();
  // A second, equal mesh is used so that the tangents of the first stay untouched for the
  // comparison.
  auto m2 = source(std::vector<Tri>(2));
  EXPECT_EQ(eng::sendMessage(*r.o, "CreateTangent", std::any(m2)), 2);
  EXPECT_EQ(m2->tangents(), m->tangents());

  // Running frames must not generate anything by itself; the filter stays empty until the message
  // arrives.
  r.e.stepFrames(2);
  EXPECT_FALSE(r.filter->mesh);
  eng::SceneObject* ground = r.e.world().createObject("Ground");
  ground->addComponent<eng::MeshFilter>()->mesh = m;
  r.gen->num = 12;
  // The message carries the ground object, not a mesh; the source mesh comes from that object's
  // filter. Twelve decals of three corners make 36 vertices.
  EXPECT_EQ(eng::sendMessage(*r.o, "GenerateOnMesh", eng::Ref<eng::SceneObject>(ground)), 1);
  ASSERT_TRUE(r.filter->mesh);
  EXPECT_EQ(r.filter->mesh->vertexCount(), 36);
}

}  // namespace
