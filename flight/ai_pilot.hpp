// AIPilot: the computer pilot every plane template carries. It flies the plane whenever the
// player does not (enemies and the player's own wingmen) and holds the state behind the
// wingman orders: which kinds of target it may attack, flying back to reload, flying home.
//
// What exists so far is the part the player controls read: the role, the crew and order flags,
// whether the player may take the plane over (CanBePlayedByPlayer), whether a store of it is
// empty and refillable (CanReload), the reload and fly-home orders, and the shared physics
// masks. The manoeuvres, the target search and the crew skills are filled in when the computer
// pilots arrive; until then a plane the player does not fly keeps its course.
#pragma once

#include "engine/math/vec.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/reflect.hpp"

class BombBay;
class Cannon20mm;
class Hull;
class PlaneBody;
class RocketBay;
class TorpedoBay;

// The role a template gives its pilot.
enum class eAI : int { none = 0, fighter = 1, bomber = 2, zeppelin = 3, torpedoBomber = 4, rocketBomber = 5 };
ENG_ENUM_NAMES(eAI, {"none", 0}, {"fighter", 1}, {"bomber", 2}, {"zeppelin", 3}, {"torpedoBomber", 4},
               {"rocketBomber", 5});

class AIPilot : public eng::Component {
  ENG_COMPONENT(AIPilot, eng::Component)
 public:
  // A plane may be taken over only within this distance of the world origin (m).
  static constexpr float kPlayableDistance = 4000;
  // Seconds a reload flight lasts.
  static constexpr int maxFlyReloadTime = 90;

  // Physics masks of the layers "Ground", "Hull" and both, filled by InitiateLayerMasks.
  static inline eng::LayerMask groundLayerMask{};
  static inline eng::LayerMask hullLayerMask{};
  static inline eng::LayerMask hullGroundLayerMask{};

  // ---- set on the template ----
  // The role. Named aiType here and in content: a component's type() and a file's "type" key
  // already name the component class.
  eAI aiType = eAI::none;
  eng::Ref<PlaneBody> plane;  // found on creation when not set

  // ---- run time ----
  eng::Ref<Hull> hull;
  eng::Ref<BombBay> bombBay;
  eng::Ref<TorpedoBay> torpedoBay;
  eng::Ref<RocketBay> rocketBay;
  eng::Ref<Cannon20mm> c20mm;
  bool attackPlanes = false, attackVehicles = false, attackStructures = false;
  bool isPlayerTeam = false;
  bool flyHome = false;    // sent home for good; its hull is immune
  bool flyReload = false;  // flying back to reload
  int flyReloadTime = -1;  // whole seconds of game time when the reload flight began
  int pilotLevel = 0, bombardierLevel = 0, gunnerLevel = 0;

  // False while flying to reload or sent home; with checkDist also false beyond 4000 m of the
  // world origin.
  [[nodiscard]] bool CanBePlayedByPlayer(bool checkDist) const;
  // A store of the plane (torpedo, rocket or bomb bay, 20 mm gun) is empty and refillable.
  [[nodiscard]] bool CanReload() const;
  // The bomb bay carries a bomb load at all.
  [[nodiscard]] bool HasMaxBombs() const;
  // Starts a reload flight (once) and re-arms the player's out-of-ammunition hint.
  void FlyReload();
  // Sends the plane home for good: immune hull, no attack orders.
  void FlyHome();
  // "SetPlayerTeam".
  void SetPlayerTeam() { isPlayerTeam = true; }
  // "SetAce": a top pilot.
  void SetAce() { pilotLevel = 5; }

  static void resetStatics();

  void awake() override;
};

// Fills the shared layer masks of AIPilot by layer name once, when it is created. One sits in
// every flight scene.
class InitiateLayerMasks : public eng::Component {
  ENG_COMPONENT(InitiateLayerMasks, eng::Component)
 public:
  static void Fill();
  void awake() override { Fill(); }
};
