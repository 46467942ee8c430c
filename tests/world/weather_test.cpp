// The weather preset and the sky components: which preset a mission record loads, what the
// preset's start step writes into the shader globals over its frames, the desert fog in both
// orders, the fog-off recolouring after a quality change, the flare mesh, the sun and moon
// pictures and the sky following the viewpoint. At the end the mission executable draws the
// balloon mission under six weathers and the sky at the top of each picture is compared.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "core/mui_data.hpp"
#include "editor/editor_camera.hpp"
#include "editor/mission_editor.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "missions/mission_generator.hpp"
#include "world/clouds.hpp"
#include "world/sky.hpp"
#include "world/weather.hpp"

namespace fs = std::filesystem;

namespace {

void resetAll() {
  Weather::resetStatics();
  SunFlare::resetStatics();
  CloudArea::resetStatics();
  MissionEditor::resetStatics();
  EditorCamera::resetStatics();
  MUI_data::resetStatics();
  MissionGenerator::nightMission = false;
  MissionGenerator::areaType = eCondition::england;
  MissionGenerator::weather = eWeather::morning;
}

// A preset as the content holds one: the Weather on the root, the sun light, and the sun disc
// under a sky object. `yaw` turns the sun light; the colours are told apart by their red.
std::string presetJson(const std::string& name, float yaw = 170, int closeClouds = 3, int distantClouds = 10) {
  nlohmann::json w = {{"type", "Weather"},
                      {"colorLight", {0.9, 0.8, 0.7, 1}},
                      {"colorAmbient", {0.3, 0.3, 0.35, 1}},
                      {"colorSky", {0.35, 0.55, 0.9, 1}},
                      {"colorSkySun", {0.7, 0.8, 1, 1}},
                      {"colorClouds", {1, 1, 1, 1}},
                      {"colorHorizon", {0.5, 0.6, 0.7, 1}},
                      {"colorHorizonSun", {0.9, 0.8, 0.6, 1}},
                      {"colorWater", {0.2, 0.3, 0.5, 1}},
                      {"fogStart", 1500},
                      {"fogEnd", 7000},
                      {"sunLight", {{"ref", 2}}},
                      {"closeCloudsNum", closeClouds},
                      {"distantCloudsNum", distantClouds}};
  nlohmann::json objects =
      nlohmann::json::array({{{"id", 1}, {"name", name}, {"components", {w}}},
                             {{"id", 2},
                              {"name", "sunLight"},
                              {"parent", 1},
                              {"rotation", {30, yaw, 0}},
                              {"components", {{{"type", "Light"}}}}},
                             {{"id", 3}, {"name", "Sky"}, {"parent", 1}, {"components", {{{"type", "MoveSky"}}}}},
                             {{"id", 4}, {"name", "Sun"}, {"parent", 3}, {"components", {{{"type", "SunFlare"}}}}}});
  return nlohmann::json{{"objects", objects}}.dump();
}

struct Sky {
  Sky() : e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) { resetAll(); }
  ~Sky() { resetAll(); }

  // Registers a preset under `path` and creates it as the loader would.
  Weather& create(const std::string& path, const std::string& json) {
    e.resources().registerMemory(path + ".tpl.json", json);
    auto tpl = e.resources().load<eng::Template>(path);
    if (!tpl) throw std::runtime_error("no template " + path);
    eng::SceneObject* o = e.world().instantiate(*tpl);
    return *o->getComponent<Weather>();
  }
  Weather& create(float yaw = 170, int closeClouds = 3) {
    return create("WEATHER/WEATHER_TEST", presetJson("WEATHER_TEST", yaw, closeClouds));
  }

  eng::TestEngine e;
};

void expectColor(const eng::Color& got, const eng::Color& want, const char* what) {
  EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
  EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
  EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
}

}  // namespace

TEST(Weather, ThePresetPathFollowsNightClimateAndWeather) {
  struct Case {
    bool night;
    eCondition area;
    eWeather weather;
    const char* path;
  };
  for (const Case c : {Case{false, eCondition::england, eWeather::morning, "WEATHER/WEATHER_0"},
                       Case{false, eCondition::tropical, eWeather::sunSetCloudy, "WEATHER/WEATHER_5"},
                       Case{false, eCondition::winter, eWeather::noon, "WEATHER/WEATHER_2"},
                       Case{false, eCondition::desert, eWeather::noonCloudy, "WEATHER/WEATHER_DESERT_3"},
                       Case{true, eCondition::desert, eWeather::sunSet, "WEATHER/WEATHER_NIGHT"},
                       Case{true, eCondition::europe, eWeather::morning, "WEATHER/WEATHER_NIGHT"}}) {
    EXPECT_EQ(WeatherLoader::PresetPath(c.night, c.area, c.weather), c.path);
  }
}

