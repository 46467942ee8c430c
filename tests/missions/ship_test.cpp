// Ships at sea: how a formation hands out its slots, routes and speeds (the fifth ship of four
// slots, the inner and outer sides of a loop, routes that cannot be used), how a ship steers (the
// full turn for a node behind, passing nodes, stopping when sunk), how boats cruise or stay put,
// and the shipped content: the formation's template, the ship and boat templates and the sea
// routes of the location templates.
#include "missions/ship.hpp"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/math/quat.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/transform.hpp"
#include "flight/flight_fixture.hpp"
#include "missions/location.hpp"
#include "world/terrain_gen4.hpp"

namespace {

constexpr float kDt = 1.0f / 30.0f;  // the test engine's fixed frame
constexpr float kMove = 12, kTurn = 4;

// Heading in degrees, 0 along +z, 90 along +x.
float heading(const eng::Transform& t) {
  const eng::Vec3 f = t.forward();
  return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
}

float wrap180(float deg) {
  while (deg > 180) deg -= 360;
  while (deg < -180) deg += 360;
  return deg;
}

float routeLength(const std::vector<eng::Vec3>& r) { return ShipFormation::GetTrackLength(r); }

// A formation template with one slot per given local position.
std::string formationJson(const std::vector<eng::Vec3>& slots) {
  std::string refs, objects;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const int id = static_cast<int>(i) + 2;
    refs += (i ? ", " : "") + std::string("{\"ref\": ") + std::to_string(id) + "}";
    objects += ",\n  {\"id\": " + std::to_string(id) + ", \"name\": \"Slot_" + std::to_string(i) +
               "\", \"parent\": 1, \"position\": [" + std::to_string(slots[i].x) + ", " + std::to_string(slots[i].y) +
               ", " + std::to_string(slots[i].z) + "]}";
  }
  return "{\"objects\": [\n  {\"id\": 1, \"name\": \"Formation\", \"components\": [{\"type\": \"ShipFormation\", "
         "\"moveSpeed\": " +
         std::to_string(kMove) + ", \"turnSpeed\": " + std::to_string(kTurn) + ", \"pos\": [" + refs + "]}]}" +
         objects + "\n]}";
}

class ShipScene : public FlightTest {
 protected:
  ShipScene() { ShipFormation::resetStatics(); }
  ~ShipScene() override { ShipFormation::resetStatics(); }

  // Replaces "SHIPS/Formation" with a layout of our own.
  void useFormation(const std::vector<eng::Vec3>& slots) {
    e.resources().registerMemory("SHIPS/Formation.tpl.json", formationJson(slots));
  }

  // A sea route of node objects at the given (x, z) points, in order.
  TrackBoat& addRoute(const std::vector<eng::Vec3>& nodes, bool ourShip, bool enemyShip,
                      const std::string& name = "route") {
    eng::SceneObject* o = e.world().createObject(name);
    auto* r = o->addComponent<TrackBoat>();
    r->ourShip = ourShip;
    r->enemyShip = enemyShip;
    int k = 0;
    for (const eng::Vec3& p : nodes) {
      eng::SceneObject* n = e.world().createObject(name + "_" + std::to_string(k++));
      n->transform().setParent(&o->transform(), false);
      n->transform().setPosition(p);
      r->point.emplace_back(n);
    }
    return *r;
  }

  // A ship (or a boat, with its cruising part) of the given side at pos, not started yet.
  Ship& addShip(eParty party, eng::Vec3 pos, bool boat = false, float headingDeg = 0) {
    Hull& h = addHull(party, eHull::ship, pos, 1000);
    h.transform().setRotation(eng::Quat::angleAxis(headingDeg, eng::Vec3::up()));
    auto* s = h.object().addComponent<Ship>();
    s->boat = boat;
    if (boat) h.object().addComponent<TrackVehicleBoat>();
    return *s;
  }

  eng::Vec3 pos(const Ship& s) { return s.transform().position(); }
};

