// Models from glTF: the object tree, names, the right- to left-handed conversion, winding,
// sub-meshes and materials, instantiating, mesh lookups by "#name", and damaged files.
//
// The fixture files are written here, byte by byte, so each test knows exactly what is in them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/platform/temp_dir.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/model.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"

using namespace eng;
using nlohmann::json;

namespace {

// Builds small models in memory, loads them and compares the resulting trees, meshes, materials
// and log entries with values worked out by hand. GltfWriter collects JSON and binary data, and
// its glb() packs both into the bytes the loader reads. ModelTest registers the plane from
// planeGlb as a resource before each of its tests, and plane() fetches it through the engine; the
// special and damaged cases build their own document and call loadModelFromMemory directly. The
// damage tests clear the log just before loading, so a count of one means that this load reported
// the problem once.
constexpr float kEps = 1e-5f;

// Assembles a glTF document with one binary buffer, as JSON text or as a .glb container.
class GltfWriter {
 public:
  // glTF requires the asset version in every document. The other lists come into being when add
  // first uses them.
  GltfWriter() { doc_ = {{"asset", {{"version", "2.0"}}}}; }

  // A float accessor of `type` ("VEC3", ...) over `values`; returns its index.
  int floats(const std::vector<float>& values, const char* type, int components) {
    // The element count is floats divided by components, so 9 floats as VEC3 give 3. The division
    // drops a remainder, so the values must fill whole elements, and components must agree with
    // type.
    return accessor(values.data(), values.size() * sizeof(float), 5126, static_cast<int>(values.size()) / components,
                    type);
  }
  // Three indices take 6 bytes, which leaves the buffer unaligned; the next accessor or view pads
  // it before it starts.
  int indices16(const std::vector<std::uint16_t>& values) {
    return accessor(values.data(), values.size() * 2, 5123, static_cast<int>(values.size()), "SCALAR");
  }
  // A buffer view over raw bytes (an embedded image); returns its index.
  int view(const std::string& bytes) {
    while (bin_.size() % 4) bin_ += '\0';
    // Taken after the padding, so the view starts on a multiple of four.
    const std::size_t offset = bin_.size();
    bin_ += bytes;
    return add("bufferViews", {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes.size()}});
  }
  // Indexing a missing list creates a null value, which push_back turns into an array. The
  // returned position is what other glTF objects use to refer to this item, so items must not be
  // removed or reordered later.
  int add(const char* list, json item) {
    doc_[list].push_back(std::move(item));
    return static_cast<int>(doc_[list].size()) - 1;
  }
  // Lets a test set or damage any part of the document. Changes must come before glb(), which
  // serialises the JSON, and an edit to "buffers" is lost because finish() replaces that list.
  json& doc() { return doc_; }