TEST(Weather, TheLoaderReplacesThePresetAndKeepsTheGlobalsWhenOneIsMissing) {
  Sky s;
  s.e.resources().registerMemory("WEATHER/WEATHER_DESERT_4.tpl.json", presetJson("Desert4"));
  s.e.resources().registerMemory("WEATHER/WEATHER_NIGHT.tpl.json", presetJson("Night"));
  MissionGenerator::areaType = eCondition::desert;
  MissionGenerator::weather = eWeather::sunSet;
  eng::SceneObject* loader = s.e.world().createObject("WeatherLoader");
  loader->addComponent<WeatherLoader>();
  ASSERT_TRUE(Weather::instance.get());
  const eng::Ref<eng::SceneObject> first(&Weather::instance->object());
  EXPECT_EQ(first->name(), "Desert4(Clone)");
  s.e.step();

  MissionGenerator::nightMission = true;
  EXPECT_EQ(eng::sendMessage(*loader, "ReloadWeather", {}, eng::Receiver::Required), 1);
  ASSERT_TRUE(Weather::instance.get());
  EXPECT_EQ(Weather::instance->object().name(), "Night(Clone)");
  s.e.step();
  EXPECT_FALSE(first.get()) << "the old preset is gone";

  // A weather value without a preset (out of range in a record): nothing is made and the last
  // sky stays in the globals.
  MissionGenerator::nightMission = false;
  MissionGenerator::weather = eWeather::num;
  const eng::Color fog = eng::Shader::getGlobalColor("_ColorFog");
  loader->getComponent<WeatherLoader>()->ReloadWeather();
  s.e.step();
  EXPECT_FALSE(Weather::instance.get());
  EXPECT_TRUE(s.e.log().contains("WeatherLoader: no weather preset \"WEATHER/WEATHER_DESERT_6\""));
  EXPECT_EQ(eng::Shader::getGlobalColor("_ColorFog"), fog);
}

TEST(Weather, FrameZeroSetsSkyFogAndSunAndTheCloseCloudsCountAtFrameNine) {
  Sky s;
  Weather& w = s.create(170, 3);
  EXPECT_FALSE(w.skyApplied()) << "nothing before the preset's own start";
  s.e.step();
  ASSERT_TRUE(w.skyApplied());
  expectColor(eng::Shader::getGlobalColor("_ColorSun"), {0.9f, 0.8f, 0.7f}, "_ColorSun");
  expectColor(eng::Shader::getGlobalColor("_ColorSky"), {0.35f, 0.55f, 0.9f}, "_ColorSky");
  expectColor(eng::Shader::getGlobalColor("_ColorSkySun"), {0.7f, 0.8f, 1}, "_ColorSkySun");
  expectColor(eng::Shader::getGlobalColor("_ColorFog"), {0.5f, 0.6f, 0.7f}, "_ColorFog");
  expectColor(eng::Shader::getGlobalColor("_ColorFogSun"), {0.9f, 0.8f, 0.6f}, "_ColorFogSun");
  expectColor(eng::Shader::getGlobalColor("_ColorWater"), {0.2f, 0.3f, 0.5f}, "_ColorWater");
  const float cloudAlpha = eng::Shader::getGlobalColor("_ColorClouds").a;
  EXPECT_GE(cloudAlpha, 0.3f);
  EXPECT_LE(cloudAlpha, 1.0f);
  EXPECT_FLOAT_EQ(eng::Shader::getGlobalFloat("_FogStart"), 1500);
  EXPECT_FLOAT_EQ(eng::Shader::getGlobalFloat("_FogLength"), 5500);
  EXPECT_FLOAT_EQ(eng::Shader::getGlobalFloat("_FogHeight"), 100);
  expectColor(eng::RenderSettings::ambientLight(), {0.3f, 0.3f, 0.35f}, "ambient");
  expectColor(Weather::sunColor, {0.9f, 0.8f, 0.7f}, "sunColor");
  expectColor(w.sunLight->getComponent<eng::Light>()->color, {0.9f, 0.8f, 0.7f}, "the light");

  // The sun direction is the light's forward; the disc stands 4000 m against it, turned like it.
  const eng::Transform& light = w.sunLight->transform();
  const eng::Vec3 f = light.forward();
  const eng::Vec4 dir = eng::Shader::getGlobalVector("_SunDir");
  EXPECT_NEAR(dir.x, f.x, 1e-5f);
  EXPECT_NEAR(dir.y, f.y, 1e-5f);
  EXPECT_NEAR(dir.z, f.z, 1e-5f);
  EXPECT_EQ(dir.w, 0.0f);
  EXPECT_LT(f.y, -0.4f) << "a pitch of 30 shines downward";
  ASSERT_TRUE(Weather::sun.get());
  EXPECT_EQ(Weather::sun.get(), SunFlare::t.get());
  EXPECT_EQ(CloudArea::sun.get(), Weather::sun.get());
  const eng::Transform& disc = Weather::sun->transform();
  const eng::Vec3 offset = disc.position() - disc.parent()->position();
  EXPECT_NEAR(offset.x, -f.x * 4000, 0.05f);
  EXPECT_NEAR(offset.y, -f.y * 4000, 0.05f);
  EXPECT_NEAR(offset.z, -f.z * 4000, 0.05f);
  EXPECT_NEAR(dot(disc.forward(), f), 1.0f, 1e-5f);

  // The close-cloud count is reported from frame 9 of the preset on, as the preset asked.
  s.e.stepFrames(8);  // frames 1 to 8
  EXPECT_EQ(Weather::clouds, 0);
  s.e.step();
  EXPECT_EQ(Weather::clouds, 3) << "the preset's number, not the five clouds built for it";
}

