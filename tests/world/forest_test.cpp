// The forest: candidate blocks and lines, the spacing rule and its index, the chunk limits, town
// trees, dropping trees onto the ground, the billboard meshes and their sort orders, the mesh
// switch with the camera heading, the per-chunk render queue, the tree light, the graphics
// quality switch, and a plane flying low through a forest.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/graphic_quality.hpp"
#include "core/mui_data.hpp"
#include "core/player_plane.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/null_audio_backend.hpp"
#include "engine/core/time.hpp"
#include "engine/math/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_camera.hpp"
#include "flight/plane_steering.hpp"
#include "missions/mission_generator.hpp"
#include "world/forest_generator.hpp"
#include "world/lightmap.hpp"
#include "world/town_generator.hpp"
#include "world/town_tree.hpp"
#include "world/tree_collision.hpp"
#include "world/weather.hpp"

#include "../flight/flight_fixture.hpp"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The forest and its neighbours keep their state in statics, which would otherwise leak from one
// test into the next. The fixture calls this before a test and again afterwards, while the engine
// member is still alive.
void resetForestStatics() {
  ForestGenerator::resetStatics();
  TreeCollision::resetStatics();
  Lightmap::resetStatics();
  Weather::resetStatics();
  TownGenerator::resetStatics();
  PlaneCamera::resetStatics();
  PlaneSteering::resetStatics();
  GraphicQuality::resetStatics();
  AIPilot::groundLayerMask = {};
  MissionGenerator::nightMission = false;
  eng::RenderSettings::reset();
  MUI_data::resetStatics();
  // A fixed seed makes the random offsets and tree pictures the same in each run, so tests that
  // count draws or pictures cannot fail by chance.
  eng::Random::global().seed(99);
}

// The spacing rule as a plain scan of everything kept so far: the reference the chunk's index
// must agree with.
std::vector<eng::Vec3> linearScan(const std::vector<eng::Vec3>& candidates, int limit) {
  std::vector<eng::Vec3> kept;
  for (const eng::Vec3 p : candidates) {
    // A full list refuses everything that follows, however far away it lies; the candidates before
    // that point keep their order.
    if (static_cast<int>(kept.size()) >= limit) continue;
    // 289 is 17 squared and the comparison is strict, so two points exactly 17 m apart are both
    // kept. The distance includes the height difference.
    bool close = false;
    for (const eng::Vec3 q : kept)
      if ((q - p).sqrLength() < 289.0f) close = true;
    if (!close) kept.push_back(p);
  }
  return kept;
}

class ForestTest : public ::testing::Test {
 protected:
  ForestTest() {
    resetForestStatics();
    // No shader is needed because nothing is drawn. The queue of 3000 set below is the base value
    // from which the render queue test sees a chunk rise to 3002.
    treeMaterial = std::make_shared<eng::Material>(std::shared_ptr<eng::Shader>{});
    treeMaterial->name = "trees";
    treeMaterial->setRenderQueue(3000);
  }
  ~ForestTest() override { resetForestStatics(); }

  // A forest object as the forest templates hold it: a renderer with the tree material.
  ForestGenerator& forest() {
    eng::SceneObject* o = e.world().createObject("Forest");
    // The renderer must be there before the generator is added: the chunks are created while the
    // generator is being added and take their material from it.
    o->addComponent<eng::MeshRenderer>()->setSharedMaterial(treeMaterial);
    return *o->addComponent<ForestGenerator>();
  }
  // A ground box whose top face is at `top`, centred on (x, z), tilted about z by `tilt` degrees.
  eng::SceneObject& ground(float x, float z, float top, float size, const std::string& tag = "", float tilt = 0) {
    eng::SceneObject* o = e.world().createObject("Ground");
    o->setLayer(eng::kLayerGround);
    if (!tag.empty()) o->setTag(tag);
    // The box is 10 m high, so its centre lies 5 m below the wanted top face: for a top of 30 m it
    // spans 20 to 30 m. The tilt turns it about that centre.
    o->transform().setPosition({x, top - 5, z});
    o->transform().setEulerAngles({0, 0, tilt});
    o->addComponent<eng::BoxCollider>()->setSize({size, 10, size});
    return *o;
  }
  // Needs a live forest, since it goes through the static instance. With several forests in one
  // test it refers to the newest one.
  static ForestChunk& chunkOf(eng::Vec3 p) {
    return *ForestGenerator::instance->chunk[at(ForestGenerator::FindChunk(p))];
  }
  // Counts the candidates the insertion calls kept, over all chunks. It needs no build and says
  // nothing about how many trees are finally drawn.
  static int candidates() {
    int n = 0;
    for (const auto& c : ForestGenerator::instance->chunk) n += c->posNum;
    return n;
  }
  // Only the first posNum entries of the array are candidates, so the copy must stop there.
  static std::vector<eng::Vec3> kept(const ForestChunk& c) { return {c.posArr.begin(), c.posArr.begin() + c.posNum}; }
  // Frames 0 to 9 of the forest: the build has run.
  void build() { e.stepFrames(ForestGenerator::kBuildFrame + 1); }

  eng::TestEngine e;
  std::shared_ptr<eng::Material> treeMaterial;
};

TEST_F(ForestTest, CreationLaysOutSixteenChunksAndStartsANewShadowAndCollisionWorld) {
  // One collision point and one shadow are put down before the forest exists, so that the checks
  // below can tell a fresh grid and shadow texture from untouched ones.
  TreeCollision::Add({0, 0, 0});
  Lightmap::AddShadow({0, 0, 0});
  ForestGenerator& f = forest();
  EXPECT_EQ(ForestGenerator::instance.get(), &f);
  EXPECT_FALSE(TreeCollision::Check({0, 10, 0})) << "the grid was emptied";
  EXPECT_NEAR(Lightmap::rt->getPixel(512, 512).r, 1.0f, 1e-6f) << "the shadows were cleared";
  for (int i = 0; i < ForestGenerator::kChunks; ++i) {
    ForestChunk* c = f.chunk[at(i)].get();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->object().name(), "Forest Chunk");
    EXPECT_EQ(c->transform().parent(), &f.transform());
    const eng::Vec3 p = c->transform().position();
    // Chunks are numbered along x first, then z. Chunk 6 is column 2, row 1, so its centre is 2 *
    // 2000 - 3000 = 1000 in x and 1 * 2000 - 3000 = -1000 in z.
    const int column = i % 4, row = i / 4;
    EXPECT_EQ(p, (eng::Vec3{static_cast<float>(column) * 2000 - 3000, 0, static_cast<float>(row) * 2000 - 3000}));
    EXPECT_EQ(ForestGenerator::FindChunk(p), i) << "a chunk's centre falls in the chunk";
    EXPECT_EQ(c->getComponent<eng::MeshRenderer>()->sharedMaterial(), treeMaterial);
    EXPECT_EQ(c->spriteNum, 3);
  }
  // Beyond the forest square the border chunks take the points.
  EXPECT_EQ(ForestGenerator::FindChunk({-9000, 0, -9000}), 0);
  EXPECT_EQ(ForestGenerator::FindChunk({9000, 0, -9000}), 3);
  EXPECT_EQ(ForestGenerator::FindChunk({-9000, 0, 9000}), 12);
  // The last column and row reach up to 4000: (3999.9 + 4000) / 2000 is just below 4, which gives
  // column 3 and row 3, hence chunk 15.
  EXPECT_EQ(ForestGenerator::FindChunk({3999.9f, 0, 3999.9f}), 15);
}

