// Ships and boats at sea.
//
// A location template marks closed sea routes with `TrackBoat`: one for the friendly formation
// (`ourShip`), one for the enemy's (`enemyShip`) and any number for boats (neither flag). Routes
// run clockwise seen from above, so the right-hand side of the direction of travel is the inside
// of the loop: the offset rule below shifts a ship on the right towards the inside.
//
// Warships (`Ship` without `boat`) sail in a formation: each side has at most one per mission,
// made from the template "SHIPS/Formation" when its first ship starts. The formation moves to
// the node of its route nearest to it, heads for the next node and hands each ship, in order, a
// slot of its layout, that slot's copy of the route shifted sideways by the ship's offset from
// the formation's axis, and a speed scaled by the copy's length so that every ship keeps
// station. A formation whose route has no node within 9000 m, fewer than two nodes or two first
// nodes at one spot has no route: its ships stand in their slots and do not move. A ship past
// the last slot keeps its own place and stays still.
//
// Boats (`boat` set) carry a `TrackVehicleBoat` and cruise on their own around a boat route,
// steering at each node plus a fixed random offset of up to 50 m. A boat without such a route
// (or with one that has no usable node, as above) drops its `TrackVehicleBoat` and stays where
// it is.
//
// Both steer the same way every frame: turn towards the target at up to turnSpeed degrees a
// second in proportion to how far it lies to the side, at the full rate when it lies almost
// straight behind, and move ahead at moveSpeed. A ship whose hull is no longer alive stops.
#pragma once

#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "flight/hull.hpp"

class Ship;
class TrackVehicleBoat;

namespace eng {
class Transform;
}

// A closed sea route marked in a location template.
class TrackBoat : public eng::Component {
  ENG_COMPONENT(TrackBoat, eng::Component)
 public:
  // Nodes farther than this from a ship or formation are not taken as its nearest.
  static constexpr float kNearestRange = 9000;

  std::vector<eng::Ref<eng::SceneObject>> point;  // the node objects in route order
  bool ourShip = false;                           // the friendly formation's route
  bool enemyShip = false;                         // the enemy formation's route

  // The node nearest to t in three dimensions among those closer than kNearestRange (the first
  // of equally near ones), or none. A missing node object is skipped.
  [[nodiscard]] eng::SceneObject* FindNearestNode(const eng::Transform& t) const;
  // The node after `node`, the first after the last; none for a node not on the route.
  [[nodiscard]] eng::SceneObject* GetNextNode(const eng::SceneObject* node) const;
  // The node objects that exist, in route order.
  [[nodiscard]] std::vector<eng::SceneObject*> Nodes() const;
  // A boat route: neither formation flag.
  [[nodiscard]] bool IsBoatRoute() const { return !ourShip && !enemyShip; }
};

// One side's formation (the component of "SHIPS/Formation").
class ShipFormation : public eng::Component {
  ENG_COMPONENT(ShipFormation, eng::Component)
 public:
  static constexpr float kDefaultMoveSpeed = 20;
  static constexpr float kDefaultTurnSpeed = 3;

  // ---- set on the template ----
  std::vector<eng::Ref<eng::SceneObject>> pos;  // the slot objects, filled in order
  float moveSpeed = kDefaultMoveSpeed;          // metres a second, handed to the ships
  float turnSpeed = kDefaultTurnSpeed;          // degrees a second at full deflection

  // ---- run time ----
  eng::Ref<TrackBoat> track;        // the chosen route (kept even when it turned out unusable)
  int shipsNum = 0;                 // slots filled
  std::vector<eng::Vec3> trackPos;  // the route's nodes from the nearest one; empty: no route
  float trackLength = 0;            // length of that closed route, metres

  // The two formations of the mission and the one of the ship being registered; each reads as
  // none once its object is gone, so every mission builds its own.
  static inline eng::Ref<ShipFormation> instanceFriend;
  static inline eng::Ref<ShipFormation> instanceEnemy;
  static inline eng::Ref<ShipFormation> instance;
  static void resetStatics();

  // InitInstance(ship), then RegisterInt(ship) on the formation of the ship's side when there is one.
  static void Register(Ship& ship);
  // Makes the formation of the ship's side (enemy for an enemy hull, friendly for any other) at
  // the ship's position when it has none yet, and makes it `instance`.
  static void InitInstance(Ship& ship);

  // Hides the slots, picks the first route flagged for `party` (enemyShip for the enemy,
  // ourShip otherwise), moves to its nearest node at height 0 and heads for the next one.
  void Init(eParty party);
  // The route's node positions starting at the node nearest to the formation; empty when there
  // is no route or no node is near enough.
  [[nodiscard]] std::vector<eng::Vec3> GetTrackNodesPos() const;
  // Length of the closed route through `positions` (the last back to the first included).
  [[nodiscard]] static float GetTrackLength(const std::vector<eng::Vec3>& positions);
  // trackPos shifted sideways at every node, along its bisector, by the signed distance of `s`
  // from the line through the first two nodes (positive to the right of the direction of travel).
  [[nodiscard]] std::vector<eng::Vec3> GetOffsetedTrackNodesPos(eng::Vec3 s) const;
  // Puts the ship into the next free slot and hands it its route and speed; a ship past the
  // last slot is left alone.
  void RegisterInt(Ship& ship);
  [[nodiscard]] bool HasRoute() const { return !trackPos.empty(); }

 private:
  void checkSpeeds();
};

// A warship or a boat.
class Ship : public eng::Component {
  ENG_COMPONENT(Ship, eng::Component)
 public:
  // A target closer than this (horizontally) is passed: the ship steers for the next node.
  static constexpr float kNodeReach = 300;

  bool boat = false;  // follows a boat route on its own instead of joining a formation
  float moveSpeed = 0;
  float turnSpeed = 0;

  // ---- run time ----
  eng::Ref<Hull> hull;
  std::vector<eng::Vec3> track;  // the ship's own route; fewer than two: it does not move
  int nodeIdx = 0;               // the node being steered for
  eng::Ref<TrackVehicleBoat> boatV;

  // Takes the route (ignored with fewer than two positions) and steers for its second node.
  void InitTrack(const std::vector<eng::Vec3>& route, float speed, float turn);
  [[nodiscard]] Hull* GetHull() const { return hull.get(); }
  // The boat part's speed for a boat that has one, else the ship's own (the wake reads it).
  [[nodiscard]] float GetSpeed() const;

  void start() override;
  void update() override;
};

// The cruising part of a boat.
class TrackVehicleBoat : public eng::Component {
  ENG_COMPONENT(TrackVehicleBoat, eng::Component)
 public:
  // A target closer than this (horizontally) is passed.
  static constexpr float kNodeReach = 80;
  static constexpr float kOffsetRadius = 50;

  float moveSpeed = 10;
  float turnSpeed = 90;
  eng::Ref<TrackBoat> track;        // set in content, or the scene's last boat route
  eng::Ref<eng::SceneObject> node;  // the node being steered for
  eng::Vec3 offset;                 // fixed horizontal offset from the route

  [[nodiscard]] float GetSpeed() const { return moveSpeed; }

  void start() override;
  void update() override;
};

// One steering step shared by ships and boats: turn about the vertical axis towards `toTarget`
// (a horizontal vector) by f x turnSpeed x dt degrees, f being its unit vector's share along the
// right axis (+-1 when the target lies almost straight behind), then move ahead horizontally by
// moveSpeed x dt.
void SteerOnWater(eng::Transform& t, eng::Vec3 toTarget, float turnSpeed, float moveSpeed, float dt);