TEST(Weather, TheSunYawChoosesTheShadowStep) {
  struct Case {
    float yaw;
    eng::Vec2 step;
  };
  for (const Case c : {Case{201, {-1, 0}}, Case{359, {-1, 0}}, Case{200, {0, -1}}, Case{136, {0, -1}},
                       Case{135, {1, 0}}, Case{10, {1, 0}}, Case{0, {1, 0}}}) {
    const eng::Vec2 got = Weather::ShadowStep(c.yaw);
    EXPECT_EQ(got.x, c.step.x) << c.yaw;
    EXPECT_EQ(got.y, c.step.y) << c.yaw;
  }
  // Through a preset: the local yaw of the sun light as the template sets it.
  for (const Case c : {Case{250, {-1, 0}}, Case{170, {0, -1}}, Case{80, {1, 0}}}) {
    Sky s;
    s.create(c.yaw);
    s.e.step();
    EXPECT_NEAR(Weather::lightmapSunDir.x, c.step.x, 1e-6f) << c.yaw;
    EXPECT_NEAR(Weather::lightmapSunDir.y, c.step.y, 1e-6f) << c.yaw;
  }
}

TEST(Weather, InTheEditorTheFogStaysFarAndAQualityChangeLeavesItsLength) {
  Sky s;
  s.e.world().createObject("Editor")->addComponent<MissionEditor>();
  ASSERT_TRUE(MissionEditor::instance.get());
  s.create();
  s.e.step();
  for (const char* name : {"_FogStart", "_FogLength", "_FogHeight"})
    EXPECT_FLOAT_EQ(eng::Shader::getGlobalFloat(name), 10000) << name;
  Weather::changeQuality = true;
  s.e.step();
  EXPECT_FALSE(Weather::changeQuality) << "consumed";
  EXPECT_FLOAT_EQ(eng::Shader::getGlobalFloat("_FogLength"), 10000);
}