// The suites carry the class names they test.
class ShipFormationTest : public ShipScene {};
class ShipTest : public ShipScene {};

// A clockwise square seen from above: north, then east, then south, then west back home. The
// right-hand side of travel is the inside.
const std::vector<eng::Vec3> kSquare = {{0, 0, 0}, {0, 0, 2000}, {2000, 0, 2000}, {2000, 0, 0}};

bool near(eng::Vec3 a, eng::Vec3 b, float tol = 0.05f) { return (a - b).length() <= tol; }

}  // namespace

// ---------------------------------------------------------------- routes

TEST_F(ShipFormationTest, TrackBoatFindsTheNearestNodeWithin9000MetresAndWrapsToTheFirst) {
  TrackBoat& r = addRoute({{0, 0, 8999}, {0, 0, 9000}, {0, 0, 12000}}, false, false);
  eng::SceneObject* probe = e.world().createObject("probe");
  const std::vector<eng::SceneObject*> nodes = r.Nodes();
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(r.FindNearestNode(probe->transform()), nodes[0]);
  // Only the node at exactly 9000 m and one beyond are left: neither is near enough.
  e.world().destroy(nodes[0]);
  e.step();
  ASSERT_EQ(r.Nodes().size(), 2u) << "a removed node is skipped";
  EXPECT_EQ(r.FindNearestNode(probe->transform()), nullptr);
  probe->transform().setPosition({0, 0, 11000});
  EXPECT_EQ(r.FindNearestNode(probe->transform()), nodes[2]) << "nearest in three dimensions";
  EXPECT_EQ(r.GetNextNode(nodes[1]), nodes[2]);
  EXPECT_EQ(r.GetNextNode(nodes[2]), nodes[1]) << "the first after the last";
  EXPECT_EQ(r.GetNextNode(probe), nullptr) << "a node not on the route";
}

// ---------------------------------------------------------------- formations

TEST_F(ShipFormationTest, ThreeShipsTakeTheirSlotsAndAFifthOfFourStaysStill) {
  useFormation({{0, 0, 0}, {200, 0, -300}, {-200, 0, -300}, {0, 0, -600}});
  addRoute(kSquare, false, true);
  // The first ship starts 500 m south of the route's first node: the formation is made there and
  // moves onto that node, heading north for the next one.
  std::vector<Ship*> ships;
  for (int i = 0; i < 3; ++i) ships.push_back(&addShip(eParty::enemy, {-100.0f * static_cast<float>(i), 0, -500}));
  e.step();
  ShipFormation* f = ShipFormation::instanceEnemy.get();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ShipFormation::instanceFriend.get(), nullptr) << "enemy ships make only the enemy formation";
  EXPECT_TRUE(near(f->transform().position(), {0, 0, 0}));
  EXPECT_NEAR(heading(f->transform()), 0, 1e-3);
  EXPECT_EQ(f->shipsNum, 3);
  // The ships have sailed one frame since they took their slots.
  const float frame = 1.5f * kMove * kDt;
  const eng::Vec3 slotAt[] = {{0, 0, 0}, {200, 0, -300}, {-200, 0, -300}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("ship " + std::to_string(i));
    EXPECT_TRUE(near(pos(*ships[static_cast<std::size_t>(i)]), slotAt[i], frame));
    EXPECT_EQ(ships[static_cast<std::size_t>(i)]->track.size(), 4u);
    EXPECT_EQ(ships[static_cast<std::size_t>(i)]->nodeIdx, 1);
    EXPECT_GT(ships[static_cast<std::size_t>(i)]->GetSpeed(), 0);
  }
  EXPECT_FALSE(f->pos[0]) << "a filled slot's object is removed";
  ASSERT_TRUE(f->pos[3]) << "the free slot stays";
  EXPECT_FALSE(f->pos[3]->ownActive()) << "slots are hidden";

  Ship& fourth = addShip(eParty::enemy, {3000, 0, 3000});
  Ship& fifth = addShip(eParty::enemy, {-3000, 0, -3000}, false, 45);
  e.step();
  EXPECT_TRUE(near(pos(fourth), {0, 0, -600}, frame));
  EXPECT_EQ(fourth.track.size(), 4u);
  EXPECT_EQ(f->shipsNum, 4);
  EXPECT_TRUE(fifth.track.empty());
  e.stepSeconds(10);
  EXPECT_TRUE(near(pos(fifth), {-3000, 0, -3000})) << "the fifth ship keeps its own place and stays still";
  EXPECT_NEAR(heading(fifth.transform()), 45, 1e-3);
  EXPECT_EQ(fifth.GetSpeed(), 0);
  EXPECT_GT(pos(*ships[0]).z, 100) << "the others sail";
}

