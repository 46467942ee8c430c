// The road fixture's mission as `--mission-record` flies it, under the null renderer: at the
// screenshot frame the scene holds the road's mesh, the bridge's spans and one close-cloud mesh,
// the world camera draws into the colour style's texture, and the chase view draws the road, the
// spans and the clouds, so the fixture's picture shows them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/player.hpp"
#include "core/testing_helper.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "missions/location.hpp"
#include "missions/mission_generator.hpp"
#include "missions/mission_record_file.hpp"
#include "world/bridge.hpp"
#include "world/clouds.hpp"
#include "world/color_setup.hpp"
#include "world/forest_generator.hpp"
#include "world/road.hpp"
#include "world/terrain_gen4.hpp"

namespace {

void resetWorld() {
  MissionGenerator::resetStatics();
  ForestGenerator::resetStatics();
  Location::resetStatics();
  RoadManager::resetStatics();
  Road::resetStatics();
  Bridge::resetStatics();
  ColorSetup::resetStatics();
  TestingHelper::resetStatics();
  TerrainGen4::dontDelayInit = false;
}

TEST(RoadFixtureTest, TheScreenshotFrameShowsRoadBridgeAndCloudsThroughTheStyleTexture) {
  const std::filesystem::path dir = std::filesystem::path(AERODROME_FIXTURES_DIR) / "missions";
  std::ifstream in(dir / "world_roads.mission.json", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> problems;
  const std::optional<MissionRecordFile> record = ReadMissionRecord(text, problems);
  ASSERT_TRUE(record);
  eng::TestEngineOptions o;
  o.contentRoots.push_back(dir);
  for (auto& c : eng::defaultContentRoots()) o.contentRoots.push_back(c);
  eng::TestEngine e(o);
  resetWorld();
  ASSERT_TRUE(ApplyMissionRecord(*record, problems));
  ASSERT_TRUE(e.loadSceneNow("mission"));
  e.stepFrames(45);

  // The object tree: one registered road with its mesh, the bridge's chain of spans.
  Road* road = RoadManager::FindRoad({0, 0, -1000});
  ASSERT_NE(road, nullptr);
  ASSERT_TRUE(road->mesh);
  EXPECT_GT(road->mesh->vertexCount(), 16U);
  const Bridge* bridge = nullptr;
  int bridges = 0;
  int cloudMeshes = 0;
  e.world().forEachObject([&](eng::SceneObject& obj) {
    if (const auto* b = obj.getComponent<Bridge>()) {
      bridge = b;
      ++bridges;
    }
    if (const auto* a = obj.getComponent<CloudArea>(); a && obj.activeInHierarchy() && a->mesh) ++cloudMeshes;
  });
  EXPECT_EQ(bridges, 1);
  ASSERT_NE(bridge, nullptr);
  EXPECT_GE(bridge->spans.size(), 2U);
  EXPECT_EQ(cloudMeshes, 1);

  // The world camera draws into the style texture.
  const eng::Camera* main = eng::Camera::main();
  ASSERT_NE(main, nullptr);
  ASSERT_NE(ColorSetup::StyleTexture(), nullptr);
  EXPECT_EQ(main->targetTexture, ColorSetup::StyleTexture());

  // What the chase view drew in the last frame: the road strip, bridge spans and the clouds.
  const auto* nb = dynamic_cast<const eng::NullRenderBackend*>(&eng::Graphics::backend());
  ASSERT_NE(nb, nullptr);
  std::set<std::string> drawn;
  for (const eng::DrawRecord& r : nb->records())
    if (r.camera == main->object().name()) drawn.insert(r.object);
  EXPECT_TRUE(drawn.contains(road->object().name()));
  EXPECT_TRUE(drawn.contains(bridge->span->name())) << "the bridge is in the picture";
  const CloudArea* area = nullptr;
  e.world().forEachObject([&](eng::SceneObject& obj) {
    if (const auto* a = obj.getComponent<CloudArea>()) area = a;
  });
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(drawn.contains(area->object().name())) << "the clouds are in view";

  Player::ReleaseCareerResources();
  resetWorld();
}

}  // namespace