TEST(Weather, AQualityChangeRecoloursTheFogForTheFogOffSetting) {
  Sky s;
  s.create();
  s.e.step();
  eng::Shader::setGlobalFloat("_FogLength", 1);  // so the re-application shows

  MUI_data::Set(eCheck::fogOff, true);
  s.e.step();
  expectColor(eng::Shader::getGlobalColor("_ColorFog"), {0.5f, 0.6f, 0.7f}, "no change without the flag");
  Weather::changeQuality = true;
  s.e.step();
  EXPECT_FALSE(Weather::changeQuality);
  // 0.3 of the horizon (0.5, 0.6, 0.7) and 0.7 of the horizon toward the sun (0.9, 0.8, 0.6).
  const eng::Color mix{0.78f, 0.74f, 0.63f};
  expectColor(eng::Shader::getGlobalColor("_ColorFog"), mix, "_ColorFog");
  expectColor(eng::Shader::getGlobalColor("_ColorFogSun"), mix, "_ColorFogSun");
  EXPECT_FLOAT_EQ(eng::Shader::getGlobalFloat("_FogLength"), 5500);

  MUI_data::Set(eCheck::fogOff, false);
  Weather::changeQuality = true;
  s.e.step();
  expectColor(eng::Shader::getGlobalColor("_ColorFog"), {0.5f, 0.6f, 0.7f}, "_ColorFog back");
  expectColor(eng::Shader::getGlobalColor("_ColorFogSun"), {0.9f, 0.8f, 0.6f}, "_ColorFogSun back");
}

// The desert fog wins whether it is asked for before the preset's first frame (the location is
// placed in the frame the preset starts) or after it, and the close clouds stay away.
TEST(Weather, TheDesertFogWinsInBothOrders) {
  for (const bool desertFirst : {true, false}) {
    SCOPED_TRACE(desertFirst ? "desert before frame 0" : "desert after frame 0");
    Sky s;
    Weather& w = s.create(170, 3);
    if (desertFirst) Weather::SetDesert();
    s.e.step();
    if (!desertFirst) Weather::SetDesert();
    expectColor(eng::Shader::getGlobalColor("_ColorFog"), {214.0f / 255, 205.0f / 255, 189.0f / 255}, "_ColorFog");
    expectColor(eng::Shader::getGlobalColor("_ColorFogSun"), {244.0f / 255, 230.0f / 255, 206.0f / 255},
                "_ColorFogSun");
    EXPECT_FLOAT_EQ(eng::Shader::getGlobalFloat("_FogStart"), 400);
    EXPECT_FLOAT_EQ(eng::Shader::getGlobalFloat("_FogLength"), 5500) << "the length is the preset's";
    s.e.stepFrames(9);
    EXPECT_EQ(w.closeCloudsNum, 0);
    EXPECT_EQ(Weather::clouds, 0);
    expectColor(eng::Shader::getGlobalColor("_ColorFog"), {214.0f / 255, 205.0f / 255, 189.0f / 255}, "later");
  }
  // Without a preset the fog still changes.
  Sky s;
  Weather::SetDesert();
  EXPECT_FLOAT_EQ(eng::Shader::getGlobalFloat("_FogStart"), 400);
}

TEST(Weather, TheFlareMeshHasFiveAtlasQuadsAndDimsAtNight) {
  Sky s;
  LensFlare2* flare = s.e.world().createObject("Flare")->addComponent<LensFlare2>();
  flare->BuildMesh(false);
  ASSERT_EQ(flare->vertices.size(), 20u);
  ASSERT_EQ(flare->triangles.size(), 30u);
  ASSERT_TRUE(flare->mesh);
  EXPECT_EQ(flare->mesh->vertexCount(), 20);
  EXPECT_EQ(flare->mesh->indices().size(), 30u);
  struct Vertex {
    int i;
    eng::Vec3 pos;
    eng::Vec2 uv;
  };
  // Element 0 cell 0, element 1 cell 3 (top right), element 2 cell 1 (bottom right), scale 2.5.
  for (const Vertex v : {Vertex{0, {-0.3f, -0.3f, 0}, {0, 0}}, Vertex{2, {0.3f, 0.3f, 0}, {0.5f, 0.5f}},
                         Vertex{4, {-0.2f, -0.2f, 0}, {0.5f, 0.5f}}, Vertex{6, {0.2f, 0.2f, 0}, {1, 1}},
                         Vertex{9, {-1.25f, 1.25f, 0}, {0.5f, 0.5f}}, Vertex{11, {1.25f, -1.25f, 0}, {1, 0}}}) {
    const auto at = static_cast<std::size_t>(v.i);
    EXPECT_NEAR(flare->vertices[at].x, v.pos.x, 1e-6f) << v.i;
    EXPECT_NEAR(flare->vertices[at].y, v.pos.y, 1e-6f) << v.i;
    EXPECT_NEAR(flare->uv[at].x, v.uv.x, 1e-6f) << v.i;
    EXPECT_NEAR(flare->uv[at].y, v.uv.y, 1e-6f) << v.i;
  }
  const std::uint32_t lastQuad[6] = {16, 17, 18, 16, 18, 19};
  for (int j = 0; j < 6; ++j) EXPECT_EQ(flare->triangles[static_cast<std::size_t>(24 + j)], lastQuad[j]);
  expectColor(flare->colors[4], {0.2f, 0, 1}, "day");

  flare->BuildMesh(true);
  expectColor(flare->colors[4], {0.02f, 0, 0.3f}, "night: red and green a tenth, blue three tenths");
  EXPECT_FLOAT_EQ(flare->colors[4].a, 0.3f) << "alpha unchanged";
  expectColor(flare->colors[19], {0, 0, 0.3f}, "night, last element");

  // On start the mesh goes to the mesh filter; without one the error is logged.
  s.e.step();
  EXPECT_TRUE(s.e.log().contains("MeshFilter not found!"));
  eng::SceneObject* withFilter = s.e.world().createObject("Flare2");
  auto* filter = withFilter->addComponent<eng::MeshFilter>();
  auto* second = withFilter->addComponent<LensFlare2>();
  s.e.step();
  EXPECT_EQ(filter->mesh, second->mesh);
  ASSERT_TRUE(filter->mesh);
  EXPECT_EQ(filter->mesh->vertexCount(), 20);
}

