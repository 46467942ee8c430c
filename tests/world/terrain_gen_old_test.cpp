// The three earlier ground builders: the regular grid (diagonals, water shift, window, shore and
// colouring), the adaptive builder with crack filling (heights, border, budget, sub-meshes) and
// the longest-edge builder (heights, split lengths over flat ground, edge ties), the scatter
// tools with their logged counts, and the fixture's location templates as content.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/engine.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/core/log.hpp"
#include "engine/math/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/location.hpp"
#include "missions/mission_generator.hpp"
#include "world/forest_generator.hpp"
#include "world/terrain_gen.hpp"
#include "world/terrain_gen2.hpp"
#include "world/terrain_gen3.hpp"
#include "world/terrain_gen4.hpp"
#include "world/town_generator.hpp"

namespace {

namespace fs = std::filesystem;
using Pixel = std::function<eng::Color32(int x, int y)>;

// The loops here count in int while containers index by size_t. Casting in one place keeps
// sign-conversion warnings away; the index must not be negative, as it would wrap to a huge one.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Calls the pixel function once per texel, row by row, so texel (x, y) lands at y * size + x.
// Clamp makes samples past the edge repeat the outermost texel instead of wrapping to the opposite
// side, which matters wherever a builder samples exactly at the rim of the map.
std::shared_ptr<eng::Texture2D> picture(int size, const Pixel& pixel) {
  auto t = std::make_shared<eng::Texture2D>(size, size);
  t->wrap = eng::WrapMode::Clamp;
  std::vector<eng::Color32> px(at(size) * at(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) px[at(y) * at(size) + at(x)] = pixel(x, y);
  t->setPixels32(px);
  return t;
}
std::shared_ptr<eng::Texture2D> uniform(eng::Color32 c) {
  return picture(4, [c](int, int) { return c; });
}

// Smooth value noise from an integer hash: the same picture on every machine.
float lattice(int x, int y, int seed) {
  // All arithmetic is on unsigned 32-bit values, where overflow wraps by definition, so the result
  // cannot differ between compilers. Negative coordinates are converted modulo 2^32 and hash like
  // the others.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // The low 16 bits divided by 65535 give a value from 0 to 1, both ends included.
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}
float noise(float x, float y, int seed) {
  // Floor, not a plain cast, because a cast rounds towards zero: for x = -0.25 the cell must be -1
  // with tx = 0.75, not cell 0 with tx = -0.25.
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float tx = x - static_cast<float>(x0), ty = y - static_cast<float>(y0);
  const float a = lattice(x0, y0, seed), b = lattice(x0 + 1, y0, seed);
  const float c = lattice(x0, y0 + 1, seed), d = lattice(x0 + 1, y0 + 1, seed);
  // Bilinear blend of the four corner values, first along x, then along y. Neighbouring cells
  // share their corner values, so the relief has no jumps at cell borders.
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}
// Clamps first, since converting an out-of-range float to an 8-bit integer is undefined. The
// fraction is cut off, not rounded: 0.5 gives 127.
std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

// Rolling land with sea along one side, hills and lakes: every kind of split happens on it.
std::shared_ptr<eng::Texture2D> landscape() {
  constexpr int n = 128;
  return picture(n, [](int x, int y) {
    const float fx = static_cast<float>(x) / n, fy = static_cast<float>(y) / n;
    // The weights add up to at most 0.45 + 0.25 + 0.3 - 0.05 = 0.95, so peaks are not cut flat at
    // 255. The -0.05 can push low spots below zero, which byte() turns into 0, and the fx term
    // makes the land climb away from the sea.
    float relief = 0.45f * noise(fx * 6, fy * 6, 1) + 0.25f * noise(fx * 21, fy * 21, 2) + 0.3f * fx - 0.05f;
    if (fx < 0.15f) relief = 0;  // the sea
    return eng::Color32{byte(relief), byte(0.4f * noise(fx * 17, fy * 17, 3)), byte(0.3f * noise(fx * 29, fy * 29, 4)),
                        255};
  });
}

// Every directed edge of the triangle list has its reverse unless it lies on the border of the
// built square: no crack and no overlap. Returns the edges that break this.
std::vector<std::pair<int, int>> openEdges(const std::vector<int>& tris, const std::vector<eng::Vec3>& v, float half) {
  // Directed edges, as (from, to) index pairs. Two neighbours wound the same way walk their common
  // edge in opposite directions, so each edge finds its reverse. A vertex in the middle of a
  // neighbour's edge breaks this: the long edge a-b has no partner b-a, only the two halves.
  std::set<std::pair<int, int>> edges;
  for (std::size_t t = 0; t + 2 < tris.size(); t += 3)
    for (int k = 0; k < 3; ++k) edges.insert({tris[t + at(k)], tris[t + at((k + 1) % 3)]});
  std::vector<std::pair<int, int>> open;
  // Both ends must lie on the same side of the square. With half = 8000 the edge (8000, -4000) to
  // (8000, 4000) is border, while (8000, 0) to (0, 8000) cuts across a corner and is not. The
  // comparison is exact, so border vertices must sit on the limit to the bit.
  const auto onBorder = [&](int a, int b) {
    const eng::Vec3 p = v[at(a)], q = v[at(b)];
    return (std::abs(p.x) == half && p.x == q.x) || (std::abs(p.z) == half && p.z == q.z);
  };
  for (const auto& [a, b] : edges)
    if (!edges.count({b, a}) && !onBorder(a, b)) open.emplace_back(a, b);
  return open;
}

// Which parts a terrain object has besides its builder and renderer.
struct Parts {
  bool filter = true;
  bool collider = true;
};

// Gives each test its own engine and puts the generators' static state back both before and after
// it, since statics outlive a test and would carry one test's mission or forest into the next.
class TerrainGenBase : public ::testing::Test {
 protected:
  // The engine member is built before this body runs, and the destructor's body runs before it is
  // torn down, so the statics are reset while the engine still exists both times.
  explicit TerrainGenBase(const eng::TestEngineOptions& options = {}) : e(options) { resetAll(); }
  ~TerrainGenBase() override { resetAll(); }

  static void resetAll() {
    MissionGenerator::resetStatics();
    MissionGenerator::customMission = nullptr;
    TownGenerator::resetStatics();
    ForestGenerator::resetStatics();
    Location::resetStatics();
    TerrainGen4::dontDelayInit = false;
  }

  // The channel scales every build takes, through a user mission with custom heights.
  static void useScales(eng::Vec3 s) {
    // The mission goes into a static pointer and stays in force until resetAll() or the next call,
    // so a test may change scales between builds. The call has to come before the step() in which
    // the terrain is built.
    auto user = std::make_shared<CustomMissionData>();
    user->terrainHeightType = eTerrainH::num;
    user->customTerrainHeight = s;
    MissionGenerator::customMission = user;
  }

  // Puts a terrain in the world but builds nothing yet: the build runs in the next e.step(). Tests
  // set the builder's fields between the two, and the reference is good until the object is
  // destroyed.
  template <class T>
  T& add(const std::shared_ptr<eng::Texture2D>& hm, Parts parts = Parts{true, true}) {
    eng::SceneObject* o = e.world().createObject("Terrain");
    o->setLayer(eng::kLayerGround);
    if (parts.filter) o->addComponent<eng::MeshFilter>();
    o->addComponent<eng::MeshRenderer>();
    if (parts.collider) o->addComponent<eng::MeshCollider>();
    auto* t = o->addComponent<T>();
    t->hmap = hm;
    return *t;
  }

  eng::TestEngine e;
};

// ---- the regular grid ----

class TerrainGenGrid : public TerrainGenBase {};

// Compares |h0 - h3|, the diagonal from the first corner, with |h1 - h2|. For 50, 10, 12, 10 that
// is 40 against 2, so the square is cut between corners 1 and 2; for 10, 30, 40, 20 it is 10
// against 10 and the first corner's diagonal wins.
TEST_F(TerrainGenGrid, EachSquareTakesTheFlatterDiagonalAndATieTheOneFromItsFirstCorner) {
  // One square over a 2 x 2 map: each corner samples its own texel. Red 255 is 255 m, so a
  // texel's red is its height in metres (4 m less on water).
  struct Case {
    const char* what;
    bool water;
    std::uint8_t h0, h1, h2, h3;  // corners k, k+1, k+v, k+v+1
    bool alongFirstCorner;        // (k, k+v, k+v+1), (k, k+v+1, k+1)
  };
  // In the last row water lowers the corners to -4, 2, 0, 0. Unclamped, the differences would be 4
  // against 2 and the other diagonal would win; with heights below the sea counted as 0 they are 0
  // against 2, so the first one does.
  const Case cases[] = {
      {"flat: a tie", false, 10, 10, 10, 10, true},
      {"equal differences on both diagonals: a tie", false, 10, 30, 40, 20, true},
      {"the first corner's diagonal is steeper", false, 50, 10, 12, 10, false},
      {"the other diagonal is steeper", false, 10, 50, 10, 12, true},
      {"heights below the sea count as 0: -4 to 0 is no difference", true, 0, 6, 4, 4, true},
  };
  useScales({255, 0, 0});
  std::vector<TerrainGen*> built;
  // One terrain per case, all built together by the single step() after the loop. That is why the
  // builders are kept by pointer and checked in a second loop with the same index.
  for (const Case& c : cases) {
    const std::uint8_t h[4] = {c.h0, c.h1, c.h2, c.h3};
    TerrainGen& t = add<TerrainGen>(picture(2, [h](int x, int y) { return eng::Color32{h[x + 2 * y], 0, 0, 255}; }));
    t.squares = 1;
    t.size = 100;
    t.isWater = c.water;
    built.push_back(&t);
  }
  e.step();
  for (std::size_t k = 0; k < built.size(); ++k) {
    SCOPED_TRACE(cases[k].what);
    const TerrainGen& t = *built[k];
    // Corner numbers equal vertex numbers here, as one square has just four vertices in rows of
    // two. The first list cuts from 0 to 3, the second from 2 to 1.
    const std::vector<int> first{0, 2, 3, 0, 3, 1}, other{0, 2, 1, 2, 3, 1};
    EXPECT_EQ(t.triangles, cases[k].alongFirstCorner ? first : other);
    EXPECT_EQ(t.heights[0], cases[k].water ? 0.0f : static_cast<float>(cases[k].h0)) << "clamped copy";
  }
}

// Builds the same map twice, with and without water, and compares vertex by vertex. 24 squares a
// side make 25 x 25 = 625 vertices.
TEST_F(TerrainGenGrid, WaterShiftsEveryHeightDownByFourMetres) {
  useScales({200, 60, -40});
  const auto map = landscape();
  TerrainGen& dry = add<TerrainGen>(map);
  TerrainGen& wet = add<TerrainGen>(map);
  for (TerrainGen* t : {&dry, &wet}) {
    t->squares = 24;
    t->size = 50;
  }
  wet.isWater = true;
  e.step();
  ASSERT_EQ(dry.vertices.size(), 625u);
  ASSERT_EQ(wet.vertices.size(), dry.vertices.size());
  int compared = 0;
  for (std::size_t i = 0; i < dry.vertices.size(); ++i) {
    // Inner vertices at or below the sea are laid flat on it afterwards; the rest keep the shift.
    if (wet.vertices[i].y == 0 && dry.vertices[i].y <= 4) continue;
    EXPECT_NEAR(dry.vertices[i].y - wet.vertices[i].y, 4.0f, 1e-3f) << i;
    ++compared;
  }
  // Keeps the skip above honest: if nearly every vertex were passed over, the loop would prove
  // nothing, so more than 500 of the 625 must really have been compared.
  EXPECT_GT(compared, 500);
}

TEST_F(TerrainGenGrid, VerticesFollowTheSpreadCurveAndTheHeightmapWindow) {
  // Red grows with x, green with y: the sampled heights show where the window lies.
  useScales({255, 1000, 0});
  // Each channel depends on one axis only and has its own scale, so a window that is shifted,
  // scaled or has its axes swapped yields different heights.
  const auto map = picture(64, [](int x, int y) { return eng::Color32{byte(x / 63.0f), byte(y / 63.0f), 0, 255}; });
  TerrainGen& t = add<TerrainGen>(map);
  t.squares = 4;
  t.size = 25;
  t.spread = eng::Curve{{0, 0, 0, 0}, {1, 1, 2, 2}};  // lines gather towards the low side
  // A scale of 0.5 takes the middle half of the map, 0.25 to 0.75, and the offset then moves it to
  // 0.35 to 0.85 in x and 0.20 to 0.70 in y. The window stays inside the map, so clamping at the
  // rim does not blur the comparison.
  t.scaleHM = 0.5f;
  t.offsetHM = {0.1f, -0.05f};
  e.step();
  ASSERT_EQ(t.vertices.size(), 25u);
  EXPECT_EQ(t.realSize, 100.0f);
  for (int j = 0; j <= 4; ++j)
    for (int i = 0; i <= 4; ++i) {
      // Vertex lines are spaced by the curve, not evenly: a and c are fractions of the full width
      // of 4 * 25 = 100 m, centred on the origin. The same fractions drive the texture
      // coordinates, which run from -7.7 to 7.7, and the heightmap sampling, so all three must
      // stay in step.
      const float a = t.spread.evaluate(static_cast<float>(i) / 4), c = t.spread.evaluate(static_cast<float>(j) / 4);
      const std::size_t k = at(i + 5 * j);
      SCOPED_TRACE(testing::Message() << "vertex " << i << ", " << j);
      EXPECT_NEAR(t.vertices[k].x, a * 100 - 50, 1e-4f);
      EXPECT_NEAR(t.vertices[k].z, c * 100 - 50, 1e-4f);
      EXPECT_NEAR(t.uv[k].x, (a - 0.5f) * 15.4f, 1e-4f);
      EXPECT_NEAR(t.uv[k].y, (c - 0.5f) * 15.4f, 1e-4f);
      const eng::Color px = map->getPixelBilinear(0.25f + 0.5f * a + 0.1f, 0.25f + 0.5f * c - 0.05f);
      EXPECT_NEAR(t.vertices[k].y, px.r * 255 + px.g * 1000, 1e-2f);
    }
  EXPECT_LT(t.vertices[1].x - t.vertices[0].x, t.vertices[4].x - t.vertices[3].x) << "the curve spaces the lines";
}

TEST_F(TerrainGenGrid, ColoursMarkRockForestAndTheShore) {
  // 8 by 8 squares of 100 m over a 64 texel map: vertex column i samples texels 8i - 1 and 8i,
  // so the bands below are never blended. Columns 0-2 sea (-4 m), 3-5 a plateau at 246 m, 6-8
  // land at 36 m; forest (red of the forest map) in rows 5 and up, a clearing (blue, weight -1)
  // in row 7.
  useScales({255, 0, 0});
  // The limits 20 and 44 fall between the texels that vertices read: column 2 reads 15 and 16,
  // column 3 reads 23 and 24, column 5 reads 39 and 40, column 6 reads 47 and 48. Moving a limit
  // onto a sampled pair would blend two heights and spoil the exact values below.
  const auto map = picture(64, [](int x, int) {
    return eng::Color32{static_cast<std::uint8_t>(x < 20 ? 0 : (x < 44 ? 250 : 40)), 0, 0, 255};
  });
  // Rows work the same way: row 4 reads texels 31 and 32 and is bare, row 5 reads 39 and 40 and is
  // forest, row 6 reads 47 and 48 and is forest only, and row 7 reads 55 and 56, where blue
  // cancels red.
  const auto forest = picture(64, [](int, int y) {
    return eng::Color32{static_cast<std::uint8_t>(y >= 36 ? 255 : 0), 0, static_cast<std::uint8_t>(y >= 52 ? 255 : 0),
                        255};
  });
  TerrainGen& t = add<TerrainGen>(map);
  t.squares = 8;
  t.size = 100;
  t.isWater = true;
  t.forestMap = forest;
  e.step();
  ASSERT_EQ(t.vertices.size(), 81u);
  // The default slope limit is pinned because the steep cases below compare the normal's y with
  // the same 0.82; a changed default should fail here first.
  EXPECT_EQ(t.rockOnSlope, 0.82f);
  const std::vector<eng::Vec3> normals = t.mesh->normals();

  struct Case {
    const char* what;
    int i, j;
    float y;
    float r, g, b, a;  // g < 0: a grass shade from 0 to 0.1
    bool upright;      // the normal points straight up
  };
  // Heights are the red value less 4 m for water: 250 gives 246 and 40 gives 36. Columns 3 and 6
  // stand next to a drop or rise of 200 m or more within 100 m, hence rock, while columns 4 and 7
  // have level neighbours on both sides.
  const Case cases[] = {
      {"open sea: laid on the sea, faint green", 1, 3, 0, 0, 0.1f, 0, 0, true},
      {"sea beside land: the waterline", 2, 3, 0, 0, 1, 0, 0.1f, true},
      {"a border vertex is never laid flat nor made shore", 0, 3, -4, 0, -1, 0, 0, true},
      {"the cliff top: rock keeping its forest mask, green for the water beside it", 3, 6, 246, 1, 1, 1, 1, false},
      {"the cliff top outside the forest", 3, 2, 246, 1, 1, 0, 1, false},
      {"plateau in the forest", 4, 6, 246, 0, 0, 1, 1, true},
      {"plateau outside the forest", 4, 2, 246, 0, -1, 0, 1, true},
      {"the foot of the plateau's far side is steep: rock, no tree block", 6, 6, 36, 1, 0, 1, 1, false},
      {"low land in the forest", 7, 6, 36, 0, 0, 1, 1, true},
      {"the clearing: mask 1 - 1 is no forest", 7, 7, 36, 0, -1, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t k = at(c.i + 9 * c.j);
    const eng::Color col = t.colors[k];
    EXPECT_NEAR(t.vertices[k].y, c.y, 1e-3f);
    EXPECT_EQ(col.r, c.r);
    // A negative g stands for grass, whose shade may lie anywhere in a range, so only the bounds
    // are checked.
    if (c.g < 0) {
      EXPECT_GE(col.g, 0.0f);
      EXPECT_LE(col.g, 0.1f);
    } else {
      EXPECT_NEAR(col.g, c.g, 1e-6f);
    }
    EXPECT_EQ(col.b, c.b);
    EXPECT_NEAR(col.a, c.a, 1e-6f);
    if (c.upright) {
      EXPECT_NEAR(normals[k].y, 1.0f, 1e-4f);
    } else {
      EXPECT_LT(normals[k].y, 0.82f);
    }
  }
  EXPECT_EQ(t.mesh->subMeshCount(), 1);
  EXPECT_EQ(t.mesh->vertices()[at(1 + 9 * 3)].y, 0.0f) << "the mesh has the flattened sea";
}

// ---- the adaptive builder ----

class TerrainGenAdaptive : public TerrainGenBase {};

// Red is read in two pieces that meet at 0.2 and 20 m. Below that, height falls by 150 m per unit
// whatever the mission's scale; above it, the red scale applies to the part over 0.2. Green and
// blue add their scaled amounts, and the sum is held at -4.
TEST_F(TerrainGenAdaptive, HeightsAreNeitherRoundedNorBoundedAboveAndNeverDrawnBelowTheSea) {
  struct Case {
    const char* what;
    eng::Color32 pixel;
    eng::Vec3 scale;
    float h;  // as kept for refinement
  };
  // Worked through: red 102 is 0.4, so the lake case gives 20 + 0.2 * 100 - 300 = -260, held at
  // -4, and the blue case 20 + 0.2 * 50 + 30 = 60. Red 0 gives 20 - 150 * 0.2 = -10, held at -4 as
  // well.
  const Case cases[] = {
      {"red 0.2 with no green or blue is 20 m", {51, 0, 0, 255}, {300, 300, 300}, 20},
      {"low red falls 150 m a unit and is held at -4", {0, 0, 0, 255}, {300, 300, 300}, -4},
      {"red 26/255 is about 5 m: 20 - 150 * (0.2 - 26/255)",
       {26, 0, 0, 255},
       {0, 0, 0},
       20 - 150 * (0.2f - 26 / 255.0f)},
      {"not rounded: 20 + (128/255 - 0.2) * 100", {128, 0, 0, 255}, {100, 0, 0}, 20 + (128 / 255.0f - 0.2f) * 100},
      {"no upper bound: 20 + 0.8 * 1000", {255, 0, 0, 255}, {1000, 0, 0}, 820},
      {"green digs a lake, held at -4", {102, 255, 0, 255}, {100, -300, 0}, -4},
      {"blue adds its own scale: 20 + 0.2 * 50 + 30", {102, 0, 255, 255}, {50, 0, 30}, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useScales(c.scale);
    TerrainGen2& t = add<TerrainGen2>(uniform(c.pixel));
    e.step();
    ASSERT_GT(t.vIndex, 0);
    EXPECT_NEAR(t.vr[0].y, c.h, 1e-3f);
    // A uniform map has no error: nothing splits for uneven ground, only for length.
    for (int i = 0; i < t.vIndex; ++i) {
      ASSERT_NEAR(t.vr[at(i)].y, c.h, 1e-3f) << i;
      // Two height lists are kept: vr holds the true height that refinement works with, vertices
      // the one that is drawn. Everything under 0.1 m is drawn at exactly 0, the rest unchanged.
      ASSERT_EQ(t.vertices[at(i)].y, c.h < 0.1f ? 0.0f : c.h) << i;
    }
  }
}

TEST_F(TerrainGenAdaptive, NeverSplitsAnEdgeOnTheWorldBorderAndLeavesNoCrack) {
  useScales({180, 90, -120});
  TerrainGen2& t = add<TerrainGen2>(landscape());
  t.flip = true;
  e.step();
  ASSERT_GT(t.vIndex, 200) << "the ground was refined";
  EXPECT_GT(t.foundBad, 0) << "some splits needed a filling triangle";
  // Each split that needed filling adds exactly one triangle, three indices, to a list of its own,
  // apart from the main one.
  EXPECT_EQ(t.tIndexH, t.foundBad * 3);
  EXPECT_LE(t.tIndex, 2 * TerrainGen2::kIndexBudget);
  for (int i = 0; i < t.vIndex; ++i) {
    const eng::Vec3 p = t.vr[at(i)];
    if (std::abs(p.x) == 8000 || std::abs(p.z) == 8000) {
      EXPECT_EQ(std::fmod(p.x, 4000.0f), 0.0f) << i;
      EXPECT_EQ(std::fmod(p.z, 4000.0f), 0.0f) << i;
    }
  }
  // The final list is the main triangles followed by the filling ones, so the filling part begins
  // at tIndex. The crack check needs both, since the filling triangles supply the missing reverse
  // edges.
  ASSERT_EQ(t.triangles.size(), static_cast<std::size_t>(t.tIndex + t.tIndexH));
  EXPECT_TRUE(std::equal(t.trh.begin(), t.trh.end(), t.triangles.begin() + t.tIndex)) << "filling triangles last";
  EXPECT_EQ(openEdges(t.triangles, t.vertices, 8000), (std::vector<std::pair<int, int>>{}));
}

// The budget is a limit for starting another pass, not a hard cap: a pass that starts just below
// it runs to its end. As it can at most double the triangles, the index count stays within twice
// the budget, and stopping between passes leaves the mesh closed.
TEST_F(TerrainGenAdaptive, RefinementStopsAfterThePassThatPassesTheBudget) {
  useScales({180, 90, -120});
  TerrainGen2& t = add<TerrainGen2>(landscape());
  t.sizeMax = 0;  // every inner edge wants to split
  t.sizeMin = 0;
  e.step();
  EXPECT_GT(t.tIndex, TerrainGen2::kIndexBudget);
  EXPECT_LE(t.tIndex, 2 * TerrainGen2::kIndexBudget) << "one pass at most doubles the triangles";
  EXPECT_EQ(openEdges(t.triangles, t.vertices, 8000), (std::vector<std::pair<int, int>>{}));
}

TEST_F(TerrainGenAdaptive, FilesGroundShoreAndWaterIntoThreeSubMeshes) {
  useScales({180, 90, -120});
  TerrainGen2& t = add<TerrainGen2>(landscape());
  e.step();
  ASSERT_NE(t.mesh, nullptr);
  ASSERT_EQ(t.mesh->subMeshCount(), 3);
  // The order must match the sub-mesh numbers: 0 is ground, 1 shore, 2 water.
  const std::vector<int>* lists[3] = {&t.trianglesG, &t.trianglesS, &t.trianglesW};
  std::size_t total = 0;
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(t.mesh->indices(s).size(), lists[s]->size());
    EXPECT_FALSE(lists[s]->empty()) << "sub-mesh " << s;
    total += lists[s]->size();
    for (std::size_t k = 0; k + 2 < lists[s]->size(); k += 3) {
      int below = 0, above = 0;
      for (std::size_t q = 0; q < 3; ++q) {
        const int i = (*lists[s])[k + q];
        // Sorting goes by the true heights in vr, because the drawn ones are already flattened to
        // the sea. Three corners above 10 m make ground, three below 0.1 m make water, and
        // everything else is shore: 12, 15 and 8 m is shore, and so is 5, 5 and 5 m.
        below += t.vr[at(i)].y < 0.1f ? 1 : 0;
        above += t.vr[at(i)].y > 10 ? 1 : 0;
        if (s == 1) {
          EXPECT_FLOAT_EQ(t.colors[at(i)].g, 0.3f);
        }
        if (s == 2) {
          EXPECT_EQ(t.vertices[at(i)].y, 0.0f);
        }
      }
      // One expression serves all three lists: ground needs three corners above, water three
      // below. For the shore it compares 0 with 0 and says nothing; the check that follows covers
      // that list.
      EXPECT_EQ(s == 0 ? above : (s == 2 ? below : 0), s == 1 ? 0 : 3) << "triangle " << k << " of sub-mesh " << s;
      if (s == 1) {
        EXPECT_TRUE(below < 3 && above < 3) << "triangle " << k;
      }
    }
  }
  // Equal totals mean that no triangle is dropped or filed twice on the way from the full list to
  // the three parts.
  EXPECT_EQ(total, t.triangles.size());
}

// ---- the longest-edge builder ----

class TerrainGenLongestEdge : public TerrainGenBase {};

// On level ground only length can cause a split. The limit is 500 m up to 2200 m from the origin
// and then grows by a quarter of the extra distance: at 7000 m it is 500 + 0.25 * 4800 = 1700 m.
TEST_F(TerrainGenLongestEdge, FlatGroundStillRefinesEveryEdgeLongerThanTheSplitLength) {
  useScales({300, 300, 300});
  TerrainGen3& t = add<TerrainGen3>(uniform({0, 0, 0, 255}));
  e.step();
  // If the budget had ended the refinement, over-long edges would remain and the per-triangle
  // check would fail for an unrelated reason, so this is ruled out first.
  ASSERT_LE(t.tIndex, TerrainGen3::kIndexBudget) << "stopped by the lengths, not the budget";
  float nearLongest = 0, farLongest = 0;
  for (int k = 0; k < t.tIndex; k += 3) {
    const eng::Vec3 a = t.vr[at(t.tr[at(k)])], b = t.vr[at(t.tr[at(k + 1)])], c = t.vr[at(t.tr[at(k + 2)])];
    EXPECT_EQ(a.y, -4.0f);
    const float ab = (a - b).length(), bc = (b - c).length(), ca = (c - a).length();
    const float longest = std::max({ab, bc, ca});
    // The distance is taken at the middle of the longest edge, with ties going to CA, then AB,
    // then BC. This has to match the builder's own order, as another edge's middle lies at another
    // distance and gives another limit.
    const eng::Vec3 mid = ca >= ab && ca >= bc ? (a + c) * 0.5f : (ab >= bc ? (a + b) * 0.5f : (b + c) * 0.5f);
    const float limit = 500 + 0.25f * std::max(0.0f, mid.length() - 2200);
    EXPECT_LE(longest, limit) << "triangle " << k;
    if (mid.length() < 2200) nearLongest = std::max(nearLongest, longest);
    if (mid.length() > 7000) farLongest = std::max(farLongest, longest);
  }
  // Only edges over 500 m are cut there, and half of such an edge is still over 250 m. A smaller
  // maximum would mean that edges were cut without need.
  EXPECT_GT(nearLongest, 250.0f) << "near the origin no finer than halving a 500 m edge";
  EXPECT_LE(nearLongest, 500.0f);
  EXPECT_GT(farLongest, 500.0f) << "the split length grows away from the origin";
  EXPECT_EQ(openEdges(t.triangles, t.vertices, 8000), (std::vector<std::pair<int, int>>{}));
  ASSERT_NE(t.mesh, nullptr);
  EXPECT_EQ(t.mesh->subMeshCount(), 1);
}

TEST_F(TerrainGenLongestEdge, TheLongestEdgeIsCutAndTiesPreferACThenAB) {
  struct Case {
    const char* what;
    eng::Vec3 a, b, c;
    float length;
    eng::Vec3 point;
  };
  const Case cases[] = {
      {"all three equal: AC", {100, 0, 0}, {0, 100, 0}, {0, 0, 100}, 141.42136f, {50, 0, 50}},
      {"AB and AC equal and longest: AC", {0, 0, 0}, {300, 0, 100}, {300, 0, -100}, 316.22777f, {150, 0, -50}},
      {"AB and BC equal and longest: AB", {0, 0, 0}, {100, 0, 300}, {200, 0, 0}, 316.22777f, {50, 0, 150}},
      {"BC longest", {0, 0, 0}, {100, 0, 0}, {0, 0, 100}, 141.42136f, {50, 0, 50}},
      {"heights count in the length", {0, 0, 0}, {100, 0, 0}, {0, 120, 0}, 156.20499f, {50, 60, 0}},
  };
  // The build is only there to fill the working arrays. Each case then overwrites the first
  // triangle and its three vertices and asks for its split point directly; the argument is the
  // triangle's offset in tr, and the edge length comes back in the length field.
  TerrainGen3& t = add<TerrainGen3>(uniform({0, 0, 0, 255}));
  e.step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.vr[0] = c.a;
    t.vr[1] = c.b;
    t.vr[2] = c.c;
    t.tr[0] = 0;
    t.tr[1] = 1;
    t.tr[2] = 2;
    const eng::Vec3 p = t.FindNewVertex(0);
    EXPECT_NEAR(t.length, c.length, 1e-3f);
    EXPECT_NEAR(p.x, c.point.x, 1e-3f);
    EXPECT_NEAR(p.y, c.point.y, 1e-3f);
    EXPECT_NEAR(p.z, c.point.z, 1e-3f);
  }
}

// Here the three scaled channels simply add up, minus 4 m, with -4 as the floor; there is no bend
// at red 0.2 as in TerrainGen2. Red 1 with a scale of 100 gives 0.392 - 4 = -3.608, which is kept
// as such but drawn at 0.
TEST_F(TerrainGenLongestEdge, HeightsRiseFromFourMetresBelowTheSeaAndAreDrawnFromIt) {
  struct Case {
    const char* what;
    eng::Color32 pixel;
    eng::Vec3 scale;
    float h;
  };
  const Case cases[] = {
      {"nothing: -4", {0, 0, 0, 255}, {300, 300, 300}, -4},
      {"negative sums are held at -4", {100, 255, 0, 255}, {100, -300, 0}, -4},
      {"red, green and blue add: 255 + 100 + 50 - 4", {255, 255, 255, 255}, {255, 100, 50}, 401},
      {"not rounded", {1, 0, 0, 255}, {100, 0, 0}, 100 / 255.0f - 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useScales(c.scale);
    TerrainGen3& t = add<TerrainGen3>(uniform(c.pixel));
    e.step();
    ASSERT_GT(t.vIndex, 4);
    for (int i = 0; i < t.vIndex; ++i) {
      ASSERT_NEAR(t.vr[at(i)].y, c.h, 1e-3f) << i;
      ASSERT_NEAR(t.vertices[at(i)].y, std::max(c.h, 0.0f), 1e-3f) << i;
      // No shore pass: sea vertices keep their grass shade and their alpha.
      ASSERT_LE(t.colors[at(i)].g, 0.1f) << i;
      // Alpha rises from 0 at -4 m to 1 at 16 m and stays there. The case at -3.608 m gives 0.392
      // / 20, about 0.02; the one at 401 m gives 1.
      ASSERT_NEAR(t.colors[at(i)].a, std::min((c.h + 4) / 20, 1.0f), 1e-5f) << i;
    }
  }
}

TEST_F(TerrainGenLongestEdge, UnevenGroundLeavesNoCrackAndTheBudgetEndsRefinement) {
  useScales({180, 90, -120});
  TerrainGen3& fine = add<TerrainGen3>(landscape());
  fine.flip = true;
  // With both split lengths at 0 any inner edge is too long, so only a limit can end the
  // refinement. It must be the index budget: running into the end of the working arrays would show
  // as a tIndex near kWorkSize.
  TerrainGen3& endless = add<TerrainGen3>(landscape());
  endless.sizeMin = 0;
  endless.sizeMax = 0;
  e.step();
  EXPECT_GT(fine.vIndex, 200);
  EXPECT_EQ(openEdges(fine.triangles, fine.vertices, 8000), (std::vector<std::pair<int, int>>{}));
  EXPECT_GT(endless.tIndex, TerrainGen3::kIndexBudget);
  EXPECT_LT(endless.tIndex, terrain_old::kWorkSize - 6) << "stopped by the budget, not by the working arrays";
  EXPECT_EQ(openEdges(endless.triangles, endless.vertices, 8000), (std::vector<std::pair<int, int>>{}));
}

// ---- the indexes against the plain scans ----

// Both adaptive builders keep split answers and search neighbours and cuts through indexes; the
// scans they stand for must pick the same triangles, so the meshes are the same to the bit.
class TerrainGenSearch : public TerrainGenBase {};

// The a builders use the indexes, the b builders the scans, and all else is equal: map, scales,
// lengths and flip. Results are compared exactly, because one different choice early on changes
// every later split.
TEST_F(TerrainGenSearch, IndexesPickTheSameTrianglesAsScans) {
  useScales({60, 30, -40});
  struct Case {
    const char* what;
    float sizeMin, sizeMax;
    bool flip;
  };
  const Case cases[] = {
      {"as on creation", 100, 500, false},
      {"with the flip pass", 100, 500, true},
      {"coarse, with the flip pass", 300, 1500, true},
  };
  const auto map = landscape();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerrainGen2& a2 = add<TerrainGen2>(map);
    TerrainGen2& b2 = add<TerrainGen2>(map);
    TerrainGen3& a3 = add<TerrainGen3>(map);
    TerrainGen3& b3 = add<TerrainGen3>(map);
    b2.linearSearch = b3.linearSearch = true;
    a2.sizeMin = b2.sizeMin = a3.sizeMin = b3.sizeMin = c.sizeMin;
    a2.sizeMax = b2.sizeMax = a3.sizeMax = b3.sizeMax = c.sizeMax;
    a2.flip = b2.flip = a3.flip = b3.flip = c.flip;
    e.step();
    // Makes sure the pairs had real work to agree on: some filling triangles and a ground that was
    // refined well past its start.
    EXPECT_GT(a2.foundBad, 0);
    EXPECT_GT(a3.vIndex, 150);
    EXPECT_EQ(a2.triangles, b2.triangles);
    EXPECT_EQ(a2.vertices, b2.vertices);
    EXPECT_EQ(a2.flips, b2.flips);
    EXPECT_EQ(a3.triangles, b3.triangles);
    EXPECT_EQ(a3.vertices, b3.vertices);
    EXPECT_EQ(a3.flips, b3.flips);
    for (auto* o : {&a2.object(), &b2.object(), &a3.object(), &b3.object()}) eng::destroy(o);
    e.step();
  }
}

// ---- the scatter tools ----

class TerrainGenScatter : public TerrainGenBase {
 protected:
  // The source gets an uneven position and a scale of 3 so that a test can tell what the anchor
  // takes over from it: the position, but not the scale.
  TerrainGen& withSource() {
    TerrainGen& t = add<TerrainGen>(uniform({0, 0, 0, 255}));
    eng::SceneObject* src = e.world().createObject("Marker");
    src->transform().setPosition({5, 6, 7});
    src->transform().setLocalScale({3, 3, 3});
    t.source = src;
    return t;
  }
};

// Copy k lies 55 + 5k metres from the vertical axis through the origin, up to 55 + 9995 = 10050 m
// for the last, at a height of 100 m. The circle is centred on x = z = 0, although the anchor
// itself stands at (5, 6, 7).
TEST_F(TerrainGenScatter, GenCircleLaysASpiralOf2000CopiesAndLogsTheCount) {
  TerrainGen& t = withSource();
  e.step();
  eng::LogCapture log;
  EXPECT_EQ(eng::sendMessage(t.object(), "GenCircle"), 1);
  EXPECT_EQ(log.count("2000"), 1u);
  eng::SceneObject* anchor = t.anchor.get();
  ASSERT_NE(anchor, nullptr);
  EXPECT_EQ(anchor->transform().localScale(), (eng::Vec3{1, 1, 1}));
  EXPECT_EQ(anchor->transform().position(), (eng::Vec3{5, 6, 7})) << "the anchor is made where the source was";
  EXPECT_EQ(t.source->transform().position(), (eng::Vec3{0, 100, 0}));
  ASSERT_EQ(anchor->transform().childCount(), 2000);
  for (int k = 0; k < 2000; ++k) {
    const eng::Vec3 p = anchor->transform().child(k)->position();
    ASSERT_NEAR(p.y, 100, 1e-3f) << k;
    // The tolerance grows with k, since rounding errors grow with the radius and the angle.
    ASSERT_NEAR(std::hypot(p.x, p.z), 55 + 5.0f * static_cast<float>(k), 2e-3f * static_cast<float>(k + 1)) << k;
  }
  // The angle starts at 90 and first advances by 90: the first copy lies on -x.
  const eng::Vec3 first = anchor->transform().child(0)->position();
  EXPECT_NEAR(first.x, -55, 1e-3f);
  EXPECT_NEAR(first.z, 0, 1e-3f);
}

// Ring 0 is a single copy and ring i has 4i, so 30 rings hold 1 + 4 * (1 + 2 + ... + 29) = 1 + 4 *
// 435 = 1741 copies.
TEST_F(TerrainGenScatter, GenCircleOldLaysThirtyRingsAndLogsTheirTotal) {
  TerrainGen& t = withSource();
  t.spreadCircle = eng::Curve::linear(0, 0, 1, 1);
  e.step();
  eng::LogCapture log;
  EXPECT_EQ(eng::sendMessage(t.object(), "GenCircleOld"), 1);
  // 1 + 4 + 8 + ... + 116 copies.
  EXPECT_EQ(log.count("1741"), 1u);
  ASSERT_NE(t.anchor.get(), nullptr);
  const eng::Transform& anchor = t.anchor->transform();
  ASSERT_EQ(anchor.childCount(), 1741);
  // Ring i lies at the whole metres of spreadCircle(i / 30) * 8500: 0, 283, 566, 849 or 850, ...
  std::map<int, int> byRing;
  for (int k = 0; k < anchor.childCount(); ++k) {
    const eng::Vec3 p = anchor.child(k)->position();
    const float r = std::hypot(p.x, p.z);
    EXPECT_NEAR(r, std::round(r), 2e-3f) << "whole metres, copy " << k;
    // Recovers the ring from the radius. Rings are about 283.3 m apart and whole metres shift a
    // copy by less than one, so rounding finds the right ring: 566 / 283.33 = 1.998 gives 2.
    ++byRing[static_cast<int>(std::lround(r / (8500.0f / 30)))];
  }
  for (int i = 0; i < 30; ++i) EXPECT_EQ(byRing[i], std::max(4 * i, 1)) << "ring " << i;
  EXPECT_EQ(t.source->transform().position(), (eng::Vec3{5, 6, 7})) << "the source stays";
}

// Each tool gives one warning and leaves at once: no count is logged, no anchor is made and no
// object joins the world.
TEST_F(TerrainGenScatter, WithoutASourceNothingIsPlacedOrCounted) {
  TerrainGen& t = add<TerrainGen>(uniform({0, 0, 0, 255}));
  e.step();
  const std::size_t before = e.world().roots().size();
  eng::LogCapture log;
  t.GenCircle();
  t.GenCircleOld();
  EXPECT_EQ(log.countLevel(eng::LogLevel::Warning), 2u);
  EXPECT_EQ(log.countLevel(eng::LogLevel::Info), 0u);
  EXPECT_EQ(e.world().roots().size(), before);
  EXPECT_EQ(t.anchor.get(), nullptr);
}

// ---- all three: start, missing parts, forest, content ----

class TerrainGenStart : public TerrainGenBase {};

// The two parts fail differently. Without a filter no mesh is made, and a collider that is present
// stays empty; without a collider the error is logged but the ground is still built and drawn.
// Three builders per case give three errors.
TEST_F(TerrainGenStart, EachBuildsInTheFrameItStartsAndReportsMissingParts) {
  useScales({180, 90, -120});
  struct Case {
    const char* what;
    Parts parts;
    const char* error;  // nullptr: none
  };
  const Case cases[] = {
      {"complete", {true, true}, nullptr},
      {"no mesh filter", {false, true}, "MeshFilter not found!"},
      {"no mesh collider", {true, false}, "MeshCollider not found!"},
  };
  TerrainGen4::dontDelayInit = true;  // means nothing to these builders
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::LogCapture log;
    auto& g1 = add<TerrainGen>(landscape(), c.parts);
    auto& g2 = add<TerrainGen2>(landscape(), c.parts);
    auto& g3 = add<TerrainGen3>(landscape(), c.parts);
    e.step();
    EXPECT_EQ(log.countLevel(eng::LogLevel::Error), c.error ? 3u : 0u);
    if (c.error) {
      EXPECT_EQ(log.count(c.error), 3u);
    }
    const bool drawn = c.parts.filter;
    EXPECT_EQ(g1.mesh != nullptr, drawn);
    EXPECT_EQ(g2.mesh != nullptr, drawn);
    EXPECT_EQ(g3.mesh != nullptr, drawn);
    if (drawn) {
      EXPECT_EQ(g1.mesh->subMeshCount(), 1);
      EXPECT_EQ(g2.mesh->subMeshCount(), 3);
      EXPECT_EQ(g3.mesh->subMeshCount(), 1);
    }
    for (eng::Component* g :
         {static_cast<eng::Component*>(&g1), static_cast<eng::Component*>(&g2), static_cast<eng::Component*>(&g3)}) {
      // Missing by design in the last case, so there is nothing to check there. Otherwise the
      // collider has a mesh exactly when one was drawn.
      const auto* collider = g->getComponent<eng::MeshCollider>();
      if (collider) {
        EXPECT_EQ(collider->mesh() != nullptr, drawn);
      }
    }
    for (auto* g : {&g1.object(), &g2.object(), &g3.object()}) eng::destroy(g);
    e.step();
  }
  EXPECT_TRUE(TerrainGen4::dontDelayInit) << "left as it was";
  EXPECT_EQ(ForestGenerator::instance.get(), nullptr) << "no forest is created";
}

// A texel's forest value is its colour weighted by the three forest weights. West of the middle
// red is 1, so the weights (1, 0, -1) give 1 and trees grow, while (0, 0, -1) give 0 and none do.
TEST_F(TerrainGenStart, TheForestMapSeedsALiveForest) {
  useScales({180, 90, 0});
  struct Case {
    const char* what;
    bool forestMap;
    eng::Vec3 weights;
    bool trees;
  };
  const Case cases[] = {
      {"red forest, weight 1", true, {1, 0, -1}, true},
      {"no forest map", false, {1, 0, -1}, false},
      {"weights that cancel the red", true, {0, 0, -1}, false},
  };
  // Land all over (red 0.6, no green or blue); forest over the west half of the map.
  const auto land = uniform({153, 0, 0, 255});
  const auto west = picture(16, [](int x, int) {
    return eng::Color32{static_cast<std::uint8_t>(x < 8 ? 255 : 0), 0, 0, 255};
  });
  const auto countTrees = [] {
    int n = 0;
    // Chunks may be null, so those are passed over in the sum.
    for (const auto& c : ForestGenerator::instance->chunk)
      if (c) n += c->posNum;
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int kind = 0; kind < 3; ++kind) {
      SCOPED_TRACE(testing::Message() << "builder " << kind + 1);
      eng::SceneObject* f = e.world().createObject("Forest");
      f->addComponent<eng::MeshRenderer>();
      f->addComponent<ForestGenerator>();
      // The forest needs a frame of its own before the terrain is added: the builder hands its
      // trees to ForestGenerator::instance, which has to be set by then.
      e.step();
      ASSERT_NE(ForestGenerator::instance.get(), nullptr);
      eng::Component* g = nullptr;
      if (kind == 0) {
        auto& t = add<TerrainGen>(land);
        t.squares = 40;
        t.size = 150;
        t.forestMap = c.forestMap ? west : nullptr;
        t.forestR = c.weights.x, t.forestG = c.weights.y, t.forestB = c.weights.z;
        g = &t;
      } else if (kind == 1) {
        auto& t = add<TerrainGen2>(land);
        t.forestMap = c.forestMap ? west : nullptr;
        t.forest = c.weights;
        g = &t;
      } else {
        auto& t = add<TerrainGen3>(land);
        t.forestMap = c.forestMap ? west : nullptr;
        t.forest = c.weights;
        g = &t;
      }
      e.step();
      const int trees = countTrees();
      EXPECT_EQ(trees > 0, c.trees) << trees;
      eng::destroy(&g->object());
      // The forest goes together with its terrain, so the next builder starts with a new one and
      // cannot be credited with trees left from the last.
      eng::destroy(f);
      e.step();
    }
  }
}

