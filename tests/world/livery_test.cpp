// Plane liveries: the preset table, the shared preset materials and the custom ones, the decal
// places, the caches' id ranges and the fallbacks, headless (the null backend records the
// passes instead of drawing them).
#include <gtest/gtest.h>

#include <any>
#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform.hpp"
#include "core/player.hpp"  // eNation
#include "engine/app/test_engine.hpp"
#include "engine/math/random.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/world.hpp"
#include "missions/mission_generator.hpp"
#include "world/airplane_material_manager.hpp"
#include "world/change_material.hpp"
#include "world/l_o_d.hpp"
#include "world/plane_color_setup.hpp"

namespace {

// Checks how plane liveries are chosen, painted and shared, without a GPU. A record or preset id
// goes to AirplaneMaterialManager, which composes a texture and returns a material; ChangeMaterial
// receives ids and records as messages and puts that material on its renderers. The tests compare
// material pointers to tell shared presets from custom liveries, and count draw records to see the
// passes. Painting needs a manager in the world first, and the fixture resets the shared statics
// around each of its tests. The last test needs no engine: it reads stored livery texts and writes
// them back.
PlaneColorSetup withDecals(const std::vector<int>& ids, int texAid = 1, int texBid = 0) {
  PlaneColorSetup s;
  s.texAid = texAid;
  s.texBid = texBid;
  // The array is optional: emplace makes it present even when ids is empty, which differs from a
  // record that has none.
  s.decals.emplace();
  for (int id : ids) s.decals->push_back(Decal{id});
  s.colors = std::vector<eng::Color>{{1, 0, 0, 1}, {0, 1, 0, 1}};
  return s;
}

// Gives each test an engine on the default content, so presets, masks, decals and plane templates
// come from real files unless a test registers its own.
class LiveryTest : public ::testing::Test {
 protected:
  LiveryTest() : e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) { reset(); }
  ~LiveryTest() override {
    reset();
    // A test may switch to another profile, which is shared by the whole process, and reset does
    // not touch it, so it is put back here.
    Platform::useProfile(PlatformProfile::phoneStore());
  }

  static void reset() {
    AirplaneMaterialManager::resetStatics();
    MissionGenerator::areaType = eCondition::england;
    // A fixed seed makes the random preset choices repeat from run to run.
    eng::Random::global().seed(99);
  }

  // The manager with the content's three materials, as the start-up scene sets it up.
  AirplaneMaterialManager& addManager(const std::string& name = "AirplaneMaterialManager") {
    eng::SceneObject* o = e.world().createObject(name);
    // Kept inactive while the three materials are set, so that activation finds the component
    // complete. Tests call Generate right after this without a step, so activation itself has to
    // make the manager available.
    o->setActive(false);
    auto* m = o->addComponent<AirplaneMaterialManager>();
    m->baseMaterial = e.resources().load<eng::Material>("COLOR_PLANE/Materials/LiveryBase");
    m->masksMaterial = e.resources().load<eng::Material>("COLOR_PLANE/Materials/LiveryMasks");
    m->decalMaterial = e.resources().load<eng::Material>("COLOR_PLANE/Materials/LiveryDecal");
    o->setActive(true);
    return *m;
  }

  // A plane-like model: two airframe renderers (and an empty entry) under one ChangeMaterial.
  ChangeMaterial& addModel(eNation nation, int id, const std::string& name = "plane") {
    eng::SceneObject* o = e.world().createObject(name);
    // Nation and id are set after the component is added; that is early enough, because the first
    // livery is put on in the next engine step and not on creation.
    auto* c = o->addComponent<ChangeMaterial>();
    c->nation = nation;
    c->id = id;
    for (const char* part : {"fuselage", "wings"}) {
      eng::SceneObject* p = e.world().createObject(part);
      p->transform().setParent(&o->transform());
      c->renderers.emplace_back(p->addComponent<eng::MeshRenderer>());
    }
    // The empty entry makes the painting tests also check that a null renderer is passed over.
    c->renderers.emplace_back(nullptr);
    return *c;
  }

  static std::shared_ptr<eng::Material> worn(const ChangeMaterial& c, std::size_t renderer = 0) {
    const eng::Renderer* r = c.renderers[renderer].get();
    return r && !r->sharedMaterials().empty() ? r->sharedMaterials().front() : nullptr;
  }

