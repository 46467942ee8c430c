// The leaf-cluster tree builder: where leaves may grow and how lit they are, the far-first
// order, the billboard vertices with their colours and mirrored odd leaves, and when leaf
// placement stops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/math/curve.hpp"
#include "engine/math/random.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "world/tree_generator.hpp"

namespace {

// A tree on an engine of its own, made anew in each test. The engine is the first member, so it is
// built before the objects and outlives the use of the pointers, which it owns through its world.
struct Rig {
  eng::TestEngine e;
  eng::SceneObject* o = nullptr;
  TreeGenerator* tree = nullptr;
  eng::MeshFilter* filter = nullptr;
  Rig() {
    o = e.world().createObject("Tree");
    filter = o->addComponent<eng::MeshFilter>();
    tree = o->addComponent<TreeGenerator>();
    // A cone-like crown: full width at the bottom, none at the top; light from 0.9 outwards,
    // shade inside 0.3.
    tree->shape = eng::Curve::linear(0, 1, 1, 0);
    tree->fullLight = eng::Curve::constant(0.9f);
    tree->fullShadow = eng::Curve::constant(0.3f);
  }
};

// Equal states after starting from the same seed mean that both runs used up the same random
// draws, which is how the number of attempts is checked below.
bool sameState(const eng::Random::State& a, const eng::Random::State& b) {
  return a.s[0] == b.s[0] && a.s[1] == b.s[1] && a.s[2] == b.s[2] && a.s[3] == b.s[3];
}

// Between the two radii the light rises evenly. Half way, (0.6 - 0.3) / (0.9 - 0.3) = 0.5, so the
// light is 0.5 + 0.5 * 0.5 = 0.75. With equal radii it becomes a step that is already fully lit at
// the radius itself.
TEST(TreeGenerator, LightRunsFromShadeToFullLight) {
  struct Case {
    const char* what;
    float d, l, s;
    float light;
  };
  // shadowValue 0.5.
  const Case cases[] = {
      {"at the shade radius", 0.3f, 0.9f, 0.3f, 0.5f},
      {"inside the shade radius", 0.1f, 0.9f, 0.3f, 0.5f},
      {"half way", 0.6f, 0.9f, 0.3f, 0.75f},
      {"at the light radius", 0.9f, 0.9f, 0.3f, 1.0f},
      {"beyond the light radius", 1.0f, 0.9f, 0.3f, 1.0f},
      {"equal radii, inside", 0.4f, 0.5f, 0.5f, 0.5f},
      {"equal radii, at the radius", 0.5f, 0.5f, 0.5f, 1.0f},
      {"equal radii, beyond", 0.7f, 0.5f, 0.5f, 1.0f},
      {"light inside the shade", 0.2f, 0.2f, 0.8f, 1.0f},
      {"light inside the shade, past the shade", 0.9f, 0.2f, 0.8f, 0.5f},
  };
  Rig r;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float light = r.tree->LeafLight(c.d, c.l, c.s);
    // Equal radii would give a division by zero in the plain formula, so the result is checked to
    // be a number first.
    EXPECT_TRUE(std::isfinite(light));
    EXPECT_NEAR(light, c.light, 1e-5f);
  }
}

TEST(TreeGenerator, LeavesGrowInsideTheCrownApartAndFarFirst) {
  Rig r;
  r.tree->Init();
  const auto& leaves = r.tree->leaves;
  // Enough leaves are needed for the checks of order and spacing to mean anything.
  ASSERT_GT(leaves.size(), 50U);
  EXPECT_EQ(r.tree->leavesCount, static_cast<int>(leaves.size()));
  EXPECT_EQ(r.e.log().count("Leaves generated: " + std::to_string(leaves.size())), 1U);
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    SCOPED_TRACE(i);
    const TreeLeaf& a = leaves[i];
    // Height and distance from the axis are scaled to 0 to 1 with the default crown, 15 high and 6
    // in radius. A changed default has to be changed here too.
    const float t = a.pos.y / 15;
    const float d = std::hypot(a.pos.x, a.pos.z) / 6;
    ASSERT_GE(t, 0);
    ASSERT_LE(t, 1);
    EXPECT_LE(d, r.tree->shape.evaluate(t) + 1e-5f);
    // ISL packs three values: x is a whole sprite number, y the leaf size and z the light.
    EXPECT_EQ(a.ISL.x, std::floor(a.ISL.x));
    EXPECT_GE(a.ISL.x, 0);
    EXPECT_LE(a.ISL.x, 3);
    EXPECT_GE(a.ISL.y, 0.2f - 1e-6f);
    EXPECT_LE(a.ISL.y, 0.3f + 1e-6f);
    EXPECT_NEAR(a.ISL.z, r.tree->LeafLight(d, 0.9f, 0.3f), 1e-4f);
    // dist is the squared distance to the default reference point divided by 1000, not a length.
    // Squares sort in the same order as the distances do.
    EXPECT_NEAR(a.dist, (a.pos - eng::Vec3{100, 100, 100}).sqrLength() / 1000, 1e-3f);
    if (i > 0) {
      EXPECT_GE(leaves[i - 1].dist, a.dist);
    }
    // Compares every pair, because after sorting by distance two leaves that are close together
    // need not be neighbours in the list.
    for (std::size_t j = i + 1; j < leaves.size(); ++j) EXPECT_GE((leaves[j].pos - a.pos).length(), 1 - 1e-4f);
  }
}

