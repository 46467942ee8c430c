// Bridges: the span chain stretched over a crossing, the side and objective of the middle span,
// the count the bridge task reads, and a bridge built by a road over a river.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/hull.hpp"
#include "missions/current_mission.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/location.hpp"
#include "missions/mission.hpp"
#include "missions/mission_generator.hpp"
#include "missions/mission_record_file.hpp"
#include "world/bridge.hpp"
#include "world/forest_generator.hpp"
#include "world/road.hpp"
#include "world/terrain_gen4.hpp"

namespace {

// A bridge template whose span model is `length` metres long along z.
std::string bridgeJson(float length) {
  return R"({"objects": [
    {"id": 1, "name": "Bridge", "components": [{"type": "Bridge", "span": {"ref": 2}, "spanEnd": {"ref": 3}}]},
    {"id": 2, "name": "Span", "parent": 1, "scale": [12, 4, )" +
         std::to_string(length) + R"(], "components": [
      {"type": "MeshFilter", "mesh": "builtin:box"}, {"type": "MeshRenderer"},
      {"type": "Hull", "hullType": "bridge", "party": "none", "maxHP": 100}]},
    {"id": 3, "name": "End", "parent": 1, "components": [
      {"type": "MeshFilter", "mesh": "builtin:box"}, {"type": "MeshRenderer"}]}
  ]})";
}

class BridgeTest : public ::testing::Test {
 protected:
  eng::TestEngine e;

  void SetUp() override {
    resetStatics();
    e.resources().registerMemory("Test/Span60.tpl.json", bridgeJson(60));
    e.resources().registerMemory("Test/Span0.tpl.json", bridgeJson(0));
    e.resources().registerMemory("BRIDGES/Bridge_stone_road.tpl.json", bridgeJson(60));
  }
  void TearDown() override { resetStatics(); }
  static void resetStatics() {
    MissionGenerator::resetStatics();
    RoadManager::resetStatics();
    Road::resetStatics();
    Bridge::resetStatics();
    AIPilot::resetStatics();
    Hull::resetStatics();
  }

  Bridge& bridge(const std::string& path = "Test/Span60") {
    const auto tpl = e.resources().load<eng::Template>(path);
    const eng::Vec3 at{0, 25, 0};
    eng::SceneObject* o = e.world().instantiate(*tpl, &at);
    return *o->getComponent<Bridge>();
  }
  static const Hull& hull(const eng::Ref<eng::SceneObject>& o) { return *o->getComponent<Hull>(); }
};

TEST_F(BridgeTest, SpanCountIsTheNearestWholeNumber) {
  struct Case {
    float length;
    int spans;
  };
  // 250 / 60 = 4.17 (10 m against 50 m); 80 / 60 (20 against 40); 1.5 spans go down; under half
  // a span still one; exactly two spans two.
  const Case cases[] = {{250, 4}, {80, 1}, {90, 1}, {20, 1}, {0.5f, 1}, {120, 2}, {150.1f, 3}, {149.9f, 2}};
  for (const Case& c : cases) EXPECT_EQ(Bridge::SpanCount(c.length, 60), c.spans) << c.length;
  EXPECT_EQ(Bridge::SpanCount(100, 0), 1);
  EXPECT_EQ(Bridge::SpanCount(NAN, 60), 1);
}

