/*
 * Moves ships and boats along closed node routes. Ship::start looks up the hull, then either picks
 * up the TrackVehicleBoat on its object or registers with its side's ShipFormation, which is
 * created when that side has none. The formation gives the ship a slot and a copy of the route
 * shifted to that slot, and Ship::update follows the copy; a TrackVehicleBoat follows the
 * TrackBoat nodes themselves, with a random offset. Both steer through SteerOnWater. The
 * formations are held in statics shared by the ships, until resetStatics clears them.
 */
#include "missions/ship.hpp"

#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/quat.hpp"
#include "engine/math/random.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

namespace {

constexpr const char* kFormationTemplate = "SHIPS/Formation";

eng::Vec3 horizontal(eng::Vec3 v) { return {v.x, 0, v.z}; }

// Two nodes at one spot (seen from above) give no direction to head for or to offset from.
bool sameSpot(eng::Vec3 a, eng::Vec3 b) { return horizontal(b - a).sqrLength() < 1e-6f; }

// Speeds come from content: a value that is not a finite number, or a negative one, would send
// a ship off to infinity or backwards; the default is used instead, with one warning.
void checkSpeed(float& v, float fallback, const std::string& owner, const char* field) {
  // The comparison alone would let infinity through. Zero passes: the ship then stands still or
  // does not turn.
  if (std::isfinite(v) && v >= 0) return;
  eng::log::warn("{}: {} {} is not a speed; {} is used", owner, field, v, fallback);
  v = fallback;
}

}  // namespace

// ---------------------------------------------------------------- TrackBoat

std::vector<eng::SceneObject*> TrackBoat::Nodes() const {
  // Rebuilt on each call, so nodes whose object has gone drop out, and an index in this list can
  // differ from the one in point.
  std::vector<eng::SceneObject*> out;
  out.reserve(point.size());
  for (const eng::Ref<eng::SceneObject>& p : point)
    if (eng::SceneObject* o = p.get()) out.push_back(o);
  return out;
}

eng::SceneObject* TrackBoat::FindNearestNode(const eng::Transform& t) const {
  const eng::Vec3 from = t.position();
  eng::SceneObject* best = nullptr;
  // Distance is measured in all three axes, unlike the steering; at equal distances the node
  // listed first wins, and null means none is in range.
  float bestSq = kNearestRange * kNearestRange;
  for (eng::SceneObject* o : Nodes()) {
    const float sq = (o->transform().position() - from).sqrLength();
    if (sq < bestSq) {
      bestSq = sq;
      best = o;
    }
  }
  return best;
}

eng::SceneObject* TrackBoat::GetNextNode(const eng::SceneObject* node) const {
  const std::vector<eng::SceneObject*> nodes = Nodes();
  // The last node leads to the first, a lone node leads to itself, and a node that is not listed
  // gives null.
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i] == node) return nodes[(i + 1) % nodes.size()];
  return nullptr;
}

// ---------------------------------------------------------------- ShipFormation

void ShipFormation::resetStatics() {
  instanceFriend = {};
  instanceEnemy = {};
  instance = {};
}

void ShipFormation::Register(Ship& ship) {
  // Has to run first: it points instance at the formation of this ship's side, or leaves it empty,
  // in which case the ship is not registered.
  InitInstance(ship);
  if (ShipFormation* f = instance.get()) f->RegisterInt(ship);
}

void ShipFormation::InitInstance(Ship& ship) {
  const Hull* h = ship.GetHull();
  const bool enemy = h && h->party == eParty::enemy;
  // A reference, so the formation created below is stored in that side's static. A ship without a
  // hull counts as friendly.
  eng::Ref<ShipFormation>& side = enemy ? instanceEnemy : instanceFriend;
  if (!side) {
    eng::Resources& res = eng::Resources::current();
    eng::World* world = ship.object().world();
    std::shared_ptr<eng::Template> tpl =
        res.exists<eng::Template>(kFormationTemplate) ? res.load<eng::Template>(kFormationTemplate) : nullptr;
    if (!tpl || !world) {
      eng::log::warnOnce("ShipFormation.noTemplate", "ShipFormation: no template {}; ships stay where they start",
                         kFormationTemplate);
    } else {
      // The formation starts at the ship that asked for it, and Init searches for the nearest
      // route node from there, so this ship decides where the route begins.
      const eng::Vec3 at = ship.transform().position();
      eng::SceneObject* o = world->instantiate(*tpl, &at);
      ShipFormation* f = o ? o->getComponent<ShipFormation>() : nullptr;
      if (f) {
        side = f;
        f->Init(enemy ? eParty::enemy : eParty::friend_);
      } else {
        eng::log::warnOnce("ShipFormation.noComponent",
                           "ShipFormation: {} has no ShipFormation; ships stay where they start", kFormationTemplate);
        if (o) eng::destroy(o);
      }
    }
  }
  instance = side;
}

