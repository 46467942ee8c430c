// What the render step draws and in which order, read from the null backend's record:
// queues, back-to-front transparency, culling by layer mask, camera depth, visibility.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/app/test_engine.hpp"
#include "render_test_util.hpp"

using namespace eng;
using namespace eng::render_test;
using ::testing::ElementsAre;

namespace {

// Each test fills a small scene, advances the engine with step() and compares the object names
// recorded by the null backend with an expected sequence. Positions along z supply the distances
// to sort by, and names identify the draws. The record covers the latest step, so a test can
// change a renderer, step again and read the new order alone. The engine is declared before the
// two materials, so it is constructed first and destroyed last.
class DrawOrder : public ::testing::Test {
 protected:
  TestEngine e;
  std::shared_ptr<Material> opaque = makeMaterial("World/Lit", "opaque");
  std::shared_ptr<Material> glass = makeMaterial("World/Transparent", "glass");
};

TEST_F(DrawOrder, OpaqueFrontToBackThenTransparentBackToFront) {
  makeCamera("cam");
  // Created in shuffled order so creation order cannot pass for sorting.
  makeRenderer("glass5", glass, {0, 0, 5});
  makeRenderer("far", opaque, {0, 0, 8});
  makeRenderer("glass9", glass, {0, 0, 9});
  makeRenderer("near", opaque, {0, 0, 1});
  makeRenderer("glass2", glass, {0, 0, 2});
  e.step();
  EXPECT_THAT(drawnBy("cam"), ElementsAre("near", "far", "glass9", "glass5", "glass2"));
  // One record per renderer, so index 2 is glass9, the first transparent draw, and index 0 is the
  // opaque "near".
  ASSERT_EQ(nullBackend().records().size(), 5u);
  EXPECT_EQ(nullBackend().records()[2].queue, 3000);
  EXPECT_EQ(nullBackend().records()[0].queue, 2000);
}

// The distances work against the queues. "late" at z 2 is nearer than "opaque far" at z 40, yet
// its queue 2450 puts it after 2000. "overlay far" at z 50 would lead a pure back-to-front sort,
// but 3100 puts it after the glass at 3000.
TEST_F(DrawOrder, QueueComesBeforeDistance) {
  makeCamera("cam");
  auto overlay = makeMaterial("World/Transparent", "overlay");
  overlay->setRenderQueue(3100);
  auto late = makeMaterial("World/Lit", "late opaque");
  late->setRenderQueue(2450);  // still opaque: below 2500
  makeRenderer("overlay far", overlay, {0, 0, 50});
  makeRenderer("glass near", glass, {0, 0, 3});
  makeRenderer("late", late, {0, 0, 2});
  makeRenderer("opaque far", opaque, {0, 0, 40});
  e.step();
  EXPECT_THAT(drawnBy("cam"), ElementsAre("opaque far", "late", "glass near", "overlay far"));
}

struct SortCase {
  bool orthographic;
  std::vector<std::string> expected;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one from DrawOrder.
class TransparentSortKey : public DrawOrder, public ::testing::WithParamInterface<SortCase> {};

// Off-axis but shallow versus on-axis but deep: perspective sorts by distance to the camera,
// orthographic by depth along the view axis.
TEST_P(TransparentSortKey, DependsOnProjection) {
  Camera* cam = makeCamera("cam");
  cam->orthographic = GetParam().orthographic;
  cam->orthographicSize = 20;
  // The two keys disagree on purpose: sqrt(3*3 + 3.5*3.5) = 4.6 is farther than 4.2, so distance
  // draws offaxis first, while depth 3.5 is less than 4.2 and draws it second.
  makeRenderer("offaxis", glass, {3, 0, 3.5f});  // distance 4.6, depth 3.5
  makeRenderer("onaxis", glass, {0, 0, 4.2f});   // distance 4.2, depth 4.2
  e.step();
  EXPECT_EQ(drawnBy("cam"), GetParam().expected);
}

// The expected lists are reverses of each other, so using one sort key for both projections fails
// one of the cases.
INSTANTIATE_TEST_SUITE_P(Projections, TransparentSortKey,
                         ::testing::Values(SortCase{false, {"offaxis", "onaxis"}},
                                           SortCase{true, {"onaxis", "offaxis"}}));

TEST_F(DrawOrder, EqualDistancesKeepSortingOrderThenCreationOrder) {
  Camera* ui = makeCamera("ui", {0, 0, -10});
  // Orthographic sorting makes the three a true tie: each has depth 10 from z -10. By distance
  // they would differ, since x 2 gives about 10.2, and "middle" would draw first.
  ui->orthographic = true;
  auto* back = makeRenderer("back", glass, {0, 0, 0});
  auto* front = makeRenderer("front", glass, {1, 0, 0});
  makeRenderer("middle", glass, {2, 0, 0});
  e.step();
  EXPECT_THAT(drawnBy("ui"), ElementsAre("back", "front", "middle"));
  // "middle" keeps its initial sorting order and must land between -1 and 1, which overrides the
  // creation order seen in the first step.
  front->sortingOrder = 1;
  back->sortingOrder = -1;
  e.step();
  EXPECT_THAT(drawnBy("ui"), ElementsAre("back", "middle", "front"));
}

TEST_F(DrawOrder, CamerasDrawTheLayersOfTheirMaskInDepthOrder) {
  Camera* ui = makeCamera("ui", {0, 0, -10});
  ui->orthographic = true;
  // Passes run in ascending camera depth, so 10 moves this camera behind "world", which keeps the
  // default.
  ui->depth = 10;
  ui->cullingMask = LayerMask::of(kLayerMUI);
  ui->clearFlags = CameraClearFlags::Depth;
  Camera* world = makeCamera("world", {0, 0, -10});
  world->cullingMask = layerMask({"Default", "Hull"});
  makeRenderer("plane", opaque, {}, Mesh::box(), kLayerHull);
  makeRenderer("button", glass, {}, Mesh::quad(), kLayerMUI);
  makeRenderer("ground", opaque, {0, 0, 5}, Mesh::box(), kLayerDefault);
  // This layer is in neither camera's mask, so the object must be missing from both lists below.
  makeRenderer("sky", opaque, {}, Mesh::box(), kLayerSky);
  e.step();
  // The interface camera was created first but draws last, on top.
  EXPECT_THAT(nullBackend().passes(), ElementsAre("world", "ui"));
  EXPECT_THAT(drawnBy("world"), ElementsAre("plane", "ground"));
  EXPECT_THAT(drawnBy("ui"), ElementsAre("button"));
}

// The mask can be a list of layer names or a plain number taken as the bits themselves: 5 is
// binary 101, layers 0 and 2.
TEST_F(DrawOrder, CullingMaskFromContentNamesOrNumber) {
  e.resources().registerMemory("Scenes/Masks.scene.json", R"({"objects":[
      {"id":1,"name":"named","components":[{"type":"Camera","cullingMask":["MUI","Hull"]}]},
      {"id":2,"name":"number","components":[{"type":"Camera","cullingMask":5}]},
      {"id":3,"name":"typo","components":[{"type":"Camera","cullingMask":["Hull","Hul"]}]}]})");
  ASSERT_TRUE(e.loadSceneNow("Masks"));
  // The lookup dereferences without null checks, so it relies on the load having been asserted
  // first.
  auto mask = [&](const char* n) { return e.world().find(n)->getComponent<Camera>()->cullingMask; };
  EXPECT_EQ(mask("named"), layerMask({"MUI", "Hull"}));
  EXPECT_EQ(mask("number").bits, 5u);
  // The unknown name is reported and the known one still applies.
  EXPECT_EQ(mask("typo"), LayerMask::of(kLayerHull));
  EXPECT_TRUE(e.log().contains("unknown layer \"Hul\""));
}

