// The terrain builder: heights from the heightmap, the channel scales of the height types, the
// town pad, the adaptive mesh (budget, neighbour searches, a pinned build), colours and
// sub-meshes, the collider, the start sequence, and the home base's and climate's templates it
// takes its forest and materials from.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/player.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/math/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "missions/base_location.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/location.hpp"
#include "missions/mission_generator.hpp"
#include "world/forest_generator.hpp"
#include "world/terrain_gen4.hpp"
#include "world/town_generator.hpp"

namespace {

using Terrain = ::TerrainGen4;
using Pixel = std::function<eng::Color32(int x, int y)>;

// A size x size heightmap drawn pixel by pixel; edges held (no wrap into the far side).
std::shared_ptr<eng::Texture2D> heightmap(int size, const Pixel& pixel) {
  // The pixel function is called once per texel, row by row, and its result goes to index y * size
  // + x, the row order that setPixels32 gets.
  auto t = std::make_shared<eng::Texture2D>(size, size);
  t->wrap = eng::WrapMode::Clamp;
  std::vector<eng::Color32> px(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      px[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)] = pixel(x, y);
  t->setPixels32(px);
  return t;
}

// Four by four texels are enough: bilinear sampling between equal colours gives that colour at
// every point, so a terrain built on this map has one height throughout.
std::shared_ptr<eng::Texture2D> uniform(eng::Color32 c) {
  return heightmap(4, [c](int, int) { return c; });
}

// Smooth value noise from an integer hash: the same picture on every machine.
float lattice(int x, int y, int seed) {
  // The coordinates are made unsigned before multiplying, so large products wrap modulo 2^32
  // instead of overflowing a signed int, and the hash is the same on every platform.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // The low 16 bits divided by 65535 give a value from 0 to 1, both ends included.
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}
// Blends the four lattice values around (x, y), first along x and then along y. The weights add up
// to 1, so the result stays between 0 and 1 like the lattice values themselves.
float noise(float x, float y, int seed) {
  // floor rather than a plain cast keeps tx and ty in 0 to 1 for negative coordinates too; a cast
  // would round -0.5 to 0 and give a weight of -0.5.
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float tx = x - static_cast<float>(x0), ty = y - static_cast<float>(y0);
  const float a = lattice(x0, y0, seed), b = lattice(x0 + 1, y0, seed);
  const float c = lattice(x0, y0 + 1, seed), d = lattice(x0 + 1, y0 + 1, seed);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}
// Clamps before the cast, because converting a float outside the byte's range is undefined. The
// cast drops the fraction: 0.5 becomes 127, not 128.
std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

// A location-like map: sea along one side, rolling land with hills, ridges and lakes, forest
// patches; detail down to a few texels, as drawn heightmaps have.
std::shared_ptr<eng::Texture2D> landscape(int size = 256) {
  return heightmap(size, [size](int x, int y) {
    const float fx = static_cast<float>(x) / static_cast<float>(size),
                fy = static_cast<float>(y) / static_cast<float>(size);
    // The noise terms add up to at most 0.85 and the slope 0.35 * fx raises the ground towards the
    // east, so the sea lies in the west. The sum runs from -0.05 to nearly 1.15, and byte() cuts
    // off what lies outside 0 to 1.
    const float relief = 0.4f * noise(fx * 5, fy * 5, 1) + 0.25f * noise(fx * 17, fy * 17, 2) +
                         0.2f * noise(fx * 53, fy * 53, 6) + 0.35f * fx - 0.05f;
    // Green reaches at most 127 and blue at most 102, so the scales of a test decide whether they
    // build hills or, when negative, dig lakes. Alpha, the forest mask, is either 0 or 255.
    return eng::Color32{byte(relief), byte(0.5f * noise(fx * 23, fy * 23, 3)), byte(0.4f * noise(fx * 31, fy * 31, 4)),
                        byte(noise(fx * 12, fy * 12, 5) > 0.55f ? 1.0f : 0.0f)};
  });
}

// FNV-1a over the bits of the final vertices and the triangle list.
std::uint64_t meshHash(const Terrain& t) {
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](std::uint32_t v) {
    // Takes the bytes out by shifting, lowest first, so the hash does not depend on the machine's
    // byte order.
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFFu;
      h *= 1099511628211ull;
    }
  };
  for (const eng::Vec3& v : t.vertices) {
    // Hashes the exact bits of each coordinate: a change in the last place, or -0 in place of 0,
    // gives another hash.
    mix(std::bit_cast<std::uint32_t>(v.x));
    mix(std::bit_cast<std::uint32_t>(v.y));
    mix(std::bit_cast<std::uint32_t>(v.z));
  }
  // The indices go in as they stand in the list, so the same triangles in another order change the
  // hash as well.
  for (const int i : t.triangles) mix(static_cast<std::uint32_t>(i));
  return h;
}

// These materials have no shader; the tests tell them apart by name to see which ones a renderer
// was left with.
std::shared_ptr<eng::Material> material(const std::string& name) {
  auto m = std::make_shared<eng::Material>(std::shared_ptr<eng::Shader>{});
  m->name = name;
  return m;
}

// The fixture has the same name as the class under test and hides it inside this namespace, so the
// tests reach the real component through the alias Terrain.
class TerrainGen4 : public ::testing::Test {
 protected:
  // Statics outlive a test, so they are reset on both sides of it. The engine member is built
  // before this body runs and destroyed after the destructor's body, so both resets happen while
  // it exists.
  TerrainGen4() { resetAll(); }
  ~TerrainGen4() override { resetAll(); }

  static void resetAll() {
    MissionGenerator::resetStatics();
    MissionGenerator::customMission = nullptr;
    TownGenerator::resetStatics();
    ForestGenerator::resetStatics();
    BaseLocation::resetStatics();
    Location::resetStatics();
    Player::resetStatics();
    Terrain::dontDelayInit = false;
    // A fixed seed makes the draws from the global sequence repeat from run to run, which the
    // range checks on random scales and colours rely on.
    eng::Random::global().seed(4321);
  }