TEST_F(ForestTest, TheSpacingRuleComparesOnlyCandidatesOfOneChunkIn3D) {
  const struct {
    eng::Vec3 a, b;
    bool bothKept;
    const char* what;
  } cases[] = {
      {{100, 30, 100}, {117, 30, 100}, true, "exactly 17 m apart"},
      {{100, 30, 100}, {116.9f, 30, 100}, false, "16.9 m apart"},
      {{100, 30, 100}, {100, 30, 83.1f}, false, "16.9 m apart along z"},
      {{100, 30, 100}, {110, 45, 100}, true, "10 m apart on the ground but 18 m in space"},
      {{100, 30, 100}, {110, 40, 100}, false, "14 m apart in space"},
      {{-2.5f, 30, 500}, {2.5f, 30, 500}, true, "5 m apart across the chunk border at x = 0"},
      {{1998, 30, -500}, {2003, 30, -500}, true, "5 m apart across the border at x = 2000"},
      {{300, 30, 1999}, {300, 30, 2001}, true, "2 m apart across the border at z = 2000"},
  };
  for (const auto& c : cases) {
    // A new forest for each case becomes the static instance and empties the collision grid, so
    // candidates of the previous case cannot influence the spacing.
    forest();
    ForestGenerator::AddTree(c.a);
    ForestGenerator::AddTree(c.b);
    // The space diagonal decides: 10 m across and 15 m up give 325, above 289, so both stay; 10 m
    // and 10 m give 200, so the second is dropped.
    EXPECT_EQ(candidates(), c.bothKept ? 2 : 1) << c.what;
    // Only a kept second candidate must have a collision point 10 m above it. For a dropped one
    // the expression is true without regard to the grid.
    EXPECT_EQ(TreeCollision::Check(c.b + eng::Vec3{0, 10, 0}) || !c.bothKept, true) << c.what;
  }
}

TEST_F(ForestTest, TheSpacingIndexKeepsExactlyWhatAScanOfTheWholeListKeeps) {
  // Dense random candidates of two chunks, one of them a border chunk that also takes points far
  // outside the forest square, so the index's border cells are exercised.
  struct Area {
    float x0, x1, z0, z1;
    // The first area lies in chunk 0 and runs past the forest edge at -4000 to -4400; the second
    // covers a corner of chunk 10 so densely that many candidates compete.
    int count;
  } areas[] = {{-4400, -2000.01f, -4400, -2000.01f, 9000}, {0, 700, 0, 700, 4000}};
  for (const Area& a : areas) {
    forest();
    // The candidates come from a separate seeded generator, so the lists are the same in each run
    // and the global generator is left alone.
    eng::Random pick;
    pick.seed(7);
    std::vector<eng::Vec3> all;
    for (int i = 0; i < a.count; ++i) {
      const eng::Vec3 p{pick.uniform(a.x0, a.x1), pick.uniform(0, 60), pick.uniform(a.z0, a.z1)};
      all.push_back(p);
      // Now and then the same point again, and one just on a 17 m line of the index.
      if (i % 50 == 0) all.push_back(p);
      // The x value is rounded down to a multiple of 17 and z moves by 16.99, just under the
      // limit. From x = 100 this gives 5 * 17 = 85.
      if (i % 70 == 0) all.push_back({std::floor(p.x / 17) * 17, p.y, p.z + 16.99f});
    }
    all.push_back({-9000, 10, -9000});
    all.push_back({-9000, 10, -8990});
    for (const eng::Vec3 p : all) ForestGenerator::AddTree(p);
    const ForestChunk& c = chunkOf(all.front());
    // Some of the list belongs to other chunks: the far points at -9000 do when chunk 10 is
    // tested, and a z shifted by 16.99 can cross a border. The reference scan may only see what
    // the tested chunk was offered.
    std::vector<eng::Vec3> mine;
    for (const eng::Vec3 p : all)
      if (ForestGenerator::FindChunk(p) == ForestGenerator::FindChunk(all.front())) mine.push_back(p);
    const std::vector<eng::Vec3> expected = linearScan(mine, 1500);
    ASSERT_EQ(c.posNum, static_cast<int>(expected.size()));
    // The vectors are compared in order, so the index must keep the same points in the same
    // sequence, not merely the same number.
    EXPECT_EQ(kept(c), expected);
  }
}

// Blocks and lines draw their random offsets from the global generator: the number of draws
// tells how many candidates a call made, whatever the spacing rule then kept.
class ForestDraws : public ForestTest {
 protected:
  // Replays the expected draws on a second generator started from `before`, then compares the next
  // number of both. Equal numbers mean the call under test made just as many draws. The comparison
  // itself takes one more number from the global generator.
  void expectDraws(int uniformDraws, int wholeDraws, const char* what) {
    eng::Random ref;
    ref.setState(before);
    for (int i = 0; i < uniformDraws; ++i) (void)ref.uniform(-0.6f, 0.6f);
    for (int i = 0; i < wholeDraws; ++i) (void)ref.rangeInclusive(-20, 19);
    EXPECT_EQ(ref.rangeInclusive(0, 1 << 30), eng::Random::global().rangeInclusive(0, 1 << 30)) << what;
  }
  // Must be stored directly before the call under test; a draw in between would be counted as part
  // of that call.
  eng::Random::State before{};
};

