// A livery painted by the GPU: an engine with an offscreen OpenGL context composes a preset into
// its render texture, and the pixels read back carry the record's colours where the shape masks
// put them and the decal picture at its place. A machine that cannot draw offscreen fails this
// test; it is never skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/platform.hpp"
#include "engine/app/engine.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/scene/world.hpp"
#include "world/airplane_material_manager.hpp"

namespace {

// Pixel (x, y) with y counted from the top edge, as the decal places are.
eng::Color atFromTop(const eng::Texture2D& t, int x, int y) { return t.getPixel(x, t.height() - 1 - y); }

void expectNear(const eng::Color& got, const eng::Color& want, const char* where) {
  EXPECT_NEAR(got.r, want.r, 0.06f) << where;
  EXPECT_NEAR(got.g, want.g, 0.06f) << where;
  EXPECT_NEAR(got.b, want.b, 0.06f) << where;
}

TEST(AirplaneMaterialManagerGl, AComposedPresetReadsBackItsMaskColoursAndDecal) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  AirplaneMaterialManager::resetStatics();
  eng::EngineConfig config;
  config.headless = false;
  config.fakePlatform = true;
  config.windowWidth = 64;
  config.windowHeight = 64;
  config.contentRoots = eng::defaultContentRoots();
  auto engine = std::make_unique<eng::Engine>(config);
  ASSERT_FALSE(eng::Graphics::backend().isNull()) << "no OpenGL context offscreen";

  // Mask A 2 gives its left half to colour 1; mask B 2 lays colour 4 on the hull bands (at y
  // 0.333 and 0.55 of the edge); decal 1 (a roundel with a red middle) sits in slot 5, centred
  // at (290, 280) of the 512 texture.
  engine->resources().registerMemory("COLOR_PLANE/PColor_302.tpl.json", R"({"objects": [{"id": 1,
    "name": "PColor_302", "components": [{"type": "PlaneColorSetupGO", "cSetup": {"texAid": 2, "texBid": 2,
      "decals": [0, 0, 0, 0, 0, 1],
      "colors": [[0, 0.8, 0, 1], [0.9, 0.9, 0, 1], [0, 0, 0, 1], [1, 0, 1, 1], [0, 0, 1, 1], [0, 1, 1, 1]]}}]}]})");
  eng::SceneObject* o = engine->world().createObject("AirplaneMaterialManager");
  o->setActive(false);
  auto* m = o->addComponent<AirplaneMaterialManager>();
  m->baseMaterial = engine->resources().load<eng::Material>("COLOR_PLANE/Materials/LiveryBase");
  m->masksMaterial = engine->resources().load<eng::Material>("COLOR_PLANE/Materials/LiveryMasks");
  m->decalMaterial = engine->resources().load<eng::Material>("COLOR_PLANE/Materials/LiveryDecal");
  o->setActive(true);

  const auto material = AirplaneMaterialManager::Generate(302);
  ASSERT_TRUE(material);
  auto* target = dynamic_cast<eng::RenderTexture*>(material->getTexture("_ColorTex").get());
  ASSERT_NE(target, nullptr);
  eng::Texture2D pixels(1, 1);
  ASSERT_TRUE(eng::Graphics::readPixels(target, pixels));
  ASSERT_EQ(pixels.width(), 512);

  expectNear(atFromTop(pixels, 100, 60), {0.9f, 0.9f, 0, 1}, "left half: colour 1 by mask A");
  expectNear(atFromTop(pixels, 420, 60), {0, 0.8f, 0, 1}, "right half: colour 0");
  expectNear(atFromTop(pixels, 420, 170), {0, 0, 1, 1}, "hull band: colour 4 by mask B");
  expectNear(atFromTop(pixels, 290, 280), {0.8f, 0.1f, 0.1f, 1}, "the decal's red middle at slot 5");
  // Just above the decal's 64-pixel square the mask colour is back.
  expectNear(atFromTop(pixels, 290, 280 - 40), {0, 0.8f, 0, 1}, "above the decal");
  AirplaneMaterialManager::resetStatics();
}

}  // namespace