TEST(TreeGenerator, EachLeafIsFourVerticesWithCornerColoursAndMirroredOddLeaves) {
  Rig r;
  r.tree->sprites = 4;
  r.tree->spriteAspectRatio = 2.5f;
  r.tree->Init();
  const std::shared_ptr<eng::Mesh> m = r.filter->mesh;
  ASSERT_TRUE(m);
  EXPECT_EQ(m, r.tree->mesh);
  const auto& leaves = r.tree->leaves;
  ASSERT_GE(leaves.size(), 2U);
  ASSERT_EQ(m->vertices().size(), 4 * leaves.size());
  ASSERT_EQ(m->colors().size(), 4 * leaves.size());
  ASSERT_EQ(m->uv().size(), 4 * leaves.size());
  ASSERT_EQ(m->indices().size(), 6 * leaves.size());
  // The sprite's height relative to its width: an aspect ratio of 2.5 gives 0.4.
  const float up = 1 / 2.5f;
  for (std::size_t k = 0; k < leaves.size(); ++k) {
    SCOPED_TRACE(k);
    const TreeLeaf& leaf = leaves[k];
    const float size = leaf.ISL.y, light = leaf.ISL.z;
    // All four vertices sit on the leaf's position, so the colour has to tell them apart: red and
    // green hold the corner, blue the size and alpha the light.
    const eng::Color want[4] = {{0, 0, size, light}, {0, up, size, light}, {1, up, size, light}, {1, 0, size, light}};
    // Each sprite takes a quarter of the texture's width, so sprite 2 spans u from 0.5 to 0.75.
    // Odd leaves swap the two ends and appear mirrored.
    const float w = leaf.ISL.x / 4, ws = 0.25f;
    const eng::Vec2 even[4] = {{w + ws, 0}, {w + ws, 1}, {w, 1}, {w, 0}};
    const eng::Vec2 odd[4] = {{w, 0}, {w, 1}, {w + ws, 1}, {w + ws, 0}};
    for (std::size_t j = 0; j < 4; ++j) {
      EXPECT_EQ(m->vertices()[4 * k + j], leaf.pos);
      EXPECT_EQ(m->colors()[4 * k + j], want[j]);
      EXPECT_EQ(m->uv()[4 * k + j], k % 2 == 0 ? even[j] : odd[j]);
    }
    const auto b = static_cast<std::uint32_t>(4 * k);
    const std::vector<std::uint32_t> tri(m->indices().begin() + static_cast<std::ptrdiff_t>(6 * k),
                                         m->indices().begin() + static_cast<std::ptrdiff_t>(6 * k + 6));
    // Two triangles share the diagonal from the first to the third corner. Leaf 1 starts at vertex
    // 4 and gives 4, 5, 6 and 4, 6, 7.
    EXPECT_EQ(tri, (std::vector<std::uint32_t>{b, b + 1, b + 2, b, b + 2, b + 3}));
  }
  // A second build fills the same mesh anew.
  r.tree->maxLeaves = 5;
  r.tree->Init();
  EXPECT_EQ(r.filter->mesh, m);
  // The count matches the new leaves alone, so nothing of the larger first build is left in the
  // mesh.
  EXPECT_EQ(m->vertexCount(), 4 * r.tree->leavesCount);
}