TEST_F(ForestDraws, BlocksAreFiveByFiveDenseOrThreeByThreeSparseAndStopAt4000Metres) {
  const struct {
    eng::Vec3 pos;
    bool dense, denseForest;
    int candidates;
    const char* what;
  } cases[] = {
      {{4000, 30, 0}, true, true, 25, "dense block centred at x = 4000"},
      {{4000.5f, 30, 0}, true, true, 0, "x = 4000.5"},
      {{0, 30, -4000}, false, true, 9, "sparse block at z = -4000"},
      {{0, 30, -4000.5f}, false, true, 0, "z = -4000.5"},
      {{100, 30, 100}, true, false, 9, "a dense request in a forest without dense blocks"},
      {{100, 30, 100}, false, false, 9, "sparse"},
  };
  for (const auto& c : cases) {
    forest().denseForest = c.denseForest;
    // The state is taken after the forest is created, so that only the insertion call lies between
    // it and the comparison.
    before = eng::Random::global().state();
    ForestGenerator::AddTreesAroundPos(c.pos, c.dense);
    // Each candidate takes one draw for x and one for z: 25 candidates make 50 draws and 9 make
    // 18. A block beyond the limit must return before its first draw.
    expectDraws(2 * c.candidates, 0, c.what);
    // Every kept candidate lies in the block: spacing times (n + 0.6) around the centre.
    const float reach = c.candidates == 25 ? 22 * 2.6f : 33 * 1.6f;
    // A dense block reaches two steps of 22 m plus 0.6 of a step, 57.2 m in all; a sparse one
    // reaches one step of 33 m plus 0.6 of a step, 52.8 m. The height is passed on unchanged.
    for (const auto& ch : ForestGenerator::instance->chunk)
      for (const eng::Vec3 p : kept(*ch)) {
        EXPECT_LE(std::abs(p.x - c.pos.x), reach + 1e-3f) << c.what;
        EXPECT_LE(std::abs(p.z - c.pos.z), reach + 1e-3f) << c.what;
        EXPECT_EQ(p.y, c.pos.y) << c.what;
      }
    EXPECT_EQ(candidates() > 0, c.candidates > 0) << c.what;
  }
}

TEST_F(ForestDraws, LinesPlaceOneCandidateEvery30Metres) {
  const struct {
    float length;
    // From 30 m on, the count is the length divided by 30, rounded up: 60 gives 2 and 60.5 gives
    // 3. A line shorter than 30 m gives none, although rounding up would give 1.
    int candidates;
  } cases[] = {{29.9f, 0}, {30, 1}, {59, 2}, {60, 2}, {60.5f, 3}, {90, 3}, {91, 4}};
  const eng::Vec3 from{100, 30, 100};
  const eng::Vec3 dir{0, 0, 1};
  for (const auto& c : cases) {
    forest();
    before = eng::Random::global().state();
    ForestGenerator::AddTreesOnLine(from, from + dir * c.length);
    // Line offsets are whole numbers, two for each candidate, unlike the fractional offsets of
    // blocks. That is why the two kinds of draw are counted separately.
    expectDraws(0, 2 * c.candidates, std::to_string(c.length).c_str());
    // Each kept candidate is within the offset square of one of the 30 m marks.
    for (const auto& ch : ForestGenerator::instance->chunk)
      for (const eng::Vec3 p : kept(*ch)) {
        bool near = false;
        // The marks start at the beginning of the line, at 0, 30, 60 m and so on. Any of them may
        // match, because a candidate refused by the spacing rule leaves no entry behind.
        for (int k = 0; k < c.candidates; ++k) {
          const eng::Vec3 mark = from + dir * (30.0f * static_cast<float>(k));
          const float dx = p.x - mark.x, dz = p.z - mark.z;
          // The offsets run from -20 to 19 and so are not symmetric; the extra 0.001 allows for
          // rounding in the additions.
          near = near || (dx >= -20.001f && dx <= 19.001f && dz >= -20.001f && dz <= 19.001f);
        }
        EXPECT_TRUE(near) << c.length;
      }
  }
  // A line starting outside the forest square adds nothing, even when it ends inside.
  forest();
  before = eng::Random::global().state();
  // Only the start point decides: 4001 lies 1 m beyond the limit, so the call ends before any draw
  // even though the end at 3800 is inside.
  ForestGenerator::AddTreesOnLine({4001, 30, 0}, {3800, 30, 0});
  expectDraws(0, 0, "outside");
  EXPECT_EQ(candidates(), 0);
}

TEST_F(ForestTest, WithoutALiveForestTheStaticInsertionsDoNothing) {
  // Equal generator states before and after show that the calls return at once. The collision grid
  // and the missing shadow texture confirm that they touch nothing else either.
  const eng::Random::State s = eng::Random::global().state();
  ForestGenerator::AddTreesAroundPos({0, 30, 0}, true);
  ForestGenerator::AddTreesOnLine({0, 30, 0}, {300, 30, 0});
  ForestGenerator::AddTree({0, 30, 0});
  ForestGenerator::AddTreeTown({0, 30, 0});
  EXPECT_FALSE(TreeCollision::Check({0, 40, 0}));
  EXPECT_EQ(Lightmap::rt, nullptr);
  eng::Random ref;
  ref.setState(s);
  EXPECT_EQ(ref.rangeInclusive(0, 1 << 30), eng::Random::global().rangeInclusive(0, 1 << 30)) << "no draws";
}

TEST_F(ForestTest, TheTownMarginKeepsOrdinaryTreesOutButNotTownTrees) {
  forest();
  // The town reaches 100 m from the origin and ordinary trees keep another 100 m away from it. The
  // margin includes its edge: x = 200 is refused and 200.5 is accepted.
  TownGenerator::area = {-100, -100, 100, 100};
  const struct {
    eng::Vec3 p;
    bool kept;
  } cases[] = {{{0, 30, 0}, false},
               {{199, 30, 0}, false},
               {{200, 30, 50}, false},
               {{200.5f, 30, 0}, true},
               {{0, 30, -201}, true}};
  for (const auto& c : cases) {
    // The cases share one forest, so the difference in the count is what matters. The two accepted
    // points are far more than 17 m apart and do not disturb each other.
    const int n = candidates();
    ForestGenerator::AddTree(c.p);
    EXPECT_EQ(candidates() - n, c.kept ? 1 : 0) << c.p.x << ", " << c.p.z;
  }
  const int n = candidates();
  ForestGenerator::AddTreeTown({0, 30, 0});
  ForestGenerator::AddTreeTown({3, 30, 0});  // no spacing test either
  EXPECT_EQ(candidates() - n, 2);
}

