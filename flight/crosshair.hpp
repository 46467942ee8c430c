// Crosshair: the one aiming mark in the world, which the chase camera always looks at.
//
// Forward flight: 200 m ahead of the flown plane, riding along as its child. Bomb mode: the
// predicted impact point, drawn 30 m from the viewpoint. Dive: where the nose meets the ground,
// drawn 60 m from the viewpoint. Rear guns: a mark 200 m behind the plane that the rear-gun stick
// swings around and that is drawn toward a locked target. The sight is made from the template
// "Crosshair" on first use; its three materials are the bomb, forward/rear and dive marks.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Material;
class Renderer;
class Transform;
}  // namespace eng
class PlaneBody;

enum class eCrosshairType : int { forward = 0, bomb = 1, dive = 2, back = 3 };
ENG_ENUM_NAMES(eCrosshairType, {"forward", 0}, {"bomb", 1}, {"dive", 2}, {"back", 3});

class Crosshair : public eng::Component {
  ENG_COMPONENT(Crosshair, eng::Component)
 public:
  static constexpr const char* kTemplate = "Crosshair";

  // [0] bomb mark, [1] forward and rear mark, [2] dive mark (set in the template).
  std::vector<std::shared_ptr<eng::Material>> mat;
  eng::Ref<PlaneBody> myPlane;  // the plane the sight belongs to
  float hMul = 1.1f;            // height factor of the bomb prediction
  // The mode (named so because a component's type() names its class).
  eCrosshairType crosshairType = eCrosshairType::forward;
  eng::Vec3 aimTargetPos{};  // rear-gun target point
  float aimTargetMul = 0;    // how far the rear mark is drawn to it, 0..1

  static inline eng::Ref<Crosshair> instance;
  // The sight's transform (the camera and the rear guns read it), or nullptr without a sight.
  [[nodiscard]] static eng::Transform* t();

  // Places the sight for plane p in mode cType, creating it from the template when needed.
  static void Setup(PlaneBody* p, eCrosshairType cType);
  // Hides the sight's renderer (rear-view mirror).
  static void Hide();
  [[nodiscard]] static bool IsBomb();
  [[nodiscard]] static bool IsBack();
  [[nodiscard]] static bool IsDive();
  static void resetStatics();

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  [[nodiscard]] eng::Renderer* renderer() const;
  void place(PlaneBody& p);
  void updateBomb(PlaneBody& p);
  void updateDive(PlaneBody& p);
  void updateBack(PlaneBody& p, float dt);
};