void ShipFormation::checkSpeeds() {
  checkSpeed(moveSpeed, kDefaultMoveSpeed, "ShipFormation " + name(), "moveSpeed");
  checkSpeed(turnSpeed, kDefaultTurnSpeed, "ShipFormation " + name(), "turnSpeed");
}

void ShipFormation::Init(eParty party) {
  checkSpeeds();
  for (const eng::Ref<eng::SceneObject>& slot : pos)
    if (eng::SceneObject* o = slot.get()) o->setActive(false);
  // Cleared before the search, so the early returns below leave trackLength at 0 and RegisterInt
  // hands out no route.
  track = {};
  trackPos.clear();
  trackLength = 0;
  const bool enemy = party == eParty::enemy;
  eng::World* world = object().world();
  if (!world) return;
  for (TrackBoat* r : world->findComponents<TrackBoat>(true))
    if (enemy ? r->enemyShip : r->ourShip) {
      track = r;
      break;
    }
  const char* side = enemy ? "enemy" : "friendly";
  if (!track) {
    eng::log::info("ShipFormation: no {} sea route; the ships stay in their slots", side);
    return;
  }
  std::vector<eng::Vec3> nodes = GetTrackNodesPos();
  // Nodes 0 and 1 give the formation its heading and the line that ship offsets are measured from,
  // so they have to be apart.
  if (nodes.size() < 2 || sameSpot(nodes[0], nodes[1])) {
    eng::log::warn("ShipFormation: the {} sea route {} has {}; the ships stay in their slots", side, track->name(),
                   nodes.empty()      ? "no node within 9000 m"
                   : nodes.size() < 2 ? "fewer than two nodes"
                                      : "its nearest node and the next at one spot");
    return;
  }
  trackPos = std::move(nodes);
  trackLength = GetTrackLength(trackPos);
  eng::Transform& t = transform();
  t.setPositionAndRotation({trackPos[0].x, 0, trackPos[0].z},
                           eng::Quat::lookRotation(horizontal(trackPos[1] - trackPos[0]).normalized()));
}

std::vector<eng::Vec3> ShipFormation::GetTrackNodesPos() const {
  std::vector<eng::Vec3> out;
  const TrackBoat* r = track.get();
  if (!r) return out;
  const eng::SceneObject* nearest = r->FindNearestNode(transform());
  if (!nearest) return out;
  // Walking the list from the nearest node is GetNextNode's order, and stays finite when one
  // node object is listed twice.
  const std::vector<eng::SceneObject*> nodes = r->Nodes();
  // For nodes A, B, C, D with C nearest, the result is C, D, A, B. The search needs no bound
  // because nearest comes from this same list.
  std::size_t start = 0;
  while (nodes[start] != nearest) ++start;
  out.reserve(nodes.size());
  for (std::size_t k = 0; k < nodes.size(); ++k)
    out.push_back(nodes[(start + k) % nodes.size()]->transform().position());
  return out;
}

float ShipFormation::GetTrackLength(const std::vector<eng::Vec3>& positions) {
  float sum = 0;
  // The leg from the last node back to the first counts too: sides of 3, 4 and 5 give 12.
  for (std::size_t i = 0; i < positions.size(); ++i)
    sum += eng::Vec3::distance(positions[i], positions[(i + 1) % positions.size()]);
  return sum;
}

