// Mesh merging and tangents: what a town merge copies, skips, flips and turns, how materials
// collapse by name, and the tangents of freshly built meshes.
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "world/merge_mesh.hpp"
#include "world/tangent.hpp"

namespace {

// Each call makes a separate object even when the name repeats, so a test can give two materials
// one name and then check by pointer which of them the merge kept.
std::shared_ptr<eng::Material> material(const std::string& name) {
  auto m = std::make_shared<eng::Material>("World/Unlit");
  m->name = name;
  return m;
}

// One triangle, facing -z, with normals and two texture coordinate sets; no colours.
std::shared_ptr<eng::Mesh> triangle() {
  auto m = std::make_shared<eng::Mesh>("tri");
  // The order of the corners sets the facing: (0,1,0) crossed with (1,0,0) gives (0,0,-1).
  m->setVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  m->setUv({{0, 0}, {0, 1}, {1, 0}});
  // The value is deliberately not zero, so a copied second coordinate can be told from one the
  // merge filled in with zeros.
  m->setUv2({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}});
  m->setIndices({0, 1, 2});
  // Normals come from the positions and the winding, so this has to follow setVertices and
  // setIndices.
  m->recalculateNormals();
  return m;
}

// A town root with a MergeMesh and the helpers to hang mesh objects below it.
class Rig {
 public:
  // Owns the world in which every object of the rig lives. The raw pointers that root() and add()
  // hand out are valid only as long as this engine is.
  eng::TestEngine e;

  // Creates the town on the first call and returns the same object afterwards, so tests can call
  // it freely in the middle of an expression.
  eng::SceneObject* root() {
    if (!root_) {
      root_ = e.world().createObject("Town");
      merge_ = root_->addComponent<MergeMesh>();
    }
    return root_;
  }
  MergeMesh& merge() {
    // Called for its side effect: merge_ is null until root() has built the town, so a test may
    // start with merge().
    root();
    return *merge_;
  }

  // A mesh object below parent, drawn with the given materials (one per sub-mesh).
  eng::SceneObject* add(const std::string& name, eng::SceneObject* parent, std::shared_ptr<eng::Mesh> mesh,
                        std::vector<std::shared_ptr<eng::Material>> mats) {
    eng::SceneObject* o = e.world().createObject(name);
    o->transform().setParent(&parent->transform(), false);
    // A null mesh leaves the object without a MeshFilter. Such an object serves as a mere group
    // node: it has a renderer but nothing to merge, and the first test expects it not to be
    // counted.
    if (mesh) o->addComponent<eng::MeshFilter>()->mesh = std::move(mesh);
    auto* r = o->addComponent<eng::MeshRenderer>();
    r->setSharedMaterials(std::move(mats));
    return o;
  }
  // Dereferences without a check, so the object must have a renderer. Objects from add() have one
  // at once; the rig gives the root none, and the tests ask for the root's only after a merge.
  static eng::MeshRenderer& renderer(eng::SceneObject* o) { return *o->getComponent<eng::MeshRenderer>(); }

 private:
  eng::SceneObject* root_ = nullptr;
  MergeMesh* merge_ = nullptr;
};

