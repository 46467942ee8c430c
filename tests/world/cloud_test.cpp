// The clouds of the mission sky: how many close clouds a create call builds, how they are lifted
// clear of the ground, the atlas cell sequence running on across cloud areas, the mesh a cloud
// field is drawn from, the far-to-near sort spread over frames (its result, its frame budget, an
// editor reload in the middle of it, the refresh cycle following the viewpoint), the ring of
// distant panels, the cirrus layer, the low-quality switch, and the cloud parts of the weather
// presets in the content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/graphic_quality.hpp"
#include "core/mui_data.hpp"
#include "editor/editor_camera.hpp"
#include "editor/mission_editor.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/core/time.hpp"
#include "engine/math/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/plane_camera.hpp"
#include "missions/mission_generator.hpp"
#include "world/clouds.hpp"
#include "world/sky.hpp"
#include "world/weather.hpp"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

void resetCloudStatics() {
  CloudArea::resetStatics();
  DistantClouds::resetStatics();
  Weather::resetStatics();
  SunFlare::resetStatics();
  GraphicQuality::resetStatics();
  PlaneCamera::resetStatics();
  MissionEditor::resetStatics();
  EditorCamera::resetStatics();
  MUI_data::resetStatics();
  AIPilot::groundLayerMask = {};
  MissionGenerator::nightMission = false;
  MissionGenerator::areaType = eCondition::england;
  MissionGenerator::weather = eWeather::morning;
  eng::Random::global().seed(7);
}

class CloudTest : public ::testing::Test {
 protected:
  CloudTest() { resetCloudStatics(); }
  ~CloudTest() override { resetCloudStatics(); }

  // A cloud area as the sky templates hold one: a mesh filter and a renderer beside it.
  CloudArea& area() {
    eng::SceneObject* o = e.world().createObject("CloudArea");
    o->addComponent<eng::MeshFilter>();
    o->addComponent<eng::MeshRenderer>();
    return *o->addComponent<CloudArea>();
  }
  // A ground box whose top face is at `top`, centred on the origin.
  void ground(float top, float size = 8000) {
    eng::SceneObject* o = e.world().createObject("Ground");
    o->setLayer(eng::kLayerGround);
    o->transform().setPosition({0, top - 5, 0});
    o->addComponent<eng::BoxCollider>()->setSize({size, 10, size});
    AIPilot::groundLayerMask = eng::LayerMask::of(eng::kLayerGround);
  }
  // The chase camera as the viewpoint of the sort.
  eng::Transform& viewpoint(eng::Vec3 p) {
    eng::SceneObject* cam = e.world().createObject("Camera");
    cam->addComponent<PlaneCamera>();
    cam->transform().setPosition(p);
    return cam->transform();
  }
  // Steps until the running sort ends; the frames it took.
  int finishSort(const CloudArea& a, int maxFrames = 400) {
    int frames = 0;
    while (a.sorting && frames < maxFrames) {
      e.step();
      ++frames;
    }
    EXPECT_FALSE(a.sorting) << "the sort ended";
    return frames;
  }
  static bool farToNear(const CloudArea& a) {
    for (int i = 0; i + 1 < a.segmentsCount; ++i)
      if (a.segments[at(i)].dist < a.segments[at(i + 1)].dist) return false;
    return true;
  }
  // Places clouds by hand at the given x positions on the ground plane (dist = x^2 / 1000 from the
  // origin) and
  // builds their mesh.
  static void placeAlongX(CloudArea& a, const std::vector<float>& xs) {
    a.segments.assign(xs.size(), {});
    for (std::size_t i = 0; i < xs.size(); ++i) {
      a.segments[i].triangle = static_cast<int>(i);
      a.segments[i].offset = {xs[i], 0, 0};
    }
    a.segmentsCount = static_cast<int>(xs.size());
    a.GenerateMesh();
  }

  static eng::TestEngineOptions withContent() {
    eng::TestEngineOptions o;
    o.contentRoots = eng::defaultContentRoots();
    return o;
  }

  eng::TestEngine e{withContent()};
};