  // The cast is unchecked and holds only while the engine runs on the null backend.
  static eng::NullRenderBackend& backend() { return static_cast<eng::NullRenderBackend&>(eng::Graphics::backend()); }

  eng::TestEngine e;
};

using AirplaneMaterialManagerTest = LiveryTest;
using ChangeMaterialTest = LiveryTest;

TEST_F(AirplaneMaterialManagerTest, DecalSlotsDrawAtTheirPlaces) {
  // Slot 0 (three places), slot 4 (mirrored both ways), slot 5; empty slots draw nothing.
  const auto draws = AirplaneMaterialManager::DecalDraws(withDecals({5, 0, 0, 0, 0, 9}));
  // Slot 0 gives three draws and slot 5 one. They come in slot order, which the indices below rely
  // on.
  ASSERT_EQ(draws.size(), 4u);
  const std::array<std::array<float, 2>, 3> slot0 = {{{77.5f, 64}, {434, 64}, {432, 463}}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(draws[k].decal, 5);
    // Corner plus half the size gives the centre, and this works for a mirrored place too: 322 +
    // (-64) / 2 = 290.
    EXPECT_FLOAT_EQ(draws[k].pixels.x + draws[k].pixels.width / 2, slot0[k][0]);
    EXPECT_FLOAT_EQ(draws[k].pixels.y + draws[k].pixels.height / 2, slot0[k][1]);
    EXPECT_FLOAT_EQ(draws[k].pixels.width, 64);
    EXPECT_FLOAT_EQ(draws[k].pixels.height, 64);
  }
  EXPECT_EQ(draws[3].decal, 9);
  EXPECT_EQ(draws[3].slot, 5);
  EXPECT_FLOAT_EQ(draws[3].pixels.x, 290 - 32);
  EXPECT_FLOAT_EQ(draws[3].pixels.y, 280 - 32);

  const auto left = AirplaneMaterialManager::DecalDraws(withDecals({0, 0, 0, 0, 3}));
  ASSERT_EQ(left.size(), 1u);
  // Mirrored both ways: the rectangle starts at the far corner and runs back.
  EXPECT_FLOAT_EQ(left[0].pixels.x, 290 + 32);
  EXPECT_FLOAT_EQ(left[0].pixels.width, -64);
  EXPECT_FLOAT_EQ(left[0].pixels.y, 166.5f + 32);
  EXPECT_FLOAT_EQ(left[0].pixels.height, -64);

  // Edges of the other slots: 512 / 9 and 512 / 7.
  const auto sized = AirplaneMaterialManager::DecalDraws(withDecals({0, 1, 0, 2}));
  ASSERT_EQ(sized.size(), 3u);
  EXPECT_NEAR(sized[0].pixels.width, 56.89f, 0.01f);
  // A mirrored place has a negative width, so only the size is compared.
  EXPECT_NEAR(std::abs(sized[1].pixels.width), 73.14f, 0.01f);
}

TEST_F(AirplaneMaterialManagerTest, OnlySixSlotsAndCachedDecalIdsAreDrawn) {
  // Slots past the sixth, ids 0 or less and ids past the decal cache draw nothing.
  const auto draws = AirplaneMaterialManager::DecalDraws(withDecals({-4, 128, 0, 0, 0, 127, 3, 3}));
  // Slot 0 holds -4, slot 1 holds 128, and slots 6 and 7 hold a valid 3 too late. Only 127 in slot
  // 5 is left, so 127 is still drawn and 128 is already refused.
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].decal, 127);
  PlaneColorSetup none;
  EXPECT_TRUE(AirplaneMaterialManager::DecalDraws(none).empty()) << "a record without a decal array";
}

TEST_F(AirplaneMaterialManagerTest, PresetsAreSharedAndCustomLiveriesAreNot) {
  addManager();
  const auto a = AirplaneMaterialManager::Generate(31);
  ASSERT_TRUE(a);
  EXPECT_EQ(AirplaneMaterialManager::Generate(31), a);
  // Cutting three characters and adding "_31" gives the same name back only if it already ended
  // that way, so this checks the suffix without fixing the base material's name.
  EXPECT_EQ(a->name, a->name.substr(0, a->name.size() - 3) + "_31");
  const auto tex = std::dynamic_pointer_cast<eng::RenderTexture>(a->getTexture("_ColorTex"));
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 512);
  EXPECT_FALSE(tex->hasDepth());

  const PlaneColorSetup s = withDecals({1});
  const auto c1 = AirplaneMaterialManager::GenerateS(s);
  const auto c2 = AirplaneMaterialManager::GenerateS(s);
  ASSERT_TRUE(c1 && c2);
  // The same record painted twice still gives two materials with two textures, so repainting one
  // plane cannot change another.
  EXPECT_NE(c1, c2);
  EXPECT_NE(c1->getTexture("_ColorTex"), c2->getTexture("_ColorTex"));
  EXPECT_TRUE(c1->name.ends_with("_-1")) << c1->name;
}

