/*
 * Pushes one weather preset's colours, fog and sun into global shader parameters and static
 * fields, then creates its clouds over later frames. A loader builds the preset path from the
 * mission record and replaces the current preset with that template. The new component registers
 * itself as the instance on awake, and its start task then runs the sky step before either cloud
 * step. After that, the per-frame update only reacts to two flags, one for desert fog and one for
 * a quality change.
 */
#include "world/weather.hpp"

#include <string>

#include "core/mui_data.hpp"
#include "editor/mission_editor.hpp"
#include "engine/core/log.hpp"
#include "engine/math/random.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "missions/mission_generator.hpp"
#include "world/clouds.hpp"
#include "world/sky.hpp"

// Since updateNow is a content field too, a preset can request desert fog for itself: the flag is
// then consumed at the end of the sky step.
ENG_REFLECT(Weather) {
  t.field("weatherType", &Weather::weatherType);
  t.field("colorLight", &Weather::colorLight);
  t.field("colorAmbient", &Weather::colorAmbient);
  t.field("colorSky", &Weather::colorSky);
  t.field("colorSkySun", &Weather::colorSkySun);
  t.field("colorClouds", &Weather::colorClouds);
  t.field("colorHorizon", &Weather::colorHorizon);
  t.field("colorHorizonSun", &Weather::colorHorizonSun);
  t.field("colorWater", &Weather::colorWater);
  t.field("fogStart", &Weather::fogStart);
  t.field("fogEnd", &Weather::fogEnd);
  t.field("sunLight", &Weather::sunLight);
  t.field("closeCloudsNum", &Weather::closeCloudsNum);
  t.field("distantCloudsNum", &Weather::distantCloudsNum);
  t.field("updateNow", &Weather::updateNow);
}

ENG_REFLECT(WeatherLoader) { t.message("ReloadWeather", &WeatherLoader::ReloadWeather); }

namespace {

bool inEditor() { return MissionEditor::instance.get() != nullptr; }

}  // namespace

void Weather::awake() { instance = this; }

void Weather::start() { startTask(startUp(), "WeatherStart"); }

eng::Task Weather::startUp() {
  applySky();
  co_await eng::TaskFrame{kDistantCloudsFrame};
  if (distantCloudsNum >= 0) DistantClouds::Create(distantCloudsNum);
  co_await eng::TaskFrame{kCloseCloudsFrame};
  // The count is read here, not at start, so a SetDesert call in any earlier frame still brings it
  // down to 0.
  CloudArea::Create(closeCloudsNum);
  clouds = closeCloudsNum;
}

void Weather::applySky() {
  // Replaces the preset's own cloud alpha, so it has to come before _ColorClouds is uploaded
  // below.
  colorClouds.a = R(0.3f, 1.0f);
  eng::Shader::setGlobalColor("_ColorSun", colorLight);
  eng::Shader::setGlobalColor("_ColorSky", colorSky);
  eng::Shader::setGlobalColor("_ColorSkySun", colorSkySun);
  eng::Shader::setGlobalColor("_ColorFog", colorHorizon);
  eng::Shader::setGlobalColor("_ColorFogSun", colorHorizonSun);
  eng::Shader::setGlobalColor("_ColorClouds", colorClouds);
  eng::Shader::setGlobalColor("_ColorWater", colorWater);
  // The editor looks at the whole location from afar: its fog never starts within 10 km.
  if (inEditor()) {
    eng::Shader::setGlobalFloat("_FogStart", kEditorFog);
    eng::Shader::setGlobalFloat("_FogLength", kEditorFog);
    eng::Shader::setGlobalFloat("_FogHeight", kEditorFog);
  } else {
    eng::Shader::setGlobalFloat("_FogStart", fogStart);
    // The shader takes a length, not an end distance: fogStart 200 and fogEnd 1500 give 1300.
    eng::Shader::setGlobalFloat("_FogLength", fogEnd - fogStart);
    eng::Shader::setGlobalFloat("_FogHeight", kFogHeight);
  }

  eng::SceneObject* light = sunLight.get();
  if (light) {
    const eng::Vec3 f = light->transform().forward();
    eng::Shader::setGlobalVector("_SunDir", {f.x, f.y, f.z, 0});
    if (auto* l = light->getComponent<eng::Light>())
      l->color = colorLight;
    else
      eng::log::warnOnce("Weather.light", "Weather: the sun light \"{}\" has no Light", light->name());
    lightmapSunDir = ShadowStep(light->transform().localEulerAngles().y);
  } else {
    // Without a light, lightmapSunDir keeps its previous value and the disc below keeps its own
    // rotation.
    eng::log::warnOnce("Weather.sunLight", "Weather: \"{}\" has no sun light", name());
  }
  eng::RenderSettings::setAmbientLight(colorAmbient);

  sun = SunFlare::t;
  if (eng::SceneObject* disc = sun.get()) {
    eng::Transform& d = disc->transform();
    // Zeroing the position first makes the later subtraction start from the centre. The rotation
    // must be set before forward() is read: a forward of (0, -1, 0) puts the disc at (0, 4000, 0),
    // opposite to where the light points.
    d.setLocalPosition({});
    if (light) d.setRotation(light->transform().rotation());
    d.setLocalPosition(d.localPosition() - d.forward() * kSunDistance);
  }
  sunColor = colorLight;
  CloudArea::sun = sun;
  // Must be set before the SetDesert call below, which would otherwise raise updateNow again.
  skyApplied_ = true;

  // The desert fog asked for before this step still wins over the colours set above.
  if (updateNow) {
    updateNow = false;
    SetDesert();
  }
}