TEST_F(ForestTest, OrdinaryCandidatesStopAt1500AndTownTreesFillUpTo1600) {
  forest();
  // 1500 candidates 20 m apart in one chunk.
  for (int i = 0; i < 1500; ++i) {
    // Rows of 40 give x from 100 to 880 and z from 100 to 840, so the points stay inside chunk 10.
    // Their 20 m distance is above the 17 m spacing, and none is lost.
    const int column = i % 40, row = i / 40;
    ForestGenerator::AddTree({static_cast<float>(column) * 20 + 100, 30, static_cast<float>(row) * 20 + 100});
  }
  ForestChunk& c = chunkOf({100, 0, 100});
  ASSERT_EQ(c.posNum, 1500);
  // Spacing cannot be the reason for refusing this one, as the nearest candidate is hundreds of
  // metres away. Only the limit is left.
  ForestGenerator::AddTree({1500, 30, 1500});  // far from every other
  EXPECT_EQ(c.posNum, 1500) << "the 1501st ordinary candidate is dropped";
  EXPECT_FALSE(TreeCollision::Check({1500, 40, 1500})) << "and leaves no collision point";
  // All hundred stand on the very same spot, which works because town trees skip the spacing rule.
  // They use the places from 1500 to 1600 that ordinary trees cannot reach.
  for (int i = 0; i < 100; ++i) ForestGenerator::AddTreeTown({100, 30, 100});
  EXPECT_EQ(c.posNum, 1600) << "town trees take the last 100 places";
  ForestGenerator::AddTreeTown({1500, 30, 1500});
  EXPECT_EQ(c.posNum, 1600) << "and stop at 1600";
  EXPECT_EQ(chunkOf({-100, 0, 100}).posNum, 0);
  ForestGenerator::AddTree({-100, 30, 100});
  EXPECT_EQ(chunkOf({-100, 0, 100}).posNum, 1) << "the neighbouring chunk has its own limit";
}

TEST_F(ForestTest, TreesThatFindNoFlatGroundAreNotDrawnButStillShadeAndCollide) {
  // Chunk 10 spans x and z from 0 to 2000. Each candidate stands over its own ground patch.
  ground(100, 100, 30, 40);             // flat: drawn
  ground(300, 100, 30.5f, 40, "Road");  // a road strip
  ground(500, 100, 30, 40, "", 40);     // normal y 0.77: too steep
  ground(700, 100, 30, 40, "", 30);     // normal y 0.87: gentle enough
  ground(900, 100, 5, 40);              // ground below 10 m: the ray never reaches it
  // (1100, 100): no ground at all (open water).
  forest();
  // The patches are 200 m apart and 40 m wide, so a tree can only find its own. The heights here
  // are the candidates' own, used for collision and shadow; the drawn height comes from the ground
  // below.
  const eng::Vec3 spots[] = {{100, 30, 100}, {300, 30, 100}, {500, 30, 100},
                             {700, 30, 100}, {900, 5, 100},  {1100, 0, 100}};
  const bool drawn[] = {true, false, false, true, false, false};
  for (const eng::Vec3 p : spots) ForestGenerator::AddTree(p);
  build();
  const ForestChunk& c = chunkOf(spots[0]);
  ASSERT_EQ(c.treesCount, 2);
  EXPECT_EQ(ForestGenerator::instance->treesCount, 2);
  for (std::size_t i = 0; i < std::size(spots); ++i) {
    const eng::Vec3 p = spots[i];
    // Drawn trees are stored relative to the chunk's centre at (1000, 0, 1000), so adding 1000
    // leads back to world coordinates.
    bool found = false;
    for (const eng::Vec3 base : c.palmPos)
      found = found || (std::abs(base.x + 1000 - p.x) < 1 && std::abs(base.z + 1000 - p.z) < 1);
    EXPECT_EQ(found, drawn[i]) << p.x;
    // Collision and shadow depend on the candidate alone, so even a tree without suitable ground
    // has both. A darkened shadow pixel reads below 0.5, a clear one 1.
    EXPECT_TRUE(TreeCollision::Check(p + eng::Vec3{0, 10, 0})) << "collides at its candidate height: " << p.x;
    const eng::Vec2 px = Lightmap::Pixel(p);
    EXPECT_LT(Lightmap::rt->getPixel(static_cast<int>(px.x), static_cast<int>(px.y)).r, 0.5f) << "shades: " << p.x;
  }
  // The kept trees stand on the ground they were dropped on (relative to the chunk's centre).
  EXPECT_NEAR(c.palmPos[0].y, 30, 1e-3f);
  // The centre is taken from the candidates, not from the two drawn trees: of six entries, number
  // 6 / 2 = 3 is used, in world coordinates.
  EXPECT_EQ(c.center, spots[3]) << "the middle candidate of the list";
}

TEST_F(ForestTest, TheBuildRunsInTheNinthFrameAndRegistersTheForest) {
  ground(100, 100, 30, 100);
  ForestGenerator& f = forest();
  ForestGenerator::AddTree({100, 30, 100});
  // The texture's version number rises with an upload, so comparing it shows when the collected
  // shadows are sent without reading any pixel.
  const std::uint64_t shadows = Lightmap::rt->version();
  e.stepFrames(ForestGenerator::kBuildFrame);
  EXPECT_EQ(chunkOf({100, 0, 100}).meshes[0], nullptr) << "frames 0 to 8: nothing built";
  EXPECT_EQ(Lightmap::rt->version(), shadows) << "nor uploaded";
  EXPECT_FALSE(GraphicQuality::forest);
  // This one step is frame 9, in which the shadows are uploaded, the meshes are built and the
  // forest is registered with the quality switch.
  e.step();
  EXPECT_NE(chunkOf({100, 0, 100}).meshes[0], nullptr);
  EXPECT_GT(Lightmap::rt->version(), shadows);
  EXPECT_EQ(GraphicQuality::forest.get(), &f.object());
  EXPECT_EQ(f.treesCount, 1);

  // Without generateOnStart the shadows are still uploaded, but nothing is built.
  ForestGenerator& idle = forest();
  // The newer forest has replaced the first as the static instance, so the tree below goes into
  // it. Clearing the flag before the first step is early enough, because the build waits several
  // frames.
  idle.generateOnStart = false;
  ForestGenerator::AddTree({100, 30, 100});
  build();
  EXPECT_EQ(idle.chunk[10]->meshes[0], nullptr);
  EXPECT_EQ(GraphicQuality::forest.get(), &idle.object());
}