TEST_F(CloudTest, CreateBuildsAtLeastFiveCloudsAndANonPositiveCountHidesTheArea) {
  struct Case {
    int num;
    bool shown;
    int clouds;
  };
  for (const Case c : {Case{3, true, 5}, Case{5, true, 5}, Case{40, true, 40}, Case{0, false, 0}, Case{-2, false, 0},
                       Case{1, true, 5}}) {
    SCOPED_TRACE(c.num);
    CloudArea& a = area();
    CloudArea::Create(c.num);
    EXPECT_EQ(a.object().ownActive(), c.shown);
    if (!c.shown) {
      EXPECT_EQ(a.segmentsCount, 0);
      EXPECT_FALSE(GraphicQuality::clouds);
      continue;
    }
    ASSERT_EQ(a.segmentsCount, c.clouds);
    ASSERT_NE(a.mesh, nullptr);
    EXPECT_EQ(a.getComponent<eng::MeshFilter>()->mesh, a.mesh) << "the mesh is attached again";
    EXPECT_EQ(a.mesh->vertexCount(), 4 * c.clouds);
    EXPECT_EQ(a.mesh->indices().size(), at(6 * c.clouds));
    EXPECT_EQ(GraphicQuality::clouds.get(), &a.object());
    for (const CloudSegment& s : a.segments) {
      EXPECT_LE(std::abs(s.offset.x), a.spread);
      EXPECT_LE(std::abs(s.offset.z), a.spread);
      EXPECT_GE(s.offset.y, 0);
      EXPECT_LE(s.offset.y, CloudArea::kMaxHeight);
      EXPECT_EQ(s.offset.y, std::floor(s.offset.y)) << "heights are whole metres";
    }
    GraphicQuality::clouds = nullptr;
    eng::destroy(&a.object());
    e.step();
  }
}

TEST_F(CloudTest, AHiddenAreaShowsAgainOnAPositiveCountAndNoAreaMeansNothing) {
  CloudArea::Create(10);  // no cloud area yet: nothing to build on, nothing breaks
  CloudArea& a = area();
  a.transform().setPosition({50, 60, 70});
  CloudArea::Create(-1);
  EXPECT_FALSE(a.object().ownActive());
  e.step();
  EXPECT_FALSE(a.object().ownActive()) << "it stays hidden";
  CloudArea::Create(7);
  EXPECT_TRUE(a.object().ownActive());
  EXPECT_EQ(a.segmentsCount, 7);
  EXPECT_EQ(a.transform().position(), (eng::Vec3{0, 0, 0})) << "the clouds' positions are world positions";
}

TEST_F(CloudTest, CloudsFloatAtLeast350MetresAboveTheGroundTheCastFinds) {
  struct Case {
    float drawn;
    std::optional<float> ground;
    float expected;
  };
  for (const Case c : {Case{100, 300.0f, 650}, Case{450, 0.0f, 450}, Case{100, 0.0f, 350}, Case{100, std::nullopt, 100},
                       Case{350, 0.0f, 350}, Case{349, 0.0f, 350}, Case{100, -200.0f, 150}}) {
    SCOPED_TRACE(c.drawn);
    EXPECT_EQ(CloudSegment::LiftedHeight(c.drawn, c.ground), c.expected);
  }
  // The same through a real sphere cast: ground at 300 m under the cloud, none outside the box.
  ground(300, 1000);
  CloudSegment low;
  low.Init(0, {0, 2200, 0});
  EXPECT_NEAR(low.offset.y, 2200, 0.5f);
  CloudSegment mid;
  mid.Init(0, {0, 500, 0});
  EXPECT_NEAR(mid.offset.y, 650, 0.5f);
  CloudSegment over;
  over.Init(0, {0, 100, 0});
  EXPECT_NEAR(over.offset.y, 650, 0.5f);
  CloudSegment beside;
  beside.Init(1, {2500, 100, 0});
  EXPECT_EQ(beside.offset.y, 100) << "no ground within the cast";
  CloudSegment high;
  high.Init(2, {0, 2400, 0});
  EXPECT_EQ(high.offset.y, 2400) << "the ground lies beyond the cast's 2000 m";
}

