// Weather: the sky, fog and sun of the mission world, and the loader that picks it.
//
// Every mission is flown under one weather preset, a template "WEATHER/WEATHER_<w>" (the six day
// weathers, <w> the decimal eWeather), "WEATHER/WEATHER_DESERT_<w>" for the desert climate or
// "WEATHER/WEATHER_NIGHT" for every night mission. The preset's root carries a `Weather`; its
// `sunLight` child holds the sun light, and the sky dome, sun disc and lens flare hang under a
// `MoveSky` (world/sky.hpp). The weather writes its colours and fog distances into global shader
// parameters that every world material reads: "_ColorSun", "_ColorSky", "_ColorSkySun",
// "_ColorFog", "_ColorFogSun", "_ColorClouds", "_ColorWater", "_FogStart", "_FogLength",
// "_FogHeight" and "_SunDir".
//
// The preset starts over ten frames counted from its own start: the sky, fog and sun in frame 0,
// the distant clouds in frame 3 and the close clouds in frame 9. The desert fog (`SetDesert`)
// always wins over the preset's frame-0 colours: when it is asked for before that step, the step
// applies it again at its end, so the order in which the mission runtime and the preset start in
// one frame does not matter.
//
// The graphics-quality switch raises `changeQuality` when the player changes quality; the
// weather's per-frame step clears it and sets the fog colours again for the current value of the
// settings flag eCheck::fogOff (with the fog off, both fog colours become one mix of the two).
#pragma once

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "missions/current_mission.hpp"

class Weather : public eng::Component {
  ENG_COMPONENT(Weather, eng::Component)
 public:
  static constexpr int kDistantCloudsFrame = 3;
  static constexpr int kCloseCloudsFrame = 9;
  static constexpr float kSunDistance = 4000;  // metres from the sky's centre to the sun disc
  static constexpr float kFogHeight = 100;
  static constexpr float kEditorFog = 10000;  // fog start, length and height in the editor
  static constexpr float kDesertFogStart = 400;
  // The desert's fog, toward the horizon and toward the sun.
  static constexpr eng::Color kDesertFog{214.0f / 255, 205.0f / 255, 189.0f / 255, 1};
  static constexpr eng::Color kDesertFogSun{244.0f / 255, 230.0f / 255, 206.0f / 255, 1};
  // With the fog off both fog colours become this mix of the horizon and the horizon-sun colour.
  static constexpr float kFogOffHorizonShare = 0.3f;

  // ---- the preset (set on the template) ----
  // The content field is "weatherType": a component's "type" key names its class.
  eWeather weatherType = eWeather::morning;  // descriptive only
  eng::Color colorLight{0, 0, 0, 0};         // the sun light, "_ColorSun" and `sunColor`
  eng::Color colorAmbient{0, 0, 0, 0};
  eng::Color colorSky{0, 0, 0, 0};
  eng::Color colorSkySun{0, 0, 0, 0};      // the sky toward the sun
  eng::Color colorClouds{1, 1, 1, 1};      // its alpha is drawn at random at start
  eng::Color colorHorizon{0, 0, 0, 0};     // "_ColorFog"
  eng::Color colorHorizonSun{0, 0, 0, 0};  // "_ColorFogSun"
  eng::Color colorWater{0, 0, 0, 0};
  float fogStart = 0;                   // metres
  float fogEnd = 0;                     // metres
  eng::Ref<eng::SceneObject> sunLight;  // its orientation is the sun direction
  int closeCloudsNum = 0;
  int distantCloudsNum = 10;  // below 0: no distant clouds at all
  bool updateNow = false;     // one-shot: apply the desert fog on the next frame

  // ---- process-wide state; it keeps the last preset's values until the next one ----
  static inline eng::Ref<Weather> instance;      // the preset created last
  static inline eng::Ref<eng::SceneObject> sun;  // the sun disc (its SunFlare object)
  // Texel step along which tree shadows are stamped into the ground shadow texture.
  static inline eng::Vec2 lightmapSunDir{1, 0};
  static inline int clouds = 0;  // the close clouds the current preset asked for
  static inline eng::Color sunColor{1, 1, 1, 1};
  // Set by the graphics-quality switch; consumed by the weather on its next frame.
  static inline bool changeQuality = false;

  // Applies the desert fog: both fog colours, the fog start, and no close clouds for the current
  // preset. Asked for before the preset's frame 0, it is applied again at the end of that step.
  static void SetDesert();
  // A random float in [a, b].
  static float R(float a, float b);
  // The shadow step for a sun light of local yaw `yawDegrees` (0 to 360): (-1, 0) above 200,
  // (0, -1) above 135, (1, 0) otherwise.
  [[nodiscard]] static eng::Vec2 ShadowStep(float yawDegrees);

  // True once the start step's frame 0 has run.
  [[nodiscard]] bool skyApplied() const { return skyApplied_; }

  void awake() override;
  void start() override;
  void update() override;

  // Back to the program-start state (tests).
  static void resetStatics();

 private:
  eng::Task startUp();
  void applySky();
  bool skyApplied_ = false;
};

// Chooses the weather preset of the current mission record and creates it: on its own creation
// and whenever its object receives "ReloadWeather" (the mission editor after a change).
class WeatherLoader : public eng::Component {
  ENG_COMPONENT(WeatherLoader, eng::Component)
 public:
  // The preset path for a mission record's night flag, climate and weather.
  [[nodiscard]] static std::string PresetPath(bool nightMission, eCondition areaType, eWeather weather);
  // Removes the current preset, if any, and creates the one of the current mission record.
  void ReloadWeather();

  void awake() override { ReloadWeather(); }
};