// The tree is Town > Block > House > Shed, with Tower directly below Town, so meshes have to be
// found at several depths and below a node that has no mesh.
TEST(MergeMesh, MergedCountsAreTheSumsOfTheCollectedMeshes) {
  Rig r;
  const auto wall = material("Wall"), roof = material("Roof");
  auto box = eng::Mesh::box();
  // The second sub-mesh must exist before indices are assigned to slot 1. The index list is read
  // from another fresh box, so overwriting slot 0 cannot disturb the source of the split.
  box->setSubMeshCount(2);
  // The box's 36 indices split over two sub-meshes: 18 walls, 18 roof.
  const std::vector<std::uint32_t> all = eng::Mesh::box()->indices(0);
  box->setIndices({all.begin(), all.begin() + 18}, 0);
  box->setIndices({all.begin() + 18, all.end()}, 1);
  eng::SceneObject* block = r.add("Block", r.root(), nullptr, {});
  eng::SceneObject* house = r.add("House", block, box, {wall, roof});
  eng::SceneObject* shed = r.add("Shed", house, triangle(), {roof});
  eng::SceneObject* tower = r.add("Tower", r.root(), eng::Mesh::cylinder(8), {wall});
  r.merge().MergeMeshNow();

  const auto& tri = *shed->getComponent<eng::MeshFilter>()->mesh;
  const auto& cyl = *tower->getComponent<eng::MeshFilter>()->mesh;
  // House, Shed and Tower count as objects, Block does not. House brings in both materials; Shed
  // and Tower reuse them, so the material count stays at 2.
  EXPECT_EQ(r.merge().indexO, 3);
  EXPECT_EQ(r.merge().indexM, 2);
  ASSERT_TRUE(r.merge().mesh);
  const eng::Mesh& m = *r.merge().mesh;
  EXPECT_EQ(m.vertexCount(), 24 + tri.vertexCount() + cyl.vertexCount());
  ASSERT_EQ(m.subMeshCount(), 2);
  // Sub-meshes follow the order in which materials are first met: House lists wall, then roof.
  // Slot 0 is therefore half the box plus the cylinder, and slot 1 is the other half plus the
  // triangle, 18 + 3 = 21.
  EXPECT_EQ(m.indices(0).size(), 18 + cyl.indices(0).size());
  EXPECT_EQ(m.indices(1).size(), 18 + tri.indices(0).size());
  // Every index points at a vertex of the merged mesh, and the copied children are hidden.
  for (int s = 0; s < 2; ++s)
    for (const std::uint32_t i : m.indices(s)) ASSERT_LT(i, static_cast<std::uint32_t>(m.vertexCount()));
  for (eng::SceneObject* o : {house, shed, tower}) EXPECT_FALSE(Rig::renderer(o).enabled()) << o->name();
  ASSERT_EQ(Rig::renderer(r.root()).sharedMaterials().size(), 2U);
  EXPECT_EQ(Rig::renderer(r.root()).sharedMaterials()[0], wall);
  EXPECT_EQ(Rig::renderer(r.root()).sharedMaterials()[1], roof);
  // A second merge collects the same objects again, never the root's own merged mesh.
  r.merge().MergeMeshNow();
  // The first merge switched the children's renderers off, yet they must be collected again.
  // Taking in the root's merged mesh as well would double the count.
  EXPECT_EQ(r.merge().mesh->vertexCount(), m.vertexCount());
}