// Each renderer that stays undrawn fails for one reason: its own enabled flag, an inactive object,
// a place behind the camera, or no material.
TEST_F(DrawOrder, OnlyEnabledRenderersOnActiveObjectsInViewAreDrawn) {
  makeCamera("cam");
  auto* disabled = makeRenderer("disabled", opaque, {0, 0, 3});
  auto* hidden = makeRenderer("hidden", opaque, {0, 0, 4});
  auto* behind = makeRenderer("behind", opaque, {0, 0, -5});
  auto* visible = makeRenderer("visible", opaque, {0, 0, 5});
  makeRenderer("nomaterial", nullptr, {0, 0, 6});
  disabled->setEnabled(false);
  hidden->object().setActive(false);
  e.step();
  EXPECT_THAT(drawnBy("cam"), ElementsAre("visible"));
  EXPECT_TRUE(visible->isVisible());
  EXPECT_FALSE(behind->isVisible());
  // Re-enabled renderers come back; destroyed ones leave the registry.
  disabled->setEnabled(true);
  destroy(&visible->object());
  e.step();
  // The record holds the second step alone, so "disabled" is listed once although it was drawn in
  // both.
  e.step();
  EXPECT_THAT(drawnBy("cam"), ElementsAre("disabled"));
}

TEST_F(DrawOrder, EachSubMeshDrawsWithItsMaterialAndTheLastRepeats) {
  makeCamera("cam");
  auto mesh = Mesh::box();
  const auto all = mesh->indices(0);
  mesh->setSubMeshCount(3);
  // The index list is split at 12 and 24, multiples of three, so no triangle is cut. The full list
  // was taken beforehand because this call overwrites sub-mesh 0.
  mesh->setIndices({all.begin(), all.begin() + 12}, 0);
  mesh->setIndices({all.begin() + 12, all.begin() + 24}, 1);
  mesh->setIndices({all.begin() + 24, all.end()}, 2);
  auto* r = makeRenderer("plane", opaque, {0, 0, 5}, mesh);
  // Two materials serve three sub-meshes. Sub-mesh 2 lies past the end of the list and falls back
  // to the last entry, "wings".
  r->setSharedMaterials({makeMaterial("World/Lit", "body"), makeMaterial("World/Lit", "wings")});
  e.step();
  ASSERT_EQ(nullBackend().records().size(), 3u);
  EXPECT_EQ(nullBackend().records()[0].material, "body");
  EXPECT_EQ(nullBackend().records()[1].material, "wings");
  EXPECT_EQ(nullBackend().records()[2].material, "wings");
  EXPECT_EQ(nullBackend().records()[2].subMesh, 2);
}

TEST_F(DrawOrder, CameraRenderDrawsNowEvenWhenDisabled) {
  Camera* cam = makeCamera("cam");
  makeRenderer("box", opaque, {0, 0, 5});
  e.step();
  cam->setEnabled(false);
  // Clearing drops what the step drew, so the "box" found below can come only from the direct
  // render() call.
  nullBackend().clearRecords();
  cam->render();
  EXPECT_THAT(drawnBy("cam"), ElementsAre("box"));
  // A step starts a new record, and a disabled camera adds no pass to it, so the list ends up
  // empty even though render() had just filled it.
  e.step();
  EXPECT_TRUE(nullBackend().passes().empty());
}

}  // namespace