  // Which of the optional components addTerrain attaches; a test switches one off to see the build
  // cope without it.
  struct Parts {
    bool filter = true;
    bool collider = true;
  };
  // A terrain object as a location template holds it; it starts with the next frame.
  Terrain& addTerrain(std::shared_ptr<eng::Texture2D> hm, Parts parts) {
    eng::SceneObject* o = e.world().createObject("Terrain");
    o->setLayer(eng::kLayerGround);
    if (parts.filter) o->addComponent<eng::MeshFilter>();
    // The order matters: the slots match the sub-meshes 0 ground, 1 shore and 2 water.
    o->addComponent<eng::MeshRenderer>()->setSharedMaterials(
        {material("ground"), material("shore"), material("water")});
    if (parts.collider) o->addComponent<eng::MeshCollider>();
    // The component does its work in later frames, so the heightmap and any other field can still
    // be set after it is added, up to the next step.
    auto* t = o->addComponent<Terrain>();
    t->hmap = std::move(hm);
    return *t;
  }
  Terrain& addTerrain(std::shared_ptr<eng::Texture2D> hm) { return addTerrain(std::move(hm), Parts{}); }
  // A home-base terrain with its own channel scales, so heights follow the picture alone.
  Terrain& addScaledTerrain(std::shared_ptr<eng::Texture2D> hm, eng::Vec3 scale) {
    // Without isBase the build would replace the scales by the mission's own, drawn or stored, and
    // the expected heights could not be worked out from the picture.
    Terrain& t = addTerrain(std::move(hm));
    t.isBase = true;
    t.scale = scale;
    return t;
  }
  // Frame 0 and frame 1: the build has run.
  void build() { e.stepFrames(2); }

  // The in-memory materials and material set of a climate, and a forest template.
  void registerClimate(const std::string& set) {
    // One material for each slot of the set: M0 to M2 dress the terrain, M3 is the railway's and
    // M4 the road's. The names let a test recognise which slot was used.
    for (const char* m : {"M0", "M1", "M2", "M3", "M4"})
      e.resources().registerMemory(std::string("Test/") + m + ".mat.json", R"({"shader": "World/Unlit"})");
    e.resources().registerMemory("MISSIONS/" + set + ".tpl.json",
                                 R"({"objects": [{"id": 1, "name": "Set", "components": [{"type": "MeshRenderer",
           "materials": ["Test/M0", "Test/M1", "Test/M2", "Test/M3", "Test/M4"]}]}]})");
  }
  // The smallest template that yields a ForestGenerator: one object with that component and no
  // settings.
  void registerForest(const std::string& path) {
    e.resources().registerMemory(
        path + ".tpl.json",
        R"({"objects": [{"id": 1, "name": "Forest", "components": [{"type": "ForestGenerator"}]}]})");
  }

  eng::TestEngine e;
};

// ---- heights ----

struct HeightCase {
  const char* what;
  eng::Color32 pixel;
  eng::Vec3 scale;
  float height;  // whole metres, as the build keeps it
};

// Covers the plain rule, both slopes of the red channel, the added green and blue, the limits -4
// and 700, and the cut to whole metres. The limits come after the sum: the mountain adds up to 20
// + 480 + 600 + 600 = 1700 before it is held at 700.
TEST_F(TerrainGen4, HeightsFollowTheChannelsAndAreClampedAndTruncated) {
  const HeightCase cases[] = {
      {"red 51 with no green or blue is the plain at 20 m", {51, 0, 0, 0}, {300, 300, 300}, 20},
      {"a trace of green below 0.01 still counts as the plain", {51, 2, 0, 0}, {300, 300, 300}, 20},
      {"green at 0.01 no longer does: 20 + 300 * 3/255", {51, 3, 0, 0}, {300, 300, 300}, 23},
      {"red 0 falls 150 m a unit to -10, held at -4", {0, 0, 0, 0}, {300, 300, 300}, -4},
      {"low red truncates towards zero: -2.35 is -2", {13, 0, 0, 0}, {0, 0, 0}, -2},
      {"full red rises by the red scale: 20 + 0.8 * 101", {255, 0, 0, 0}, {101, 0, 0}, 100},
      {"a lake scale digs below the sea, held at -4", {102, 128, 0, 0}, {100, -100, 0}, -4},
      {"blue adds with its own scale: 20 + 0.2 * 50 + 128/255 * 30", {102, 0, 128, 0}, {50, 0, 30}, 45},
      {"a mountain beyond 700 m is held at 700", {255, 255, 255, 0}, {600, 600, 600}, 700},
  };
  std::vector<Terrain*> built;
  // All the cases are built side by side in one world by a single pair of frames; each terrain
  // keeps its own arrays, so they can be checked one after another.
  for (const HeightCase& c : cases) built.push_back(&addScaledTerrain(uniform(c.pixel), c.scale));
  build();
  for (std::size_t k = 0; k < built.size(); ++k) {
    const HeightCase& c = cases[k];
    const Terrain& t = *built[k];
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(t.vertices.empty());
    // vr keeps the heights as built, while vertices holds the drawn ones. The loop stops at
    // vIndex, the number of vertices in use.
    for (int i = 0; i < t.vIndex; ++i) ASSERT_EQ(t.vr[static_cast<std::size_t>(i)].y, c.height) << "vertex " << i;
    EXPECT_EQ(t.vertices.front().y, std::max(c.height, 0.0f)) << "drawn heights never go below 0";
    // Alpha carries the height: -4 m gives 0, -2 m gives 0.1, and from 16 m up it stays at 1.
    EXPECT_FLOAT_EQ(t.colors.front().a, std::min((c.height + 4) / 20, 1.0f));
  }
}

TEST_F(TerrainGen4, TheLowestGroundIsDrawnAtSeaLevelAsWater) {
  // Red 0 gives 20 - 150 * 0.2 = -10, held at -4. The mask is full on purpose, so that blue
  // staying 0 shows the height overruling it.
  Terrain& t = addScaledTerrain(uniform({0, 0, 0, 255}), {100, 100, 100});
  build();
  ASSERT_NE(t.mesh, nullptr);
  EXPECT_TRUE(t.trianglesG.empty());
  EXPECT_TRUE(t.trianglesS.empty());
  EXPECT_EQ(t.trianglesW.size(), t.triangles.size()) << "every triangle has three corners at -4 m";
  for (std::size_t i = 0; i < t.vertices.size(); ++i) {
    EXPECT_EQ(t.vertices[i].y, 0.0f);
    EXPECT_EQ(t.colors[i].a, 0.0f);
    EXPECT_EQ(t.colors[i].b, 0.0f) << "no forest below 4 m whatever the mask";
    EXPECT_EQ(t.colors[i].g, 1.0f) << "touches water";
  }
  // The third sub-mesh must hold all the triangles, or the water material would not be drawn on
  // them.
  EXPECT_EQ(t.mesh->indices(2).size(), t.triangles.size());
}

