// Target icons and the off-screen arrow.
//
// During a mission every target with a radar type (Hull::radarType) carries an icon: a flat quad
// child of the target that faces the camera, keeps one apparent size at any distance, is tinted
// by party and objective (Radar::c), shows the target's remaining hit points as a fill while it
// is near, and goes with the target. The icon template "RadarSymbol" holds the renderer, the mesh
// holder and a material with the colour "_Color" over a four-column atlas (triangle, diamond,
// round, II); the shared quad is made in code.
//
// In the late pass every icon of a target that is not a friend reports to RadarArrows: one
// outside the central view offers itself as the nearest off-screen target, one inside it
// suppresses the arrow. The arrow runs after every icon (its late order is higher), resets its
// shared state in the next ordinary pass, and in between points from the screen centre toward
// the nearest reported target.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "flight/hull.hpp"

namespace eng {
class Mesh;
class Renderer;
class Transform;
}  // namespace eng
class PlaneBody;

// The scene's radar switch and the icon factory.
class Radar : public eng::Component {
  ENG_COMPONENT(Radar, eng::Component)
 public:
  static constexpr const char* kTemplate = "RadarSymbol";
  // Entries of the colour table: the player's own planes, and the first objective entry.
  static constexpr int kPlayerColor = 0;
  static constexpr int kObjectiveOffset = 4;

  // Icons in this scene: when the component starts, radarOff := !on.
  bool on = true;

  // With it set no icon is created.
  static inline bool radarOff = false;
  // Icon colours by party + 4 when the target is an objective (entry 0: the player's own
  // planes). Alpha is 0 everywhere but entry 4; icons use it for their health fill.
  static constexpr std::array<eng::Color, 8> c = {
      eng::Color{0.2f, 0.4f, 1.0f, 0.0f}, eng::Color{0.1f, 0.6f, 0.1f, 0.0f}, eng::Color{0.6f, 0.15f, 0.15f, 0.0f},
      eng::Color{0.1f, 0.1f, 0.1f, 0.0f}, eng::Color{1.0f, 1.0f, 1.0f, 1.0f}, eng::Color{0.2f, 0.6f, 1.0f, 0.0f},
      eng::Color{1.0f, 0.6f, 0.0f, 0.0f}, eng::Color{0.1f, 0.1f, 0.1f, 0.0f}};
  // The table entry of a target: 0 for the player's own planes, else party + 4 × objective.
  // A party outside the table reads entry 2 (enemy).
  [[nodiscard]] static int ColorIndex(eParty party, bool isObjective, bool playersPlane);

  // Gives the target at t an icon of that type, tinted by its party and objective: nothing for
  // a neutral target, for type none, without t, or while radarOff is set. The icon is made from
  // the template as a child of t at t's position, unturned.
  static void Add(eng::Transform* t, eParty party, eRadarType type, bool isObjective);
  // Back to the program-start state (tests).
  static void resetStatics();

  void start() override;
};

// One target's icon, a child of the target.
class RadarSymbol : public eng::Component {
  ENG_COMPONENT(RadarSymbol, eng::Component)
 public:
  // After the chase camera (100) and the aim frame (200): icons read where the camera is now.
  static constexpr int lateExecutionOrder = 300;
  // Columns of the atlas, and the round column the far symbol uses.
  static constexpr float kColumnWidth = 0.25f;
  static constexpr int kFarColumn = 2;
  // A target without a plane beyond this shows the small round symbol, m, at this size.
  static constexpr float kFarDistance = 1100;
  static constexpr float kFarScale = 0.6f;
  // Cosine of the central cone: an enemy inside it suppresses the arrow.
  static constexpr float kCentralCone = 0.85f;
  // Aim help: a plane nearer than this and within this cone turns slower.
  static constexpr float kSlowTurnDistance = 590;
  static constexpr float kSlowTurnCone = 0.9f;
  static constexpr float kSlowTurn = 0.6f;
  // The health fill shows nearer than this, refreshed every kHealthFrames frames.
  static constexpr float kHealthDistance = 650;
  static constexpr int kHealthFrames = 3;
  static constexpr float kMinHealthAlpha = 0.1f;

  eng::Ref<Hull> hull;        // the target's hull (found by "SetType")
  eng::Ref<PlaneBody> plane;  // the target's plane, or none (found on start)
  eng::Color color{};         // the tint; alpha is the health fill
  // Atlas column, eRadarType - 1 (named so because a component's type() names its class).
  int symbolType = 0;
  bool far = false;           // the far symbol is shown
  eng::Vec2 limit{50, 5000};  // nearest and farthest distance at which the icon shows, m
  float iconScale = 0.07f;    // size per metre of distance at a 60 degree field of view
  int close = 0;              // frame counter of the health display
  eng::Ref<eng::Renderer> r;  // the icon's renderer

  // The quad every icon draws (pivot at the bottom centre), made while any icon lives.
  [[nodiscard]] static std::shared_ptr<eng::Mesh> SharedQuad();

  // Stores the tint with alpha 0 (no health shown yet) and writes it to "_Color".
  void SetColor(eng::Color col);
  // Selects the atlas column of the type and finds the target's hull.
  void SetType(eRadarType t);
  // Accepted for the spawners' sake; an icon's colour already tells an objective.
  void SetObjective(bool /*objective*/) {}

  void awake() override;
  void start() override;
  void lateUpdate() override;

 private:
  void writeColor();
  void setColumn(int column);
  void showRenderer(bool on);
  void remove();
  std::shared_ptr<eng::Mesh> quad_;  // keeps the shared quad alive
  int column_ = -1;                  // the atlas column written to the material
  eng::Color written_{-1, -1, -1, -1};
};

// The arrow at the edge of the head-up display toward the nearest enemy outside the view.
class RadarArrows : public eng::Component {
  ENG_COMPONENT(RadarArrows, eng::Component)
 public:
  // After every icon (300): the icons of a frame report before the arrow is drawn.
  static constexpr int lateExecutionOrder = 400;

  eng::Ref<eng::SceneObject> arrow;  // turned by its local roll: 0 right, 90 up, 180 left

  // Rebuilt every frame: reset in the ordinary pass, filled by the icons in the late pass.
  static inline eng::Ref<RadarSymbol> nearest;
  static inline int direction = 0;  // -1 target to the right, +1 to the left (last drawn)
  static inline bool show = true;   // no enemy inside the central cone

  // An icon outside the view: it becomes the nearest unless the current one is strictly nearer
  // the camera (a tie goes to the later caller). Ignored while the aim assist holds a target.
  static void AddNearest(RadarSymbol* n);
  // An enemy inside the central cone: no arrow this frame.
  static void Hide();
  // The arrow's roll toward a target at `target` seen from `view`, degrees; `bombSight` flattens
  // it to a compass (90 ahead, 0 right, 180 left, 270 behind). Sets `direction` outside the bomb
  // sight. None when the direction is undefined (the target straight above or below).
  [[nodiscard]] static std::optional<float> Roll(const eng::Transform& view, eng::Vec3 target, bool bombSight);
  // Back to the program-start state (tests).
  static void resetStatics();

  void update() override;
  void lateUpdate() override;

 private:
  void setArrowActive(bool on) const;
  std::optional<eng::Vec3> baseAngles_;  // the arrow's own pitch and yaw, taken before its first turn
};
