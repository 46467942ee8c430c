/*
 * Keeps a list of enabled lights, from which sun() picks one, and a single ambient colour shared
 * by all scenes. The list holds raw pointers maintained by onEnable and onDisable, so a light has
 * to be disabled before it is destroyed.
 */
#include "engine/render/light.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/log.hpp"

namespace eng {

ENG_REFLECT(Light) {
  t.field("lightType", &Light::lightType);
  t.field("color", &Light::color);
  t.field("intensity", &Light::intensity);
}

namespace {
std::vector<Light*>& lightList() {
  static std::vector<Light*> list;
  return list;
}
constexpr Color kDefaultAmbient{0.2f, 0.2f, 0.2f, 1.0f};
Color gAmbient = kDefaultAmbient;
}  // namespace

Vec3 Light::direction() const { return transform().forward().normalized(); }

void Light::onEnable() {
  // The search keeps a light that is enabled twice from being listed twice.
  if (std::find(lightList().begin(), lightList().end(), this) == lightList().end()) lightList().push_back(this);
}
void Light::onDisable() { std::erase(lightList(), this); }

Light* Light::sun() {
  Light* best = nullptr;
  // The lowest creation sequence wins whatever the list order, so re-enabling a light does not
  // change the choice: of 7 and 3, 3 is returned.
  for (Light* l : lightList())
    if (l->isActiveAndEnabled() && (!best || l->creationSequence() < best->creationSequence())) best = l;
  return best;
}

Color RenderSettings::ambientLight() { return gAmbient; }
void RenderSettings::setAmbientLight(const Color& c) { gAmbient = c; }
void RenderSettings::reset() { gAmbient = kDefaultAmbient; }

void RenderSettings::apply(const nlohmann::json& settings) {
  // Resetting before the checks keeps the previous scene's ambient from surviving missing or
  // malformed settings.
  reset();
  if (!settings.is_object()) return;
  if (auto it = settings.find("ambientLight"); it != settings.end()) {
    const auto& a = *it;
    if (a.is_array() && (a.size() == 3 || a.size() == 4) &&
        std::all_of(a.begin(), a.end(), [](const nlohmann::json& v) { return v.is_number(); })) {
      gAmbient =
          Color{a[0].get<float>(), a[1].get<float>(), a[2].get<float>(), a.size() == 4 ? a[3].get<float>() : 1.0f};
    } else {
      log::warn("Scene settings: \"ambientLight\" must be [r, g, b]; got {}", a.dump());
    }
  }
}

}  // namespace eng