TEST_F(ForestTest, ABillboardIsTwoCoincidingPairsWithSideColoursAndItsAtlasCell) {
  ground(500, 500, 30, 900);
  ForestGenerator& f = forest();
  ForestChunk& c = *f.chunk[10];  // centre (1000, 0, 1000)
  // With equal limits the random scale has only one possible value, so the tree height is exactly
  // 18 m in the checks below.
  c.scaleMin = c.scaleMax = 18;
  // Twelve trees, so the random pictures cover the atlas.
  for (int i = 0; i < 12; ++i) ForestGenerator::AddTree({100 + 30 * static_cast<float>(i), 30, 200});
  build();
  ASSERT_EQ(c.treesCount, 12);
  // Atlas cell of picture k in 3 columns by 2 rows: the lower-left corner.
  const eng::Vec2 cell[6] = {{0, 0}, {1.0f / 3, 0}, {2.0f / 3, 0}, {0, 0.5f}, {1.0f / 3, 0.5f}, {2.0f / 3, 0.5f}};
  // Twelve trees of four vertices make 48. The mesh is sorted for its view direction, so tree t in
  // it need not be tree t in the list of kept trees.
  const eng::Mesh& m = *c.meshes[0];
  ASSERT_EQ(m.vertexCount(), 48);
  std::array<bool, 6> seen{};
  for (int t = 0; t < 12; ++t) {
    const std::size_t v = at(4 * t);
    const eng::Vec3 base = m.vertices()[v];
    // Vertices 0 and 1 share the foot and 2 and 3 share the top, so the quad has no width in the
    // mesh. The shader spreads each pair sideways, using the alpha of 1 or 0 to tell the two sides
    // apart.
    EXPECT_EQ(m.vertices()[v + 1], base);
    EXPECT_EQ(m.vertices()[v + 2], base + eng::Vec3(0, 18, 0));
    EXPECT_EQ(m.vertices()[v + 3], base + eng::Vec3(0, 18, 0));
    EXPECT_NEAR(base.y, 30, 1e-3f);
    EXPECT_NEAR(base.z, -800, 1e-3f) << "relative to the chunk";
    const float alpha[4] = {1, 0, 1, 0};
    for (std::size_t k = 0; k < 4; ++k) {
      // Red carries the tree's size as height / 15, so 18 m gives 1.2. This is more than 1 and
      // must survive unclamped.
      EXPECT_NEAR(m.colors()[v + k].r, 18.0f / 15.0f, 1e-6f);
      EXPECT_EQ(m.colors()[v + k].g, 1);
      EXPECT_EQ(m.colors()[v + k].b, 1);
      EXPECT_EQ(m.colors()[v + k].a, alpha[k]);
    }
    // Find the tree's picture from its base among the kept trees.
    int k = -1;
    // The feet are 30 m apart, so an exact match of the position finds one tree only. The y part
    // of its palmSI entry is the picture number.
    for (std::size_t i = 0; i < c.palmPos.size(); ++i)
      if (c.palmPos[i] == base) k = static_cast<int>(c.palmSI[i].y);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 6);
    seen[at(k)] = true;
    const eng::Vec2 a = cell[k];
    const eng::Vec2 uv[4] = {a, a + eng::Vec2{1.0f / 3, 0}, a + eng::Vec2{0, 0.5f}, a + eng::Vec2{1.0f / 3, 0.5f}};
    // The corners of the cell follow the vertex order: lower left, lower right, upper left, upper
    // right. Each cell is a third of the atlas wide and half of it high.
    for (std::size_t j = 0; j < 4; ++j) {
      EXPECT_NEAR(m.uv()[v + j].x, uv[j].x, 1e-6f) << "picture " << k;
      EXPECT_NEAR(m.uv()[v + j].y, uv[j].y, 1e-6f) << "picture " << k;
    }
    const auto f0 = static_cast<std::uint32_t>(v);
    // Six indices for each tree form two triangles, (0, 3, 1) and (0, 2, 3), which share the
    // diagonal from vertex 0 to vertex 3.
    const std::vector<std::uint32_t> tri(m.indices().begin() + 6 * t, m.indices().begin() + 6 * t + 6);
    EXPECT_EQ(tri, (std::vector<std::uint32_t>{f0, f0 + 3, f0 + 1, f0, f0 + 2, f0 + 3}));
  }
  EXPECT_GE(std::count(seen.begin(), seen.end(), true), 3) << "pictures are drawn at random";
  // The bounds hold every quad the shader can spread out of the coinciding pairs.
  const eng::Bounds b = m.bounds();
  // The feet run from x = 100 - 1000 = -900 to 430 - 1000 = -570. The bounds must exceed them by
  // at least the tree height, or the engine could cull a chunk whose spread quads are still in
  // view.
  EXPECT_LE(b.min().x, -900 - 18.0f);
  EXPECT_GE(b.max().x, -570 + 18.0f);
  EXPECT_LE(b.min().z, -800 - 18.0f);
  EXPECT_GE(b.max().y, 48 + 18.0f);
  // The chunk shows mesh 0 with the forest's material.
  EXPECT_EQ(c.getComponent<eng::MeshFilter>()->mesh, c.meshes[0]);
  EXPECT_TRUE(c.getComponent<eng::MeshRenderer>()->enabled());
}

TEST_F(ForestTest, EachSortDirectionListsTheTreesFromFarToNear) {
  ground(500, 500, 30, 900);
  forest();
  // The order along x (100, 150, 300) differs from the order along z, where those same trees stand
  // at 100, 300 and 200. A mesh sorted by the wrong axis therefore cannot pass.
  const eng::Vec3 trees[] = {{100, 30, 100}, {150, 30, 300}, {300, 30, 200}};
  for (const eng::Vec3 p : trees) ForestGenerator::AddTree(p);
  build();
  const ForestChunk& c = chunkOf(trees[0]);
  // The base x and z (world) of each mesh's trees in drawing order.
  const struct {
    int dir;
    std::vector<float> order;
    bool byX;
  } cases[] = {
      {0, {300, 200, 100}, false}, {1, {300, 150, 100}, true}, {2, {100, 200, 300}, false}, {3, {100, 150, 300}, true}};
  for (const auto& cs : cases) {
    const eng::Mesh& m = *c.meshes[at(cs.dir)];
    std::vector<float> got;
    for (int t = 0; t < 3; ++t) {
      // The first of a tree's four vertices is its foot. Adding the chunk's position turns it into
      // world coordinates, which the expected orders use.
      const eng::Vec3 v = m.vertices()[at(4 * t)] + c.transform().position();
      got.push_back(std::round(cs.byX ? v.x : v.z));
    }
    EXPECT_EQ(got, cs.order) << "direction " << cs.dir;
  }
}

TEST_F(ForestTest, TheHeadingQuadrantChoosesTheMesh) {
  const struct {
    float heading;
    int dir;
  } cases[] = {{0, 0},      {44.9f, 0}, {45, 1},  {134.9f, 1}, {135, 2}, {225, 3},
               {314.9f, 3}, {315, 0},   {359, 0}, {-90, 3},    {405, 1}, {720, 0}};
  // Each quadrant is centred on an axis and includes its lower edge: 45 belongs to 1, while 44.9
  // still belongs to 0. Headings wrap first, so -90 counts as 270 and gives 3, and 405 counts as
  // 45 and gives 1.
  for (const auto& c : cases) EXPECT_EQ(ForestChunk::SortDirectionFor(c.heading), c.dir) << c.heading;
}