TEST_F(AirplaneMaterialManagerTest, IdsOutsideTheCachesGiveNothing) {
  AirplaneMaterialManager& m = addManager();
  // Generate gives null for these ids, unlike GetSetupByID, which answers a missing preset such as
  // 499 with preset 0.
  for (int id : {-1, -500, 512, 100000}) EXPECT_FALSE(AirplaneMaterialManager::Generate(id)) << id;
  // A mask id past its cache paints without that mask and stores nothing.
  PlaneColorSetup s = withDecals({}, 40, 99);
  EXPECT_TRUE(AirplaneMaterialManager::GenerateS(s));
  s.texAid = -3;
  s.texBid = -7;
  EXPECT_TRUE(AirplaneMaterialManager::GenerateS(s));
  for (const auto& t : m.maskA) EXPECT_FALSE(t);
  for (const auto& t : m.maskB) EXPECT_FALSE(t);
}

TEST_F(AirplaneMaterialManagerTest, MasksAndDecalsAreLoadedOnceAndMissingOnesFallBack) {
  AirplaneMaterialManager& m = addManager();
  // Id 77 sits in slot 0 and id 3 in slot 1, so one painting covers a missing picture and an
  // existing one.
  ASSERT_TRUE(AirplaneMaterialManager::GenerateS(withDecals({77, 3}, 0, 0)));
  EXPECT_TRUE(m.maskA[0]) << "mask A is loaded for id 0 too";
  for (const auto& t : m.maskB) EXPECT_FALSE(t) << "texBid 0 loads no mask B";
  // The fallback picture is stored under the missing id itself. Comparing pointers works because
  // the resources return one object per path.
  ASSERT_TRUE(m.maskD[77]);
  EXPECT_EQ(m.maskD[77], e.resources().load<eng::Texture2D>("PLANE_TEXTURES/PlaneDecal_0"))
      << "a decal without a picture shows decal 0";
  EXPECT_EQ(m.maskD[3], e.resources().load<eng::Texture2D>("PLANE_TEXTURES/PlaneDecal_3"));

  // Copied before mask B 3 is used; that it is null shows below that the next painting filled the
  // entry.
  const auto keptB = m.maskB[3];
  ASSERT_TRUE(AirplaneMaterialManager::GenerateS(withDecals({}, 2, 3)));
  EXPECT_TRUE(m.maskA[2]);
  ASSERT_TRUE(m.maskB[3]);
  const auto firstB = m.maskB[3];
  ASSERT_TRUE(AirplaneMaterialManager::GenerateS(withDecals({}, 2, 3)));
  EXPECT_EQ(m.maskB[3], firstB) << "loaded once and kept";
  EXPECT_FALSE(keptB);
}

TEST_F(AirplaneMaterialManagerTest, OnePassPerDecalPlace) {
  addManager();
  // Records made before this point are dropped, so the counts below belong to one painting.
  backend().clearRecords();
  ASSERT_TRUE(AirplaneMaterialManager::GenerateS(withDecals({5, 0, 0, 0, 0, 9})));
  std::map<std::string, int> byShader;
  for (const eng::DrawRecord& r : backend().records()) ++byShader[r.shader];
  EXPECT_EQ(byShader["Planes/LiveryMasks"], 1);
  EXPECT_EQ(byShader["Planes/LiveryDecal"], 4) << "three places of slot 0 and one of slot 5";
  // No target was set before the painting, so null here means that the livery texture was not left
  // bound.
  EXPECT_EQ(eng::Graphics::renderTarget(), nullptr) << "the previous target comes back";
}