TEST_F(CloudTest, AtlasCellsRunThroughSixteenCellsAndOnIntoTheNextArea) {
  CloudArea& first = area();
  CloudArea::Create(12);
  // Cell k: column k / 4, row k mod 4.
  struct Cell {
    int index;
    eng::Vec2 uv;
  };
  for (const Cell c :
       {Cell{0, {0, 0}}, Cell{1, {0, 0.25f}}, Cell{3, {0, 0.75f}}, Cell{4, {0.25f, 0}}, Cell{11, {0.5f, 0.75f}}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(first.segments[at(c.index)].uv, c.uv);
  }
  EXPECT_EQ(CloudSegment::uvIndex, 12);
  // A later mission's cloud area: the sequence runs on, so its fifth cloud is the 17th.
  eng::destroy(&first.object());
  e.step();
  CloudArea& second = area();
  CloudArea::Create(5);
  EXPECT_EQ(second.segments[0].uv, (eng::Vec2{0.75f, 0})) << "cell 12";
  EXPECT_EQ(second.segments[3].uv, (eng::Vec2{0.75f, 0.75f})) << "cell 15";
  EXPECT_EQ(second.segments[4].uv, (eng::Vec2{0, 0})) << "the 17th cloud wraps to cell 0";
  EXPECT_EQ(CloudSegment::uvIndex, 1);
}

TEST_F(CloudTest, EveryCloudIsFourCoincidingCornersWithCodesAtlasCornersAndItsTriangles) {
  CloudArea& a = area();
  placeAlongX(a, {-300, 900, 100});
  a.segments[1].uv = {0.5f, 0.25f};
  a.segments[2].triangle = 0;  // as after a sort: the array order differs from the creation order
  a.segments[0].triangle = 2;
  a.GenerateMesh();
  const eng::Mesh& m = *a.mesh;
  constexpr float c = 0.25f;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CloudSegment& s = a.segments[at(i)];
    const std::size_t q = at(4 * i);
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(m.vertices()[q + k], s.offset);
      EXPECT_EQ(m.colors()[q + k], kCloudCornerCodes[k]);
    }
    EXPECT_EQ(m.uv()[q], (s.uv + eng::Vec2{c, c}));
    EXPECT_EQ(m.uv()[q + 1], s.uv);
    // Odd clouds show their cell mirrored across the diagonal.
    EXPECT_EQ(m.uv()[q + 2], s.uv + (i % 2 == 0 ? eng::Vec2{0, c} : eng::Vec2{c, 0}));
    EXPECT_EQ(m.uv()[q + 3], s.uv + (i % 2 == 0 ? eng::Vec2{c, 0} : eng::Vec2{0, c}));
    const auto b = static_cast<std::uint32_t>(4 * s.triangle);
    const std::vector<std::uint32_t> tri(m.indices().begin() + 6 * i, m.indices().begin() + 6 * i + 6);
    EXPECT_EQ(tri, (std::vector<std::uint32_t>{b, b + 3, b + 2, b + 1, b + 2, b + 3}));
  }
  EXPECT_EQ(kCloudCornerCodes[1], (eng::Color{0.7f, 0.5f, 0, 0}));
  // The shader spreads each cloud around its centre: the box holds every spread quad.
  const eng::Bounds& b = m.bounds();
  EXPECT_LE(b.min().x, -300 - CloudArea::kCloudSize + 0.01f);
  EXPECT_GE(b.max().x, 900 + CloudArea::kCloudSize - 0.01f);
  EXPECT_LE(b.min().y, -CloudArea::kCloudSize + 0.01f);
  EXPECT_GE(b.max().y, CloudArea::kCloudSize - 0.01f);
  EXPECT_GE(b.max().z, CloudArea::kCloudSize - 0.01f);
}

