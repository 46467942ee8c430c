// Renderer state outside drawing: world bounds (also while disabled or hidden), and the
// scene's render settings applied when it loads.
#include <gtest/gtest.h>

#include "engine/app/test_engine.hpp"
#include "engine/render/light.hpp"
#include "render_test_util.hpp"

using namespace eng;
using namespace eng::render_test;

namespace {

TEST(RendererBounds, WorldBoxValidWhileDisabledOrHidden) {
  TestEngine e;
  auto* r = makeRenderer("box", makeMaterial("World/Lit", "m"), {3, 0, 0}, Mesh::box());
  r->transform().setLocalScale({2, 1, 1});
  EXPECT_EQ(r->bounds(), (Bounds{{3, 0, 0}, {1, 0.5f, 0.5f}}));
  r->setEnabled(false);
  r->transform().setPosition({0, 5, 0});
  EXPECT_EQ(r->bounds().center, (Vec3{0, 5, 0})) << "follows the transform while disabled";
  r->object().setActive(false);
  r->transform().setEulerAngles({0, 90, 0});
  EXPECT_TRUE(near(r->bounds().extents, Vec3{0.5f, 0.5f, 1})) << "and while hidden";
  // A mesh changed in place (same object) is seen too. Turned 90 degrees, local +z is +x.
  auto mesh = r->getComponent<MeshFilter>()->mesh;
  mesh->setVertices({{0, 0, 0}, {0, 0, 4}});
  EXPECT_TRUE(near(r->bounds().center, Vec3{2, 5, 0}));
  EXPECT_TRUE(near(r->bounds().extents, Vec3{2, 0, 0}));
}

TEST(RendererBounds, WithoutMeshIsThePosition) {
  TestEngine e;
  SceneObject* o = SceneObject::create("bare");
  o->transform().setPosition({1, 2, 3});
  auto* r = o->addComponent<MeshRenderer>();
  EXPECT_EQ(r->bounds(), (Bounds{{1, 2, 3}, {}}));
  EXPECT_EQ(r->drawMesh(), nullptr);
}

TEST(RenderSettingsOnLoad, SceneSettingsApplyAndResetOnTheNextScene) {
  TestEngine e;
  e.resources().registerMemory("Scenes/Dusk.scene.json", R"({"settings":{"ambientLight":[0.5,0.25,0.125]},
      "objects":[{"id":1,"name":"x","components":[{"type":"NoSuchComponent"}]}]})");
  e.resources().registerMemory("Scenes/Plain.scene.json", R"({"objects":[{"id":1,"name":"y"}]})");
  e.resources().registerMemory("Scenes/Odd.scene.json",
                               R"({"settings":{"ambientLight":"dark"},"objects":[{"id":1,"name":"z"}]})");
  ASSERT_TRUE(e.loadSceneNow("Dusk"));
  EXPECT_EQ(RenderSettings::ambientLight(), (Color{0.5f, 0.25f, 0.125f, 1}));
  // Reading the settings must not report the scene's problems a second time.
  EXPECT_EQ(e.log().countContaining("NoSuchComponent"), 1u);
  e.loadScene("Plain");
  e.step();
  EXPECT_EQ(RenderSettings::ambientLight(), (Color{0.2f, 0.2f, 0.2f, 1}));
  RenderSettings::setAmbientLight(Color::red());
  e.loadScene("Odd");
  e.step();
  EXPECT_EQ(RenderSettings::ambientLight(), (Color{0.2f, 0.2f, 0.2f, 1}));
  EXPECT_TRUE(e.log().contains("\"ambientLight\" must be [r, g, b]"));
}

TEST(Lights, SunIsTheFirstEnabledLightAndShinesForward) {
  TestEngine e;
  EXPECT_EQ(Light::sun(), nullptr);
  SceneObject* a = SceneObject::create("a");
  a->transform().setEulerAngles({90, 0, 0});
  Light* la = a->addComponent<Light>();
  Light* lb = SceneObject::create("b")->addComponent<Light>();
  EXPECT_EQ(Light::sun(), la);
  EXPECT_TRUE(near(la->direction(), Vec3::down())) << "pitched 90 degrees: straight down";
  la->setEnabled(false);
  EXPECT_EQ(Light::sun(), lb);
}

}  // namespace