TEST_F(TerrainGen4, LowLandBetweenTheWaterAndTenMetresIsShore) {
  // red 31: 20 + 150 * (31/255 - 0.2) = 8.24, so 8 m.
  Terrain& t = addScaledTerrain(uniform({31, 0, 0, 255}), {100, 100, 100});
  build();
  EXPECT_EQ(t.vr[0].y, 8.0f);
  // No corner is under 0.1 m, so nothing is water, and 8 m is too low for the ground list: all the
  // triangles must land in the shore list.
  EXPECT_EQ(t.trianglesS.size(), t.triangles.size());
  for (std::size_t i = 0; i < t.vertices.size(); ++i) {
    EXPECT_EQ(t.vertices[i].y, 8.0f) << "no corner below 0.1 m: nothing is halved";
    EXPECT_EQ(t.colors[i].r, 0.0f);
    // Shore that does not touch water gets 0.3 in green, where a vertex of a water triangle has 1.
    EXPECT_FLOAT_EQ(t.colors[i].g, 0.3f);
    EXPECT_EQ(t.colors[i].b, 0.0f) << "no forest on a shore";
  }
}

// Recounts from the finished mesh how many wet triangles share each vertex and compares the drawn
// height with that many halvings. A vertex at 60 m in three wet triangles must be drawn at 7.5 m.
TEST_F(TerrainGen4, CornersOfTrianglesTouchingWaterAreHalvedOncePerTriangle) {
  // Sea west of x = -2000, land at 60 m east of it: the shore line runs through the mesh.
  Terrain& t = addScaledTerrain(heightmap(64,
                                          [](int x, int) {
                                            // A texel covers 16000 / 64 = 250 m, so column 24
                                            // begins at 24 * 250 - 8000 = -2000 m. Red 0 is held
                                            // at -4 m, and red 255 with the scale 50 gives 20 +
                                            // 0.8 * 50 = 60 m.
                                            return x < 24 ? eng::Color32{0, 0, 0, 0} : eng::Color32{255, 0, 0, 0};
                                          }),
                                {50, 0, 0});
  build();
  std::vector<int> wet(t.vertices.size(), 0);
  for (std::size_t k = 0; k < t.triangles.size(); k += 3) {
    bool touches = false;
    // Wetness is judged by the built heights in vr. The drawn heights are already halved and
    // raised to 0, so they would no longer tell which triangles touched the water.
    for (std::size_t j = 0; j < 3; ++j)
      touches = touches || t.vr[static_cast<std::size_t>(t.triangles[k + j])].y < 0.1f;
    if (touches)
      for (std::size_t j = 0; j < 3; ++j) ++wet[static_cast<std::size_t>(t.triangles[k + j])];
  }
  int halvedTwice = 0;
  for (std::size_t i = 0; i < t.vertices.size(); ++i) {
    const float h = std::max(t.vr[i].y, 0.0f);
    // Exact comparison is sound here: halving a float of this size only lowers its exponent, so
    // the order in which the triangles were handled leaves no rounding.
    EXPECT_EQ(t.vertices[i].y, h * std::pow(0.5f, static_cast<float>(wet[i]))) << "vertex " << i;
    if (wet[i] >= 2 && h > 0) ++halvedTwice;
  }
  // Guards the test itself: were no land vertex shared by two wet triangles, one halving per
  // vertex would pass as well.
  EXPECT_GT(halvedTwice, 0) << "the shore line must have land vertices shared by several wet triangles";
  EXPECT_FALSE(t.trianglesW.empty());
  EXPECT_FALSE(t.trianglesS.empty());
  EXPECT_FALSE(t.trianglesG.empty());
}

TEST_F(TerrainGen4, TheTownRectangleIsFlattenedTo19MetresBoundsIncluded) {
  // The sides lie on the 4000 m starting grid, so the rectangle's corners are certain to be
  // vertices and the rule for points exactly on its bounds gets tested.
  TownGenerator::area = {-4000, -4000, 0, 0};
  Terrain& t = addScaledTerrain(landscape(), {150, 100, 100});
  build();
  int inside = 0, edge = 0;
  for (int i = 0; i < t.vIndex; ++i) {
    const eng::Vec3 p = t.vr[static_cast<std::size_t>(i)];
    if (p.x >= -4000 && p.x <= 0 && p.z >= -4000 && p.z <= 0) {
      ++inside;
      // Exact comparison works because starting vertices lie at exact multiples of 4000 m. Two of
      // the four sides are enough to prove that the bounds belong to the town.
      if (p.x == 0 || p.z == -4000) ++edge;
      EXPECT_EQ(p.y, 19.0f) << p.x << ", " << p.z;
    }
  }
  EXPECT_GT(inside, 25);
  EXPECT_GT(edge, 0) << "vertices on the rectangle's bounds count as inside";
}

// The starting grid has a vertex exactly at the origin, so a rectangle of no size there, with its
// bounds included, would flatten that one vertex to 19 m. The loop would catch it.
TEST_F(TerrainGen4, WithoutATownNoVertexIsFlattened) {
  // 61 m everywhere: red 255 with the red scale 51.3 gives 20 + 0.8 * 51.3 = 61.04.
  Terrain& t = addScaledTerrain(uniform({255, 0, 0, 0}), {51.3f, 0, 0});
  build();
  for (int i = 0; i < t.vIndex; ++i) ASSERT_EQ(t.vr[static_cast<std::size_t>(i)].y, 61.0f);
}

// ---- channel scales ----