TEST_F(ShipFormationTest, OuterShipsSailFasterAndInnerOnesSlowerInProportion) {
  // On a clockwise square of side L a node shifted by o along its bisector moves o / sqrt 2 on
  // each axis, so the inside square's side is L - sqrt 2 o and the outside's L + sqrt 2 o.
  useFormation({{0, 0, 0}, {200, 0, 0}, {-200, 0, 0}});
  addRoute(kSquare, false, true);
  Ship& centre = addShip(eParty::enemy, {0, 0, -200});
  Ship& inner = addShip(eParty::enemy, {0, 0, -200});
  Ship& outer = addShip(eParty::enemy, {0, 0, -200});
  e.step();
  const float root2 = std::sqrt(2.0f);
  struct Case {
    const char* what;
    const Ship& ship;
    float side;
    eng::Vec3 firstNode;
  };
  const Case cases[] = {
      {"on the route", centre, 2000, {0, 0, 0}},
      {"inside (right of travel)", inner, 2000 - root2 * 200, {200 / root2, 0, 200 / root2}},
      {"outside (left of travel)", outer, 2000 + root2 * 200, {-200 / root2, 0, -200 / root2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.ship.track.size(), 4u);
    EXPECT_NEAR(routeLength(c.ship.track), 4 * c.side, 0.05f);
    EXPECT_NEAR(c.ship.moveSpeed, kMove * c.side / 2000, 1e-4f);
    EXPECT_EQ(c.ship.turnSpeed, kTurn);
    EXPECT_TRUE(near(c.ship.track[0], c.firstNode, 0.01f));
  }
  EXPECT_LT(inner.moveSpeed, kMove);
  EXPECT_GT(outer.moveSpeed, kMove);
}

TEST_F(ShipFormationTest, ANodeOnAStraightStretchIsNotShifted) {
  useFormation({{0, 0, 0}});
  // The second node lies halfway up the western side.
  addRoute({{0, 0, 0}, {0, 0, 1000}, {0, 0, 2000}, {2000, 0, 2000}, {2000, 0, 0}}, false, true);
  Ship& s = addShip(eParty::enemy, {0, 0, -300});
  e.step();
  ShipFormation* f = ShipFormation::instanceEnemy.get();
  ASSERT_NE(f, nullptr);
  const std::vector<eng::Vec3> shifted = f->GetOffsetedTrackNodesPos({-150, 0, 0});
  ASSERT_EQ(shifted.size(), 5u);
  EXPECT_EQ(shifted[1], (eng::Vec3{0, 0, 1000}));
  EXPECT_TRUE(near(shifted[2], {-150 / std::sqrt(2.0f), 0, 2000 + 150 / std::sqrt(2.0f)}, 0.01f));
  EXPECT_EQ(s.track.size(), 5u);
}

TEST_F(ShipFormationTest, WithoutAnEnemyRouteLeavesEnemyShipsInTheirSlots) {
  useFormation({{0, 0, 0}, {150, 0, -250}});
  addRoute(kSquare, true, false, "ours");
  addRoute({{5000, 0, 0}, {5000, 0, 500}, {5500, 0, 0}}, false, false, "boats");
  Ship& a = addShip(eParty::enemy, {-4000, 0, 1000});
  Ship& b = addShip(eParty::enemy, {0, 0, 0});
  Ship& friendly = addShip(eParty::friend_, {0, 0, -400});
  e.step();
  ShipFormation* enemy = ShipFormation::instanceEnemy.get();
  ASSERT_NE(enemy, nullptr);
  EXPECT_FALSE(enemy->HasRoute());
  EXPECT_TRUE(near(enemy->transform().position(), {-4000, 0, 1000})) << "made at the first ship, left there";
  const eng::Vec3 aAt = pos(a), bAt = pos(b);
  EXPECT_TRUE(near(aAt, {-4000, 0, 1000}));
  EXPECT_TRUE(near(bAt, {-3850, 0, 750})) << "the second ship stands in the second slot";
  e.stepSeconds(10);
  EXPECT_TRUE(near(pos(a), aAt));
  EXPECT_TRUE(near(pos(b), bAt));
  EXPECT_TRUE(a.track.empty());
  // The friendly formation has its own route and sails it.
  ASSERT_NE(ShipFormation::instanceFriend.get(), nullptr);
  EXPECT_TRUE(ShipFormation::instanceFriend->HasRoute());
  EXPECT_GT(pos(friendly).z, 50);
}

TEST_F(ShipFormationTest, RoutesThatCannotBeSailedLeaveTheShipsStillInTheirSlots) {
  struct Case {
    const char* what;
    std::vector<eng::Vec3> nodes;
  };
  const Case cases[] = {
      {"no node within 9000 m", {{0, 0, 9500}, {500, 0, 9500}, {500, 0, 9000}}},
      {"a single node", {{0, 0, 1000}}},
      {"the nearest node and the next at one spot", {{0, 0, 1000}, {0, 0, 1000}, {800, 0, 1000}}},
      {"no nodes at all", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e.world().clear();
    ShipFormation::resetStatics();
    useFormation({{0, 0, 0}, {150, 0, -250}});
    addRoute(c.nodes, false, true);
    Ship& a = addShip(eParty::enemy, {0, 0, 0});
    Ship& b = addShip(eParty::enemy, {900, 0, 900});
    e.step();
    ShipFormation* f = ShipFormation::instanceEnemy.get();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->HasRoute());
    EXPECT_EQ(f->shipsNum, 2) << "the ships still take their slots";
    EXPECT_TRUE(near(pos(b), {150, 0, -250}));
    e.stepSeconds(5);
    EXPECT_TRUE(near(pos(a), {0, 0, 0}));
    EXPECT_TRUE(near(pos(b), {150, 0, -250}));
    EXPECT_EQ(a.GetSpeed(), 0);
  }
}

TEST_F(ShipFormationTest, WithoutItsTemplateLeavesShipsWhereTheyStart) {
  e.resources().registerMemory("SHIPS/Formation.tpl.json", R"({"objects": [{"id": 1, "name": "NotAFormation"}]})");
  addRoute(kSquare, false, true);
  Ship& s = addShip(eParty::enemy, {300, 0, -700});
  e.step();
  EXPECT_EQ(ShipFormation::instanceEnemy.get(), nullptr);
  e.stepSeconds(3);
  EXPECT_TRUE(near(pos(s), {300, 0, -700}));
  EXPECT_TRUE(e.log().contains("has no ShipFormation"));
}

TEST_F(ShipFormationTest, SpeedsFromContentThatAreNotSpeedsFallBackToTheDefaults) {
  e.resources().registerMemory("SHIPS/Formation.tpl.json", R"({"objects": [
    {"id": 1, "name": "F", "components": [{"type": "ShipFormation", "moveSpeed": -5, "turnSpeed": 1e39,
      "pos": [{"ref": 2}]}]},
    {"id": 2, "name": "Slot_0", "parent": 1}]})");
  addRoute(kSquare, false, true);
  Ship& s = addShip(eParty::enemy, {0, 0, -10});
  e.step();
  ShipFormation* f = ShipFormation::instanceEnemy.get();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->moveSpeed, ShipFormation::kDefaultMoveSpeed);
  EXPECT_EQ(f->turnSpeed, ShipFormation::kDefaultTurnSpeed);
  EXPECT_EQ(s.moveSpeed, ShipFormation::kDefaultMoveSpeed);
}