TEST_F(CloudTest, TheSortOrdersFarToNearAndOnlyAMoveRebuildsTheTriangleOrder) {
  CloudArea& a = area();
  // Distances 5, 9 and 7 (x^2 / 1000) from the origin: no viewpoint, so measured from there.
  placeAlongX(a, {std::sqrt(5000.0f), std::sqrt(9000.0f), -std::sqrt(7000.0f)});
  a.startTask(a.UpdateClouds());
  finishSort(a);
  e.step();
  ASSERT_EQ(a.segmentsCount, 3);
  EXPECT_NEAR(a.segments[0].dist, 9, 1e-3f);
  EXPECT_NEAR(a.segments[1].dist, 7, 1e-3f);
  EXPECT_NEAR(a.segments[2].dist, 5, 1e-3f);
  EXPECT_TRUE(a.lastSortSuccesful);
  EXPECT_EQ(a.mesh->indices()[0], 4U * 1) << "the farthest cloud (created second) is drawn first";
  EXPECT_EQ(a.mesh->indices()[6], 4U * 2);
  EXPECT_EQ(a.mesh->indices()[12], 0U);

  // Sorted already: nothing swapped and the mesh untouched.
  const std::uint64_t version = a.mesh->version();
  a.startTask(a.UpdateClouds());
  finishSort(a);
  e.step();
  EXPECT_FALSE(a.lastSortSuccesful);
  EXPECT_EQ(a.mesh->version(), version);

  // Equal distances are never swapped with each other.
  placeAlongX(a, {100, -100, 100});
  a.startTask(a.Sort());
  finishSort(a);
  EXPECT_FALSE(a.lastSortSuccesful);
  EXPECT_EQ(a.segments[0].triangle, 0);
  EXPECT_EQ(a.segments[1].triangle, 1);
}

TEST_F(CloudTest, NoFrameOfASortDoesMoreThan200ComparisonsPlusOneRow) {
  for (const int n : {5, 21, 60, 250}) {
    SCOPED_TRACE(n);
    CloudArea& a = area();
    CloudArea::Create(n);
    // Create starts a sort at once; let it finish, then time a fresh one from a new viewpoint.
    finishSort(a);
    eng::Transform& view = viewpoint({2500, 300, -2500});
    a.startTask(a.Sort());
    const int frames = finishSort(a);
    EXPECT_TRUE(farToNear(a));
    EXPECT_LE(a.sortFrameComparisons, 200 + (n - 1));
    const int comparisons = n * (n - 1) / 2;
    // The first step only measures; every later frame does at most 200 comparisons plus a row.
    EXPECT_GE(frames, (comparisons + 200 + n - 2) / (200 + n - 1));
    if (comparisons <= 200) {
      EXPECT_EQ(frames, 1) << "a small field sorts in the frame after the measuring";
    }
    eng::destroy(&view.object());
    eng::destroy(&a.object());
    e.step();
  }
}