TEST_F(AirplaneMaterialManagerTest, MissingPresetsFallBackToPresetZero) {
  addManager();
  const auto zero = AirplaneMaterialManager::GetSetupByID(0);
  // Two null results would satisfy the next comparison, so preset 0 has to exist first.
  ASSERT_TRUE(zero);
  EXPECT_EQ(AirplaneMaterialManager::GetSetupByID(499), zero);
  EXPECT_EQ(AirplaneMaterialManager::GetSetupByID(31), AirplaneMaterialManager::GetSetupByID(31))
      << "the template's own record, shared";
  EXPECT_NE(AirplaneMaterialManager::GetSetupByID(31), zero);
}

TEST_F(AirplaneMaterialManagerTest, PartnerEditionSwapsRestrictedDecals) {
  e.resources().registerMemory("COLOR_PLANE/PColor_300.tpl.json", R"({"objects": [{"id": 1, "name": "PColor_300",
    "components": [{"type": "PlaneColorSetupGO", "cSetup": {"texAid": 1, "texBid": 2,
      "decals": [8, 9, 10, 13, 15, 17, 19, 21, 24], "colors": [[1, 0, 0, 1]]}}]}]})");
  e.resources().registerMemory("COLOR_PLANE/PColor_301.tpl.json", R"({"objects": [{"id": 1, "name": "PColor_301",
    "components": [{"type": "PlaneColorSetupGO", "cSetup": {"texAid": 3, "decals": [19, 21, 24, 5]}}]}]})");
  // Fetched before the profile changes and held to the end, to show that the later swaps work on a
  // copy.
  const auto normal = AirplaneMaterialManager::GetSetupByID(300);
  ASSERT_TRUE(normal && normal->decals);
  EXPECT_EQ(normal->decals->size(), 9u) << "stored as they are";
  EXPECT_EQ((*normal->decals)[0].id, 8);

  PlatformProfile partner = PlatformProfile::phoneStore();
  partner.quarnel = true;
  Platform::useProfile(partner);
  const struct {
    int preset;
    std::vector<int> want;
  } cases[] = {{300, {1, 11, 6, 2, 14, 18}}, {301, {20, 22, 23, 5, 0, 0}}};
  // Six slots come back. Preset 300 turns 8, 9, 10, 13, 15, 17 into 1, 11, 6, 2, 14, 18 and loses
  // its last three; preset 301 turns 19, 21, 24 into 20, 22, 23, keeps 5 and is filled up with
  // zeros. Only together do the two presets reach all nine swaps.
  for (const auto& c : cases) {
    const auto s = AirplaneMaterialManager::GetSetupByID(c.preset);
    ASSERT_TRUE(s && s->decals) << c.preset;
    std::vector<int> ids;
    for (const Decal& d : *s->decals) ids.push_back(d.id);
    EXPECT_EQ(ids, c.want) << c.preset;
  }
  EXPECT_EQ((*AirplaneMaterialManager::GetSetupByID(300)->decals)[0].id, 1);
  EXPECT_EQ((*normal->decals)[0].id, 8) << "the template's record stays unchanged";
  const auto plain = AirplaneMaterialManager::GetSetupByID(300);
  // The swap concerns the decals only: mask and colours have to be carried into the copy.
  EXPECT_EQ(plain->texBid, 2);
  ASSERT_TRUE(plain->colors);
  EXPECT_EQ(plain->colors->size(), 1u);
}

TEST_F(AirplaneMaterialManagerTest, WithoutAManagerNothingIsPainted) {
  EXPECT_FALSE(AirplaneMaterialManager::Generate(31));
  EXPECT_FALSE(AirplaneMaterialManager::GenerateS(withDecals({1})));
  EXPECT_EQ(e.log().count("No instance of AirplaneMaterialManager"), 2u);
}

TEST_F(AirplaneMaterialManagerTest, TheFirstManagerStaysAndLaterOnesRemoveThemselves) {
  AirplaneMaterialManager& first = addManager("first");
  addManager("second");
  e.step();
  EXPECT_EQ(AirplaneMaterialManager::instance.get(), &first);
  EXPECT_EQ(e.world().find("second"), nullptr);
  EXPECT_NE(e.world().find("first"), nullptr);
}