  // Packs a 12-byte header, then a JSON chunk and a binary chunk, each with its own 8-byte header.
  // finish() has to run before the dump, or the JSON would lack the buffer's size.
  std::string glb() {
    finish();
    std::string text = doc_.dump();
    while (text.size() % 4) text += ' ';
    // Padding a copy leaves bin_ as it was. The JSON above is padded with spaces instead of zeros
    // because it must still parse as text.
    std::string bin = bin_;
    while (bin.size() % 4) bin += '\0';
    std::string out;
    auto u32 = [&](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    out += "glTF";
    u32(2);
    // The total counts the file header and both chunk headers: 100 bytes of JSON and 36 of data
    // give 12 + 8 + 100 + 8 + 36 = 164.
    u32(static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
    u32(static_cast<std::uint32_t>(text.size()));
    out += "JSON";
    out += text;
    u32(static_cast<std::uint32_t>(bin.size()));
    // The length is given because the tag contains a zero byte, at which a plain C string append
    // would stop.
    out.append("BIN\0", 4);
    out += bin;
    return out;
  }

 private:
  // Gives each accessor a buffer view of its own, so damage to one accessor's numbers leaves the
  // others intact. The values are copied in the host's byte order, while glTF data is
  // little-endian, so the fixtures rely on a little-endian host.
  int accessor(const void* data, std::size_t bytes, int componentType, int count, const char* type) {
    while (bin_.size() % 4) bin_ += '\0';
    const std::size_t offset = bin_.size();
    bin_.append(static_cast<const char*>(data), bytes);
    add("bufferViews", {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
    // Views added by view() have no accessor, so the two lists can differ in length and the view's
    // index must come from its own list.
    const int view = static_cast<int>(doc_["bufferViews"].size()) - 1;
    return add("accessors", {{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
  }
  // Rounds the size up to a multiple of four, as glb() pads the data: 13 bytes become (13 + 3) / 4
  // * 4 = 16. Assigning the list instead of appending to it keeps one buffer however often glb()
  // is called.
  void finish() { doc_["buffers"] = json::array({{{"byteLength", (bin_.size() + 3) / 4 * 4}}}); }

  json doc_;
  std::string bin_;
};

// A plane: a glTF triangle at z = +1 whose front faces glTF's +z, under this hierarchy:
//   mainBone (T 1,2,3; R 90 degrees about y)
//     rudder_1 (T 0,0,5)            mesh "Tri"
//     l_elevator (S 2,1,1)          mesh "Elevator": the triangle (material Red) and an
//                                   unindexed quad without normals (no material)
//   Fuselage (matrix: T 0,0,4 * R 90 about y * S 2) mesh "Tri"
std::string planeGlb() {
  // Meshes and nodes refer to each other by position in their lists, so the order of the add calls
  // below is part of the fixture.
  GltfWriter w;
  const int pos = w.floats({0, 0, 1, 1, 0, 1, 0, 1, 1}, "VEC3", 3);
  const int nrm = w.floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
  const int uv = w.floats({0, 0, 1, 0, 0, 1}, "VEC2", 2);
  const int idx = w.indices16({0, 1, 2});
  // Six corners for two triangles, since there is no index list to share them. Both run
  // counter-clockwise seen from +z, which is glTF's front.
  const int quad = w.floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, "VEC3", 3);
  const int colors = w.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1}, "VEC3", 3);
  w.add("materials", {{"name", "Red"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}}}});
  const json tri = {
      {"attributes", {{"POSITION", pos}, {"NORMAL", nrm}, {"TEXCOORD_0", uv}}}, {"indices", idx}, {"material", 0}};
  w.add("meshes", {{"name", "Tri"}, {"primitives", {tri}}});
  w.add("meshes",
        {{"name", "Elevator"}, {"primitives", {tri, {{"attributes", {{"POSITION", quad}, {"COLOR_0", colors}}}}}}});
  // The sine and cosine of 45 degrees, half the turn: glTF stores a quaternion as x, y, z, w, so
  // (0, h, 0, h) is 90 degrees about y.
  const float h = std::sqrt(0.5f);
  w.add("nodes", {{"name", "mainBone"}, {"children", {1, 2}}, {"translation", {1, 2, 3}}, {"rotation", {0, h, 0, h}}});
  w.add("nodes", {{"name", "rudder_1"}, {"mesh", 0}, {"translation", {0, 0, 5}}});
  w.add("nodes", {{"name", "l_elevator"}, {"mesh", 1}, {"scale", {2, 1, 1}}});
  // Column-major: the rotation about y sends x to -z and z to x, both scaled by 2.
  w.add("nodes", {{"name", "Fuselage"}, {"mesh", 0}, {"matrix", {0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0, 0, 4, 1}}});
  // Nodes 1 and 2 are reached as children of node 0, so the scene lists just the two top nodes.
  w.add("scenes", {{"nodes", {0, 3}}});
  w.doc()["scene"] = 0;
  return w.glb();
}

// Compares each component separately, so a failure names the axis. A NaN fails too, because its
// difference is not within any tolerance; the test for non-finite numbers depends on that.
void expectNear(const Vec3& a, const Vec3& b, float eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Gives each test a fresh engine with the plane already registered, so log counts and loaded
// models do not carry over between tests.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override { e.resources().registerMemory("Models/Plane.glb", planeGlb()); }
  // Asks with different case and without the extension, so every test that uses the plane also
  // relies on the lookup ignoring both.
  std::shared_ptr<Model> plane() { return e.resources().load<Model>("MODELS/plane"); }
  TestEngine e;
};

TEST_F(ModelTest, KeepsTheNodeTreeAndItsNames) {
  auto model = plane();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(e.log().countLevel(LogLevel::Error), 0u);
  // The scene has two top nodes, yet the model has one root: the loader puts both under an object
  // of its own.
  ASSERT_EQ(model->roots().size(), 1u);
  const SceneObject& root = model->root();
  EXPECT_TRUE(root.isTemplate());
  // The name comes from the registered path, not from the request, which was written in lower
  // case.
  EXPECT_EQ(root.name(), "Plane");
  ASSERT_EQ(root.transform().childCount(), 2);
  const Transform& bone = *root.transform().child(0);
  EXPECT_EQ(bone.object().name(), "mainBone");
  EXPECT_EQ(root.transform().child(1)->object().name(), "Fuselage");
  ASSERT_EQ(bone.childCount(), 2);
  EXPECT_EQ(bone.child(0)->object().name(), "rudder_1");
  EXPECT_EQ(bone.child(1)->object().name(), "l_elevator");
  EXPECT_EQ(bone.object().getComponent<MeshFilter>(), nullptr) << "a node without a mesh stays empty";
  ASSERT_NE(root.transform().find("mainBone/rudder_1"), nullptr);
  EXPECT_NE(root.transform().find("mainBone/rudder_1")->object().getComponent<MeshRenderer>(), nullptr);
}

TEST_F(ModelTest, ConvertsToOurLeftHandedFrame) {
  auto model = plane();
  ASSERT_NE(model, nullptr);
  const Transform& root = model->root().transform();
  const Transform& bone = *root.find("mainBone");
  // Mirroring along z turns (1, 2, 3) into (1, 2, -3); x and y are unchanged.
  expectNear(bone.localPosition(), {1, 2, -3});
  // glTF's quarter turn about y sends its +z to +x; glTF +z is our -z, so ours sends -z to +x.
  expectNear(bone.localRotation() * Vec3::back(), {1, 0, 0});
  expectNear(root.find("mainBone/rudder_1")->localPosition(), {0, 0, -5});
  expectNear(root.find("mainBone/l_elevator")->localScale(), {2, 1, 1});

  // The same pose given as a matrix.
  const Transform& fuselage = *root.find("Fuselage");
  // The matrix has to be split into position, rotation and scale. Its axes have length 2, which
  // gives the uniform scale, and its last column (0, 0, 4) becomes (0, 0, -4).
  expectNear(fuselage.localPosition(), {0, 0, -4});
  expectNear(fuselage.localScale(), {2, 2, 2});
  expectNear(fuselage.localRotation() * Vec3::back(), {1, 0, 0});

  const Mesh& tri = *fuselage.object().getComponent<MeshFilter>()->mesh;
  ASSERT_EQ(tri.vertexCount(), 3);
  expectNear(tri.vertices()[0], {0, 0, -1});
  expectNear(tri.vertices()[1], {1, 0, -1});
  for (const Vec3& n : tri.normals()) expectNear(n, {0, 0, -1});
  // Images start at the top in glTF and at the bottom here.
  EXPECT_EQ(tri.uv()[2], (Vec2{0, 0}));
  // The second coordinate becomes 1 - v: the first vertex goes from (0, 0) to (0, 1), and the
  // third from (0, 1) to (0, 0).
  EXPECT_EQ(tri.uv()[0], (Vec2{0, 1}));
}

TEST_F(ModelTest, FlipsWindingSoFrontsStayOutside) {
  auto model = plane();
  ASSERT_NE(model, nullptr);
  for (const auto& mesh : model->meshes()) {
    SCOPED_TRACE(mesh->name);
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    // The file has no normals for the quad, so equal sizes also show that the loader filled them
    // in.
    ASSERT_EQ(n.size(), v.size());
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
      const auto& idx = mesh->indices(s);
      ASSERT_FALSE(idx.empty());
      for (std::size_t k = 0; k + 2 < idx.size(); k += 3) {
        // For the plane's triangle in the order 0, 2, 1 the edges are (0, 1, 0) and (1, 0, 0),
        // whose cross product is (0, 0, -1), the same way as the normal. In the file's order 0, 1,
        // 2 it would be (0, 0, 1) and the check would fail.
        const Vec3 face = Vec3::cross(v[idx[k + 1]] - v[idx[k]], v[idx[k + 2]] - v[idx[k]]);
        EXPECT_GT(Vec3::dot(face, n[idx[k]]), 0.0f) << "sub-mesh " << s << " triangle " << k / 3;
      }
    }
  }
  // Mirroring one axis reverses the winding; swapping the last two indices of the triangle
  // restores it.
  EXPECT_EQ(model->meshes()[0]->indices(), (std::vector<std::uint32_t>{0, 2, 1}));
}

TEST_F(ModelTest, OneSubMeshAndMaterialPerPrimitive) {
  auto model = plane();
  ASSERT_NE(model, nullptr);
  // Three nodes carry a mesh, but two of them refer to "Tri", which is built once.
  ASSERT_EQ(model->meshes().size(), 2u);
  const SceneObject& elevator = model->root().transform().find("mainBone/l_elevator")->object();
  const Mesh& mesh = *elevator.getComponent<MeshFilter>()->mesh;
  EXPECT_EQ(mesh.name, "Elevator");
  EXPECT_EQ(mesh.subMeshCount(), 2);
  EXPECT_EQ(mesh.vertexCount(), 3 + 6);
  EXPECT_EQ(mesh.indices(0), (std::vector<std::uint32_t>{0, 2, 1}));
  // The primitives share one vertex list, so the quad's indices start at 3, after the triangle's
  // vertices. Its unindexed corners 0, 1, 2 become 3, 5, 4 once offset and flipped.
  EXPECT_EQ(mesh.indices(1), (std::vector<std::uint32_t>{3, 5, 4, 6, 8, 7}));
  // Only the quad has colours; the triangle's vertices read white.
  ASSERT_EQ(mesh.colors().size(), 9u);
  EXPECT_EQ(mesh.colors()[0], Color::white());
  EXPECT_EQ(mesh.colors()[3], Color::red());
  // The quad has no texture coordinates in the file, but the list still covers all nine vertices
  // to stay parallel to the positions.
  EXPECT_EQ(mesh.uv().size(), 9u);

  const auto& materials = elevator.getComponent<MeshRenderer>()->sharedMaterials();
  ASSERT_EQ(materials.size(), 2u);
  EXPECT_EQ(materials[0]->name, "Red");
  EXPECT_EQ(materials[0]->color(), Color::red());
  EXPECT_EQ(materials[0]->shader()->name(), "World/Lit");
  // A primitive that names no material still gets one, so the material list stays in step with the
  // sub-meshes.
  EXPECT_EQ(materials[1]->name, "Default");
  // Primitives share materials instead of copying them.
  EXPECT_EQ(model->root().transform().find("Fuselage")->object().getComponent<MeshRenderer>()->sharedMaterials()[0],
            materials[0]);
}

TEST_F(ModelTest, BaseColourTextureBecomesMainTex) {
  // A 2 x 2 image with four different texels, embedded as a PNG.
  Texture2D source(2, 2, TextureFormat::RGBA32);
  source.setPixel(0, 0, Color::red());
  source.setPixel(1, 0, Color::green());
  source.setPixel(0, 1, Color::blue());
  source.setPixel(1, 1, Color{1, 1, 1, 0.5f});
  platform_test::TempDir dir;
  ASSERT_TRUE(source.encodeToPngFile((dir / "checker.png").string()));
  const std::string png = platform_test::rawFile(dir / "checker.png");
  ASSERT_FALSE(png.empty());

  GltfWriter w;
  const int pos = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
  // The positions were added first, so the image gets view 1. It has no accessor; the image refers
  // to the view directly.
  w.add("images", {{"bufferView", w.view(png)}, {"mimeType", "image/png"}});
  // Nearest-texel filtering in both directions, which the loader should turn into
  // FilterMode::Point.
  w.add("samplers", {{"magFilter", 9728}, {"minFilter", 9728}});
  w.add("textures", {{"source", 0}, {"sampler", 0}});
  w.add("materials",
        {{"name", "Canvas"},
         {"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 1}}, {"baseColorTexture", {{"index", 0}}}}}});
  w.add("meshes", {{"name", "Wing"}, {"primitives", {{{"attributes", {{"POSITION", pos}}}, {"material", 0}}}}});
  w.add("nodes", {{"name", "Wing"}, {"mesh", 0}});
  w.add("scenes", {{"nodes", {0}}});
  auto model = loadModelFromMemory(w.glb(), "Test/Wing.glb");
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->textures().size(), 1u);
  const auto& texture = model->textures()[0];
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(model->materials()[0]->mainTexture(), texture);
  EXPECT_EQ(texture->filter, FilterMode::Point);
  // PNG is lossless, so the texels must match exactly, in the same row order as the source.
  EXPECT_EQ(texture->pixels32(), source.pixels32());
}

TEST_F(ModelTest, InstantiatesAsALiveTree) {
  auto model = plane();
  ASSERT_NE(model, nullptr);
  SceneObject* live = e.world().instantiate(*model);
  ASSERT_NE(live, nullptr);
  // The model's own tree is a template; instantiating must clear that mark on the copy.
  EXPECT_FALSE(live->isTemplate());
  EXPECT_EQ(live->name(), "Plane(Clone)");
  Transform* rudder = live->transform().find("mainBone/rudder_1");
  ASSERT_NE(rudder, nullptr);
  EXPECT_TRUE(rudder->object().activeInHierarchy());
  // (1, 2, -3) plus the bone's turn applied to (0, 0, -5).
  expectNear(rudder->position(), {6, 2, -3});
  auto* filter = rudder->object().getComponent<MeshFilter>();
  ASSERT_NE(filter, nullptr);
  // The same pointer: instances share the model's mesh instead of copying its vertices.
  EXPECT_EQ(filter->mesh, model->meshes()[0]);
  auto* renderer = rudder->object().getComponent<MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  const auto& all = RendererRegistry::all();
  // Shows that the instantiated renderer has joined the registry.
  EXPECT_NE(std::find(all.begin(), all.end(), renderer), all.end());
  expectNear(renderer->bounds().center, rudder->transformPoint(model->meshes()[0]->bounds().center), 1e-4f);
  // Running frames brings out errors that appear when the copy is updated or drawn, not when it is
  // made.
  e.stepFrames(2);
  EXPECT_EQ(e.log().countLevel(LogLevel::Error), 0u);
}

TEST_F(ModelTest, FindsMeshesByNodeOrMeshName) {
  auto model = plane();
  ASSERT_NE(model, nullptr);
  struct Case {
    const char* path;
    int mesh;  // -1: none
  };
  // Names match without regard to case, a node's name and a mesh's name both work, and a path
  // without "#" gives the first mesh. "mainBone" exists but has no mesh, so it fails like an
  // unknown name.
  const Case cases[] = {
      {"MODELS/plane#Fuselage", 0},  {"Models/Plane#l_elevator", 1}, {"Models/Plane#Elevator", 1},
      {"Models/Plane#rudder_1", 0},  {"Models/Plane#FUSELAGE", 0},   {"Models/Plane", 0},
      {"Models/Plane#mainBone", -1}, {"Models/Plane#nope", -1},      {"Models/Missing#Fuselage", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Clearing per case keeps an earlier failure out of the count of one below.
    e.log().clear();
    auto mesh = loadModelMesh(e.resources(), c.path);
    if (c.mesh < 0) {
      EXPECT_EQ(mesh, nullptr);
      EXPECT_EQ(e.log().countLevel(LogLevel::Error), 1u);
    } else {
      // Comparing pointers also shows that the lookup uses the model already loaded, not a second
      // copy.
      EXPECT_EQ(mesh, model->meshes()[static_cast<std::size_t>(c.mesh)]);
    }
  }
}

TEST_F(ModelTest, StripsAndFansBecomeOutwardTriangles) {
  GltfWriter w;
  // Four corners of a square at z = 0 whose front faces glTF's +z, as a strip and as a fan.
  const int strip = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, "VEC3", 3);
  // A fan goes round the square, while the strip above zigzags across it. Triangles of the strip
  // alternate in winding: corners 1, 2, 3 taken as they stand run clockwise, so the loader must
  // swap two in every second one.
  const int fan = w.floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, "VEC3", 3);
  w.add("meshes", {{"name", "Sheet"},
                   {"primitives",
                    {{{"attributes", {{"POSITION", strip}}}, {"mode", 5}},
                     {{"attributes", {{"POSITION", fan}}}, {"mode", 6}},
                     {{"attributes", {{"POSITION", fan}}}, {"mode", 1}}}}});  // lines: skipped
  w.add("nodes", {{"name", "Sheet"}, {"mesh", 0}});
  w.add("scenes", {{"nodes", {0}}});
  auto model = loadModelFromMemory(w.glb(), "Test/Sheet.glb");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(e.log().countContaining("points or lines"), 1u);
  const Mesh& mesh = *model->meshes()[0];
  // The skipped lines leave no empty sub-mesh behind.
  ASSERT_EQ(mesh.subMeshCount(), 2);
  for (int s = 0; s < 2; ++s) {
    const auto& idx = mesh.indices(s);
    // Four corners give two triangles in either mode, written out as a plain list of six indices.
    ASSERT_EQ(idx.size(), 6u) << s;
    for (std::size_t k = 0; k < idx.size(); k += 3) {
      const auto& v = mesh.vertices();
      const Vec3 face = Vec3::cross(v[idx[k + 1]] - v[idx[k]], v[idx[k + 2]] - v[idx[k]]);
      EXPECT_LT(face.z, 0.0f) << "sub-mesh " << s << " triangle " << k / 3;  // toward our -z
    }
    // The file has no normals, so these are the generated ones, and they must agree with the
    // flipped winding.
    for (std::uint32_t i : idx) expectNear(mesh.normals()[i], {0, 0, -1});
  }
}

TEST_F(ModelTest, DamagedFilesAreReportedNotFatal) {
  e.log().clear();
  EXPECT_EQ(loadModelFromMemory("not a model", "Test/Junk.gltf"), nullptr);
  EXPECT_EQ(e.log().countLevel(LogLevel::Error), 1u);
  EXPECT_TRUE(e.log().contains("Test/Junk.gltf"));

  // A primitive whose accessor runs past the buffer is skipped; the rest of the model loads.
  GltfWriter w;
  const int pos = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
  // Becomes accessor 1: 300 elements of 12 bytes need 3600 bytes, but view 0 holds 36.
  w.add("accessors", {{"bufferView", 0}, {"componentType", 5126}, {"count", 300}, {"type", "VEC3"}});
  w.add("meshes", {{"name", "Half"},
                   {"primitives", {{{"attributes", {{"POSITION", 1}}}}, {{"attributes", {{"POSITION", pos}}}}}}});
  w.add("nodes", {{"name", "Half"}, {"mesh", 0}});
  w.add("nodes", {{"name", "Loop"}, {"children", {1}}});  // a node that is its own child
  // Node 1 is reached first from the scene and then as its own child. The second visit is refused,
  // which ends the recursion.
  w.add("scenes", {{"nodes", {0, 1}}});
  e.log().clear();
  auto model = loadModelFromMemory(w.glb(), "Test/Half.glb");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(e.log().countContaining("past its buffer"), 1u);
  EXPECT_EQ(e.log().countContaining("appears twice"), 1u);
  EXPECT_EQ(model->meshes()[0]->subMeshCount(), 1);
  EXPECT_EQ(model->meshes()[0]->vertexCount(), 3);
  // "Half" and "Loop" both remain; just the repeated visit to "Loop" is dropped.
  EXPECT_EQ(model->root().transform().childCount(), 2);
}

}  // namespace

// Counts, offsets and kinds in a file are the file's: each case below once made the reader ask
// for gigabytes, wrap its size sums or read past a buffer. Now only that primitive is skipped.
TEST_F(ModelTest, AccessorsThatCannotBeInTheFileAreSkipped) {
  struct Case {
    const char* what;
    std::function<void(json&)> damage;  // applied to a document whose accessor 0 is POSITION
    const char* report;
  };
  // The counts are chosen to look harmless after an overflow. 4294967297 is 2^32 + 1 and becomes 1
  // in 32 bits; 4611686018427387905 is 2^62 + 1, and times 12 bytes it wraps to 12 in 64 bits,
  // which would fit the buffer.
  const std::vector<Case> cases = {
      {"a count beyond the buffer", [](json& d) { d["accessors"][0]["count"] = 4294967297ull; }, "past its buffer"},
      {"a count whose byte size wraps", [](json& d) { d["accessors"][0]["count"] = 4611686018427387905ull; },
       "past its buffer"},
      {"an index count whose byte size wraps", [](json& d) { d["accessors"][1]["count"] = 4611686018427387905ull; },
       "past its buffer"},
      {"an offset beyond the view", [](json& d) { d["accessors"][0]["byteOffset"] = 18446744073709551000ull; },
       "past its buffer"},
      {"no buffer view and a billion elements",
       [](json& d) {
         // In glTF an accessor without a view stands for zeros, so no buffer limits its count: a
         // billion VEC3 floats would take 12 GB.
         d["accessors"][0].erase("bufferView");
         d["accessors"][0]["count"] = 1000000000;
       },
       "has no data"},
      {"sparse indices of a signed kind",
       [](json& d) {
         // Both views exist and the replacement count is small, so the signed component type is
         // what the loader has to refuse.
         d["accessors"][0]["sparse"] = {
             {"count", 1}, {"indices", {{"bufferView", 1}, {"componentType", 5120}}}, {"values", {{"bufferView", 0}}}};
       },
       "not unsigned integers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GltfWriter w;
    const int pos = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    const int idx = w.indices16({0, 1, 2});
    w.add("meshes", {{"name", "Tri"}, {"primitives", {{{"attributes", {{"POSITION", pos}}}, {"indices", idx}}}}});
    w.add("nodes", {{"name", "Tri"}, {"mesh", 0}});
    // Damage comes after the accessors exist and before glb() serialises them. Accessor 0 holds
    // the positions and accessor 1 the indices, as the cases expect.
    c.damage(w.doc());
    e.log().clear();
    auto model = loadModelFromMemory(w.glb(), "Test/Damaged.glb");
    ASSERT_NE(model, nullptr);
    // The mesh keeps its place in the list even when its sole primitive is dropped, so the node's
    // mesh index still holds.
    EXPECT_EQ(model->meshes()[0]->vertexCount(), 0) << "the primitive is skipped";
    EXPECT_EQ(e.log().countContaining(c.report), 1u);
  }
}

TEST_F(ModelTest, NumbersThatAreNotFiniteReadAsZeroWithAWarning) {
  GltfWriter w;
  const float inf = std::numeric_limits<float>::infinity();
  // These go into the binary buffer, because JSON has no way to write NaN or infinity.
  const int pos = w.floats({0, 0, 0, std::nanf(""), 0, 0, 0, inf, -inf}, "VEC3", 3);
  const int nrm = w.floats({0, 0, 1, 0, 0, 1, std::nanf(""), 0, 1}, "VEC3", 3);
  w.add("meshes", {{"name", "Tri"}, {"primitives", {{{"attributes", {{"POSITION", pos}, {"NORMAL", nrm}}}}}}});
  // 1e39 is a number JSON can write and a double can hold, but no float.
  w.add("nodes", {{"name", "Far"}, {"mesh", 0}, {"translation", {1e39, 0, 0}}, {"scale", {2, 2, 2}}});
  e.log().clear();
  auto model = loadModelFromMemory(w.glb(), "Test/NotFinite.glb");
  ASSERT_NE(model, nullptr);
  const auto& v = model->meshes()[0]->vertices();
  ASSERT_EQ(v.size(), 3u);
  expectNear(v[1], {0, 0, 0});
  expectNear(v[2], {0, 0, 0});
  // The bad x reads as 0 and the good z is kept, so (NaN, 0, 1) becomes (0, 0, 1) and, mirrored,
  // (0, 0, -1).
  expectNear(model->meshes()[0]->normals()[2], {0, 0, -1});
  // Three bad numbers in two vertices give one warning for the whole accessor.
  EXPECT_EQ(e.log().countContaining("POSITION numbers are not finite"), 1u);
  EXPECT_EQ(e.log().countContaining("NORMAL numbers are not finite"), 1u);
  const Transform* far = model->root().transform().find("Far");
  ASSERT_NE(far, nullptr);
  expectNear(far->localPosition(), {0, 0, 0});
  expectNear(far->localScale(), {2, 2, 2});  // the finite parts of the transform stay
  EXPECT_EQ(e.log().countContaining("translation that is not finite"), 1u);
}

TEST_F(ModelTest, ExternalFilesAreReadOnlyFromTheModelsFolder) {
  platform_test::TempDir dir;
  std::filesystem::create_directories(dir / "Models");
  std::vector<float> tri = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::string bytes(reinterpret_cast<const char*>(tri.data()), tri.size() * sizeof(float));
  // The same valid data is written inside and outside the folder, so a refusal cannot come from
  // the contents. Each stream is a temporary that closes, and so flushes, before the loop goes on.
  for (const char* name : {"Models/tri.bin", "secret.bin"}) std::ofstream(dir / name, std::ios::binary) << bytes;
  // Produces JSON text instead of a .glb, so the buffer has to come from the file named by uri.
  const auto gltf = [&](const std::string& uri) {
    return json{{"asset", {{"version", "2.0"}}},
                {"buffers", {{{"uri", uri}, {"byteLength", bytes.size()}}}},
                {"bufferViews", {{{"buffer", 0}, {"byteLength", bytes.size()}}}},
                {"accessors", {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}}}},
                {"meshes", {{{"name", "Tri"}, {"primitives", {{{"attributes", {{"POSITION", 0}}}}}}}}},
                {"nodes", {{{"name", "Tri"}, {"mesh", 0}}}}}
        .dump();
  };
  const std::string models = (dir / "Models").string();
  struct Case {
    std::string uri, baseDir;
    bool loads;
  };
  // The path that climbs out with ".." and the absolute path both name a file that exists, yet
  // neither may load.
  for (const Case& c : {Case{"tri.bin", models, true}, Case{"../secret.bin", models, false},
                        Case{(dir / "secret.bin").string(), models, false},
                        Case{(dir / "Models/tri.bin").string(), "", false}, Case{"tri.bin", "", false}}) {
    SCOPED_TRACE(c.uri + " from \"" + c.baseDir + "\"");
    auto model = loadModelFromMemory(gltf(c.uri), "Models/Tri.gltf", c.baseDir);
    if (c.loads) {
      ASSERT_NE(model, nullptr);
      EXPECT_EQ(model->meshes()[0]->vertexCount(), 3);
    } else {
      // Losing the buffer fails the whole model, unlike a bad accessor, which costs one primitive.
      EXPECT_EQ(model, nullptr);
    }
  }
}
