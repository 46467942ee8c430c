// The mission ground as built: the location templates made from the location table carry its
// flags and a terrain object the terrain builder can use, and their heightmaps bear the flags
// out (water where boats and ships go, a 20 m pad under a town, no cliffs between texels).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/engine.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/transform.hpp"
#include "missions/base_location.hpp"
#include "missions/location.hpp"
#include "world/forest_generator.hpp"
#include "world/terrain_gen4.hpp"

namespace {

nlohmann::json table() {
  std::ifstream in(std::string(AERODROME_CONTENT_DIR) + "/MISSIONS/locations.json", std::ios::binary);
  return nlohmann::json::parse(std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
                               nullptr, false);
}

class TerrainContent : public ::testing::Test {
 protected:
  eng::TestEngine engine{eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}};
  nlohmann::json rows = table();

  std::shared_ptr<eng::Template> load(const std::string& path) {
    return eng::Resources::current().load<eng::Template>(path);
  }
};

// The one terrain object under a location's root.
const eng::SceneObject* terrainObject(const eng::Template& t) {
  const eng::SceneObject* found = nullptr;
  int count = 0;
  for (const eng::Transform* c : t.roots().front()->transform().children()) {
    if (c->object().getComponent<TerrainGen4>()) {
      found = &c->object();
      ++count;
    }
  }
  return count == 1 ? found : nullptr;
}

// Height in metres of the heightmap at world (x, z) for the plain height type's middle scales
// (75 m a unit of each channel), as the terrain builder computes it.
float heightAt(const eng::Texture2D& hm, float x, float z) {
  const eng::Color c = hm.getPixelBilinear(x / 16000 + 0.5f, z / 16000 + 0.5f);
  if (c.g + c.b < 0.01f && std::trunc(c.r * 255) == 51) return 20;
  const float d = c.r - 0.2f;
  return std::clamp(20 + 150 * std::min(d, 0.0f) + 75 * std::max(d, 0.0f) + 75 * c.g + 75 * c.b, -4.0f, 700.0f);
}

bool isPad(const eng::Texture2D& hm, float x, float z) {
  const eng::Color c = hm.getPixelBilinear(x / 16000 + 0.5f, z / 16000 + 0.5f);
  return c.g + c.b < 0.01f && std::trunc(c.r * 255) == 51;
}

void checkTemplate(const eng::Template& t, const nlohmann::json& row, bool base) {
  ASSERT_EQ(t.roots().size(), 1u);
  const Location* l = t.roots().front()->getComponent<Location>();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(eng::enumName(l->terrainType), row["terrainType"].get<std::string>());
  EXPECT_EQ(l->road, row["road"].get<bool>());
  EXPECT_EQ(l->bridge, row["bridge"].get<bool>());
  EXPECT_EQ(l->boats, row["boats"].get<bool>());
  EXPECT_EQ(l->ships, row["ships"].get<bool>());
  EXPECT_EQ(l->tanks, row["tanks"].get<bool>());
  EXPECT_EQ(l->town, row["town"].get<bool>());

  const eng::SceneObject* ground = terrainObject(t);
  ASSERT_NE(ground, nullptr) << "one terrain object under the root";
  EXPECT_EQ(ground->layer(), eng::kLayerGround);
  const TerrainGen4* gen = ground->getComponent<TerrainGen4>();
  ASSERT_TRUE(gen->hmap);
  EXPECT_GE(gen->hmap->width(), 256);
  EXPECT_EQ(gen->isBase, base);
  if (base) {
    const auto& s = row["scale"];
    EXPECT_EQ(gen->scale, (eng::Vec3{s[0].get<float>(), s[1].get<float>(), s[2].get<float>()}));
  }
  EXPECT_NE(ground->getComponent<eng::MeshFilter>(), nullptr);
  EXPECT_NE(ground->getComponent<eng::MeshCollider>(), nullptr);
  const auto* r = ground->getComponent<eng::MeshRenderer>();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->sharedMaterials().size(), 3u) << "ground, shore and water";
  for (const auto& m : r->sharedMaterials()) {
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shader()->name(), "World/Terrain");
  }
}

}  // namespace

TEST_F(TerrainContent, LocationTemplatesCarryTheTablesFlagsAndATerrain) {
  ASSERT_TRUE(rows.is_object()) << "the location table must parse";
  std::set<std::string> poolKinds;
  std::set<int> ids;
  for (const auto& row : rows["locations"]) {
    const int id = row["id"].get<int>();
    SCOPED_TRACE("location " + std::to_string(id));
    ids.insert(id);
    if (id <= 7) poolKinds.insert(row["terrainType"].get<std::string>());
    const auto t = load("MISSIONS/LOCATION_" + std::to_string(id));
    ASSERT_TRUE(t);
    checkTemplate(*t, row, false);
  }
  EXPECT_EQ(ids, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(poolKinds,
            (std::set<std::string>{"land", "river", "delta", "seashore", "strait", "island", "islands", "sea"}))
      << "the generated missions' pool holds every kind of terrain but the canal";
}

TEST_F(TerrainContent, HomeBasesAreListedByNationWithTheirOwnScales) {
  const auto params = load("_PARAMETERS/BaseLocation");
  ASSERT_TRUE(params);
  const BaseLocation* b = params->getComponent<BaseLocation>();
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->locationTemplate.size(), 5u);
  ASSERT_EQ(b->forestTemplate.size(), 5u);
  for (const auto& row : rows["bases"]) {
    const auto n = row["nation"].get<std::size_t>();
    SCOPED_TRACE("nation " + std::to_string(n));
    ASSERT_LT(n, 5u);
    ASSERT_TRUE(b->locationTemplate[n]);
    EXPECT_EQ(b->locationTemplate[n].get(), load("MISSIONS/BASE_LOCATION_" + std::to_string(n)).get());
    checkTemplate(*b->locationTemplate[n], row, true);
    ASSERT_TRUE(b->forestTemplate[n]);
    EXPECT_NE(b->forestTemplate[n]->getComponent<ForestGenerator>(), nullptr);
  }
}