TEST(Weather, TheDiscSwapsSunAndMoonWhenTheNightFlagChanges) {
  for (const bool nightAtStart : {false, true}) {
    SCOPED_TRACE(nightAtStart ? "night at start" : "day at start");
    Sky s;
    MissionGenerator::nightMission = nightAtStart;
    auto sunMat = std::make_shared<eng::Material>("World/SkySun");
    auto moonMat = std::make_shared<eng::Material>("World/SkySun");
    eng::SceneObject* disc = s.e.world().createObject("Sun");
    disc->addComponent<eng::MeshFilter>();
    auto* r = disc->addComponent<eng::MeshRenderer>();
    r->setSharedMaterial(sunMat);
    auto* smt = disc->addComponent<SunMoonTexture>();
    smt->moonMaterial = moonMat;
    s.e.step();
    EXPECT_EQ(smt->sunMaterial, sunMat);
    EXPECT_EQ(smt->night, nightAtStart);
    EXPECT_EQ(r->sharedMaterial(), nightAtStart ? moonMat : sunMat);

    MissionGenerator::nightMission = !nightAtStart;
    s.e.step();
    EXPECT_EQ(r->sharedMaterial(), nightAtStart ? sunMat : moonMat);
    MissionGenerator::nightMission = nightAtStart;
    s.e.step();
    EXPECT_EQ(r->sharedMaterial(), nightAtStart ? moonMat : sunMat);
  }
}

TEST(Weather, TheSkyFollowsTheViewpointAndStaysWithoutOne) {
  Sky s;
  eng::SceneObject* sky = s.e.world().createObject("Sky");
  sky->transform().setPosition({5, 6, 7});
  sky->transform().setEulerAngles({0, 30, 0});
  sky->addComponent<MoveSky>();
  s.e.step();
  EXPECT_EQ(sky->transform().position(), (eng::Vec3{5, 6, 7})) << "no viewpoint: left where it is";

  eng::SceneObject* camera = s.e.world().createObject("EditorCamera");
  camera->addComponent<EditorCamera>();
  camera->transform().setPosition({100, 800, -300});
  camera->transform().setEulerAngles({20, 90, 0});
  s.e.step();
  const eng::Vec3 p = sky->transform().position();
  EXPECT_NEAR(p.x, 100, 1e-3f);
  EXPECT_NEAR(p.y, 800, 1e-3f);
  EXPECT_NEAR(p.z, -300, 1e-3f);
  EXPECT_NEAR(sky->transform().eulerAngles().y, 30, 1e-3f) << "the rotation is untouched";
}