std::vector<eng::Vec3> ShipFormation::GetOffsetedTrackNodesPos(eng::Vec3 s) const {
  if (trackPos.size() < 2) return trackPos;
  const eng::Vec3 p0 = trackPos[0], p1 = trackPos[1];
  // Projecting s onto the first leg gives its distance from that leg, signed by the cross product;
  // each node then moves by that amount along the bisector of its two legs. For a square route (0,
  // 0, 0), (0, 0, 100), (100, 0, 100), (100, 0, 0) and s at (10, 0, 0), the offset is +10 and node
  // 0 moves to about (7.1, 0, 7.1).
  const eng::Vec3 d = (p1 - p0).normalized();
  const eng::Vec3 rel = s - p0;
  const eng::Vec3 foot = p0 + d * eng::Vec3::dot(rel, d);
  const float side = eng::Vec3::dot(eng::Vec3::cross(d, rel), eng::Vec3::up()) < 0 ? -1.0f : 1.0f;
  const float offset = side * (s - foot).length();
  const std::size_t n = trackPos.size();
  std::vector<eng::Vec3> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const eng::Vec3 node = trackPos[i];
    // Adding n first keeps the unsigned index from wrapping below zero at node 0, whose
    // predecessor is the last node.
    const eng::Vec3 a = trackPos[(i + n - 1) % n], b = trackPos[(i + 1) % n];
    const eng::Vec3 sum = (a - node).normalized() + (b - node).normalized();
    // A route that runs straight through the node leaves a sum of rounding noise, whose
    // direction means nothing: such a node is not shifted.
    const eng::Vec3 u = sum.sqrLength() < 1e-8f ? eng::Vec3::zero() : sum.normalized();
    out[i] = node + u * offset;
  }
  return out;
}

void ShipFormation::RegisterInt(Ship& ship) {
  // A negative count would become a huge index in the casts below.
  if (shipsNum < 0) shipsNum = 0;
  if (static_cast<std::size_t>(shipsNum) >= pos.size()) return;
  eng::Transform& st = ship.transform();
  // An empty slot still uses up its number; the ship stays put and its route is offset from where
  // it stands.
  if (eng::SceneObject* slot = pos[static_cast<std::size_t>(shipsNum)].get()) {
    st.setPositionAndRotation(slot->transform().position(), slot->transform().rotation());
    eng::destroy(slot);
  }
  if (HasRoute() && trackLength > 0) {
    const std::vector<eng::Vec3> route = GetOffsetedTrackNodesPos(st.position());
    // Speed scales with the length of the shifted route, so that ships finish a lap together: at
    // moveSpeed 10, a route of 1100 m against 1000 m gives 11, and both laps take 100 s.
    float speed = moveSpeed * (GetTrackLength(route) / trackLength);
    if (!std::isfinite(speed)) speed = moveSpeed;
    ship.InitTrack(route, speed, turnSpeed);
  }
  ++shipsNum;
}

// ---------------------------------------------------------------- Ship

void Ship::InitTrack(const std::vector<eng::Vec3>& route, float speed, float turn) {
  if (route.size() < 2) return;
  track = route;
  // The formation was placed at node 0, so the ship heads for node 1 first.
  nodeIdx = 1;
  moveSpeed = speed;
  turnSpeed = turn;
}

float Ship::GetSpeed() const {
  if (boat)
    if (const TrackVehicleBoat* b = boatV.get()) return b->GetSpeed();
  return moveSpeed;
}

void Ship::start() {
  // The hull comes before Register, because InitInstance picks the side from it.
  hull = Hull::Get(&transform());
  if (boat) {
    boatV = getComponent<TrackVehicleBoat>();
  } else {
    ShipFormation::Register(*this);
  }
}

void Ship::update() {
  if (const Hull* h = hull.get(); h && !h->IsAlive()) {
    eng::destroy(this);
    return;
  }
  if (track.size() < 2) return;
  const int n = static_cast<int>(track.size());
  if (nodeIdx < 0 || nodeIdx >= n) nodeIdx = 0;
  eng::Transform& t = transform();
  // Captures nodeIdx by reference, so the second call, after the index has moved on, measures to
  // the new node.
  const auto toNode = [&] { return horizontal(track[static_cast<std::size_t>(nodeIdx)] - t.position()); };
  eng::Vec3 v = toNode();
  if (v.sqrLength() < kNodeReach * kNodeReach) {
    nodeIdx = (nodeIdx + 1) % n;
    v = toNode();
  }
  SteerOnWater(t, v, turnSpeed, moveSpeed, eng::Time::deltaTime());
}

// ---------------------------------------------------------------- TrackVehicleBoat