TEST_F(BridgeTest, SpansCoverTheCrossing) {
  struct Case {
    const char* what;
    eng::Vec3 s, e;
    int spans;
    int objective;  // index of the span with the side and objective flag
  };
  const Case cases[] = {
      {"250 m along +z", {0, 3, 0}, {0, 9, 250}, 4, 2},
      {"80 m, one span", {10, 0, 10}, {10, 0, 90}, 1, 0},
      {"exactly one and a half spans", {0, 0, 0}, {90, 0, 0}, 1, 0},
      {"shorter than half a span", {0, 0, 0}, {-12, 0, -16}, 1, 0},
      {"diagonal, three spans", {100, 0, 100}, {100 + 120, 0, 100 + 160}, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bridge::resetStatics();
    Bridge::party = eParty::enemy;
    Bridge::isObjective = true;
    Bridge& b = bridge();
    ASSERT_TRUE(b.Generate(c.s, c.e));
    EXPECT_EQ(Bridge::count, 1);
    const float L = std::hypot(c.e.x - c.s.x, c.e.z - c.s.z);
    const eng::Vec3 f = eng::Vec3{c.e.x - c.s.x, 0, c.e.z - c.s.z}.normalized();
    ASSERT_EQ(b.spans.size(), static_cast<std::size_t>(c.spans));
    const float ls = b.span->transform().localScale().z;
    EXPECT_NEAR(ls * static_cast<float>(c.spans), L, 0.01f);
    for (std::size_t k = 0; k < b.spans.size(); ++k) {
      SCOPED_TRACE(k);
      const eng::Vec3 want = eng::Vec3{c.s.x, Bridge::kDeckHeight, c.s.z} + f * (ls * (static_cast<float>(k) + 0.5f));
      EXPECT_NEAR((b.spans[k]->transform().position() - want).length(), 0, 0.01f);
      EXPECT_NEAR((b.spans[k]->transform().forward() - f).length(), 0, 1e-3f);
      const bool objective = static_cast<int>(k) == c.objective;
      EXPECT_EQ(hull(b.spans[k]).party, objective ? eParty::enemy : eParty::none);
      EXPECT_EQ(hull(b.spans[k]).isObjective, objective);
      EXPECT_EQ(hull(b.spans[k]).destroyCallbackGO.get(), &b.object());
    }
    EXPECT_EQ(b.objectiveSpan.get(), b.spans[static_cast<std::size_t>(c.objective)].get());
    // The end piece sits at the first span facing along, its turned copy at the last span.
    EXPECT_NEAR((b.spanEnd->transform().position() - b.spans.front()->transform().position()).length(), 0, 0.01f);
    const eng::SceneObject* back = nullptr;
    for (eng::Transform* ch : b.transform().children())
      if (ch->object().name().find("End") != std::string::npos && &ch->object() != b.spanEnd.get())
        back = &ch->object();
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR((back->transform().position() - b.spans.back()->transform().position()).length(), 0, 0.01f);
    EXPECT_NEAR((back->transform().forward() + f).length(), 0, 1e-3f);
    e.world().destroy(&b.object());
    e.step();
  }
}

TEST_F(BridgeTest, SpanWithoutLengthBuildsNothing) {
  Bridge& b = bridge("Test/Span0");
  EXPECT_FALSE(b.Generate({0, 0, 0}, {0, 0, 200}));
  EXPECT_EQ(Bridge::count, 0);
  EXPECT_TRUE(b.spans.empty());
  EXPECT_EQ(e.log().countContaining("no length"), 1U);
  // Two ends on one spot: a crossing of no length still stands one span, no division by zero.
  Bridge& dot = bridge();
  ASSERT_TRUE(dot.Generate({5, 0, 5}, {5, 0, 5}));
  ASSERT_EQ(dot.spans.size(), 1U);
  EXPECT_TRUE(std::isfinite(dot.span->transform().position().x));
}

TEST_F(BridgeTest, OnlyTheObjectiveSpanEndsTheTask) {
  MissionGenerator::tasks.clear();
  Task task{.type = eTask::destroyEnemy, .eType = eqType::bridge};
  task.SetKindFlags();
  MissionGenerator::tasks.push_back(task);
  Mission::SetBridgeParty();
  Bridge& b = bridge();
  ASSERT_TRUE(b.Generate({0, 0, 0}, {0, 0, 250}));
  Task& t = MissionGenerator::tasks.front();
  EXPECT_EQ(t.GetCount(), 1);
  // A neutral span falls: the bridge still counts as standing.
  b.spans[0]->getComponent<Hull>()->HitNoArmor(1000);
  e.step();
  EXPECT_EQ(Bridge::count, 1);
  EXPECT_EQ(t.GetResult(true), eTaskResult::none);
  // The middle span falls: the task is done.
  b.spans[2]->getComponent<Hull>()->HitNoArmor(1000);
  e.step();
  EXPECT_EQ(Bridge::count, 0);
  EXPECT_EQ(t.GetResult(true), eTaskResult::completed);
}

TEST_F(BridgeTest, RoadBuildsItsBridgeOverTheRiver) {
  // Banks on either side of a river between z = 420 and 580.
  for (const auto& [z0, z1] : {std::pair{-100.0f, 420.0f}, std::pair{580.0f, 1100.0f}}) {
    eng::SceneObject* g = e.world().createObject("Ground");
    g->setLayer(eng::kLayerGround);
    g->transform().setPosition({0, 5, (z0 + z1) / 2});
    g->addComponent<eng::BoxCollider>()->setSize({1000, 10, z1 - z0});
  }
  Bridge::party = eParty::enemy;
  Bridge::isObjective = true;
  eng::SceneObject* o = e.world().createObject("Road");
  o->addComponent<eng::MeshFilter>();
  o->addComponent<eng::MeshRenderer>();
  auto* s = o->addComponent<SplineCurve>();
  auto* r = o->addComponent<Road>();
  e.step();
  ASSERT_TRUE(r->bridgeTemplate);
  s->CalculateSpline({{0, 0, 0}, {0, 0, 400}, {60, 0, 600}, {0, 0, 1000}});
  r->BuildRoadMesh();
  const Bridge* b = nullptr;
  for (eng::SceneObject* root : e.world().roots())
    if (const auto* br = root->getComponent<Bridge>()) b = br;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Bridge::count, 1);
  // The spans lie on the straightened chord from S to E and cover it to the centimetre.
  const eng::Vec3 S = s->pos[1], E = s->pos[2];
  const float L = std::hypot(E.x - S.x, E.z - S.z);
  const float ls = b->span->transform().localScale().z;
  EXPECT_NEAR(ls * static_cast<float>(b->spans.size()), L, 0.01f);
  EXPECT_EQ(b->spans.size(), static_cast<std::size_t>(Bridge::SpanCount(L, 60)));
  const eng::Vec3 f = (E - S).normalized();
  for (const auto& span : b->spans) {
    const eng::Vec3 p = span->transform().position();
    EXPECT_NEAR(p.y, Bridge::kDeckHeight, 1e-3f);
    const eng::Vec3 rel{p.x - S.x, 0, p.z - S.z};
    EXPECT_NEAR((rel - f * eng::Vec3::dot(rel, f)).length(), 0, 0.01f);  // on the chord
  }
  // The lane reaches the deck at both banks.
  EXPECT_NEAR(r->vertices[4 * 5 + 1].y, Bridge::kDeckHeight, 1e-4f);
  EXPECT_NEAR(r->vertices[4 * 6 + 1].y, Bridge::kDeckHeight, 1e-4f);
}