TEST_F(TerrainGen4, EveryHeightTypeDrawsItsScalesFromItsOwnRanges) {
  // The lowest and highest scale allowed for red (x), green (y) and blue (z). A negative range
  // makes its channel dig lakes instead of raising hills.
  struct Row {
    eTerrainH type;
    float x0, x1, y0, y1, z0, z1;
  };
  const Row rows[] = {
      {eTerrainH::lakes, 50, 99, -200, -70, -200, -70},
      {eTerrainH::plain, 50, 100, 50, 100, 50, 100},
      {eTerrainH::plainLake1, 50, 100, -300, -100, 50, 100},
      {eTerrainH::plainLake2, 50, 100, 50, 100, -300, -100},
      {eTerrainH::hills, 100, 200, 100, 200, 100, 200},
      {eTerrainH::hillsLake1, 100, 200, -200, -80, 100, 200},
      {eTerrainH::hillsLake2, 100, 200, 100, 200, -200, -80},
      {eTerrainH::hillsLakes, 100, 200, -200, -80, -200, -80},
      {eTerrainH::mountains, 200, 300, 200, 300, 200, 300},
      {eTerrainH::mountainsLake1, 200, 300, -500, -100, 200, 300},
      {eTerrainH::mountainsLake2, 200, 300, 200, 300, -500, -100},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.type));
    // The fixture has cleared the user mission, so the height type is taken from this static.
    MissionGenerator::hType = r.type;
    // Both start far outside every range in the table, so the first draw replaces them.
    eng::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (int k = 0; k < 200; ++k) {
      const eng::Vec3 s = TerrainHeight::InitHValues();
      lo = eng::Vec3::min(lo, s);
      hi = eng::Vec3::max(hi, s);
    }
    EXPECT_GE(lo.x, r.x0);
    EXPECT_LE(hi.x, r.x1);
    EXPECT_GE(lo.y, r.y0);
    EXPECT_LE(hi.y, r.y1);
    EXPECT_GE(lo.z, r.z0);
    EXPECT_LE(hi.z, r.z1);
    // 200 draws spread over most of each range: the channels are drawn, not fixed.
    EXPECT_GT(hi.x - lo.x, 0.8f * (r.x1 - r.x0));
    // For the lakes type green runs from -200 to -70, which is 130 wide, so its 200 draws must
    // span more than 104.
    EXPECT_GT(hi.y - lo.y, 0.8f * (r.y1 - r.y0));
    EXPECT_GT(hi.z - lo.z, 0.8f * (r.z1 - r.z0));
  }
}

// 11 and 12 lie just past the eleven types of the table, and -1 just before it. Such a value must
// give a fixed result and not read outside the table; 1001 lies beyond every range in it, so it
// cannot be mistaken for a drawn scale.
TEST_F(TerrainGen4, AHeightTypeOutsideTheTableGivesTheFallbackScales) {
  for (const int type : {11, 12, -1, 1000}) {
    MissionGenerator::hType = static_cast<eTerrainH>(type);
    EXPECT_EQ(TerrainHeight::InitHValues(), (eng::Vec3{100, 1001, 100})) << type;
  }
}

TEST_F(TerrainGen4, AUserMissionSeedGivesTheSameScalesAndLeavesTheGameSequenceAlone) {
  auto user = std::make_shared<CustomMissionData>();
  user->terrainHeightType = eTerrainH::hills;
  user->terrainHeightRSeed = 777;
  MissionGenerator::customMission = user;
  MissionGenerator::hType = eTerrainH::hills;

  eng::Random& rnd = eng::Random::global();
  eng::Random twin;
  // The twin starts from a copy of the global state. If the two still give the same next number
  // after the calls, nothing was taken from the global sequence.
  twin.setState(rnd.state());
  const eng::Vec3 first = TerrainHeight::InitHValues();
  const eng::Vec3 again = TerrainHeight::InitHValues();
  EXPECT_EQ(first, again);
  // Both generators advance by one here, so the comparison leaves them in step.
  EXPECT_EQ(rnd.nextU32(), twin.nextU32()) << "the game's sequence goes on as if nothing was drawn";

  // customMission shares ownership of this object, so the change reaches the next call without
  // setting the mission again.
  user->terrainHeightRSeed = 778;
  EXPECT_NE(TerrainHeight::InitHValues(), first) << "another seed, another relief";

  // A campaign mission draws from the game's own sequence.
  MissionGenerator::customMission = nullptr;
  // Copies the state anew just before the draw, so any difference afterwards comes from that one
  // call.
  twin.setState(rnd.state());
  (void)TerrainHeight::InitHValues();
  EXPECT_NE(rnd.state().s[0], twin.state().s[0]);
}

TEST_F(TerrainGen4, AUserMissionWithCustomHeightsUsesThemAsStored) {
  auto user = std::make_shared<CustomMissionData>();
  // The type num stands for heights stored in the mission: customTerrainHeight is returned
  // unchanged, with no range check and no draw, so values such as 599 pass too.
  user->terrainHeightType = eTerrainH::num;
  user->customTerrainHeight = {12.5f, -300, 599};
  MissionGenerator::customMission = user;
  const eng::Random::State before = eng::Random::global().state();
  EXPECT_EQ(TerrainHeight::InitHValues(), (eng::Vec3{12.5f, -300, 599}));
  EXPECT_EQ(eng::Random::global().state().s[0], before.s[0]);
}

// With a scaleHM of 0.5 the divisor is 0.15 * 0.5 + 0.85 = 0.925, so the stored 100 becomes about
// 108.1. A scaleHM of 1 would leave the scales as they are.
TEST_F(TerrainGen4, AMissionTerrainDividesItsScalesByTheZoom) {
  auto user = std::make_shared<CustomMissionData>();
  user->terrainHeightType = eTerrainH::num;
  user->customTerrainHeight = {100, 50, -40};
  MissionGenerator::customMission = user;
  Terrain& t = addTerrain(uniform({51, 0, 0, 0}));
  // Start values that must not survive: this terrain is no base, so the build has to overwrite
  // them.
  t.scale = {1, 2, 3};
  t.scaleHM = 0.5f;
  build();
  const float d = 0.15f * 0.5f + 0.85f;
  EXPECT_FLOAT_EQ(t.scale.x, 100 / d);
  EXPECT_FLOAT_EQ(t.scale.y, 50 / d);
  EXPECT_FLOAT_EQ(t.scale.z, -40 / d);
}

