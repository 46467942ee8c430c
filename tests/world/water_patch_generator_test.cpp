// Water patches: which source triangles a scatter may copy and keep, what the size and patch
// messages say, the texture triangles with their traded corners, and the built mesh.
#include <gtest/gtest.h>

#include <any>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/math/random.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "world/water_patch_generator.hpp"

namespace {

// What a source triangle's three corners look like.
struct Corners {
  std::array<float, 3> y{5, 5, 5};
  std::array<float, 3> blue{0, 0, 0};
};

// A source grid of c x c squares written as 2 c^2 separate triangles, each with corners of its
// own, so every triangle can be given its own heights and colours. Triangle T sits at x = 10 T,
// so a copied corner tells which triangle it came from.
std::shared_ptr<eng::Mesh> grid(int c, const std::function<Corners(int)>& corners, bool withColours = true) {
  std::vector<eng::Vec3> v;
  std::vector<eng::Color> col;
  std::vector<std::uint32_t> idx;
  for (int t = 0; t < 2 * c * c; ++t) {
    const Corners k = corners(t);
    const float x = 10.0f * static_cast<float>(t);
    const std::array<eng::Vec3, 3> p = {eng::Vec3{x, k.y[0], 0}, eng::Vec3{x, k.y[1], 1}, eng::Vec3{x + 1, k.y[2], 0}};
    for (std::size_t j = 0; j < 3; ++j) {
      idx.push_back(static_cast<std::uint32_t>(v.size()));
      v.push_back(p[j]);
      col.push_back({0.1f, 0.2f, k.blue[j], 1});
    }
  }
  auto m = std::make_shared<eng::Mesh>("Source");
  m->setVertices(std::move(v));
  if (withColours) m->setColors(std::move(col));
  m->setIndices(std::move(idx));
  return m;
}

int sourceTriangle(eng::Vec3 corner) { return static_cast<int>(std::lround(std::floor(corner.x) / 10)); }

struct Rig {
  eng::TestEngine e;
  eng::SceneObject* o = nullptr;
  WaterPatchGenerator* gen = nullptr;
  eng::MeshFilter* filter = nullptr;
  explicit Rig(bool withFilter = true) {
    o = e.world().createObject("Water");
    if (withFilter) filter = o->addComponent<eng::MeshFilter>();
    gen = o->addComponent<WaterPatchGenerator>();
  }
};

TEST(WaterPatchGenerator, GridSideDecidesWhetherAnythingIsBuilt) {
  struct Case {
    const char* what;
    std::size_t indices;  // index count of the source
    int side;             // expected size message
    bool builds;
  };
  const Case cases[] = {
      {"14 per side", 6 * 14 * 14, 14, false},
      {"15 per side", 6 * 15 * 15, 15, true},
      {"one index short of 15 per side", 6 * 15 * 15 - 3, 14, false},
      {"40 per side", 6 * 40 * 40, 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    // A grid large enough, cut down to the index count of the case.
    auto m = grid(40, [](int) { return Corners{}; });
    std::vector<std::uint32_t> idx = m->indices();
    idx.resize(c.indices);
    m->setIndices(std::move(idx));
    r.gen->GenerateOnMesh(m);
    EXPECT_EQ(r.e.log().count("Mesh Size:" + std::to_string(c.side)), 1U);
    EXPECT_EQ(r.e.log().countContaining("patches:"), c.builds ? 1U : 0U);
    EXPECT_EQ(r.filter->mesh != nullptr, c.builds);
    if (c.builds) {
      // Every corner of this grid qualifies, so every attempt is a patch.
      EXPECT_EQ(r.e.log().count("patches:800"), 1U);
      EXPECT_EQ(r.gen->vertices.size(), 2400U);
    }
  }
}

TEST(WaterPatchGenerator, LowAndForestTrianglesAreSkipped) {
  struct Case {
    const char* what;
    Corners corners;
    bool kept;
  };
  const Case cases[] = {
      {"high, open", {{5, 5, 5}, {0, 0, 0}}, true},
      {"just above 1 m", {{1.01f, 1.01f, 1.01f}, {0, 0, 0}}, true},
      {"blue exactly 0.5", {{5, 5, 5}, {0.5f, 0.5f, 0.5f}}, true},
      {"all at 1 m", {{1, 1, 1}, {0, 0, 0}}, false},
      {"one corner at 1 m", {{5, 1, 5}, {0, 0, 0}}, false},
      {"one corner under water", {{5, 5, -2}, {0, 0, 0}}, false},
      {"one forest corner", {{5, 5, 5}, {0, 0, 0.51f}}, false},
      {"forest", {{5, 5, 5}, {1, 1, 1}}, false},
      {"NaN height", {{5, NAN, 5}, {0, 0, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.gen->GenerateOnMesh(grid(15, [&](int) { return c.corners; }));
    EXPECT_EQ(r.e.log().count(c.kept ? "patches:800" : "patches:0"), 1U);
    EXPECT_EQ(r.filter->mesh != nullptr, c.kept);
    EXPECT_EQ(r.gen->vertices.size(), c.kept ? 2400U : 0U);
  }
}

TEST(WaterPatchGenerator, KeptPatchesComeFromQualifyingSquaresInsideTheMargins) {
  Rig r;
  constexpr int c = 20;
  // Every third triangle is forest, every fifth lies at the water line.
  const auto corners = [](int t) {
    Corners k;
    if (t % 3 == 0) k.blue = {0, 0.9f, 0};
    if (t % 5 == 0) k.y = {5, 5, 0.5f};
    return k;
  };
  auto source = grid(c, corners);
  r.gen->GenerateOnMesh(source);
  const std::size_t n = r.gen->vertices.size() / 3;
  ASSERT_GT(n, 0U);
  ASSERT_LT(n, 800U);
  // The message counts exactly the kept patches.
  EXPECT_EQ(r.e.log().count("patches:" + std::to_string(n)), 1U);
  std::set<int> rows, cols;
  for (std::size_t k = 0; k < n; ++k) {
    const int t = sourceTriangle(r.gen->vertices[3 * k]);
    SCOPED_TRACE(t);
    EXPECT_NE(t % 3, 0);
    EXPECT_NE(t % 5, 0);
    const int row = t / c, col = t % c;
    EXPECT_GE(row, 4);
    EXPECT_LE(row, c - 8);
    EXPECT_GE(col, 4);
    EXPECT_LE(col, c - 8);
    rows.insert(row);
    cols.insert(col);
    // The corners and their colours are the source triangle's, in its order.
    for (std::size_t j = 0; j < 3; ++j) {
      const std::uint32_t v = source->indices()[static_cast<std::size_t>(3 * t) + j];
      EXPECT_EQ(r.gen->vertices[3 * k + j], source->vertices()[v]);
      EXPECT_EQ(r.gen->colors[3 * k + j], source->colors()[v]);
    }
  }
  // Both ends of the range are drawn: 4 and c - 8 are included.
  EXPECT_EQ(*rows.begin(), 4);
  EXPECT_EQ(*rows.rbegin(), c - 8);
  EXPECT_EQ(*cols.begin(), 4);
  EXPECT_EQ(*cols.rbegin(), c - 8);
}

TEST(WaterPatchGenerator, TextureTrianglesTradeCornersInRunsOfThree) {
  Rig r;
  r.gen->GenerateOnMesh(grid(15, [](int) { return Corners{}; }));
  const auto& uv = r.gen->uv;
  ASSERT_EQ(uv.size(), 2400U);
  const auto& table = WaterPatchGenerator::kUvArray;
  std::set<int> used;
  for (std::size_t k = 0; k < uv.size() / 3; ++k) {
    // Patch k shows texture triangle (a, b, c) as (a, b, c), (b, a, c) or (a, c, b).
    std::array<std::size_t, 3> order{0, 1, 2};
    if (k % 3 == 1) order = {1, 0, 2};
    if (k % 3 == 2) order = {0, 2, 1};
    int found = -1;
    for (int t = 0; t < 8 && found < 0; ++t) {
      bool same = true;
      for (std::size_t j = 0; j < 3; ++j)
        same = same && uv[3 * k + j] == table[static_cast<std::size_t>(3 * t) + order[j]];
      if (same) found = t;
    }
    EXPECT_GE(found, 0) << "patch " << k;
    used.insert(found);
  }
  EXPECT_EQ(used.size(), 8U);
}

TEST(WaterPatchGenerator, TheResultIsShownWithNormalsTangentsAndBounds) {
  Rig r;
  r.gen->GenerateOnMesh(grid(15, [](int) { return Corners{}; }));
  const std::shared_ptr<eng::Mesh> m = r.filter->mesh;
  ASSERT_TRUE(m);
  EXPECT_EQ(m, r.gen->mesh);
  EXPECT_EQ(m->vertices(), r.gen->vertices);
  EXPECT_EQ(m->uv(), r.gen->uv);
  EXPECT_EQ(m->colors(), r.gen->colors);
  ASSERT_EQ(m->indices().size(), 2400U);
  for (std::size_t i = 0; i < m->indices().size(); ++i) EXPECT_EQ(m->indices()[i], i);
  ASSERT_EQ(m->normals().size(), 2400U);
  ASSERT_EQ(m->tangents().size(), 2400U);
  for (std::size_t i = 0; i < 2400; ++i) {
    const eng::Vec4 t = m->tangents()[i];
    const eng::Vec3 d{t.x, t.y, t.z};
    EXPECT_NEAR(d.length(), 1, 1e-4f) << i;
    EXPECT_NEAR(eng::Vec3::dot(d, m->normals()[i]), 0, 1e-4f) << i;
  }
  // The box holds every patch.
  const eng::Bounds b = m->bounds();
  for (const eng::Vec3& p : m->vertices()) EXPECT_TRUE(b.contains(p)) << p.x;
}

TEST(WaterPatchGenerator, FaultsAreReportedAndBuildNothing) {
  {
    SCOPED_TRACE("no vertex colours");
    Rig r;
    r.gen->GenerateOnMesh(grid(
        15, [](int) { return Corners{}; }, false));
    EXPECT_EQ(r.e.log().countLevel(eng::LogLevel::Error), 1U);
    EXPECT_TRUE(r.e.log().contains("no vertex colours"));
    EXPECT_FALSE(r.filter->mesh);
    EXPECT_TRUE(r.gen->vertices.empty());
  }
  {
    SCOPED_TRACE("no mesh filter");
    Rig r(false);
    r.gen->GenerateOnMesh(grid(15, [](int) { return Corners{}; }));
    EXPECT_EQ(r.e.log().count("patches:800"), 1U);
    EXPECT_EQ(r.e.log().count("MeshFilter not found!"), 1U);
    EXPECT_FALSE(r.gen->mesh);
  }
  {
    SCOPED_TRACE("negative attempts");
    Rig r;
    r.gen->num = -5;
    r.gen->GenerateOnMesh(grid(15, [](int) { return Corners{}; }));
    EXPECT_EQ(r.e.log().count("patches:0"), 1U);
    EXPECT_EQ(r.e.log().countLevel(eng::LogLevel::Warning), 1U);
    EXPECT_FALSE(r.filter->mesh);
  }
}

TEST(WaterPatchGenerator, ActsOnlyWhenAskedByMessage) {
  Rig r;
  eng::SceneObject* terrain = r.e.world().createObject("Terrain");
  terrain->addComponent<eng::MeshFilter>()->mesh = grid(15, [](int) { return Corners{}; });
  r.e.stepFrames(3);
  EXPECT_FALSE(r.filter->mesh);
  // A builder's tangent request is not for this component.
  EXPECT_EQ(eng::sendMessage(*r.o, "CreateTangent", std::any(terrain->getComponent<eng::MeshFilter>()->mesh)), 0);

  EXPECT_EQ(eng::sendMessage(*r.o, "GenerateOnMesh", eng::Ref<eng::SceneObject>(terrain)), 1);
  ASSERT_TRUE(r.filter->mesh);
  EXPECT_EQ(r.filter->mesh->vertexCount(), 2400);

  r.gen->num = 10;
  EXPECT_EQ(eng::sendMessage(*r.o, "GenerateOnMesh", std::any(terrain->getComponent<eng::MeshFilter>()->mesh)), 1);
  EXPECT_EQ(r.filter->mesh->vertexCount(), 30);

  // An object without a mesh: a warning, and the last result stays.
  EXPECT_EQ(eng::sendMessage(*r.o, "GenerateOnMesh", eng::Ref<eng::SceneObject>(r.e.world().createObject("Empty"))), 1);
  EXPECT_EQ(r.e.log().countLevel(eng::LogLevel::Warning), 1U);
  EXPECT_EQ(r.filter->mesh->vertexCount(), 30);
}

}  // namespace
