// Meshes: area-weighted normals, bounds, versions, sub-meshes and the built-in shapes'
// winding (front faces outward, clockwise as seen from outside).
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/render/mesh.hpp"
#include "render_test_util.hpp"

using namespace eng;
using namespace eng::render_test;

namespace {

// Small hand-made meshes and the built-in shapes are checked for what a Mesh derives from its
// vertices and indices: normals, bounds and a version number. Normals are built on request from
// the triangles of all sub-meshes, while bounds follow the vertices as soon as they are set. The
// shape tests then use the same cross product to tie each triangle's winding to its stored normal.
// No engine is needed here.
TEST(MeshNormals, SharedVertexWeighsFacesByArea) {
  // Vertex 0 is shared by a large triangle facing -z (area 2) and a small one facing -x
  // (area 0.5). Weighted by area its normal leans toward -z four to one; a plain average of
  // the two unit normals would point at 45 degrees.
  Mesh m;
  m.setVertices({{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {0, 0, 1}, {0, 1, 0}, {5, 5, 5}});
  m.setIndices({0, 1, 2, 0, 3, 4});
  m.recalculateNormals();
  ASSERT_EQ(m.normals().size(), 6u);
  // The cross products are (0, 0, -4) and (-1, 0, 0), each twice its triangle's area in length.
  // Adding them unnormalised gives (-1, 0, -4), which is where the area weighting comes from.
  EXPECT_TRUE(near(m.normals()[0], Vec3{-1, 0, -4}.normalized()));
  EXPECT_TRUE(near(m.normals()[1], Vec3{0, 0, -1}));
  EXPECT_TRUE(near(m.normals()[2], Vec3{0, 0, -1}));
  EXPECT_TRUE(near(m.normals()[3], Vec3{-1, 0, 0}));
  EXPECT_TRUE(near(m.normals()[5], Vec3{})) << "a vertex no triangle uses";
}

TEST(MeshNormals, CountEverySubMeshAndSkipBadIndices) {
  Mesh m;
  m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}});
  m.setSubMeshCount(2);
  m.setIndices({0, 1, 2}, 0);
  // The second triangle names vertex 99 of a mesh with four, so it is skipped whole and adds
  // nothing to vertices 0 and 1.
  m.setIndices({0, 3, 1, 0, 1, 99}, 1);
  m.recalculateNormals();
  // Vertex 0 gets -z (area 0.5) and -x (area 0.5): 45 degrees between them.
  EXPECT_TRUE(near(m.normals()[0], Vec3{-1, 0, -1}.normalized()));
}

TEST(MeshBounds, FollowTheVerticesAndVersionsRise) {
  Mesh m;
  EXPECT_EQ(m.bounds(), Bounds{});
  const auto v0 = m.version();
  m.setVertices({{-1, 2, 3}, {4, -5, 6}, {0, 0, 0}});
  // The version has to rise with a change, but by no fixed amount, so it is compared with the
  // value saved before.
  EXPECT_GT(m.version(), v0);
  // Each axis is taken separately: the minimum mixes x and y from different vertices, and z 0
  // comes from the third.
  EXPECT_EQ(m.bounds(), Bounds::fromMinMax({-1, -5, 0}, {4, 2, 6}));
  const auto v1 = m.version();
  m.setColors({Color::red(), Color::red(), Color::red()});
  EXPECT_GT(m.version(), v1);
  // Bounds set by hand hold until they are recalculated, even when they do not match the vertices.
  // The second value is the half size.
  m.setBounds(Bounds{{0, 0, 0}, {10, 10, 10}});
  EXPECT_EQ(m.bounds().extents, (Vec3{10, 10, 10}));
  m.recalculateBounds();
  EXPECT_EQ(m.bounds(), Bounds::fromMinMax({-1, -5, 0}, {4, 2, 6}));
  m.clear();
  EXPECT_EQ(m.vertexCount(), 0);
  EXPECT_EQ(m.subMeshCount(), 1);
  EXPECT_EQ(m.bounds(), Bounds{});
}