// ---- the mesh ----

TEST_F(TerrainGen4, TheStartingGridLiesOnThe4000MetreLatticeWithTheOriginAmongIt) {
  Terrain& t = addScaledTerrain(landscape(), {150, 100, 100});
  build();
  // The starting vertices fill the first 25 places of vr, row by row from the south-west corner,
  // and refinement adds its own behind them. The number 12 is therefore column 2, row 2: the
  // origin.
  for (int i = 0; i < 25; ++i) {
    const eng::Vec3 p = t.vr[static_cast<std::size_t>(i)];
    const int column = i % 5, row = i / 5;
    EXPECT_EQ(p.x, static_cast<float>(column * 4000 - 8000)) << i;
    EXPECT_EQ(p.z, static_cast<float>(row * 4000 - 8000)) << i;
  }
  EXPECT_EQ(t.vr[12].x, 0.0f);
  EXPECT_EQ(t.vr[12].z, 0.0f);
  // The final arrays must be cut to the parts in use, and each triangle must be in exactly one of
  // the three lists, or the sums would not match.
  EXPECT_EQ(t.vertices.size(), static_cast<std::size_t>(t.vIndex));
  EXPECT_EQ(t.triangles.size(), static_cast<std::size_t>(t.tIndex));
  EXPECT_EQ(t.trianglesG.size() + t.trianglesS.size() + t.trianglesW.size(), t.triangles.size());
  for (const eng::Vec2& uv : t.uv) {
    EXPECT_LE(std::abs(uv.x), 15.4f / 2 + 1e-4f);
    EXPECT_LE(std::abs(uv.y), 15.4f / 2 + 1e-4f);
  }
  // Vertex 24 is the corner at x = 8000 m, where the texture coordinate reaches its largest value,
  // 7.7.
  EXPECT_FLOAT_EQ(t.uv[24].x, 8000 * 15.4f / 16000);
}

// Two neighbours with the same winding run along their shared edge in opposite directions. Listing
// every edge with its direction therefore shows a crack as an edge without its reverse, and an
// overlap or a turned triangle as an edge listed twice.
TEST_F(TerrainGen4, TheMeshIsConformingEveryInnerEdgeHasOneReversedTwin) {
  Terrain& t = addScaledTerrain(landscape(), {150, 100, 100});
  build();
  ASSERT_EQ(e.log().countContaining("Iterations>20"), 0u) << "this map needs no forced split";
  // Every edge inside the world appears once in each direction; border edges once.
  std::vector<std::pair<int, int>> edges;
  for (std::size_t k = 0; k < t.triangles.size(); k += 3)
    for (std::size_t j = 0; j < 3; ++j) edges.emplace_back(t.triangles[k + j], t.triangles[k + (j + 1) % 3]);
  // Sorting puts equal edges next to each other for the duplicate check and is what the binary
  // search needs.
  std::sort(edges.begin(), edges.end());
  // Both ends must lie on the same side of the map. An edge that cuts across a corner has its ends
  // on two different sides and still needs a neighbour.
  const auto onBorder = [&t](int a, int b) {
    const eng::Vec3 p = t.vr[static_cast<std::size_t>(a)], q = t.vr[static_cast<std::size_t>(b)];
    return (p.x == q.x && std::abs(p.x) == 8000) || (p.z == q.z && std::abs(p.z) == 8000);
  };
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const auto [a, b] = edges[i];
    ASSERT_TRUE(i == 0 || edges[i - 1] != edges[i]) << "edge " << a << "-" << b << " twice in one direction";
    if (onBorder(a, b)) continue;
    ASSERT_TRUE(std::binary_search(edges.begin(), edges.end(), std::make_pair(b, a)))
        << "edge " << a << "-" << b << " has no neighbour: a crack";
  }
  // Fine near the origin: a first edge (the longest of its triangle) whose midpoint lies within
  // 3000 m splits while longer than 4 x 2 x 100 m.
  ASSERT_LT(t.tIndex, Terrain::kTriangleBudget) << "the budget did not cut the refinement short";
  for (std::size_t k = 0; k < t.triangles.size(); k += 3) {
    const eng::Vec3 p = t.vr[static_cast<std::size_t>(t.triangles[k])],
                    q = t.vr[static_cast<std::size_t>(t.triangles[k + 1])];
    // Stops 100 m short of the 3000 m radius, so edges right at its limit, where the split length
    // changes, are not judged.
    if (((p + q) * 0.5f).length() < 2900) {
      EXPECT_LE((p - q).length(), 800.0f);
    }
  }
}

// The edge index is a faster way to the answer of the linear scan, so both must give the same
// vertices and triangles in the same order. Another order would mean that another neighbour was
// found at some step.
TEST_F(TerrainGen4, TheEdgeIndexFindsTheSameNeighboursAsTheLinearScan) {
  for (const bool flip : {false, true}) {
    SCOPED_TRACE(flip ? "with flips" : "without flips");
    Terrain& indexed = addScaledTerrain(landscape(), {300, 300, -250});
    Terrain& scanned = addScaledTerrain(landscape(), {300, 300, -250});
    // Both switches must be set before build(), since the mesh is made during those two frames.
    indexed.flip = scanned.flip = flip;
    scanned.linearNeighbourSearch = true;
    build();
    // More than 1000 triangles, so the comparison covers many splits and not just the starting
    // grid.
    ASSERT_GT(indexed.triangles.size(), 3000u);
    EXPECT_EQ(indexed.vertices, scanned.vertices);
    EXPECT_EQ(indexed.triangles, scanned.triangles);
  }
}