// The climates' material sets and forests that the record names by climate.
TEST_F(TerrainContent, EveryClimateHasItsMaterialSetAndForest) {
  for (const char* set : {"ENGLAND", "EUROPE", "PACIFIC", "WINTER", "AFRICA"}) {
    SCOPED_TRACE(set);
    const auto t = load(std::string("MISSIONS/MATERIALS_") + set);
    ASSERT_TRUE(t);
    const auto* r = t->getComponent<eng::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->sharedMaterials().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
      ASSERT_TRUE(r->sharedMaterials()[i]);
      ASSERT_TRUE(r->sharedMaterials()[i]->getTexture("_MainTex")) << "slot " << i;
      // Ground, shore and water are the terrain's own; rails and roads are road strips.
      EXPECT_EQ(r->sharedMaterials()[i]->shader()->name(), i < 3 ? "World/Terrain" : "World/Road") << "slot " << i;
    }
  }
  for (const char* forest : {"FOREST_SUMMER", "FOREST_PALMS", "FOREST_WINTER"}) {
    const auto t = load(std::string("MISSIONS/") + forest);
    ASSERT_TRUE(t) << forest;
    EXPECT_NE(t->getComponent<ForestGenerator>(), nullptr) << forest;
  }
}

// What the flags promise is in the picture: boats where there is water within 2500 m of the
// origin and only there, ships where open water 400 m from any shore lies within it, a flat 20 m
// pad around a town's place, and nowhere a step between neighbouring texels that bilinear
// sampling would turn into a cliff.
TEST_F(TerrainContent, HeightmapsBearOutTheFlags) {
  std::vector<std::pair<std::string, nlohmann::json>> all;
  for (const auto& row : rows["locations"])
    all.emplace_back("MISSIONS/LOCATION_" + std::to_string(row["id"].get<int>()), row);
  for (const auto& row : rows["bases"])
    all.emplace_back("MISSIONS/BASE_LOCATION_" + std::to_string(row["nation"].get<int>()), row);
  for (const auto& [path, row] : all) {
    SCOPED_TRACE(path);
    const auto t = load(path);
    ASSERT_TRUE(t);
    const eng::SceneObject* ground = terrainObject(*t);
    ASSERT_NE(ground, nullptr);
    const eng::Texture2D& hm = *ground->getComponent<TerrainGen4>()->hmap;

    bool water = false, openWater = false;
    // Points 100 m apart.
    const auto m = [](int i) { return 100.0f * static_cast<float>(i); };
    for (int i = -25; i <= 25; ++i)
      for (int k = -25; k <= 25; ++k) {
        const float x = m(i), z = m(k);
        if (x * x + z * z > 2500.0f * 2500.0f) continue;
        if (heightAt(hm, x, z) >= 0) continue;
        water = true;
        bool open = true;
        for (int di = -4; open && di <= 4; ++di)
          for (int dk = -4; open && dk <= 4; ++dk)
            open = di * di + dk * dk > 16 || heightAt(hm, x + m(di), z + m(dk)) < 0;
        openWater = openWater || open;
      }
    EXPECT_EQ(water, row["boats"].get<bool>());
    if (row["ships"].get<bool>()) {
      EXPECT_TRUE(openWater);
    }

    const auto pad = [&](float cx, float cz, float radius) {
      for (int ring = 0; ring <= 4; ++ring)
        for (int k = 0; k < 16; ++k) {
          const float r = radius * static_cast<float>(ring) / 4;
          const float a = 6.2831853f * static_cast<float>(k) / 16;
          EXPECT_TRUE(isPad(hm, cx + r * std::cos(a), cz + r * std::sin(a))) << "at " << r << " m, step " << k;
        }
    };
    if (row.value("town", false)) pad(row["townAt"][0].get<float>(), row["townAt"][1].get<float>(), 400);
    if (row.contains("airfieldRadius")) pad(0, 0, row["airfieldRadius"].get<float>() - 50);

    const std::vector<eng::Color32> px = hm.pixels32();
    const int w = hm.width(), h = hm.height();
    const auto at = [&](int x, int y) {
      return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
    };
    const auto step = [](std::uint8_t a, std::uint8_t b) {
      return std::abs(static_cast<int>(a) - static_cast<int>(b));
    };
    int steepest = 0;
    for (int y = 0; y + 1 < h; ++y)
      for (int x = 0; x + 1 < w; ++x) {
        const eng::Color32 a = at(x, y), b = at(x + 1, y), c = at(x, y + 1);
        steepest = std::max(
            {steepest, step(a.r, b.r), step(a.g, b.g), step(a.b, b.b), step(a.r, c.r), step(a.g, c.g), step(a.b, c.b)});
      }
    // At the largest channel scale (300 m a unit) a step of 24 rises 28 m over a 31 m texel:
    // a steep slope, still no wall.
    EXPECT_LE(steepest, 24) << "largest step between neighbouring texels";
  }
}