TEST_F(TerrainGenStart, OutlandishFieldValuesStillBuildWithinTheBudgets) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  // Close to the largest float, about 3.4e38: adding two scaled channels can already overflow to
  // infinity, and infinity plus the negative blue part could become NaN. The vertices must come
  // out finite all the same.
  useScales({3e38f, 3e38f, -3e38f});
  struct Grid {
    int squares;
    float size, scaleHM;
    int warnings;
  };
  // The last number counts the fields among squares, size and scaleHM that get a warning: only
  // squares in the first grid, all three in the next two, size and scaleHM in the last. The
  // extreme offset set below adds none.
  for (const Grid g : {Grid{0, 10, 1, 1}, Grid{-7, -3, 0, 3}, Grid{100000, 1e30f, nan, 3}, Grid{3, nan, -1, 2}}) {
    SCOPED_TRACE(testing::Message() << "grid " << g.squares << " x " << g.size);
    eng::LogCapture log;
    auto& t = add<TerrainGen>(landscape());
    t.squares = g.squares;
    t.size = g.size;
    t.scaleHM = g.scaleHM;
    t.offsetHM = {1e30f, -1e30f};
    e.step();
    EXPECT_EQ(log.countLevel(eng::LogLevel::Warning), static_cast<std::size_t>(g.warnings));
    ASSERT_NE(t.mesh, nullptr);
    EXPECT_LE(t.squares, TerrainGen::kMaxSquares);
    for (const eng::Vec3& v : t.vertices) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    eng::destroy(&t.object());
    e.step();
  }
  struct Adaptive {
    float sizeMin, sizeMax, errorMul;
  };
  // Covers NaN, negative, huge and overflowing settings. NaN is the awkward one, as every ordering
  // comparison with it is false, so a loop that waits for a length to fall below it might never
  // end.
  for (const Adaptive a : {Adaptive{nan, nan, nan}, Adaptive{-1e30f, -1e30f, 1e30f}, Adaptive{1e30f, 1e30f, -1e30f},
                           Adaptive{0, 3e38f, 3e38f}}) {
    SCOPED_TRACE(testing::Message() << "adaptive " << a.sizeMin << ", " << a.sizeMax << ", " << a.errorMul);
    auto& t2 = add<TerrainGen2>(landscape());
    auto& t3 = add<TerrainGen3>(landscape());
    t2.sizeMin = t3.sizeMin = a.sizeMin;
    t2.sizeMax = t3.sizeMax = a.sizeMax;
    t2.errorMul = t3.errorMul = a.errorMul;
    t2.offsetHM = t3.offsetHM = {nan, 1e30f};
    e.step();
    ASSERT_NE(t2.mesh, nullptr);
    ASSERT_NE(t3.mesh, nullptr);
    EXPECT_LE(t2.tIndex, 2 * TerrainGen2::kIndexBudget);
    EXPECT_LT(t3.tIndex, terrain_old::kWorkSize - 6);
    for (const auto* v : {&t2.vertices, &t3.vertices})
      for (const eng::Vec3& p : *v) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_EQ(openEdges(t2.triangles, t2.vertices, 8000), (std::vector<std::pair<int, int>>{}));
    EXPECT_EQ(openEdges(t3.triangles, t3.vertices, 8000), (std::vector<std::pair<int, int>>{}));
    eng::destroy(&t2.object());
    eng::destroy(&t3.object());
    e.step();
  }
}

