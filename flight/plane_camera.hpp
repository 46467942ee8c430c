// PlaneCamera: the mission camera, one component on the camera object of a flight scene.
//
// It chases the flown plane from behind, always looking at the sight (Crosshair); in rear-gun
// mode it moves in front of the plane and looks back, in bomb mode it hangs behind the plane and
// looks down at the bomb mark, on request it follows a dropped torpedo, after a kamikaze hit it
// pulls back for a while, it widens while accelerating, narrows while aiming and shakes when guns
// fire or the plane is hit. It places itself in the late pass, after the player controls have
// written the stick, so the picture of a frame shows the plane where the flight step left it.
//
// Its transform (t()) is the viewpoint that world rendering, level of detail, sound distances
// and gun range tests read. The chase is lazy on purpose: the camera travels toward a pivot 50 m
// ahead of the plane only as far as the plane itself travelled, a little faster when it has
// fallen behind, so turns and steep banks let the plane swing across the picture.
//
// Every static operation acts on the one instance and does nothing without it, except that
// SetMissile remembers the torpedo either way. Values that are not finite numbers are ignored.
#pragma once

#include <array>

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Camera;
class Transform;
}  // namespace eng
class Missile;

class PlaneCamera : public eng::Component {
  ENG_COMPONENT(PlaneCamera, eng::Component)
 public:
  // After the player controls (default late order) and before what reads the viewpoint later.
  static constexpr int lateExecutionOrder = 100;
  // Field of view the wanted one relaxes to, degrees.
  static constexpr float kRestFOV = 65;
  static constexpr int kShakeFrames = 13;

  // ---- set in the scene ----
  eng::Ref<eng::SceneObject> target;  // the flown plane's roll node (PlaneBody.rollNode)
  float zoom = 15;                    // chase distance, m; SetTarget takes the plane's own
  float vOffset = 3;                  // height of the pivot above the target's forward axis, m
  float fov = 65;                     // wanted field of view, degrees; relaxes toward 65

  // ---- run time ----
  eng::Ref<eng::Camera> myCamera;
  float zoomoutBumKamikazeTime = 0;   // seconds of kamikaze pull-back left
  bool missileView = false;           // the camera follows the torpedo
  eng::Ref<eng::SceneObject> pivotC;  // chase pivot, a child of the target made on first need
  float speedMul = 1;                 // chase speed factor
  eng::Vec3 lastPos{};                // the target's position at the previous chase step
  static constexpr std::array<int, kShakeFrames> shakeT = {-1, 1, -2, 3, -5, 6, -7, 8, -9, 9, -9, 9, -9};

  // ---- shared ----
  static inline eng::Ref<PlaneCamera> instance;
  // The camera's actual field of view of the last frame (radar icons scale by it).
  static inline float currentFOV = 60;
  static inline eng::Ref<Missile> missile;  // the torpedo to follow, or none
  static inline int shake = 0;              // shake frames left
  // The viewpoint transform, or nullptr without a camera.
  [[nodiscard]] static eng::Transform* t();

  // Follow a new plane: `target` is its roll node, `zoom` its chase distance. A running torpedo
  // view is switched off first; the pull-back stops and the camera re-centres.
  static void SetTarget(eng::Transform* target, float zoom);
  // Re-centre behind the target (leaving the rear view).
  static void LookForward();
  // Leaving the bomb view (b false) re-centres; entering it changes nothing here.
  static void SetBomb(bool b);
  // The wanted field of view := f (accelerating asks for 80).
  static void SetFOV(float f);
  // The wanted field of view := min(f, current wish) (aim assist narrows it).
  static void SetFOVMin(float f);
  // A shake of i frames, unless a longer one runs; i is clamped to the 13 entries of the table
  // (3 a gun shot, 4 a 20 mm shot, 8 a hit on the flown plane).
  static void Shake(int i);
  // A kamikaze pull-back of that many seconds (the hand-over uses 2).
  static void OnBumKamikaze(float time);
  // Offers the torpedo view: remembers m and shows the torpedo-view button of the flight
  // interface.
  static void SetMissile(Missile* m);
  // The torpedo-view buttons' operation: on switches it off (forgetting the torpedo, hiding the
  // button and re-centring); off switches it on when a torpedo is remembered.
  void MissileViewOnOff();
  // The camera follows the torpedo (the controls then fly the plane themselves).
  [[nodiscard]] static bool IsMissileView();
  // A camera exists and follows that transform.
  [[nodiscard]] static bool IsPlayer(const eng::Transform* target);
  // Back to the program-start state of the shared fields (tests).
  static void resetStatics();

  void awake() override;
  void lateUpdate() override;
  void onDestroy() override;

 private:
  // Re-centring behind the target: the pivot 50 m ahead, the camera `zoom` behind and 10 m
  // above, looking 250 m ahead. Nothing without a target.
  void InitPivot();
  void chase(eng::Transform& cam, eng::Transform& tgt, float dt);
  void setMissileButton(bool visible) const;
};