TEST_F(TerrainGen4, OnARealHeightmapTheEdgeIndexBuildsTheScannedMesh) {
  // The heightmaps are drawn at build time; read one straight from the generated content.
  std::shared_ptr<eng::Texture2D> real;
  // The loop has no break, so when several content roots hold the picture the last one is used.
  for (const auto& root : eng::defaultContentRoots()) {
    const auto bytes = eng::files::readBytes(root / "MISSIONS/Heightmaps/Location_4.png");
    if (!bytes || bytes->empty()) continue;
    // The size given here is only a start; loadImage replaces it with the picture's own.
    real = std::make_shared<eng::Texture2D>(1, 1);
    if (!real->loadImage(*bytes)) real.reset();
  }
  // Generated content may be absent, for example in a build without assets; the test is then
  // skipped instead of failing.
  if (!real) GTEST_SKIP() << "no generated heightmap MISSIONS/Heightmaps/Location_4";
  Terrain& indexed = addScaledTerrain(real, {160, 160, 160});
  Terrain& scanned = addScaledTerrain(real, {160, 160, 160});
  indexed.flip = scanned.flip = true;
  scanned.linearNeighbourSearch = true;
  build();
  ASSERT_GT(indexed.triangles.size(), 3000u);
  EXPECT_EQ(indexed.vertices, scanned.vertices);
  EXPECT_EQ(indexed.triangles, scanned.triangles);
}

TEST_F(TerrainGen4, AFixedBuildKeepsItsMesh) {
  // Any change of the refinement, the splits, the flips or the heights changes this number.
  Terrain& t = addScaledTerrain(landscape(), {300, 300, -250});
  t.flip = true;
  build();
  // The counts are checked before the hash: if they differ the refinement has changed, and if only
  // the hash differs, the positions, heights or triangle order have.
  EXPECT_EQ(t.vIndex, 1375);
  EXPECT_EQ(t.tIndex, 7974);
  EXPECT_EQ(meshHash(t), 10767104883561863515ull);
}

TEST_F(TerrainGen4, RefinementStopsOnceTheTriangleBudgetIsPassed) {
  // Low ground everywhere (8 m: every split length is the finer one) and a negative error
  // allowance, so every edge down to its split length splits: far more than the budget holds.
  Terrain& t = addScaledTerrain(uniform({31, 0, 0, 0}), {0, 0, 0});
  // A negative allowance lets even perfectly flat ground count as too inaccurate, so only the
  // split length and the budget can stop the refinement.
  t.errorPercent = -1;
  build();
  EXPECT_GT(t.tIndex, Terrain::kTriangleBudget);
  // The budget is counted in indices, like tIndex, and is tested between splits, so the last one
  // may run over it. One split adds two triangles, or 6 indices, and may bring a bounded chain of
  // neighbour splits with it.
  EXPECT_LE(t.tIndex, Terrain::kTriangleBudget + 6 * (Terrain::kMaxIterations + 1));
  EXPECT_EQ(t.triangles.size(), static_cast<std::size_t>(t.tIndex));
  EXPECT_EQ(t.vertices.size(), static_cast<std::size_t>(t.vIndex));
  ASSERT_NE(t.mesh, nullptr);
  EXPECT_EQ(t.mesh->triangleCount() * 3, t.triangles.size());
  EXPECT_EQ(t.mesh->vertexCount(), t.vIndex);
}

TEST_F(TerrainGen4, FlatGroundSplitsOnlyEdgesLongerThanFourSplitLengths) {
  // At 61 m no corner is near the water: c = 2, so edges split while longer than 8 x minDistance.
  Terrain& t = addScaledTerrain(uniform({255, 0, 0, 0}), {51.3f, 0, 0});
  build();
  float longestNear = 0;
  for (std::size_t k = 0; k < t.triangles.size(); k += 3) {
    const eng::Vec3 p = t.vr[static_cast<std::size_t>(t.triangles[k])],
                    q = t.vr[static_cast<std::size_t>(t.triangles[k + 1])];
    // Only edges well within 3000 m are measured, where the finest split length applies.
    if (((p + q) * 0.5f).length() < 2500) longestNear = std::max(longestNear, (p - q).length());
  }
  EXPECT_LE(longestNear, 800.0f) << "edges near the origin end at most 4 x 2 x 100 m long";
  // The lower limit matters too: without it a build that split flat ground for nothing would pass.
  EXPECT_GT(longestNear, 200.0f) << "and flat ground is not split further";
}

// ---- colours ----

TEST_F(TerrainGen4, RockNeedsANormalBelowTheThresholdNotAtIt) {
  Terrain& t = addScaledTerrain(uniform({255, 0, 0, 0}), {51.3f, 0, 0});
  build();
  // A hand-made state: five vertices with chosen normals and masks.
  t.vertices = {{0, 50, 0}, {1, 50, 0}, {2, 50, 0}, {3, 50, 0}, {4, 10, 0}};
  t.colors = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0.5f, 1}, {0, 0, 0.5f, 0.7f}};
  // The lists still hold indices of the built mesh, far beyond the five vertices that replace it.
  t.trianglesG.clear();
  t.trianglesS.clear();
  t.mesh = std::make_shared<eng::Mesh>();
  t.mesh->setVertices(t.vertices);
  t.mesh->setNormals({{0, 0.81f, 0}, {0, 0.82f, 0}, {0, 0.83f, 0}, {0, 0.9f, 0}, {0, 0.1f, 0}});
  // The call must set the threshold itself. Were 0.96 still used, the vertices with normals 0.82,
  // 0.83 and 0.9 would all turn to rock.
  t.rockOnSlope = 0.96f;
  t.GenerateRockOnSlopes();
  EXPECT_FLOAT_EQ(t.rockOnSlope, 0.82f);
  EXPECT_EQ(t.colors[0], (eng::Color{1, 1, 0, 1})) << "0.81 is rock";
  EXPECT_EQ(t.colors[1].r, 0.0f) << "exactly 0.82 is not rock";
  // Green on plain ground varies, so only its range from 0.4 to 1 can be checked.
  EXPECT_GE(t.colors[1].g, 0.4f);
  EXPECT_LE(t.colors[1].g, 1.0f);
  EXPECT_EQ(t.colors[2].r, 0.0f);
  EXPECT_EQ(t.colors[3], (eng::Color{0, 1, 1, 1})) << "a forest mask above 0.3 is forest";
  EXPECT_EQ(t.colors[4], (eng::Color{0, 0, 0.5f, 0.7f})) << "10 m is not above 10 m: untouched";
}

