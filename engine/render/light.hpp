// Lighting: the scene's directional light (the sun) and its ambient colour.
//
// The lit shaders use one directional light plus the ambient colour. The light shines along
// its object's forward axis. The global shader parameters "_ColorSun" and "_SunDir" override
// the light when set (the game drives them from its sky settings).
#pragma once

#include <nlohmann/json.hpp>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {

enum class LightType { Directional };

class Light : public Component {
  ENG_COMPONENT(Light, Component)
 public:
  LightType lightType = LightType::Directional;  // the only kind drawn
  Color color = Color::white();
  float intensity = 1.0f;  // multiplies color; >= 0

  // The direction the light travels (the object's forward), unit length.
  [[nodiscard]] Vec3 direction() const;

  // The light the frame uses: the first enabled Light on an active object, or nullptr.
  [[nodiscard]] static Light* sun();

  void onEnable() override;
  void onDisable() override;
};

// Scene-wide render settings. A scene file's "settings" object sets them when the scene loads:
// {"settings": {"ambientLight": [r, g, b]}}; a scene without them gets the defaults.
class RenderSettings {
 public:
  [[nodiscard]] static Color ambientLight();
  static void setAmbientLight(const Color& c);
  // Defaults: ambient (0.2, 0.2, 0.2).
  static void reset();
  // Resets, then applies the known keys of a scene's settings object (others are ignored).
  static void apply(const nlohmann::json& settings);
};

}  // namespace eng

ENG_ENUM_NAMES(eng::LightType, {"Directional", 0});