void Weather::update() {
  if (updateNow) {
    // Cleared before the call because SetDesert may raise the flag again while the sky step is
    // pending; clearing it afterwards would lose that request.
    updateNow = false;
    SetDesert();
  }
  if (changeQuality) {
    changeQuality = false;
    if (MUI_data::Get(eCheck::fogOff)) {
      // With a horizon red of 1.0 and a horizon-sun red of 0.5, the mix is 0.3 + 0.35 = 0.65.
      const eng::Color mix = colorHorizon * kFogOffHorizonShare + colorHorizonSun * (1 - kFogOffHorizonShare);
      eng::Shader::setGlobalColor("_ColorFog", mix);
      eng::Shader::setGlobalColor("_ColorFogSun", mix);
    } else {
      eng::Shader::setGlobalColor("_ColorFogSun", colorHorizonSun);
      eng::Shader::setGlobalColor("_ColorFog", colorHorizon);
    }
    // The editor keeps the fog length set by applySky.
    if (!inEditor()) eng::Shader::setGlobalFloat("_FogLength", fogEnd - fogStart);
  }
}

// The shader values are global, so they change even when no preset exists; only the cloud count
// and the repeat request need an instance.
void Weather::SetDesert() {
  eng::Shader::setGlobalColor("_ColorFog", kDesertFog);
  eng::Shader::setGlobalColor("_ColorFogSun", kDesertFogSun);
  eng::Shader::setGlobalFloat("_FogStart", kDesertFogStart);
  if (Weather* w = instance.get()) {
    w->closeCloudsNum = 0;
    // The preset's frame 0 has yet to set its own fog: it applies the desert fog once more after.
    if (!w->skyApplied_) w->updateNow = true;
  }
}

float Weather::R(float a, float b) { return eng::Random::global().uniform(a, b); }

// Both comparisons are strict and the larger bound is tested first: 210 gives (-1, 0), 200 gives
// (0, -1) and 135 gives (1, 0).
eng::Vec2 Weather::ShadowStep(float yawDegrees) {
  if (yawDegrees > 200) return {-1, 0};
  if (yawDegrees > 135) return {0, -1};
  return {1, 0};
}

// Resets only the static fields; global shader parameters keep what was last written.
void Weather::resetStatics() {
  instance = nullptr;
  sun = nullptr;
  lightmapSunDir = {1, 0};
  clouds = 0;
  sunColor = eng::Color::white();
  changeQuality = false;
}

// Night is tested first, so it overrides both climate and weather. By day, a weather value of 2
// gives WEATHER/WEATHER_DESERT_2 in the desert and WEATHER/WEATHER_2 elsewhere.
std::string WeatherLoader::PresetPath(bool nightMission, eCondition areaType, eWeather weather) {
  if (nightMission) return "WEATHER/WEATHER_NIGHT";
  const std::string w = std::to_string(static_cast<int>(weather));
  return areaType == eCondition::desert ? "WEATHER/WEATHER_DESERT_" + w : "WEATHER/WEATHER_" + w;
}

void WeatherLoader::ReloadWeather() {
  // The old preset is destroyed before the new path is checked, so a missing template logs an
  // error and leaves no replacement.
  if (Weather* old = Weather::instance.get()) eng::destroy(&old->object());
  const std::string path =
      PresetPath(MissionGenerator::nightMission, MissionGenerator::areaType, MissionGenerator::weather);
  eng::Resources& res = eng::Resources::current();
  const auto tpl = res.exists<eng::Template>(path) ? res.load<eng::Template>(path) : nullptr;
  if (!tpl) {
    eng::log::error("WeatherLoader: no weather preset \"{}\"", path);
    return;
  }
  eng::World::current().instantiate(*tpl);
}