TEST_F(ChangeMaterialTest, NationAreaColorsFollowTheTable) {
  eng::Random::global().seed(5);
  std::map<int, int> enWinter;
  for (int i = 0; i < 1000; ++i) ++enWinter[ChangeMaterial::GetNationAreaColor(eNation::en, eCondition::winter)];
  ASSERT_EQ(enWinter.size(), 2u);
  // Two equally likely presets over 1000 draws give about 500 each with a standard deviation near
  // 16, so 60 leaves room for chance and still catches a skewed choice.
  EXPECT_NEAR(enWinter[40], 500, 60);
  EXPECT_NEAR(enWinter[41], 500, 60);

  const struct {
    eNation nation;
    eCondition climate;
    std::vector<int> allowed;
  } cases[] = {
      {eNation::jap, eCondition::england, {0}},
      {eNation::jap, eCondition::winter, {0}},
      {eNation::us, eCondition::desert, {0}},
      {eNation::us, eCondition::winter, {10}},
      {eNation::rus, eCondition::europe, {10, 11, 12, 13}},
      {eNation::ger, eCondition::winter, {60, 61, 62}},
      {eNation::num, eCondition::tropical, {30, 31, 32, 33}},
      {static_cast<eNation>(9), eCondition::winter, {40, 41}},
      {static_cast<eNation>(-2), eCondition::england, {30, 31, 32, 33}},
  };
  // The values num, 9 and -2 name no nation with a row of its own and take the en presets: 40 and
  // 41 in winter, 30 to 33 in the tropical and england climates.
  for (const auto& c : cases) {
    std::map<int, int> seen;
    for (int i = 0; i < 200; ++i) ++seen[ChangeMaterial::GetNationAreaColor(c.nation, c.climate)];
    for (const auto& [id, n] : seen)
      EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), id), c.allowed.end())
          << static_cast<int>(c.nation) << " in climate " << static_cast<int>(c.climate) << " gave " << id;
    // Membership above and equal counts here together mean that exactly the allowed set was drawn.
    // With four presets, 200 draws practically cannot miss one.
    EXPECT_EQ(seen.size(), c.allowed.size()) << "every preset of the row comes up";
  }
}

TEST_F(ChangeMaterialTest, GetNationColorUsesTheMissionClimate) {
  MissionGenerator::areaType = eCondition::winter;
  for (int i = 0; i < 50; ++i) {
    // No climate is passed, so only the areaType set above can lead to the winter ids.
    const int ger = ChangeMaterial::GetNationColor(eNation::ger);
    EXPECT_TRUE(ger == 60 || ger == 61 || ger == 62) << ger;
    const int en = ChangeMaterial::GetNationColor(eNation::num);
    EXPECT_TRUE(en == 40 || en == 41) << en;
  }
}

TEST_F(ChangeMaterialTest, StartWearsTheTemplatePresetOrTheNations) {
  addManager();
  MissionGenerator::areaType = eCondition::winter;
  // A ger plane in winter would draw 60 to 62, so wearing 31 shows that a set id beats the nation.
  ChangeMaterial& fixed = addModel(eNation::ger, 31, "fixed");
  ChangeMaterial& byNation = addModel(eNation::rus, -1, "byNation");
  e.step();
  EXPECT_EQ(worn(fixed), AirplaneMaterialManager::Generate(31));
  EXPECT_EQ(worn(fixed, 1), worn(fixed)) << "every airframe renderer";
  ASSERT_TRUE(worn(byNation));
  bool winterPreset = false;
  // The choice is random, so the material is matched against the four rus winter presets. This
  // works because Generate returns the same shared pointer for a preset it has already made.
  for (int id : {20, 21, 22, 23})
    winterPreset = winterPreset || worn(byNation) == AirplaneMaterialManager::Generate(id);
  EXPECT_TRUE(winterPreset) << worn(byNation)->name;
  EXPECT_EQ(byNation.id, -1) << "the random choice is not written back";
}

TEST_F(ChangeMaterialTest, PlanesOnOnePresetShareTheMaterialCustomOnesGetTheirOwn) {
  addManager();
  ChangeMaterial& a = addModel(eNation::en, -1, "a");
  ChangeMaterial& b = addModel(eNation::en, -1, "b");
  ChangeMaterial& c = addModel(eNation::en, -1, "c");
  // Messages act at once: no step has run yet, so painting does not wait for the model's start.
  eng::sendMessage(a.object(), "SetColorID", 31);
  eng::sendMessage(b.object(), "SetColorID", 31);
  auto own = std::make_shared<PlaneColorSetup>(withDecals({2, 0, 3}));
  eng::sendMessage(c.object(), "SetColorSetup", std::any(own));
  ASSERT_TRUE(worn(a));
  EXPECT_EQ(worn(a), worn(b));
  EXPECT_EQ(a.id, 31);
  EXPECT_NE(worn(c), worn(a));
  EXPECT_EQ(worn(c), c.customMaterial());
  EXPECT_EQ(c.id, -1) << "a custom livery leaves the id alone";
}