TEST(TreeGenerator, OrderIsFarFirstFromTheReferencePoint) {
  Rig r;
  r.tree->cameraPosRelatedToTree = {0, 0, 10};
  r.tree->leaves.clear();
  for (const float z : {4.0f, -3.0f, 9.0f, -3.0f, 0.0f}) {
    TreeLeaf leaf;
    leaf.pos = {0, 0, z};
    r.tree->leaves.push_back(leaf);
  }
  // Sort also fills in dist, which these hand-made leaves do not have yet. From z = 10 the leaf at
  // -3 gets 13 * 13 / 1000 and the one at 9 gets 1 / 1000. Equal distances keep both leaves.
  r.tree->Sort();
  std::vector<float> z;
  for (const TreeLeaf& leaf : r.tree->leaves) z.push_back(leaf.pos.z);
  EXPECT_EQ(z, (std::vector<float>{-3, -3, 0, 4, 9}));
  EXPECT_FLOAT_EQ(r.tree->leaves.front().dist, 169.0f / 1000);
  EXPECT_FLOAT_EQ(r.tree->leaves.back().dist, 1.0f / 1000);
}

// The build gives up after 5 * maxLeaves attempts, here 5 * 20 = 100. Attempts are not counted
// anywhere, so the test repeats them one by one from the same seed and compares the random
// generator.
TEST(TreeGenerator, PlacementStopsAtMaxLeavesOrAfterFiveAttemptsEach) {
  struct Case {
    const char* what;
    eng::Curve shape;
    int leaves;    // expected
    int attempts;  // single attempts that use up the same random draws
  };
  // With a crown of radius 1 everywhere and no spacing every attempt makes a leaf; with no crown
  // at all every attempt fails (a point exactly on the axis aside, which these draws never hit).
  const Case cases[] = {
      {"every attempt grows a leaf", eng::Curve::constant(1), 20, 20},
      {"no attempt grows a leaf", eng::Curve::constant(-1), 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.tree->shape = c.shape;
    r.tree->minLeavesDistance = 0;
    r.tree->maxLeaves = 20;
    eng::Random::global().seed(11);
    r.tree->Init();
    EXPECT_EQ(r.tree->leavesCount, c.leaves);
    EXPECT_EQ(r.e.log().count("Leaves generated: " + std::to_string(c.leaves)), 1U);
    // The state is saved before the probe is created and the generator is seeded again, as both
    // use the one global generator.
    const eng::Random::State after = eng::Random::global().state();

    eng::SceneObject* o2 = r.e.world().createObject("Probe");
    auto* probe = o2->addComponent<TreeGenerator>();
    probe->shape = c.shape;
    probe->minLeavesDistance = 0;
    eng::Random::global().seed(11);
    for (int k = 0; k < c.attempts; ++k) probe->CreateLeaf();
    EXPECT_TRUE(sameState(after, eng::Random::global().state()));
  }
}

TEST(TreeGenerator, BuildsOnlyByMessageAndToleratesBadSettings) {
  Rig r;
  // Running frames alone must not build anything; the mesh appears only once the message arrives.
  r.e.stepFrames(3);
  EXPECT_FALSE(r.filter->mesh);
  EXPECT_EQ(eng::sendMessage(*r.o, "Init"), 1);
  ASSERT_TRUE(r.filter->mesh);
  EXPECT_GT(r.filter->mesh->vertexCount(), 0);

  // Settings that would divide by zero or run for ever are replaced, with a warning.
  r.tree->sprites = 0;
  r.tree->spriteAspectRatio = 0;
  r.tree->maxLeaves = 2000000000;
  r.tree->minLeavesDistance = 0.5f;
  r.tree->shape = eng::Curve::constant(0.05f);  // a thin crown keeps the build short
  r.tree->Init();
  // One warning each for the sprite count, the aspect ratio and the leaf limit. The spacing and
  // the thin crown are valid and add none, nor did the first build.
  EXPECT_EQ(r.e.log().countLevel(eng::LogLevel::Warning), 3U);
  // Green holds 1 / aspect ratio and u is divided by the sprite count, so a zero that slipped
  // through would show up here as an infinite or undefined value.
  for (const eng::Color& c : r.filter->mesh->colors()) EXPECT_TRUE(std::isfinite(c.g) && c.g <= 1);
  for (const eng::Vec2& uv : r.filter->mesh->uv()) EXPECT_TRUE(std::isfinite(uv.x));

  // Without a mesh filter the mesh is built and the fault is reported.
  eng::SceneObject* bare = r.e.world().createObject("Bare");
  auto* t = bare->addComponent<TreeGenerator>();
  t->shape = eng::Curve::constant(1);
  t->maxLeaves = 3;
  t->Init();
  EXPECT_EQ(r.e.log().count("MeshFilter not found!"), 1U);
  // The tree keeps its own handle to the mesh, so the build completes even with no filter to show
  // it.
  ASSERT_TRUE(t->mesh);
  EXPECT_EQ(t->mesh->vertexCount(), 4 * t->leavesCount);
}

}  // namespace