TEST_F(ForestTest, ChunksSwitchToTheMeshOfTheCamerasHeading) {
  ground(500, 500, 30, 900);
  forest();
  ForestGenerator::AddTree({100, 30, 100});
  ForestGenerator::AddTree({-100, 30, -100});
  build();
  ForestChunk& a = chunkOf({100, 0, 100});
  ForestChunk& b = chunkOf({-100, 0, -100});
  e.step();
  EXPECT_EQ(a.getComponent<eng::MeshFilter>()->mesh, a.meshes[0]) << "no camera: mesh 0 stays";
  eng::SceneObject* cam = e.world().createObject("Camera");
  cam->addComponent<PlaneCamera>();
  const struct {
    float heading;
    int dir;
  } cases[] = {{90, 1}, {180, 2}, {200, 2}, {270, 3}, {10, 0}};
  for (const auto& c : cases) {
    // The camera is also pitched by 10 degrees, which must not matter: only the heading selects
    // the mesh. The turn from 180 to 200 stays in one quadrant and keeps mesh 2.
    cam->transform().setEulerAngles({10, c.heading, 0});
    e.step();
    EXPECT_EQ(a.sortDirection, c.dir) << c.heading;
    EXPECT_EQ(a.getComponent<eng::MeshFilter>()->mesh, a.meshes[at(c.dir)]) << c.heading;
    EXPECT_EQ(b.getComponent<eng::MeshFilter>()->mesh, b.meshes[at(c.dir)]) << "every chunk follows";
  }
  // The chosen direction travels to the chunks through this shared static, and -1 means that no
  // change is waiting. It may only be cleared after the chunks have read it, hence in the late
  // pass.
  EXPECT_EQ(ForestChunk::newSortDirection, -1) << "reset in the late pass";
}

TEST_F(ForestTest, EachChunkRaisesItsOwnRenderQueueWhileALowCameraIsNear) {
  ground(0, 0, 30, 7000);
  forest();
  ForestGenerator::AddTree({500, 30, 500});      // chunk 10, centre candidate (500, 30, 500)
  // With a single candidate in each chunk, that candidate is also the chunk's middle tree, so the
  // distances in the table can be worked out from these two positions.
  ForestGenerator::AddTree({-2500, 30, -2500});  // chunk 0
  build();
  ForestChunk& nearChunk = chunkOf({500, 0, 500});
  ForestChunk& farChunk = chunkOf({-2500, 0, -2500});

  // The flown plane, as the player controls hold it; its objects are inactive so only the
  // height probe runs.
  eng::SceneObject* steering = e.world().createObject("Steering");
  steering->setActive(false);
  auto* s = steering->addComponent<PlaneSteering>();
  eng::SceneObject* planeObject = e.world().createObject("Plane");
  planeObject->setActive(false);
  auto* plane = planeObject->addComponent<PlaneBody>();
  s->plane = plane;
  // The inactive steering object is made the static instance by hand, so that the forest can find
  // the flown plane through it.
  PlaneSteering::instance = s;
  eng::SceneObject* cam = e.world().createObject("Camera");
  cam->addComponent<PlaneCamera>();

  // Both conditions must hold for the raised queue. The plane is 100 - 30 = 70 m above the ground
  // in the low cases and 210 m in the high one. The camera is about 1404 m from the middle tree
  // when the queue rises and about 1603 m when it does not.
  const struct {
    eng::Vec3 camera;
    float planeY;
    int nearQueue;
    const char* what;
  } cases[] = {
      {{600, 60, 600}, 100, 3002, "near and low"},
      {{600, 60, 600}, 240, 3000, "near but 210 m above the ground"},
      {{600, 60, 2100}, 100, 3000, "low but 1600 m from the chunk's middle tree"},
      {{600, 60, 1900}, 100, 3002, "low and 1400 m away"},
  };
  for (const auto& c : cases) {
    cam->transform().setPosition(c.camera);
    planeObject->transform().setPosition({c.camera.x, c.planeY, c.camera.z});
    // The plane was moved by hand, so the height found at its former position has to be dropped
    // before the chunk asks for it.
    plane->ResetGetH();
    e.step();
    // material() gives the renderer's own copy, which the chunk may change alone; sharedMaterial()
    // would affect each chunk that uses it.
    EXPECT_EQ(nearChunk.getComponent<eng::MeshRenderer>()->material()->renderQueue(), c.nearQueue) << c.what;
    EXPECT_EQ(farChunk.getComponent<eng::MeshRenderer>()->material()->renderQueue(), 3000) << c.what;
  }
  EXPECT_NE(nearChunk.getComponent<eng::MeshRenderer>()->material(),
            farChunk.getComponent<eng::MeshRenderer>()->material())
      << "every chunk has its own copy";
  EXPECT_EQ(treeMaterial->renderQueue(), 3000) << "the shared material is never changed";

  // Without a flown plane the queue keeps what it had.
  cam->transform().setPosition({600, 60, 600});
  planeObject->transform().setPosition({600, 100, 600});
  plane->ResetGetH();
  e.step();
  // The queue is first brought back to 3002. Otherwise the check after removing the plane could
  // not tell a kept value from a newly chosen one.
  ASSERT_EQ(nearChunk.getComponent<eng::MeshRenderer>()->material()->renderQueue(), 3002);
  s->plane = nullptr;
  // The camera is now about 3400 m from the middle tree, which would lower the queue if a plane
  // were still set.
  cam->transform().setPosition({600, 60, 3900});
  e.step();
  EXPECT_EQ(nearChunk.getComponent<eng::MeshRenderer>()->material()->renderQueue(), 3002);
  PlaneSteering::instance = nullptr;
}

class ForestLight : public ForestTest {
 protected:
  ForestLight() {
    eng::SceneObject* o = e.world().createObject("Light");
    light = o->addComponent<ForestLightEvaluation>();
    // The curves run over a cosine from -1 to 1, which keeps the results easy to follow: at 0 the
    // front curve gives 0.3, and the side curve gives 0 at -1 and 0.4 at 1.
    light->direct = eng::Curve::linear(-1, 0.1f, 1, 0.5f);
    light->directS = eng::Curve::linear(-1, 0, 1, 0.4f);
    light->ambient = eng::Curve::constant(1);
    camera = e.world().createObject("Camera");
  }
  ForestLightEvaluation* light;
  eng::SceneObject* camera;
};