TEST_F(ChangeMaterialTest, AColorSetupBeforeStartSurvivesIt) {
  addManager();
  ChangeMaterial& c = addModel(eNation::ger, 50);
  // The hangar display sends a raw pointer, the mission spawn a shared pointer: both count.
  PlaneColorSetup own = withDecals({4});
  eng::sendMessage(c.object(), "SetColorSetup", std::any(&own));
  const auto custom = worn(c);
  ASSERT_TRUE(custom);
  // Two frames let start run with id 50 still set, the case in which it could replace the custom
  // livery.
  e.stepFrames(2);
  EXPECT_TRUE(c.initialized);
  EXPECT_EQ(worn(c), custom) << "start must not put preset 50 over it";
  EXPECT_NE(worn(c), AirplaneMaterialManager::Generate(50));
}

TEST_F(ChangeMaterialTest, RepaintsKeepOneCustomTextureAlive) {
  addManager();
  ChangeMaterial& c = addModel(eNation::en, -1);
  // Weak pointers watch the textures without keeping them alive, so the count shows what is still
  // held elsewhere.
  std::vector<std::weak_ptr<eng::Texture>> textures;
  PlaneColorSetup s = withDecals({1, 2, 3});
  for (int i = 0; i < 100; ++i) {
    (*s.colors)[0] = {static_cast<float>(i) / 100.0f, 0, 0, 1};
    // Each repaint has to drop the previous material and with it its render texture; if custom
    // liveries were cached as presets are, 100 textures would stay.
    eng::sendMessage(c.object(), "SetColorSetup", std::any(&s));
    textures.push_back(worn(c)->getTexture("_ColorTex"));
  }
  const auto alive = [&] {
    return std::count_if(textures.begin(), textures.end(), [](const auto& w) { return !w.expired(); });
  };
  EXPECT_EQ(alive(), 1);
  eng::sendMessage(c.object(), "SetColorID", 31);
  EXPECT_EQ(alive(), 0) << "a preset replaces the custom livery";
  EXPECT_FALSE(c.customMaterial());
}

TEST_F(ChangeMaterialTest, AColorSetupWithoutARecordChangesNothing) {
  addManager();
  ChangeMaterial& c = addModel(eNation::en, -1);
  eng::sendMessage(c.object(), "SetColorID", 30);
  const auto before = worn(c);
  // Neither an int nor a livery text is a pointer to a record: the text is refused, not parsed.
  eng::sendMessage(c.object(), "SetColorSetup", 7);
  eng::sendMessage(c.object(), "SetColorSetup", std::any(std::string("2,0,0,0,")));
  EXPECT_EQ(worn(c), before);
  EXPECT_EQ(e.log().countContaining("without a livery record"), 2u);
}

TEST_F(ChangeMaterialTest, MissingManagerLeavesTheModelAsItIs) {
  ChangeMaterial& c = addModel(eNation::en, 31);
  const auto own = std::make_shared<eng::Material>("World/Lit");
  // Only the first renderer gets a material, so the checks cover one that must keep its own and
  // one that must stay bare.
  c.renderers[0]->setSharedMaterial(own);
  eng::sendMessage(c.object(), "SetColorID", 31);
  PlaneColorSetup s = withDecals({1});
  eng::sendMessage(c.object(), "SetColorSetup", std::any(&s));
  e.stepFrames(2);
  EXPECT_EQ(worn(c), own);
  EXPECT_FALSE(worn(c, 1));
  // Only error-level lines count; a milder message about the missing manager is allowed.
  std::string errors;
  for (const eng::LogLine& l : e.log().lines())
    if (l.level == eng::LogLevel::Error) errors += l.text + "\n";
  EXPECT_EQ(errors, "") << "a run without the start-up scene is no fault";
}