// The game's two bridges, whose spans and end pieces are generated meshes: the span's own
// renderer is exactly 60 m long with its deck top at the span's origin, the end piece lies
// behind the span's start under the approach, and a 250 m crossing gets four spans at deck
// height with the objective on the third.
TEST(BridgeContentTest, TheGeneratedSpansAreSixtyMetresLongWithTheDeckAtTheOrigin) {
  eng::TestEngine e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
  Bridge::resetStatics();
  Hull::resetStatics();
  for (const char* path : {"BRIDGES/Bridge_stone_road", "BRIDGES/Bridge_steel_train"}) {
    SCOPED_TRACE(path);
    const auto tpl = e.resources().load<eng::Template>(path);
    ASSERT_TRUE(tpl);
    const eng::Vec3 at{0, 25, 0};
    eng::SceneObject* o = e.world().instantiate(*tpl, &at);
    ASSERT_NE(o, nullptr);
    Bridge* b = o->getComponent<Bridge>();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->span && b->spanEnd);
    const auto* spanRenderer = b->span->getComponent<eng::Renderer>();
    ASSERT_NE(spanRenderer, nullptr) << "the span carries its own mesh";
    const auto* filter = b->span->getComponent<eng::MeshFilter>();
    ASSERT_TRUE(filter && filter->mesh);
    EXPECT_GT(filter->mesh->triangleCount(), 12U) << "more than a box";
    const eng::Bounds sb = spanRenderer->bounds();
    EXPECT_NEAR(sb.extents.z * 2, 60, 1e-3f);
    EXPECT_NEAR(sb.center.z, 0, 1e-3f);
    const float top = sb.center.y + sb.extents.y;
    EXPECT_GT(top, 25 + 1.0f) << "parapets or trusses stand on the deck";
    EXPECT_LT(top, 25 + 8.0f);
    float bottom = sb.center.y;
    for (const eng::Renderer* r : b->span->getComponentsInChildren<eng::Renderer>())
      bottom = std::min(bottom, r->bounds().center.y - r->bounds().extents.y);
    EXPECT_LT(bottom, 25 - 20) << "the piers reach the water 20 m under the deck";
    EXPECT_EQ(b->span->layer(), eng::kLayerHull);
    const Hull* h = b->span->getComponent<Hull>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->hullType, eHull::bridge);
    const auto* endRenderer = b->spanEnd->getComponentInChildren<eng::Renderer>();
    ASSERT_NE(endRenderer, nullptr);
    const eng::Bounds eb = endRenderer->bounds();
    EXPECT_LE(eb.center.z + eb.extents.z, sb.center.z - sb.extents.z + 1e-3f) << "the abutment stands behind the span";

    ASSERT_TRUE(b->Generate({0, 0, 0}, {0, 0, 250}));
    ASSERT_EQ(b->spans.size(), 4U);
    for (std::size_t k = 0; k < 4; ++k) {
      const eng::Bounds r = b->spans[k]->getComponent<eng::Renderer>()->bounds();
      EXPECT_NEAR(r.center.z, 250.0f / 8 * static_cast<float>(2 * k + 1), 0.01f) << k;
      EXPECT_NEAR(r.extents.z * 2, 62.5f, 0.01f) << k;
    }
    EXPECT_EQ(b->objectiveSpan.get(), b->spans[2].get());
    eng::destroy(o);
    e.step();
  }
  Bridge::resetStatics();
  Hull::resetStatics();
}