// At 61 m alpha would be 65 / 20, held at 1. Level ground is no rock, so red stays 0 and the full
// mask decides the other two colours.
TEST_F(TerrainGen4, ForestMaskShowsInBlueOnlyAboveFourMetres) {
  // 61 m, flat, mask 255: every vertex is forest (blue 1, green 1).
  Terrain& t = addScaledTerrain(uniform({255, 0, 0, 255}), {51.3f, 0, 0});
  build();
  for (const eng::Color& c : t.colors) {
    EXPECT_EQ(c.b, 1.0f);
    EXPECT_EQ(c.g, 1.0f);
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.a, 1.0f);
  }
  EXPECT_EQ(t.trianglesG.size(), t.triangles.size());
}

// ---- the collider ----

TEST_F(TerrainGen4, ARayStraightDownHitsTheBuiltGround) {
  Terrain& t = addScaledTerrain(landscape(), {300, 300, -250});
  build();
  ASSERT_FALSE(t.trianglesG.empty());
  const eng::LayerMask ground = eng::LayerMask::of(eng::kLayerGround);
  int tested = 0;
  // 97 is not a multiple of 3, so k is brought down to the first index of its triangle: 97 gives
  // 96 and 194 gives 192. The large step samples the whole mesh with few rays.
  for (std::size_t k = 0; k < t.triangles.size(); k += 97) {
    const std::size_t base = k - k % 3;
    // The centre of the drawn triangle lies clear of its edges, so the ray meets this triangle and
    // the expected height is simply the mean of its corners.
    const eng::Vec3 c = (t.vertices[static_cast<std::size_t>(t.triangles[base])] +
                         t.vertices[static_cast<std::size_t>(t.triangles[base + 1])] +
                         t.vertices[static_cast<std::size_t>(t.triangles[base + 2])]) /
                        3.0f;
    eng::RaycastHit hit;
    ASSERT_TRUE(eng::Physics::raycast({c.x, 2000, c.z}, {0, -1, 0}, 5000, ground, &hit)) << c.x << ", " << c.z;
    EXPECT_NEAR(hit.point.y, c.y, 0.02f);
    ++tested;
  }
  EXPECT_GT(tested, 50);
  // The same ray with another layer must miss, which shows that the hits above came through the
  // ground layer.
  EXPECT_FALSE(eng::Physics::raycast({0, 2000, 0}, {0, -1, 0}, 5000, eng::LayerMask::of(eng::kLayerHull)));
}

// Without a filter no mesh is made at all, so the collider stays empty; without a collider the
// mesh is still made and shown. Each message must appear once, though both terrains are built in
// the same frames.
TEST_F(TerrainGen4, AMissingMeshFilterOrColliderIsLoggedAndLeavesNoGround) {
  Terrain& noFilter = addTerrain(uniform({255, 0, 0, 0}), Parts{.filter = false});
  Terrain& noCollider = addTerrain(uniform({255, 0, 0, 0}), Parts{.collider = false});
  build();
  EXPECT_EQ(e.log().count("MeshFilter not found!"), 1u);
  EXPECT_EQ(e.log().count("MeshCollider not found!"), 1u);
  EXPECT_EQ(noFilter.mesh, nullptr) << "no mesh is built";
  EXPECT_EQ(noFilter.getComponent<eng::MeshCollider>()->mesh(), nullptr) << "the collider gets nothing";
  ASSERT_NE(noCollider.getComponent<eng::MeshFilter>()->mesh, nullptr) << "drawn all the same";
  EXPECT_FALSE(eng::Physics::raycast({0, 2000, 0}, {0, -1, 0}, 5000, eng::LayerMask::of(eng::kLayerGround)))
      << "rays pass through both";
}

// ---- start sequence ----

TEST_F(TerrainGen4, TheBuildRunsInFrameOneOrFrameZeroWhenNotDelayed) {
  struct Case {
    bool dontDelay;
    int buildFrame;
  };
  for (const Case c : {Case{false, 1}, Case{true, 0}}) {
    SCOPED_TRACE(c.dontDelay ? "dontDelayInit" : "delayed");
    Terrain::dontDelayInit = c.dontDelay;
    Terrain& t = addTerrain(uniform({255, 0, 0, 0}));
    for (int frame = 0; frame <= 3; ++frame) {
      e.step();
      EXPECT_EQ(t.mesh != nullptr, frame >= c.buildFrame) << "frame " << frame;
      // The editor may set the flag again for its next placement; the terrain clears it one
      // frame after its own build, not before.
      if (frame == 0) Terrain::dontDelayInit = true;
      EXPECT_EQ(Terrain::dontDelayInit, frame < c.buildFrame + 1) << "frame " << frame;
    }
    // Removes the terrain and lets a frame pass, so the second case does not share the static flag
    // with the first one's terrain.
    e.world().destroy(&t.object());
    e.step();
  }
}