TEST(MeshSubMeshes, OutOfRangeIsRefused) {
  LogCapture log;
  Mesh m("plane");
  // A new mesh has one sub-mesh, number 0, so index 1 is refused with an error in the log, and
  // reading it afterwards gives an empty list.
  m.setIndices({0, 1, 2}, 1);
  EXPECT_EQ(log.countLevel(LogLevel::Error), 1u);
  EXPECT_TRUE(m.indices(1).empty());
  m.setSubMeshCount(0);
  EXPECT_EQ(m.subMeshCount(), 1) << "there is always one";
}

struct ShapeCase {
  const char* name;
  // A plain function pointer carries no default arguments, so sphere and cylinder are wrapped in
  // lambdas without captures, which convert to this type.
  std::shared_ptr<Mesh> (*make)();
  Vec3 extents;
};

class BuiltInShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BuiltInShapes, UnitSizeWithFrontFacesOutward) {
  const ShapeCase& c = GetParam();
  auto m = c.make();
  EXPECT_TRUE(near(m->bounds().center, Vec3{}, 1e-5f)) << c.name;
  EXPECT_TRUE(near(m->bounds().extents, c.extents, 1e-5f)) << c.name;
  ASSERT_EQ(m->normals().size(), m->vertices().size());
  ASSERT_EQ(m->uv().size(), m->vertices().size());
  ASSERT_GT(m->triangleCount(), 0u);
  const auto& v = m->vertices();
  const auto& idx = m->indices(0);
  for (std::size_t t = 0; t < idx.size(); t += 3) {
    const Vec3 a = v[idx[t]], b = v[idx[t + 1]], cc = v[idx[t + 2]];
    // With this winding the cross product points out of the front face, and its length is twice
    // the area, so a near-zero length means a collapsed triangle.
    const Vec3 face = Vec3::cross(b - a, cc - a);
    ASSERT_GT(face.length(), 1e-7f) << c.name << " triangle " << t / 3 << " is degenerate";
    // Outward: away from the centre (the quad has no inside; its front faces -z).
    const Vec3 out = std::string(c.name) == "quad" ? Vec3::back() : (a + b + cc) / 3.0f;
    EXPECT_GT(Vec3::dot(face, out), 0.0f) << c.name << " triangle " << t / 3 << " faces inward";
    EXPECT_GT(Vec3::dot(face, m->normals()[idx[t]]), 0.0f) << c.name << " normal disagrees with winding";
  }
}

INSTANTIATE_TEST_SUITE_P(All, BuiltInShapes,
                         ::testing::Values(ShapeCase{"quad", &Mesh::quad, {0.5f, 0.5f, 0}},
                                           ShapeCase{"box", &Mesh::box, {0.5f, 0.5f, 0.5f}},
                                           ShapeCase{"sphere", [] { return Mesh::sphere(); }, {0.5f, 0.5f, 0.5f}},
                                           ShapeCase{"cylinder", [] { return Mesh::cylinder(); }, {0.5f, 0.5f, 0.5f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BuiltInShapes, QuadUvStartsBottomLeftAndNamesResolve) {
  auto q = Mesh::quad();
  for (std::size_t i = 0; i < q->vertices().size(); ++i) {
    // A corner at -0.5 maps to 0 and one at 0.5 to 1. These values are exact in binary, so plain
    // equality is enough.
    EXPECT_EQ(q->uv()[i].x, q->vertices()[i].x + 0.5f);
    EXPECT_EQ(q->uv()[i].y, q->vertices()[i].y + 0.5f);
  }
  EXPECT_EQ(Mesh::builtin("builtin:Sphere")->name, "Sphere");
  EXPECT_EQ(Mesh::builtin("builtin:cylinder")->name, "Cylinder");
  EXPECT_EQ(Mesh::builtin("builtin:teapot"), nullptr);
  // Three segments need 4 columns, because the seam is stored twice to give it both ends of the
  // texture, and 2 rings need 3 rows: 4 * 3 = 12.
  EXPECT_EQ(Mesh::sphere(3)->vertexCount(), 4 * 3) << "fewest segments: 3 around, 2 rings";
}

}  // namespace