TEST(Weather, SetAmbientLightSetsItsColourWhenItBecomesActive) {
  Sky s;
  eng::SceneObject* o = s.e.world().createObject("Ambient");
  o->setActive(false);
  auto* a = o->addComponent<SetAmbientLight>();
  a->color = {0.1f, 0.2f, 0.3f, 1};
  eng::RenderSettings::setAmbientLight({0.5f, 0.5f, 0.5f, 1});
  o->setActive(true);
  expectColor(eng::RenderSettings::ambientLight(), {0.1f, 0.2f, 0.3f}, "ambient");
}

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The balloon mission flown for 62 frames under one weather, with a screenshot of frame 60; the
// sky colour at the top centre of the picture, averaged over a small patch.
eng::Color skyAtTop(const std::string& tag, int weather, int areaType, bool night) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path dir = bin / "artifacts" / "weather";
  fs::create_directories(dir);
  nlohmann::json record =
      nlohmann::json::parse(readText(fs::path(AERODROME_FIXTURES_DIR) / "missions" / "balloon.mission.json"));
  record["weather"] = weather;
  record["areaType"] = areaType;
  record["nightMission"] = night;
  // The copy lives in a folder of its own; the fixtures' location template is found through
  // --content.
  const fs::path recordFile = dir / (tag + ".mission.json");
  std::ofstream(recordFile) << record.dump();
  const fs::path png = dir / (tag + ".png");
  const fs::path log = dir / (tag + ".log");
  fs::remove(png);
  const std::string cmd = std::string(AERODROME_GL_RUN_ENV) + " AERODROME_DATA_DIR='" +
                          (bin / ("test_data_weather_" + tag)).string() +
                          "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 180 '" + (bin / "aerodrome").string() +
                          "' --offscreen --fixed-step --content '" + std::string(AERODROME_FIXTURES_DIR) +
                          "/missions' --mission-record '" + recordFile.string() + "' --screenshot '" + png.string() +
                          "' --screenshot-frame 60 --frames 62 > '" + log.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  EXPECT_EQ(rc, 0) << readText(log);
  const std::string text = readText(log);
  EXPECT_EQ(text.find("error: "), std::string::npos) << text;
  const std::string bytes = readText(png);
  eng::Texture2D shot(1, 1);
  if (!shot.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))) {
    ADD_FAILURE() << "no picture for " << tag << "\n" << text;
    return {};
  }
  // Above the message panel at the top: origin bottom-left.
  eng::Color sum{0, 0, 0, 0};
  const int cx = shot.width() / 2, top = shot.height() - 24;
  for (int dy = 0; dy < 8; ++dy)
    for (int dx = -8; dx < 8; ++dx) sum += shot.getPixel(cx + dx, top - dy);
  return sum * (1.0f / 128);
}

float brightness(const eng::Color& c) { return (c.r + c.g + c.b) / 3; }

}  // namespace

// The presets as drawn: the top of a noon sky is blue, a sunset sky orange, the desert's warmer
// than noon, a night sky dark; morning and a cloudy preset draw a sky that is neither.
TEST(Weather, TheSkyOfEachPresetAsDrawn) {
  const eng::Color noon = skyAtTop("noon", 2, 1, false);
  const eng::Color morning = skyAtTop("morning", 0, 1, false);
  const eng::Color sunset = skyAtTop("sunset", 4, 1, false);
  const eng::Color cloudy = skyAtTop("noon_cloudy", 3, 1, false);
  const eng::Color desert = skyAtTop("desert_noon", 2, 4, false);
  const eng::Color night = skyAtTop("night", 2, 1, true);
  EXPECT_GT(noon.b, noon.r + 0.2f) << noon.r << " " << noon.g << " " << noon.b;
  EXPECT_GT(sunset.r, sunset.b + 0.1f) << sunset.r << " " << sunset.g << " " << sunset.b;
  EXPECT_GT(desert.r / desert.b, noon.r / noon.b + 0.1f) << desert.r << " " << desert.b;
  EXPECT_LT(brightness(night), brightness(noon) / 3) << night.r << " " << night.g << " " << night.b;
  // Cloudy skies are greyer: less difference between blue and red than the clear noon.
  EXPECT_LT(cloudy.b - cloudy.r, noon.b - noon.r) << cloudy.r << " " << cloudy.b;
  EXPECT_GT(brightness(morning), brightness(night) * 2) << "morning is day";
  EXPECT_GT(morning.b, morning.r) << "a morning sky above the warm horizon is still blue";
}