// The road fixture's world as the mission builds it: LOCATION_10's terrain, its road across the
// river and the stone bridge of a destroy-bridge task.
TEST(BridgeFixtureTest, RoadFixtureCrossesTheRiver) {
  std::ifstream in(std::filesystem::path(AERODROME_FIXTURES_DIR) / "missions" / "world_roads.mission.json");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> problems;
  const std::optional<MissionRecordFile> record = ReadMissionRecord(text, problems);
  ASSERT_TRUE(record);
  eng::TestEngine e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
  const auto reset = [] {
    MissionGenerator::resetStatics();
    ForestGenerator::resetStatics();
    Location::resetStatics();
    RoadManager::resetStatics();
    Road::resetStatics();
    Bridge::resetStatics();
    AIPilot::resetStatics();
    TerrainGen4::dontDelayInit = false;
  };
  reset();
  MissionGenerator::hType = record->hType;
  MissionGenerator::areaType = record->areaType;
  MissionGenerator::customMission = std::make_shared<CustomMissionData>();
  for (const MissionRecordFile::TaskRow& row : record->tasks) {
    Task t{.type = row.type, .eType = row.eType};
    t.SetKindFlags();
    MissionGenerator::tasks.push_back(t);
  }
  ASSERT_EQ(MissionGenerator::tasks.size(), 1U);
  EXPECT_TRUE(MissionGenerator::tasks[0].bridge);
  EXPECT_FALSE(MissionGenerator::train);
  Mission::SetBridgeParty();
  const auto tpl = e.resources().load<eng::Template>(record->locationTemplate);
  ASSERT_TRUE(tpl);
  const eng::Vec3 origin{};
  e.world().instantiate(*tpl, &origin);
  e.stepFrames(12);

  ASSERT_FALSE(RoadManager::roads.empty());
  Road* road = RoadManager::FindRoad({0, 0, -1000});
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->width, 10);
  ASSERT_TRUE(road->mesh);
  EXPECT_EQ(road->mesh->vertexCount(), road->vert);
  EXPECT_TRUE(road->getComponent<RoadPlaner>()->point.empty());  // markers removed
  const SplineCurve& s = *road->spline;
  int bridgeSegment = -1;
  for (std::size_t k = 0; k < road->bridgeSegment.size(); ++k)
    if (road->bridgeSegment[k]) {
      EXPECT_EQ(bridgeSegment, -1) << "one crossing";
      bridgeSegment = static_cast<int>(k);
    }
  ASSERT_GE(bridgeSegment, 0);
  const auto bs = static_cast<std::size_t>(bridgeSegment);
  const eng::Vec3 S = s.pos[bs], E = s.pos[bs + 1];
  // The crossing lies ahead of the first plane, which starts at z = -1000 heading north.
  EXPECT_GT(S.z, -1000);
  EXPECT_NEAR((s.GetPoint(bridgeSegment, 0.5f) - (S + E) * 0.5f).length(), 0, 1e-3f);  // straight

  // The cross-section on the bridge and the next one stand at deck height; nothing joins them.
  std::size_t c = 0;
  while (4 * c < road->bridge.size() && !road->bridge[4 * c]) ++c;
  ASSERT_LT(4 * c + 7, road->vertices.size());
  EXPECT_NEAR(road->vertices[4 * c + 1].y, Bridge::kDeckHeight, 1e-4f);
  EXPECT_NEAR(road->vertices[4 * c + 5].y, Bridge::kDeckHeight, 1e-4f);
  for (std::size_t t = 0; t < road->triangles.size(); t += 18) EXPECT_NE(road->triangles[t], static_cast<int>(4 * c));

  const Bridge* b = nullptr;
  if (const Location* l = Location::instance.get())
    for (eng::Transform* ch : l->transform().children())
      if (const auto* br = ch->object().getComponent<Bridge>()) b = br;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Bridge::count, 1);
  const float L = std::hypot(E.x - S.x, E.z - S.z);
  // The content's span carries its length in its deck: the stretched length is the 60 m deck
  // times the span's own scale.
  ASSERT_EQ(b->spans.size(), static_cast<std::size_t>(Bridge::SpanCount(L, 60)));
  const float ls = 60 * b->span->transform().localScale().z;
  EXPECT_LT(std::fabs(ls * static_cast<float>(b->spans.size()) - L), 0.01f);
  const eng::Vec3 f = (E - S).normalized();
  for (std::size_t k = 0; k < b->spans.size(); ++k) {
    const eng::Vec3 want = eng::Vec3{S.x, Bridge::kDeckHeight, S.z} + f * (ls * (static_cast<float>(k) + 0.5f));
    EXPECT_NEAR((b->spans[k]->transform().position() - want).length(), 0, 0.01f) << k;
    const Hull& h = *b->spans[k]->getComponent<Hull>();
    const bool middle = k == b->spans.size() / 2;
    EXPECT_EQ(h.party, middle ? eParty::enemy : eParty::none) << k;
    EXPECT_EQ(h.isObjective, middle) << k;
  }
  reset();
}

}  // namespace