void TrackVehicleBoat::start() {
  checkSpeed(moveSpeed, 10, "TrackVehicleBoat " + name(), "moveSpeed");
  checkSpeed(turnSpeed, 90, "TrackVehicleBoat " + name(), "turnSpeed");
  const eng::Vec3 r = eng::Random::global().onUnitSphere();
  // The same offset is added to each node, which spreads out boats that share a route; it is at
  // most kOffsetRadius long.
  offset = {kOffsetRadius * r.x, 0, kOffsetRadius * r.z};
  // A route set on the template is kept; otherwise the loop runs through all routes and the last
  // boat route found is used.
  if (!track)
    if (eng::World* world = object().world())
      for (TrackBoat* b : world->findComponents<TrackBoat>(true))
        if (b->IsBoatRoute()) track = b;
  const TrackBoat* route = track.get();
  if (!route) {
    eng::log::info("TrackVehicleBoat {}: no boat route; the boat stays where it is", name());
    eng::destroy(this);
    return;
  }
  eng::SceneObject* nearest = route->FindNearestNode(transform());
  eng::SceneObject* next = nearest ? route->GetNextNode(nearest) : nullptr;
  if (!next || next == nearest || sameSpot(nearest->transform().position(), next->transform().position())) {
    eng::log::warn("TrackVehicleBoat {}: the boat route {} has {}; the boat stays where it is", name(), route->name(),
                   !nearest ? "no node within 9000 m" : "no second node apart from its nearest");
    eng::destroy(this);
    return;
  }
  node = next;
}

void TrackVehicleBoat::update() {
  eng::SceneObject* target = node.get();
  const TrackBoat* route = track.get();
  if (!target || !route) return;
  eng::Transform& t = transform();
  eng::Vec3 v = horizontal(target->transform().position() + offset - t.position());
  if (v.sqrLength() < kNodeReach * kNodeReach) {
    target = route->GetNextNode(target);
    node = target;
    // A target that is no longer in the route gives null; node is then empty, and later frames
    // return at once too.
    if (!target) return;
    v = horizontal(target->transform().position() + offset - t.position());
  }
  SteerOnWater(t, v, turnSpeed, moveSpeed, eng::Time::deltaTime());
}

// ---------------------------------------------------------------- steering

void SteerOnWater(eng::Transform& t, eng::Vec3 toTarget, float turnSpeed, float moveSpeed, float dt) {
  const eng::Vec3 dir = horizontal(toTarget).normalized();
  // For a level ship this is the sine of the angle to the target: 30 degrees to the right gives
  // 0.5, so at turnSpeed 90 it turns 45 degrees per second, easing out as it lines up.
  float f = eng::Vec3::dot(dir, t.right());
  // Almost straight behind, the share along the right axis is small and would turn the ship
  // round in a wide, slow arc; it turns at the full rate instead.
  if (std::fabs(f) < 0.1f && eng::Vec3::dot(dir, t.forward()) < 0) f = f < 0 ? -1.0f : 1.0f;
  t.rotate(eng::Vec3::up(), f * turnSpeed * dt, eng::Space::World);
  // Ships keep their height: only the horizontal part of the facing direction moves them.
  const eng::Vec3 ahead = horizontal(t.forward()).normalized();
  t.setPosition(t.position() + ahead * (moveSpeed * dt));
}

ENG_REFLECT(TrackBoat) {
  t.field("point", &TrackBoat::point);
  t.field("ourShip", &TrackBoat::ourShip);
  t.field("enemyShip", &TrackBoat::enemyShip);
}

ENG_REFLECT(ShipFormation) {
  t.field("pos", &ShipFormation::pos);
  t.field("moveSpeed", &ShipFormation::moveSpeed);
  t.field("turnSpeed", &ShipFormation::turnSpeed);
}

// These speeds hold until InitTrack accepts a route, which replaces both.
ENG_REFLECT(Ship) {
  t.field("boat", &Ship::boat);
  t.field("moveSpeed", &Ship::moveSpeed);
  t.field("turnSpeed", &Ship::turnSpeed);
}

// Leaving track empty makes start search the world for a boat route.
ENG_REFLECT(TrackVehicleBoat) {
  t.field("moveSpeed", &TrackVehicleBoat::moveSpeed);
  t.field("turnSpeed", &TrackVehicleBoat::turnSpeed);
  t.field("track", &TrackVehicleBoat::track);
}