// ---------------------------------------------------------------- steering

TEST_F(ShipTest, TurnsAtTheFullRateForANodeBehindAndInProportionOtherwise) {
  // One frame of steering for a ship at the origin heading north towards a node 1000 m off in
  // the given direction: the yaw it turns by, as a share of turnSpeed x dt.
  struct Case {
    const char* what;
    float bearing;  // of the node, degrees from north, clockwise
    float share;    // expected turn, in units of turnSpeed x dt (positive: to the right)
  };
  const float s5 = std::sin(5.0f * 3.14159265f / 180.0f);
  const Case cases[] = {
      {"straight behind: f is 0, the turn is a full one to the right", 180, 1},
      {"behind, slightly to the left", 185, -1},
      {"behind, slightly to the right", 175, 1},
      {"ahead, slightly to the right: a weak turn", 5, s5},
      {"ahead, slightly to the left: a weak turn", -5, -s5},
      {"abeam to the left", -90, -1},
      {"behind, well to the right: its alignment already gives more than 0.1", 120, std::sin(120 * 3.14159265f / 180)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e.world().clear();
    Ship& s = addShip(eParty::none, {0, 0, 0});
    s.boat = true;  // joins no formation
    e.step();
    const float b = c.bearing * 3.14159265f / 180;
    // Straight behind must be exactly behind (f = 0), not a rounding error to one side.
    const auto snap = [](float v) { return std::fabs(v) < 1e-3f ? 0.0f : v; };
    s.InitTrack({{0, 0, 0}, {snap(1000 * std::sin(b)), 0, snap(1000 * std::cos(b))}}, 30, 20);
    const float before = heading(s.transform());
    e.step();
    const float turned = wrap180(heading(s.transform()) - before);
    EXPECT_NEAR(turned, c.share * 20 * kDt, 1e-3f);
    // It then moves along its new heading by moveSpeed x dt.
    const float h = heading(s.transform()) * 3.14159265f / 180;
    EXPECT_TRUE(near(pos(s), {30 * kDt * std::sin(h), 0, 30 * kDt * std::cos(h)}, 1e-3f));
  }
}

TEST_F(ShipTest, PassesANodeWithin300MetresAndWrapsAroundItsRoute) {
  Ship& s = addShip(eParty::none, {0, 0, 0});
  s.boat = true;
  e.step();
  struct Case {
    eng::Vec3 at;
    int from, to;
  };
  const Case cases[] = {
      {{0, 0, 1710}, 1, 2},    // 290 m short of node 1: steer for node 2
      {{0, 0, 1690}, 1, 1},    // 310 m short: keep steering for node 1
      {{2000, 0, 250}, 3, 0},  // near the last node: back to the first
  };
  for (const Case& c : cases) {
    s.InitTrack(kSquare, 10, 3);
    s.nodeIdx = c.from;
    s.transform().setPosition(c.at);
    e.step();
    EXPECT_EQ(s.nodeIdx, c.to) << "at z " << c.at.z;
  }
}

TEST_F(ShipTest, WhoseHullIsNoLongerAliveStopsSteering) {
  useFormation({{0, 0, 0}});
  addRoute(kSquare, false, true);
  Ship& s = addShip(eParty::enemy, {0, 0, -100});
  e.stepFrames(3);
  Hull* h = s.GetHull();
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(h->IsAlive());
  eng::SceneObject& o = s.object();
  h->SetHP(0);  // dead without the destruction steps, as after a kamikaze blast
  e.step();
  EXPECT_EQ(o.getComponent<Ship>(), nullptr) << "the ship part removes itself";
  const eng::Vec3 at = o.transform().position();
  e.stepSeconds(2);
  EXPECT_EQ(o.transform().position(), at);
}

// ---------------------------------------------------------------- boats

TEST_F(ShipTest, BoatCruisesItsRouteNodeAfterNodeWithAFixedOffset) {
  useFormation({{0, 0, 0}});
  addRoute(kSquare, false, true, "enemyRoute");
  addRoute({{0, 0, 0}, {0, 0, 600}, {600, 0, 600}, {600, 0, 0}}, false, false, "first boats");
  TrackBoat& route = addRoute({{3000, 0, 0}, {3000, 0, 600}, {3600, 0, 600}, {3600, 0, 0}}, false, false, "boats");
  Ship& boat = addShip(eParty::enemy, {3100, 0, -200}, true);
  e.step();
  EXPECT_EQ(ShipFormation::instanceEnemy.get(), nullptr) << "a boat joins no formation";
  const auto* v = boat.object().getComponent<TrackVehicleBoat>();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->track.get(), &route) << "the scene's last boat route";
  const std::vector<eng::SceneObject*> nodes = route.Nodes();
  EXPECT_EQ(v->node.get(), nodes[1]) << "the node after the nearest";
  EXPECT_EQ(v->offset.y, 0);
  EXPECT_LE(v->offset.length(), 50.001f);
  EXPECT_EQ(boat.GetSpeed(), 10);
  // Following the route, the boat reaches the nodes in order.
  std::vector<const eng::SceneObject*> visited;
  for (int frame = 0; frame < 30 * 300 && visited.size() < 5; ++frame) {
    const eng::SceneObject* before = v->node.get();
    e.step();
    if (v->node.get() != before) visited.push_back(before);
  }
  ASSERT_EQ(visited.size(), 5u);
  EXPECT_EQ(visited[0], nodes[1]);
  EXPECT_EQ(visited[1], nodes[2]);
  EXPECT_EQ(visited[2], nodes[3]);
  EXPECT_EQ(visited[3], nodes[0]);
  EXPECT_EQ(visited[4], nodes[1]);
}