// The edge cases of a merge, each on a fresh town: what is copied, how, and what stays.
TEST(MergeMesh, EdgeCases) {
  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to plain function pointers. A failing ASSERT
    // returns from its own lambda only, and the cases after it still run.
    void (*run)(Rig& t);
  };
  const Case cases[] = {
      {"same-named materials make one sub-mesh drawn with the first",
       [](Rig& t) {
         const auto a = material("Brick"), b = material("Brick");
         t.add("A", t.root(), triangle(), {a});
         t.add("B", t.root(), triangle(), {b});
         t.merge().MergeMeshNow();
         ASSERT_EQ(t.merge().mesh->subMeshCount(), 1);
         EXPECT_EQ(t.merge().mesh->indices(0).size(), 6U);
         ASSERT_EQ(Rig::renderer(t.root()).sharedMaterials().size(), 1U);
         EXPECT_EQ(Rig::renderer(t.root()).sharedMaterials()[0], a);
       }},
      {"a child named '-' is copied with reversed winding",
       [](Rig& t) {
         t.add("plain", t.root(), triangle(), {material("M")});
         t.add("-", t.root(), triangle(), {material("M")});
         t.merge().MergeMeshNow();
         // The second triangle's indices {0, 1, 2} are first shifted by the 3 vertices already
         // merged, giving {3, 4, 5}; reversing then swaps the last two, giving {3, 5, 4}.
         EXPECT_EQ(t.merge().mesh->indices(0), (std::vector<std::uint32_t>{0, 1, 2, 3, 5, 4}));
       }},
      {"NoMergeMesh and inactive children keep themselves and their subtree out",
       [](Rig& t) {
         eng::SceneObject* target = t.add("Target", t.root(), triangle(), {material("M")});
         target->addComponent<NoMergeMesh>();
         // Adding NoMergeMesh renames its object to "x". The draw-count test relies on this name
         // to recognise the unmerged part.
         EXPECT_EQ(target->name(), "x");
         eng::SceneObject* below = t.add("Below", target, triangle(), {material("M")});
         eng::SceneObject* hidden = t.add("Hidden", t.root(), triangle(), {material("M")});
         eng::SceneObject* belowHidden = t.add("BelowHidden", hidden, triangle(), {material("M")});
         hidden->setActive(false);
         // Set explicitly after the deactivation, so the check below shows that the merge itself
         // left this flag alone.
         Rig::renderer(hidden).setEnabled(true);
         eng::SceneObject* kept = t.add("Kept", t.root(), triangle(), {material("M")});
         // A disabled renderer does not stop an object from being collected.
         Rig::renderer(kept).setEnabled(false);
         t.merge().MergeMeshNow();
         // Of five mesh objects only Kept is merged: Target and Hidden are excluded themselves and
         // take Below and BelowHidden with them.
         EXPECT_EQ(t.merge().indexO, 1);
         EXPECT_EQ(t.merge().mesh->vertexCount(), 3);
         EXPECT_TRUE(Rig::renderer(target).enabled());
         EXPECT_TRUE(Rig::renderer(below).enabled());
         EXPECT_TRUE(Rig::renderer(hidden).enabled());
         EXPECT_TRUE(Rig::renderer(belowHidden).enabled());
       }},
      {"a mesh without colours merges white; with colours they are kept",
       [](Rig& t) {
         auto coloured = triangle();
         coloured->setColors({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0.5f}});
         t.add("Plain", t.root(), triangle(), {material("M")});
         t.add("Coloured", t.root(), coloured, {material("M")});
         t.merge().MergeMeshNow();
         const auto& c = t.merge().mesh->colors();
         // One coloured mesh is enough for every merged vertex to need a colour. Entries 0 to 2
         // belong to Plain and 3 to 5 to Coloured, so c[5] is the last source colour, and its
         // alpha of 0.5 shows that alpha is carried over too.
         ASSERT_EQ(c.size(), 6U);
         for (int i = 0; i < 3; ++i) EXPECT_EQ(c[static_cast<std::size_t>(i)], (eng::Color{1, 1, 1, 1}));
         EXPECT_EQ(c[5], (eng::Color{0, 0, 1, 0.5f}));
       }},
      {"without vertexColors and useUV2 the merged mesh carries neither",
       [](Rig& t) {
         // Colours are merged by default, as the case before relies on, so they must be switched
         // off here. useUV2 is left alone because it is off by default, and the triangle's own
         // second coordinates must then be dropped.
         t.merge().vertexColors = false;
         t.add("A", t.root(), triangle(), {material("M")});
         t.merge().MergeMeshNow();
         EXPECT_TRUE(t.merge().mesh->colors().empty());
         EXPECT_TRUE(t.merge().mesh->uv2().empty());
         EXPECT_EQ(t.merge().mesh->uv().size(), 3U);
       }},
      {"with useUV2 the second coordinates are copied, a mesh without them gets zeros",
       [](Rig& t) {
         t.merge().useUV2 = true;
         auto noUv2 = triangle();
         noUv2->setUv2({});
         t.add("With", t.root(), triangle(), {material("M")});
         t.add("Without", t.root(), noUv2, {material("M")});
         t.merge().MergeMeshNow();
         const auto& u = t.merge().mesh->uv2();
         ASSERT_EQ(u.size(), 6U);
         EXPECT_EQ(u[0], (eng::Vec2{0.5f, 0.5f}));
         // Entry 4 is the middle vertex of the second triangle, the one whose list was emptied.
         // Padding keeps the list at one entry per vertex.
         EXPECT_EQ(u[4], (eng::Vec2{0, 0}));
       }},
      {"a renderer slot without material goes to material 0 with an error",
       [](Rig& t) {
         t.add("Good", t.root(), triangle(), {material("M")});
         t.add("Bad", t.root(), triangle(), {nullptr});
         t.merge().MergeMeshNow();
         EXPECT_TRUE(t.e.log().contains("Material index not found"));
         // The triangle is not lost: its 3 indices join the 3 of Good, which was added first and
         // so supplies material 0.
         EXPECT_EQ(t.merge().mesh->indices(0).size(), 6U);
       }},
      {"positions land in the root's frame",
       [](Rig& t) {
         t.root()->transform().setPosition({100, 20, -50});
         eng::SceneObject* o = t.add("A", t.root(), triangle(), {material("M")});
         o->transform().setPosition({110, 20, -50});
         o->transform().setLocalScale({2, 2, 2});
         t.merge().MergeMeshNow();
         // Vertex 1 is (0,1,0); scaled by 2 it is (0,2,0), and the object stands 110 - 100 = 10
         // along x from the root.
         EXPECT_EQ(t.merge().mesh->vertices()[1], (eng::Vec3{10, 2, 0}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig fresh;
    c.run(fresh);
  }
}

TEST(MergeMesh, TurnedBlockKeepsNormalsAndTangentsUnitAndOrthogonal) {
  Rig r;
  auto box = eng::Mesh::box();
  // The source needs its tangents before the merge, because the loop below compares the merged
  // ones with them.
  Tangent::Compute(*box);
  // The root's own turn must not show in the result, since merged data is relative to the root.
  // Only the block's 90 degrees count.
  r.root()->transform().setEulerAngles({0, 30, 0});
  eng::SceneObject* block = r.add("Block", r.root(), nullptr, {});
  block->transform().setLocalEulerAngles({0, 90, 0});
  eng::SceneObject* house = r.add("House", block, box, {material("M")});
  house->transform().setLocalEulerAngles({0, 0, 0});
  // An uneven scale stretches directions as well as positions, so normals and tangents come out
  // with unit length only if the merge normalises them.
  house->transform().setLocalScale({3, 1, 2});
  r.merge().MergeMeshNow();
  const eng::Mesh& m = *r.merge().mesh;
  ASSERT_EQ(m.normals().size(), box->normals().size());
  ASSERT_EQ(m.tangents().size(), box->tangents().size());
  for (std::size_t i = 0; i < m.normals().size(); ++i) {
    const eng::Vec3 n = m.normals()[i];
    const eng::Vec4 t4 = m.tangents()[i];
    const eng::Vec3 t{t4.x, t4.y, t4.z};
    EXPECT_NEAR(n.length(), 1, 1e-4f) << i;
    EXPECT_NEAR(t.length(), 1, 1e-4f) << i;
    EXPECT_LT(std::fabs(eng::Vec3::dot(n, t)), 1e-4f) << i;
    // w holds only the handedness sign, which a rotation or a positive scale does not change.
    EXPECT_EQ(t4.w, box->tangents()[i].w) << i;
    // The quarter turn of the block: the source +x normal now points along -z in the root.
    const eng::Vec3 src = box->normals()[i];
    // A quarter turn about y takes (x, y, z) to (z, y, -x), so (1,0,0) becomes (0,0,-1). Both
    // vectors have unit length, so a dot product of 1 means the same direction.
    const eng::Vec3 turned{src.z, src.y, -src.x};
    EXPECT_NEAR(eng::Vec3::dot(n, turned), 1, 1e-4f) << i;
  }
}

TEST(MergeMesh, MergedTownDrawsOncePerMaterialPlusItsUnmergedParts) {
  Rig r;
  const auto wall = material("Wall"), roof = material("Roof"), glass = material("Glass");
  for (int i = 0; i < 12; ++i) {
    // Even rows get roof and odd rows wall, so twelve objects share two materials and should end
    // as two draws.
    eng::SceneObject* row = r.add("Row" + std::to_string(i), r.root(), triangle(), {i % 2 ? wall : roof});
    row->transform().setPosition({static_cast<float>(i), 0, 10});
  }
  eng::SceneObject* target = r.add("Target", r.root(), triangle(), {glass});
  target->transform().setPosition({0, 0, 10});
  target->addComponent<NoMergeMesh>();
  eng::SceneObject* cam = r.e.world().createObject("Cam");
  cam->addComponent<eng::Camera>();
  r.merge().MergeMeshNow();
  // The backend's records are read after this step, so the frame has to be drawn after the merge
  // has hidden the rows.
  r.e.step();
  auto* backend = dynamic_cast<eng::NullRenderBackend*>(&eng::Graphics::backend());
  ASSERT_NE(backend, nullptr);
  int townDraws = 0, targetDraws = 0, others = 0;
  for (const eng::DrawRecord& r : backend->records()) {
    if (r.object == "Town")
      ++townDraws;
    else if (r.object == "x")
      ++targetDraws;
    else
      ++others;
  }
  EXPECT_EQ(townDraws, 2);
  EXPECT_EQ(targetDraws, 1);
  // A row the merge failed to hide would be recorded under its own name, such as "Row3", and be
  // counted here.
  EXPECT_EQ(others, 0);
}

TEST(MergeMeshTangent, TangentsFollowTheTextureAndStayFinite) {
  struct Case {
    const char* what;
    std::vector<eng::Vec3> pos;
    std::vector<eng::Vec2> uv;
    std::vector<std::uint32_t> idx;
    // A zero vector means that the case has no fixed direction; the comparison with tangent and w
    // is then skipped.
    eng::Vec3 tangent;  // expected direction at vertex 0
    // The sign is +1 where normal cross tangent runs along growing v. In "mirrored u" the tangent
    // is -x, and (0,0,-1) crossed with (-1,0,0) is +y, which is the v direction, so w is 1.
    float w;
  };
  const Case cases[] = {
      // u along +x, v along +y on a quad facing -z: tangent +x; the normal (-z) crossed with it
      // gives -y, against the v direction, so w is -1.
      {"u along x", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 0}, {0, 1}, {1, 0}}, {0, 1, 2}, {1, 0, 0}, -1},
      {"mirrored u", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{1, 0}, {1, 1}, {0, 0}}, {0, 1, 2}, {-1, 0, 0}, 1},
      {"u along y", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2}, {0, 1, 0}, 1},
      // All three corners on one texture point: no area, so the vertex falls back to some
      // direction square to its normal.
      {"zero texture area",
       {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
       {0, 1, 2},
       {0, 0, 0},
       1},
      // A vertex no triangle uses and an index past the vertex list.
      {"unused vertex",
       {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {5, 5, 5}},
       {{0, 0}, {0, 1}, {1, 0}, {0, 0}},
       {0, 1, 2, 0, 1, 9},
       {1, 0, 0},
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Mesh m;
    m.setVertices(c.pos);
    m.setUv(c.uv);
    m.setIndices(c.idx);
    // Compute makes tangents square to the normals, so these have to be in place first.
    m.recalculateNormals();
    Tangent::Compute(m);
    ASSERT_EQ(m.tangents().size(), c.pos.size());
    for (std::size_t i = 0; i < c.pos.size(); ++i) {
      const eng::Vec4 t = m.tangents()[i];
      ASSERT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z) && std::isfinite(t.w)) << i;
      const eng::Vec3 d{t.x, t.y, t.z};
      EXPECT_NEAR(d.length(), 1, 1e-4f) << i;
      // The vertex that no triangle uses has a zero normal, and any direction would pass a dot
      // product with zero. Testing against +y instead pins the fallback down: its tangent has to
      // be square to +y.
      const eng::Vec3 n = m.normals()[i].length() > 0 ? m.normals()[i] : eng::Vec3{0, 1, 0};
      EXPECT_LT(std::fabs(eng::Vec3::dot(n, d)), 1e-4f) << i;
      EXPECT_TRUE(t.w == 1 || t.w == -1) << i;
    }
    // In "unused vertex" this also shows that the triangle with index 9 is ignored: vertex 0
    // belongs to it too and still gets +x.
    if (c.tangent.length() > 0) {
      const eng::Vec4 t = m.tangents()[0];
      EXPECT_NEAR(t.x, c.tangent.x, 1e-4f);
      EXPECT_NEAR(t.y, c.tangent.y, 1e-4f);
      EXPECT_NEAR(t.z, c.tangent.z, 1e-4f);
      EXPECT_EQ(t.w, c.w);
    }
  }
}

TEST(MergeMeshTangent, MessageFromABuilderSetsTheTangents) {
  eng::TestEngine e;
  eng::SceneObject* o = e.world().createObject("Row");
  o->addComponent<Tangent>();
  auto mesh = triangle();
  // std::any matches exact types, so the payload has to be a shared_ptr to a Mesh. The handler
  // works on the shared mesh, so the tangents appear through the caller's pointer. The result 1 is
  // the number of receivers, and a null mesh still counts as received.
  EXPECT_EQ(eng::sendMessage(*o, "CreateTangent", std::any(mesh)), 1);
  EXPECT_EQ(mesh->tangents().size(), 3U);
  // No mesh: nothing to do, nothing breaks.
  EXPECT_EQ(eng::sendMessage(*o, "CreateTangent", std::any(std::shared_ptr<eng::Mesh>{})), 1);
}

}  // namespace