TEST_F(ForestLight, TheSunSideOfTheTreesIsLitAndANightMissionHalvesBoth) {
  eng::RenderSettings::setAmbientLight({0.2f, 0.2f, 0.2f, 1});
  Weather::sunColor = {1, 0.9f, 0.8f, 1};
  // The camera looks along +z (right = +x); the sunlight goes towards +x: it comes from the
  // camera's left and lights the trees' left sides.
  light->sunDir = {1, 0, 0};
  struct Out {
    eng::Color l, r;
  };
  // Evaluate has no return value; its results go to global shader colours, so they are read back
  // right after the call, before the next one overwrites them.
  const auto run = [&](bool night) {
    MissionGenerator::nightMission = night;
    light->Evaluate(camera->transform());
    return Out{eng::Shader::getGlobalColor("_PalmLightL"), eng::Shader::getGlobalColor("_PalmLightR")};
  };
  const Out day = run(false);
  // f . sun = 0: front 0.3; side left 0.4, right 0.
  EXPECT_NEAR(day.l.r, 0.2f + (0.4f + 0.3f) * 1.0f, 1e-5f);
  // Ambient is added after the sun's colour is multiplied in: blue is 0.2 + 0.7 * 0.8 = 0.76,
  // while red with a sun value of 1 is 0.9.
  EXPECT_NEAR(day.l.b, 0.2f + (0.4f + 0.3f) * 0.8f, 1e-5f);
  EXPECT_NEAR(day.r.r, 0.2f + 0.3f * 1.0f, 1e-5f);
  EXPECT_NEAR(light->dotF, 0.3f, 1e-6f);
  // dotR belongs to the left colour: light travelling towards the camera's right has a cosine of 1
  // with the right vector, and it falls on the left sides of the trees.
  EXPECT_NEAR(light->dotR, 0.4f, 1e-6f);
  EXPECT_NEAR(light->dotL, 0.0f, 1e-6f);
  const Out night = run(true);
  for (const auto& [d, n] : {std::pair{day.l, night.l}, std::pair{day.r, night.r}}) {
    // The night factor applies to the finished colour, ambient part included: a red of 0.9 by day
    // becomes 0.45.
    EXPECT_NEAR(n.r, d.r * 0.5f, 1e-5f);
    EXPECT_NEAR(n.g, d.g * 0.5f, 1e-5f);
    EXPECT_NEAR(n.b, d.b * 0.5f, 1e-5f);
  }
  // The camera vectors go out as they are.
  EXPECT_NEAR(eng::Shader::getGlobalVector("_CameraRight").x, 1, 1e-6f);
  EXPECT_NEAR(eng::Shader::getGlobalVector("_CameraUp").y, 1, 1e-6f);
}

TEST_F(ForestLight, TheSideSumIsCappedAt1Point2AndTheViewTurnsWithTheCamera) {
  Weather::sunColor = {1, 1, 1, 1};
  eng::RenderSettings::setAmbientLight({0, 0, 0, 1});
  // Front and side add up to 1 + 0.5 = 1.5, which the cap brings down to 1.2. Constant curves make
  // the sun direction irrelevant, and a white sun without ambient light shows the sum directly.
  light->direct = eng::Curve::constant(1);
  light->directS = eng::Curve::constant(0.5f);
  light->Evaluate(camera->transform());
  EXPECT_NEAR(eng::Shader::getGlobalColor("_PalmLightL").r, 1.2f, 1e-6f);
  // Looking along +x: the flat view f = (-r.z, 0, r.x) must be +x.
  light->direct = eng::Curve::linear(-1, 0, 1, 1);
  // The side curve is zero so that only the front part is left.
  light->directS = eng::Curve::constant(0);
  light->sunDir = {1, 0, 0};
  // The pitch of 30 degrees leaves the right vector at (0, 0, -1), so the flat view is still (1,
  // 0, 0) and the cosine with the sunlight is 1. At a heading of 270 the view is (-1, 0, 0) and
  // the cosine -1, where the curve gives 0.
  camera->transform().setEulerAngles({30, 90, 0});
  light->Evaluate(camera->transform());
  EXPECT_NEAR(light->dotF, 1, 1e-4f) << "looking along the sunlight";
  camera->transform().setEulerAngles({0, 270, 0});
  light->Evaluate(camera->transform());
  EXPECT_NEAR(light->dotF, 0, 1e-4f) << "looking into the sun";
}

TEST_F(ForestLight, TheSunDirectionIsTakenInTheThirdFrame) {
  eng::SceneObject* sun = e.world().createObject("Sun");
  // The light falls at a slope, but only its ground direction counts: without the y part, (0, -1,
  // 1) becomes (0, 0, 1) once normalised again.
  sun->transform().setForward(eng::Vec3{0, -1, 1}.normalized());
  Weather::sun = sun;
  e.stepFrames(3);
  EXPECT_NEAR(light->sunDir.x, std::sqrt(0.5f), 1e-5f) << "frames 0 to 2: still the default";
  e.step();
  EXPECT_NEAR(light->sunDir.x, 0, 1e-5f);
  EXPECT_NEAR(light->sunDir.z, 1, 1e-5f);
  Weather::sun = nullptr;
  // Called directly because the frame for taking the direction has passed. Without a sun it must
  // fall back to the default instead of keeping the last value.
  light->TakeSunDir();
  EXPECT_NEAR(light->sunDir.x, std::sqrt(0.5f), 1e-5f) << "no sun: (1, 0, 1) normalised";
  EXPECT_NEAR(light->sunDir.z, std::sqrt(0.5f), 1e-5f);
}

TEST_F(ForestTest, TreeCameraUpdatePublishesItsObjectsVectorsOnce) {
  eng::SceneObject* o = e.world().createObject("Tree camera");
  o->transform().setEulerAngles({0, 90, 0});
  o->addComponent<TreeCameraUpdate>();
  e.step();
  const eng::Vec4 r = eng::Shader::getGlobalVector("_CameraRight");
  EXPECT_NEAR(r.z, -1, 1e-5f) << "turned to +x, its right is -z";
  // If the vectors were published again, the right vector would now be (1, 0, 0) with z = 0; the
  // old -1 shows that the component acted once only.
  o->transform().setEulerAngles({0, 0, 0});
  e.step();
  EXPECT_NEAR(eng::Shader::getGlobalVector("_CameraRight").z, -1, 1e-5f) << "only once";
}

TEST_F(ForestTest, ATownTreeMarkerPlantsWithoutSpacingAndRemovesItself) {
  forest();
  ForestGenerator::AddTree({100, 30, 100});
  eng::SceneObject* marker = e.world().createObject("Tree");
  // 3 m from the existing tree is well inside the 17 m spacing, so an ordinary candidate would be
  // refused here.
  marker->transform().setPosition({103, 30, 100});
  marker->addComponent<TownTree>();
  // The reference turns false once its object is destroyed, so it can still be tested after the
  // marker is gone, unlike the plain pointer.
  const eng::Ref<eng::SceneObject> ref(marker);
  e.step();
  EXPECT_EQ(chunkOf({100, 0, 100}).posNum, 2);
  EXPECT_TRUE(TreeCollision::Check({103, 40, 100}));
  e.step();
  EXPECT_FALSE(ref) << "the marker is gone";
}

