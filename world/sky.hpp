// The small components of the sky that hang under a weather preset (world/weather.hpp).
//
//   MoveSky         keeps its object at the viewpoint (the chase camera, or the editor's camera),
//                   so the sky dome, the sun disc and the lens flare under it keep their distance
//                   from the viewer; it runs in the late pass after the camera has moved.
//   SunFlare        marks the sun disc; `SunFlare::t` is its object.
//   SunMoonTexture  shows the sun picture by day and the moon picture in a night mission, and
//                   swaps them on the next frame when the mission's night flag changes.
//   LensFlare2      builds the five-element flare mesh (a 2 x 2 picture atlas) and every frame
//                   tells the flare shader where the sun lies in the view ("_FlareDir") and how
//                   straight the camera looks at it or away from it ("_FlareMul").
//   SetAmbientLight sets a fixed ambient colour when it becomes active.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Material;
class Mesh;
class Transform;
}  // namespace eng

class MoveSky : public eng::Component {
  ENG_COMPONENT(MoveSky, eng::Component)
 public:
  // After the chase camera (100) has placed itself.
  static constexpr int lateExecutionOrder = 200;

  // The viewpoint: the chase camera, or without one the editor's camera; nullptr without both.
  [[nodiscard]] static eng::Transform* Viewpoint();

  void lateUpdate() override;
};

class SunFlare : public eng::Component {
  ENG_COMPONENT(SunFlare, eng::Component)
 public:
  static inline eng::Ref<eng::SceneObject> t;  // the sun disc, set on creation

  void awake() override { t = &object(); }
  static void resetStatics() { t = nullptr; }
};

class SunMoonTexture : public eng::Component {
  ENG_COMPONENT(SunMoonTexture, eng::Component)
 public:
  std::shared_ptr<eng::Material> moonMaterial;  // set on the template
  std::shared_ptr<eng::Material> sunMaterial;   // the renderer's material at start
  bool night = false;                           // the night state last applied

  void start() override;
  void update() override;

 private:
  void show(bool atNight);
};

class LensFlare2 : public eng::Component {
  ENG_COMPONENT(LensFlare2, eng::Component)
 public:
  static constexpr int kElements = 5;
  static constexpr float kDistance = 4;  // metres toward the sun from the flare's parent
  // After the sky has followed the camera.
  static constexpr int lateExecutionOrder = 210;

  const std::array<eng::Vec3, 4> vert{{{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}}};
  const std::array<eng::Vec2, 4> uvs{{{0, 0}, {0, 1}, {1, 1}, {1, 0}}};
  const std::array<int, 6> triangle{0, 1, 2, 0, 2, 3};
  const std::array<eng::Color, kElements> color{
      {{0.3f, 0.27f, 0, 0.1f}, {0.2f, 0, 1, 0.3f}, {0.3f, 0, 0, 0.4f}, {0.3f, 0, 0.5f, 1}, {0, 0, 1, 0.8f}}};
  const std::array<int, kElements> uvIndex{0, 3, 1, 3, 0};  // atlas cell per element
  const std::array<float, kElements> scale{0.6f, 0.4f, 2.5f, 1.0f, 0.4f};

  std::vector<eng::Vec3> vertices;
  std::vector<eng::Color> colors;
  std::vector<eng::Vec2> uv;
  std::vector<std::uint32_t> triangles;
  std::shared_ptr<eng::Mesh> mesh;

  // Fills the arrays and the mesh; a night mission dims the red and green to 0.1 and the blue
  // to 0.3 of the table's colours.
  void BuildMesh(bool nightMission);

  void start() override;
  void lateUpdate() override;
};

class SetAmbientLight : public eng::Component {
  ENG_COMPONENT(SetAmbientLight, eng::Component)
 public:
  eng::Color color{1, 1, 1, 1};

  void onEnable() override;
};