// Stored livery texts of saves: each line holds the stored text, the record it reads as, and
// the text written back ("=" when it is the stored text itself).
// Far planes show their coarse model: it wears the same livery as the detailed airframe, so a
// squadron does not turn plain canvas as it flies away.
TEST_F(ChangeMaterialTest, TheCoarseModelWearsTheLiveryOfTheAirframe) {
  addManager();
  // A real plane template is used because the renderer list stored in it decides whether the
  // coarse model is painted.
  const auto t = e.resources().load<eng::Template>("Planes/Af__Airco_DH2");
  ASSERT_TRUE(t);
  eng::SceneObject* plane = e.world().instantiate(*t);
  ASSERT_NE(plane, nullptr);
  auto* c = plane->getComponent<ChangeMaterial>();
  auto* lod = plane->getComponent<L_O_D>();
  ASSERT_TRUE(c && lod && lod->lowRes);
  eng::Renderer* coarse = lod->lowRes->getComponent<eng::Renderer>();
  ASSERT_NE(coarse, nullptr);
  const auto wornBy = [](const eng::Renderer* r) {
    return r && !r->sharedMaterials().empty() ? r->sharedMaterials().front() : nullptr;
  };
  eng::sendMessage(*plane, "SetColorID", 31);
  EXPECT_EQ(wornBy(coarse), AirplaneMaterialManager::Generate(31)) << "a preset";
  auto own = std::make_shared<PlaneColorSetup>(withDecals({2, 0, 3}));
  eng::sendMessage(*plane, "SetColorSetup", std::any(own));
  ASSERT_TRUE(c->customMaterial());
  EXPECT_EQ(wornBy(coarse), c->customMaterial()) << "an owned plane's own livery";
  EXPECT_EQ(wornBy(coarse), worn(*c)) << "the same as the fuselage";
}

// Every plane template with a coarse model lists its renderer among the livery's renderers.
TEST_F(ChangeMaterialTest, EveryPlaneTemplateListsItsCoarseModelForTheLivery) {
  int planes = 0;
  for (const std::string& path : e.resources().allPaths()) {
    if (!path.starts_with("Planes/") || !path.ends_with(".tpl.json")) continue;
    const std::string name = path.substr(0, path.size() - std::string(".tpl.json").size());
    const auto t = e.resources().load<eng::Template>(name);
    ASSERT_TRUE(t) << name;
    const eng::SceneObject* root = t->roots().front();
    const auto* c = root->getComponent<ChangeMaterial>();
    const auto* lod = root->getComponent<L_O_D>();
    if (!c || !lod || !lod->lowRes) continue;  // squadrons: lists of planes, no model
    ++planes;
    const eng::Renderer* coarse = lod->lowRes->getComponent<eng::Renderer>();
    ASSERT_NE(coarse, nullptr) << name;
    bool listed = false;
    // An empty entry gives null here and never equals coarse, which was asserted non-null above.
    for (const eng::Ref<eng::Renderer>& r : c->renderers) listed = listed || r.get() == coarse;
    EXPECT_TRUE(listed) << name << ": its coarse model keeps the plain material";
  }
  // Guards against an empty pass: with no templates found, the loop would check nothing and
  // succeed.
  EXPECT_GT(planes, 50) << "the plane templates were not found";
}

TEST(PlaneColorSetupStored, StoredTextsReadAndWriteBack) {
  std::ifstream in(std::string(AERODROME_FIXTURES_DIR) + "/liveries/stored_liveries.txt");
  ASSERT_TRUE(in) << "stored_liveries.txt";
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string text, record, written;
    // The fields are split by tabs, and the last one runs to the end of the line.
    ASSERT_TRUE(std::getline(fields, text, '\t') && std::getline(fields, record, '\t') && std::getline(fields, written))
        << line;
    PlaneColorSetup s;
    std::string error;
    ASSERT_TRUE(s.LoadFromString(text, &error)) << text << ": " << error;
    // The record as "texAid texBid | decal ids or - | colours or -".
    std::string seen = std::to_string(s.texAid) + " " + std::to_string(s.texBid) + " |";
    // A missing array prints "-" and an empty one prints nothing, so the two cannot be mistaken
    // for each other.
    if (s.decals) {
      for (const Decal& d : *s.decals) seen += " " + std::to_string(d.id);
    } else {
      seen += " -";
    }
    seen += " |";
    if (s.colors) {
      for (const eng::Color& c : *s.colors) seen += " " + PlaneColorSetup::RGBA2Hex(c);
    } else {
      seen += " -";
    }
    EXPECT_EQ(seen, record) << text;
    EXPECT_EQ(s.GetSaveString(), written == "=" ? text : written) << text;
    ++checked;
  }
  // A file with nothing but blank and # lines would skip the checks above and pass, so a minimum
  // number of texts is required.
  EXPECT_GE(checked, 8);
}

}  // namespace