TEST_F(ForestTest, LowGraphicsQualityHidesTheForest) {
  ground(100, 100, 30, 100);
  forest();
  ForestGenerator::AddTree({100, 30, 100});
  MUI_data::Set(eCheck::fogOff, true);
  e.world().createObject("Quality")->addComponent<GraphicQuality>();
  build();
  const eng::MeshRenderer* r = chunkOf({100, 0, 100}).getComponent<eng::MeshRenderer>();
  // Looks for the chunk's renderer in the engine's list of renderers. Hiding the forest takes it
  // off that list without destroying it, so it can come back later.
  const auto drawn = [&] {
    const auto& all = eng::RendererRegistry::all();
    return std::find(all.begin(), all.end(), r) != all.end();
  };
  EXPECT_TRUE(drawn()) << "before the quality switch applies";
  // The first change waits for a number of frames, which leaves the forest time to be built and
  // registered. Later changes apply in the next frame, as the single step below shows.
  e.stepFrames(GraphicQuality::kFramesBeforeFirstChange);
  EXPECT_FALSE(drawn());
  MUI_data::Set(eCheck::fogOff, false);
  e.step();
  EXPECT_TRUE(drawn());
  MUI_data::resetStatics();
}

// ---- a plane flying low over a forest ----

class ForestFlight : public FlightTest {
 protected:
  ForestFlight() {
    resetForestStatics();
    PlaneBody::missionOn = true;
    // The template lives in memory and needs no file. 5000 hit points outlast the crossing, since
    // even 400 hits would cost only 800. The top speed of 180 km/h is 50 m/s.
    e.resources().registerMemory("Planes/ForestA.tpl.json", R"({"objects":[
      {"id":1,"name":"ForestA","layer":"Hull","components":[
        {"type":"PlaneBody","maxSpeed_kmh":180,"climbing_ms":5,"turnSpeed":4},
        {"type":"Hull","hullType":"plane","party":"friend","maxHP":5000},
        {"type":"SphereCollider","radius":2}]}]})");
  }
  ~ForestFlight() override {
    PlaneBody::missionOn = false;
    resetForestStatics();
  }
  // Both planes get the same player record by pointer, so it is a member of the fixture and not a
  // local variable.
  PlaneBody& teamPlane(eng::Vec3 pos) {
    PlaneBody& p = spawn("Planes/ForestA", pos);
    eng::sendMessage(p.object(), "SetPlayerPlane", std::any(&record));
    eng::sendMessage(p.object(), "SetPlayerTeam");
    return p;
  }
  PlayerPlane record;
};

TEST_F(ForestFlight, TheFlownPlaneCrossingTreesTakesTwoPointsAtMostEveryTenthOfASecond) {
  // Forest ground at 10 m and a strip of trees along the flight path, every 18 m for 1 km. A
  // tree is a 10 m sphere around the point 10 m above its candidate, so the plane at 15 m passes
  // 5 m above the centres; the grid ignores anything higher than its cell's highest centre.
  eng::SceneObject* g = e.world().createObject("Ground");
  g->setLayer(eng::kLayerGround);
  g->transform().setPosition({0, 5, 0});
  g->addComponent<eng::BoxCollider>()->setSize({6000, 10, 6000});
  eng::SceneObject* f = e.world().createObject("Forest");
  f->addComponent<ForestGenerator>();
  // The trees stand from z = 100 to 100 + 18 * 55 = 1090. 18 m is just above the spacing limit, so
  // none is refused. With 5 m of height between plane and centres, a 10 m sphere reaches about 8.7
  // m along the path, which leaves hardly any gap between trees.
  for (int i = 0; i < 56; ++i) ForestGenerator::AddTree({0, 10, 100 + 18 * static_cast<float>(i)});

  eng::SceneObject* cam = e.world().createObject("Camera");
  cam->addComponent<PlaneCamera>();
  PlaneBody& flown = teamPlane({0, 15, 0});
  PlaneBody& wingman = teamPlane({30, 15, 0});
  // Both planes belong to the player's team; this reference is what marks one of them as the flown
  // plane.
  PlaneBody::flownPlane = eng::Ref<PlaneBody>(&flown);
  e.stepFrames(2);
  // Sounds from spawning and the first frames are discarded so that the count at the end covers
  // the crossing alone.
  eng::audio::nullBackend().clear();
  const int full = flown.hull->GetHP();
  ASSERT_EQ(wingman.hull->GetHP(), full);

  // Record every change of the flown plane's hit points over the crossing (about 25 s).
  std::vector<double> hitTimes;
  std::vector<int> steps;
  int hp = full;
  // The loop normally ends when the plane has passed z = 1200. The limit of 1200 frames stops the
  // test from running on if the plane never gets there.
  for (int frame = 0; frame < 30 * 40 && flown.transform().position().z < 1200; ++frame) {
    cam->transform().setPosition(flown.transform().position() + eng::Vec3{0, 3, -10});
    e.step();
    if (!flown.IsAlive()) break;
    // Hit points are compared once a frame. Two hits within one frame would show up as a single
    // loss of 4 and fail the check for steps of 2.
    if (flown.hull->GetHP() != hp) {
      steps.push_back(hp - flown.hull->GetHP());
      hitTimes.push_back(eng::Time::time());
      hp = flown.hull->GetHP();
    }
  }
  ASSERT_GT(flown.transform().position().z, 1100.0f) << "the plane flew across the strip";
  ASSERT_FALSE(hitTimes.empty()) << "the trees were hit";
  for (const int s : steps) EXPECT_EQ(s, 2) << "two points that ignore armour";
  // The small tolerance absorbs rounding in the summed frame times, which could otherwise make an
  // interval of 0.1 s look slightly too short.
  for (std::size_t i = 1; i < hitTimes.size(); ++i)
    EXPECT_GE(hitTimes[i] - hitTimes[i - 1], 0.1 - 1e-4) << "at most every 0.1 s";
  // The strip is 1 km long: at 0.1 s per test a crossing at about 45 m/s makes over 200 tests.
  EXPECT_GT(hitTimes.size(), 100u);
  int sounds = 0;
  // The number of sounds must equal the number of hits seen in the hit points, so neither a silent
  // hit nor a sound without damage would pass.
  for (const eng::PlayRecord& r : eng::audio::nullBackend().played())
    if (r.clip.find("gun_hit") != std::string::npos) ++sounds;
  EXPECT_EQ(sounds, static_cast<int>(hitTimes.size())) << "every hit plays the gun-hit sound";
  EXPECT_EQ(wingman.hull->GetHP(), full) << "a wingman beside it takes nothing";
}

}  // namespace