TEST_F(TerrainGen4, AMissionTerrainTakesTheClimateForestAndMaterialsInFrameZero) {
  MissionGenerator::areaType = eCondition::winter;
  registerClimate("MATERIALS_WINTER");
  registerForest("MISSIONS/FOREST_WINTER");
  // The location must exist before the terrain starts, because the material set is placed under
  // it.
  eng::SceneObject* loc = e.world().createObject("Location");
  loc->addComponent<Location>();
  Terrain& t = addTerrain(uniform({255, 0, 0, 0}));
  auto* r = t.getComponent<eng::MeshRenderer>();
  // The fourth material shows that only the first three slots are replaced and the rest of the
  // renderer's list is kept.
  r->setSharedMaterials({material("ground"), material("shore"), material("water"), material("extra")});
  e.step();
  ASSERT_NE(ForestGenerator::instance.get(), nullptr);
  EXPECT_EQ(ForestGenerator::instance->object().transform().parent(), nullptr) << "the forest has no parent";
  EXPECT_EQ(t.mesh, nullptr) << "frame 0 builds nothing yet";
  const auto& m = r->sharedMaterials();
  ASSERT_EQ(m.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NE(m[i]->name.find("M" + std::to_string(i)), std::string::npos) << m[i]->name;
  EXPECT_EQ(m[3]->name, "extra");
  // The material set lives under the location.
  EXPECT_EQ(loc->transform().childCount(), 1);
}

TEST_F(TerrainGen4, AHomeBaseKeepsItsScalesAndMaterialsAndTakesTheNationsForest) {
  // The climate's materials and forest are on offer too, so a base that wrongly took them would be
  // found out instead of merely finding nothing.
  registerClimate("MATERIALS_ENGLAND");
  registerForest("MISSIONS/FOREST_SUMMER");
  registerForest("Test/BaseForestGer");
  Player::nation = eNation::ger;
  eng::SceneObject* b = e.world().createObject("BaseLocation");
  auto* base = b->addComponent<BaseLocation>();
  // The list is indexed by nation, and ger is entry 3.
  base->forestTemplate = {nullptr, nullptr, nullptr, e.resources().load<eng::Template>("Test/BaseForestGer"), nullptr};
  // Mountains would give scales from 200 to 300, so the 51.3 and the height of 61 m below prove
  // that nothing was drawn.
  MissionGenerator::hType = eTerrainH::mountains;

  Terrain& t = addScaledTerrain(uniform({255, 0, 0, 0}), {51.3f, 0, 0});
  build();
  ASSERT_NE(ForestGenerator::instance.get(), nullptr);
  EXPECT_EQ(ForestGenerator::instance->name(), "Forest(Clone)");
  EXPECT_EQ(MissionGenerator::forestTemplate, nullptr) << "the climate's forest was not asked for";
  EXPECT_EQ(t.scale, (eng::Vec3{51.3f, 0, 0}));
  EXPECT_EQ(t.vr[0].y, 61.0f);
  EXPECT_EQ(t.getComponent<eng::MeshRenderer>()->sharedMaterials()[0]->name, "ground");
}

// A user mission overrides the base's dress, so the climate's forest and materials are used, but
// not its relief: the stored scale 51.3 must not replace the template's 300.
TEST_F(TerrainGen4, AHomeBaseInAUserMissionIsDressedAsAMission) {
  registerClimate("MATERIALS_ENGLAND");
  registerForest("MISSIONS/FOREST_SUMMER");
  auto user = std::make_shared<CustomMissionData>();
  user->terrainHeightType = eTerrainH::num;
  user->customTerrainHeight = {51.3f, 0, 0};
  MissionGenerator::customMission = user;
  Terrain& t = addTerrain(uniform({255, 0, 0, 0}));
  t.isBase = true;
  t.scale = {300, 300, 300};
  build();
  ASSERT_NE(MissionGenerator::forestTemplate, nullptr);
  EXPECT_NE(ForestGenerator::instance.get(), nullptr);
  EXPECT_NE(t.getComponent<eng::MeshRenderer>()->sharedMaterials()[0]->name.find("M0"), std::string::npos);
  EXPECT_EQ(t.scale, (eng::Vec3{300, 300, 300})) << "its channel scales stay the template's";
}

// ---- home base and material sets ----

TEST_F(TerrainGen4, OneBaseLocationIsKeptAndASecondRemovesItself) {
  registerForest("Test/F0");
  registerForest("Test/F1");
  auto* first = e.world().createObject("Base A")->addComponent<BaseLocation>();
  // The lists are shorter than the number of nations and hold an empty entry on purpose, to test
  // both kinds of missing template.
  first->forestTemplate = {e.resources().load<eng::Template>("Test/F0"), e.resources().load<eng::Template>("Test/F1")};
  first->locationTemplate = {nullptr, e.resources().load<eng::Template>("Test/F0")};
  e.world().createObject("Base B")->addComponent<BaseLocation>();
  // The first component to start keeps the instance, and the second takes its whole object out of
  // the world within this frame.
  e.step();
  EXPECT_EQ(BaseLocation::instance.get(), first);
  EXPECT_EQ(e.world().find("Base B"), nullptr);

  struct Pick {
    eNation nation;
    const char* forest;  // path of the expected template, nullptr for none
    bool location;
  };
  // us reads entry 0, which has a forest but no location, and en reads entry 1, which has both.
  // rus and num lie past the end of the lists and must give null instead of reading beyond them.
  for (const Pick p : {Pick{eNation::us, "Test/F0", false}, Pick{eNation::en, "Test/F1", true},
                       Pick{eNation::rus, nullptr, false}, Pick{eNation::num, nullptr, false}}) {
    Player::nation = p.nation;
    const auto f = BaseLocation::GetForestTemplate();
    if (p.forest)
      EXPECT_EQ(f, e.resources().load<eng::Template>(p.forest)) << static_cast<int>(p.nation);
    else
      EXPECT_EQ(f, nullptr) << static_cast<int>(p.nation);
    EXPECT_EQ(BaseLocation::GetBaseLocationTemplate() != nullptr, p.location) << static_cast<int>(p.nation);
  }
}

// A caller may change the materials it gets without touching another caller's, since each request
// makes new ones. The flag train chooses slot 3 for the railway and slot 4 for the road.
TEST_F(TerrainGen4, EveryMaterialSetRequestMakesAFreshSetAndTheRoadTakesItsSlot) {
  MissionGenerator::areaType = eCondition::desert;
  registerClimate("MATERIALS_AFRICA");
  const auto a = MissionGenerator::GetMissionMaterials();
  const auto b = MissionGenerator::GetMissionMaterials();
  ASSERT_EQ(a.size(), 5u);
  EXPECT_NE(a[0], b[0]) << "a new object every call";
  MissionGenerator::train = false;
  ASSERT_NE(MissionGenerator::GetRoadMaterial(), nullptr);
  EXPECT_NE(MissionGenerator::GetRoadMaterial()->name.find("M4"), std::string::npos);
  MissionGenerator::train = true;
  EXPECT_NE(MissionGenerator::GetRoadMaterial()->name.find("M3"), std::string::npos);

  // A missing set must give an empty list, and the road lookup must notice that before it reads
  // slot 3 or 4.
  MissionGenerator::areaType = eCondition::tropical;  // no such set registered
  EXPECT_TRUE(MissionGenerator::GetMissionMaterials().empty());
  EXPECT_EQ(MissionGenerator::GetRoadMaterial(), nullptr);
}

}  // namespace