TEST_F(CloudTest, AReloadDuringASortReplacesTheCloudsAndAFreshRefreshFollows) {
  CloudArea& a = area();
  CloudArea::Create(80);
  finishSort(a);
  viewpoint({-2900, 400, 2900});
  a.time = 0;
  e.step();  // the refresh starts a sort, which measures
  e.step();
  ASSERT_TRUE(a.sorting);
  CloudArea::Create(6);  // the editor's weather reload
  EXPECT_EQ(a.time, 0) << "the refresh waits for the running sort, then comes at once";
  EXPECT_EQ(a.segmentsCount, 6);
  finishSort(a);
  EXPECT_EQ(a.segmentsCount, 6);
  // The fresh refresh measures the new clouds and sorts them.
  e.step();
  finishSort(a);
  EXPECT_TRUE(farToNear(a));
  EXPECT_GT(a.time, eng::Time::time()) << "the next refresh is scheduled";
  std::set<int> triangles;
  for (const CloudSegment& s : a.segments) triangles.insert(s.triangle);
  EXPECT_EQ(triangles, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(CloudTest, HidingTheAreaMidSortLetsTheNextCreateRefreshAgain) {
  CloudArea& a = area();
  CloudArea::Create(80);
  e.step();
  ASSERT_TRUE(a.sorting);
  CloudArea::Create(0);  // hidden: its tasks end
  CloudArea::Create(10);
  EXPECT_TRUE(a.object().ownActive());
  EXPECT_TRUE(a.sorting) << "a new sort started at once";
  finishSort(a);
  EXPECT_TRUE(farToNear(a));
}

TEST_F(CloudTest, TheRefreshFollowsTheViewpointEvery231Seconds) {
  CloudArea& a = area();
  eng::Transform& view = viewpoint({3000, 500, 0});
  const double created = eng::Time::time();
  EXPECT_NEAR(a.time, created + 1, 1e-6);
  placeAlongX(a, {-1000, 1000});
  EXPECT_EQ(a.mesh->indices()[0], 0U);
  e.stepSeconds(0.9);
  EXPECT_EQ(a.mesh->indices()[0], 0U) << "no refresh before a second has passed";
  e.stepSeconds(0.3);
  e.stepFrames(3);
  EXPECT_EQ(a.mesh->indices()[0], 0U) << "the cloud at -1000 is farther: first already";
  EXPECT_FALSE(a.lastSortSuccesful);
  // The view moves to the other side: the next refresh, 2.31 s on, turns the order round.
  view.setPosition({-3000, 500, 0});
  e.stepSeconds(1.5);
  EXPECT_EQ(a.mesh->indices()[0], 0U) << "not yet";
  e.stepSeconds(1.0);
  e.stepFrames(3);
  EXPECT_TRUE(a.lastSortSuccesful);
  EXPECT_EQ(a.mesh->indices()[0], 4U);
}

TEST_F(CloudTest, DistantPanelsStandInDistinctDirectionsOnTheHorizon) {
  DistantClouds::Create(5);  // no distant-cloud layer: nothing happens
  eng::SceneObject* o = e.world().createObject("DistantClouds");
  o->addComponent<eng::MeshFilter>();
  o->addComponent<eng::MeshRenderer>();
  DistantClouds& d = *o->addComponent<DistantClouds>();
  struct Case {
    int num;
    int panels;
  };
  for (const Case c : {Case{20, 16}, Case{16, 16}, Case{10, 10}, Case{1, 1}}) {
    SCOPED_TRACE(c.num);
    DistantClouds::Create(c.num);
    ASSERT_NE(d.mesh, nullptr);
    EXPECT_EQ(o->getComponent<eng::MeshFilter>()->mesh, d.mesh);
    const eng::Mesh& m = *d.mesh;
    ASSERT_EQ(m.vertexCount(), 4 * c.panels);
    ASSERT_EQ(m.indices().size(), at(6 * c.panels));
    EXPECT_EQ(m.normals().size(), at(4 * c.panels));
    std::set<int> directions;
    for (int i = 0; i < c.panels; ++i) {
      const std::size_t p = at(4 * i);
      const auto& v = m.vertices();
      const eng::Vec3 centre = (v[p] + v[p + 1]) * 0.5f;
      EXPECT_NEAR(centre.length(), 4000, 0.5f);
      EXPECT_NEAR((v[p + 1] - v[p]).length(), 5000, 0.5f);
      EXPECT_NEAR(v[p].y, 0, 1e-3f);
      EXPECT_EQ(v[p + 2], (v[p] + eng::Vec3{0, 1000, 0}));
      EXPECT_EQ(v[p + 3], (v[p + 1] + eng::Vec3{0, 1000, 0}));
      // The panel faces the centre: its width runs across the line to it.
      EXPECT_NEAR(eng::Vec3::dot((v[p + 1] - v[p]).normalized(), centre.normalized()), 0, 1e-4f);
      const float deg = std::atan2(centre.x, centre.z) * 180 / 3.14159265f;
      directions.insert(static_cast<int>(std::lround((deg < 0 ? deg + 360 : deg) / 22.5f)) % 16);
      // One cell of the 2 x 4 atlas.
      const eng::Vec2 uv = m.uv()[p];
      EXPECT_TRUE(uv.x == 0 || uv.x == 0.5f) << uv.x;
      EXPECT_EQ(uv.y * 4, std::floor(uv.y * 4));
      EXPECT_EQ(m.uv()[p + 3], (uv + eng::Vec2{0.5f, 0.25f}));
      for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(m.colors()[p + k], kCloudCornerCodes[k]);
      const std::vector<std::uint32_t> tri(m.indices().begin() + 6 * i, m.indices().begin() + 6 * i + 6);
      const auto b = static_cast<std::uint32_t>(p);
      EXPECT_EQ(tri, (std::vector<std::uint32_t>{b, b + 3, b + 1, b, b + 2, b + 3}));
    }
    EXPECT_EQ(directions.size(), at(c.panels)) << "no two panels share a direction";
  }
  const std::shared_ptr<eng::Mesh> before = d.mesh;
  const std::uint64_t version = before->version();
  for (const int none : {0, -3}) {
    DistantClouds::Create(none);
    EXPECT_EQ(d.mesh, before);
    EXPECT_EQ(d.mesh->version(), version) << none << " leaves the previous mesh";
  }
}

TEST_F(CloudTest, CirrusKeepsItsTiltTakesARandomHeadingAndRegisters) {
  std::set<int> headings;
  for (int i = 0; i < 6; ++i) {
    eng::SceneObject* o = e.world().createObject("Cirrus");
    o->transform().setLocalEulerAngles({10, 0, 0});
    o->addComponent<Cirrus>();
    const eng::Vec3 r = o->transform().localEulerAngles();
    EXPECT_NEAR(r.x, 10, 0.01f);
    EXPECT_NEAR(r.z, 0, 0.01f);
    EXPECT_GE(r.y, -0.01f);
    EXPECT_LE(r.y, 360.01f);
    headings.insert(static_cast<int>(r.y));
    EXPECT_EQ(GraphicQuality::cirrus.get(), o);
  }
  EXPECT_GT(headings.size(), 1U) << "the heading is drawn at random";
}

TEST_F(CloudTest, LowQualityHidesTheCloseCloudsAndTheCirrus) {
  CloudArea& a = area();
  CloudArea::Create(8);
  eng::SceneObject* cirrus = e.world().createObject("Cirrus");
  cirrus->addComponent<Cirrus>();
  MUI_data::Set(eCheck::fogOff, true);
  e.world().createObject("Quality")->addComponent<GraphicQuality>();
  e.step();
  EXPECT_TRUE(a.object().ownActive());
  e.stepFrames(GraphicQuality::kFramesBeforeFirstChange);
  EXPECT_FALSE(a.object().ownActive());
  EXPECT_FALSE(cirrus->ownActive());
  MUI_data::Set(eCheck::fogOff, false);
  e.step();
  EXPECT_TRUE(a.object().ownActive());
  EXPECT_TRUE(cirrus->ownActive());
}

// The weather presets of the content carry the three cloud layers; a noon-cloudy mission's sky
// holds one close-cloud mesh with the preset's clouds after the weather's frame 9.
TEST_F(CloudTest, ThePresetsCarryTheCloudLayersAndNoonCloudyBuildsOneCloudMesh) {
  eng::Resources& res = e.resources();
  std::vector<std::string> presets{"WEATHER/WEATHER_NIGHT"};
  for (int w = 0; w < 6; ++w) {
    presets.push_back("WEATHER/WEATHER_" + std::to_string(w));
    presets.push_back("WEATHER/WEATHER_DESERT_" + std::to_string(w));
  }
  for (const std::string& path : presets) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(res.exists<eng::Template>(path));
    eng::SceneObject* root = e.world().instantiate(*res.load<eng::Template>(path));
    ASSERT_NE(root, nullptr);
    const auto* w = root->getComponent<Weather>();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(root->getComponentInChildren<CloudArea>(true), nullptr);
    EXPECT_NE(root->getComponentInChildren<DistantClouds>(true), nullptr);
    EXPECT_NE(root->getComponentInChildren<Cirrus>(true), nullptr);
    const bool cloudy = path.back() == '1' || path.back() == '3' || path.back() == '5';
    EXPECT_EQ(w->closeCloudsNum > 0, cloudy);
    eng::destroy(root);
    e.step();
  }
  resetCloudStatics();

  MissionGenerator::weather = eWeather::noonCloudy;
  e.world().createObject("WeatherLoader")->addComponent<WeatherLoader>();
  ASSERT_NE(Weather::instance.get(), nullptr);
  const int asked = Weather::instance->closeCloudsNum;
  e.stepFrames(Weather::kCloseCloudsFrame + 1);
  std::vector<const CloudArea*> meshes;
  for (const eng::MeshFilter* f : Weather::instance->object().getComponentsInChildren<eng::MeshFilter>(true))
    if (const auto* c = f->getComponent<CloudArea>(); c && f->mesh) meshes.push_back(c);
  ASSERT_EQ(meshes.size(), 1U);
  EXPECT_EQ(meshes[0], CloudArea::instance.get());
  EXPECT_EQ(meshes[0]->segmentsCount, std::max(CloudArea::kMinClouds, asked));
  EXPECT_EQ(meshes[0]->mesh->vertexCount(), 4 * meshes[0]->segmentsCount);
  EXPECT_EQ(Weather::clouds, asked);
  ASSERT_NE(DistantClouds::instance.get(), nullptr);
  ASSERT_NE(DistantClouds::instance->mesh, nullptr);
  EXPECT_EQ(DistantClouds::instance->mesh->vertexCount(), 4 * std::min(16, Weather::instance->distantCloudsNum));
  EXPECT_EQ(GraphicQuality::clouds.get(), &meshes[0]->object());
  EXPECT_NE(GraphicQuality::cirrus.get(), nullptr);
}

// The town fixture's mission flown headless for 40 frames under a clear and a cloudy noon: the
// scene holds one cloud area, hidden under the clear sky and shown under the cloudy one, beside
// the distant panels and the cirrus layer of the sky.
TEST(CloudMission, TheTownMissionHoldsOneCloudAreaShownOnlyUnderACloudySky) {
  namespace fs = std::filesystem;
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path dir = bin / "artifacts" / "clouds";
  fs::create_directories(dir);
  std::ifstream in(fs::path(AERODROME_FIXTURES_DIR) / "missions" / "world_town.mission.json");
  const nlohmann::json fixture = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(fixture.is_discarded());
  struct Case {
    const char* tag;
    eWeather weather;
    bool shown;
  };
  for (const Case c : {Case{"noon", eWeather::noon, false}, Case{"noon_cloudy", eWeather::noonCloudy, true}}) {
    SCOPED_TRACE(c.tag);
    nlohmann::json record = fixture;
    record["weather"] = static_cast<int>(c.weather);
    const fs::path recordFile = dir / (std::string(c.tag) + ".mission.json");
    std::ofstream(recordFile) << record.dump();
    const fs::path tree = dir / (std::string(c.tag) + ".tree.txt");
    const fs::path log = dir / (std::string(c.tag) + ".log");
    fs::remove(tree);
    const std::string cmd = "AERODROME_DATA_DIR='" + (bin / ("test_data_clouds_" + std::string(c.tag))).string() +
                            "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 180 '" + (bin / "aerodrome").string() +
                            "' --headless --fixed-step --content '" + std::string(AERODROME_FIXTURES_DIR) +
                            "/missions' --mission-record '" + recordFile.string() + "' --frames 40 --dump-tree '" +
                            tree.string() + "' > '" + log.string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream lines(tree);
    std::string line;
    int areas = 0, shownAreas = 0, distant = 0, cirrus = 0;
    // One line per object: path, active flag, position, text (tab separated).
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string path, active;
      std::getline(fields, path, '\t');
      std::getline(fields, active, '\t');
      const auto endsWith = [&](const std::string& tail) {
        return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
      };
      if (endsWith("/CloudArea")) {
        ++areas;
        if (active == "1") ++shownAreas;
      }
      if (endsWith("/Sky/DistantClouds") && active == "1") ++distant;
      if (endsWith("/Sky/Cirrus") && active == "1") ++cirrus;
    }
    EXPECT_EQ(areas, 1);
    EXPECT_EQ(shownAreas, c.shown ? 1 : 0);
    EXPECT_EQ(distant, 1);
    EXPECT_EQ(cirrus, 1);
  }
}

}  // namespace