TEST_F(ShipTest, BoatWithoutAUsableBoatRouteDropsItsCruisingPartAndStays) {
  struct Case {
    const char* what;
    std::vector<eng::Vec3> nodes;
    bool boatRoute;
  };
  const Case cases[] = {
      {"only formation routes in the scene", {{0, 0, 0}, {0, 0, 600}, {600, 0, 0}}, false},
      {"no node within 9000 m", {{9500, 0, 0}, {9500, 0, 600}}, true},
      {"a single node", {{100, 0, 0}}, true},
      {"the nearest node and the next at one spot", {{100, 0, 0}, {100, 0, 0}, {400, 0, 400}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e.world().clear();
    addRoute(c.nodes, !c.boatRoute, false);
    Ship& boat = addShip(eParty::none, {0, 0, -100}, true, 30);
    e.step();
    EXPECT_EQ(boat.object().getComponent<TrackVehicleBoat>(), nullptr);
    EXPECT_EQ(boat.GetSpeed(), 0);
    e.stepSeconds(3);
    EXPECT_TRUE(near(pos(boat), {0, 0, -100}));
    EXPECT_NEAR(heading(boat.transform()), 30, 1e-3);
  }
}

// ---------------------------------------------------------------- content

TEST_F(ShipTest, ContentFormationShipAndBoatTemplatesAreWired) {
  const auto f = e.resources().load<eng::Template>("SHIPS/Formation");
  ASSERT_TRUE(f);
  const ShipFormation* sf = f->roots().front()->getComponent<ShipFormation>();
  ASSERT_NE(sf, nullptr);
  ASSERT_EQ(sf->pos.size(), 6u);
  for (const auto& slot : sf->pos) EXPECT_TRUE(slot);
  EXPECT_GT(sf->moveSpeed, 0);
  EXPECT_GT(sf->turnSpeed, 0);
  for (const char* nation : {"us", "en", "rus", "ger", "jap"})
    for (const char* kind : {"ship", "destroyer", "cruiser", "carrier", "cutter", "boat"}) {
      const std::string path = std::string("UNITS/") + nation + "/" + kind + "_1";
      SCOPED_TRACE(path);
      const auto t = e.resources().load<eng::Template>(path);
      ASSERT_TRUE(t);
      const eng::SceneObject* root = t->roots().front();
      const Ship* s = root->getComponent<Ship>();
      ASSERT_NE(s, nullptr);
      const bool boat = std::string(kind) == "boat";
      EXPECT_EQ(s->boat, boat);
      EXPECT_EQ(root->getComponent<TrackVehicleBoat>() != nullptr, boat);
      ASSERT_NE(root->getComponent<Hull>(), nullptr);
      EXPECT_EQ(root->getComponent<Hull>()->hullType, eHull::ship);
    }
}

TEST_F(ShipTest, ContentLocationsWithShipsOrBoatsHaveClockwiseRoutesOnWater) {
  // Water is below 0 m on the heightmap; a formation's ships sail up to 180 m either side of its
  // route, a boat 50 m, so those corridors must be water too.
  const auto heightAt = [](const eng::Texture2D& hm, float x, float z) {
    const eng::Color c = hm.getPixelBilinear(x / 16000 + 0.5f, z / 16000 + 0.5f);
    return 20 + 150 * std::min(c.r - 0.2f, 0.0f);  // the lowlands' share of the red channel
  };
  int checked = 0;
  const auto checkLocation = [&](const std::string& path) {
    SCOPED_TRACE(path);
    const auto t = e.resources().load<eng::Template>(path);
    ASSERT_TRUE(t);
    const eng::SceneObject* root = t->roots().front();
    const Location* l = root->getComponent<Location>();
    ASSERT_NE(l, nullptr);
    const TerrainGen4* gen = root->getComponentInChildren<TerrainGen4>(true);
    ASSERT_NE(gen, nullptr);
    ASSERT_TRUE(gen->hmap);
    int ours = 0, enemy = 0, boats = 0;
    for (const TrackBoat* r : root->getComponentsInChildren<TrackBoat>(true)) {
      SCOPED_TRACE(r->name());
      ours += r->ourShip ? 1 : 0;
      enemy += r->enemyShip ? 1 : 0;
      boats += r->IsBoatRoute() ? 1 : 0;
      std::vector<eng::Vec3> p;
      for (const eng::SceneObject* n : r->Nodes()) p.push_back(n->transform().position());
      ASSERT_GE(p.size(), 4u);
      float area = 0;  // twice the signed area in (x, z): negative for a clockwise loop
      for (std::size_t i = 0; i < p.size(); ++i) {
        const eng::Vec3 a = p[i], b = p[(i + 1) % p.size()];
        area += a.x * b.z - b.x * a.z;
        const eng::Vec3 dir = (b - a).normalized();
        const eng::Vec3 side{dir.z, 0, -dir.x};
        const float reach = r->IsBoatRoute() ? 50.0f : 180.0f;
        for (int k = 0; k < 10; ++k) {
          const eng::Vec3 q = eng::Vec3::lerp(a, b, static_cast<float>(k) / 10);
          for (const float off : {-reach, 0.0f, reach}) {
            const eng::Vec3 w = q + side * off;
            ASSERT_LT(heightAt(*gen->hmap, w.x, w.z), 0) << "land at (" << w.x << ", " << w.z << ")";
          }
        }
      }
      EXPECT_LT(area, 0) << "clockwise seen from above";
    }
    EXPECT_EQ(ours, l->ships ? 1 : 0);
    EXPECT_EQ(enemy, l->ships ? 1 : 0);
    EXPECT_EQ(boats, l->boats ? 1 : 0);
    ++checked;
  };
  for (int id = 0; id <= 12; ++id) checkLocation("MISSIONS/LOCATION_" + std::to_string(id));
  for (int nation = 0; nation < 5; ++nation) checkLocation("MISSIONS/BASE_LOCATION_" + std::to_string(nation));
  EXPECT_EQ(checked, 18);
}