// The fixture's location templates, loaded as content.
class TerrainGenFixture : public TerrainGenBase {
 protected:
  TerrainGenFixture() : TerrainGenBase(eng::TestEngineOptions{.contentRoots = roots()}) {}
  // Static because it runs while the base class's argument is being prepared, before the fixture
  // object exists. The test folder comes first in the list, followed by the engine's usual content
  // roots.
  static std::vector<fs::path> roots() {
    std::vector<fs::path> r{fs::path(AERODROME_FIXTURES_DIR) / "terrain_old"};
    for (const fs::path& p : eng::defaultContentRoots()) r.push_back(p);
    return r;
  }
};

TEST_F(TerrainGenFixture, EachTemplateLoadsAndBuildsItsGround) {
  MissionGenerator::hType = eTerrainH::hills;
  struct Case {
    const char* path;
    int subMeshes;
    float span;  // metres the heightmap is spread over
  };
  for (const Case c : {Case{"OldTerrain/GridLocation", 1, 6000}, Case{"OldTerrain/AdaptiveLocation", 3, 16000},
                       Case{"OldTerrain/LongestEdgeLocation", 1, 16000}}) {
    SCOPED_TRACE(c.path);
    eng::LogCapture log;
    const auto tpl = e.resources().load<eng::Template>(c.path);
    ASSERT_NE(tpl, nullptr);
    const eng::Vec3 origin{};
    eng::SceneObject* loc = e.world().instantiate(*tpl, &origin);
    e.step();
    EXPECT_EQ(log.countLevel(eng::LogLevel::Warning) + log.countLevel(eng::LogLevel::Error), 0u);
    const auto* filter = loc->getComponentInChildren<eng::MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->mesh, nullptr);
    EXPECT_EQ(filter->mesh->subMeshCount(), c.subMeshes);
    // The collider is there in the same frame. The heightmap's island: land at the origin, the
    // ridge 1800 m north (of the map's 16 km) well above it, the lake 1300 m east on the sea.
    const auto ground = [&c](float x, float z) {
      // Probe points are given for the 16 km map and shrunk to the ground's real span. The grid
      // covers 6000 m, so k = 0.375 and the ridge at z = 1850 is probed at 693.75 m; heights are
      // not scaled.
      const float k = c.span / 16000;
      eng::RaycastHit hit;
      const bool found =
          eng::Physics::raycast({x * k, 2000, z * k}, {0, -1, 0}, 4000, eng::LayerMask::of(eng::kLayerGround), &hit);
      return found ? hit.point.y : -1000.0f;
    };
    const float middle = ground(0, 0);
    EXPECT_GT(middle, 10.0f);
    EXPECT_GT(ground(0, 1850), middle + 60) << "the ridge";
    EXPECT_NEAR(ground(1300, -200), 0.0f, 0.5f) << "the lake";
    EXPECT_NEAR(ground(-7500, -7500), 0.0f, 0.5f) << "the sea";
    eng::destroy(loc);
    e.step();
  }
}

TEST_F(TerrainGenFixture, TheSceneShowsTheAdaptiveTemplatesTerrainAsItIs) {
  const auto read = [](const fs::path& p) {
    std::ifstream in(p);
    // With exceptions turned off, a missing or malformed file gives a discarded value. That is not
    // an object, so the assertions on is_object() report it before anything is looked up.
    return nlohmann::json::parse(in, nullptr, false);
  };
  const fs::path dir = fs::path(AERODROME_FIXTURES_DIR) / "terrain_old";
  const nlohmann::json scene = read(dir / "Scenes" / "older_terrain.scene.json");
  const nlohmann::json tpl = read(dir / "OldTerrain" / "AdaptiveLocation.tpl.json");
  ASSERT_TRUE(scene.is_object());
  ASSERT_TRUE(tpl.is_object());
  // Goes one way only: each object of the template must appear in the scene with equal content,
  // while the scene may hold others. JSON objects compare by keys and values, so layout and key
  // order in the files do not matter.
  for (const nlohmann::json& o : tpl["objects"]) {
    const auto same = std::find(scene["objects"].begin(), scene["objects"].end(), o);
    EXPECT_NE(same, scene["objects"].end()) << o.dump();
  }
}

}  // namespace
