// Ground forces in a mission frame: 2 trains of 6 cars on one rail line, 3 convoys of 4 vehicles
// on their own roads, 40 town vehicles circling 4 tracks, 12 ships in two formations and 4 boats
// on sea routes, over a flat "Ground" box, on a headless engine. One iteration is one whole
// frame (update, tasks, late pass) at 1/30 s, with every follower's obstacle rays as the game
// casts them. The units are started and driving before timing begins; convoy vehicles repeat,
// so the roads never run out during the run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/hull.hpp"
#include "flight/hull_manager.hpp"
#include "missions/convoy_setup.hpp"
#include "missions/road_vehicle.hpp"
#include "missions/ship.hpp"
#include "missions/track.hpp"
#include "missions/train.hpp"
#include "missions/train_setup.hpp"
#include "world/road.hpp"

namespace {

std::string unit(const std::string& name, const std::string& extra) {
  return R"({"objects": [{"id": 1, "name": ")" + name +
         R"(", "layer": "Hull", "components": [{"type": "Hull", "hullType": "vehicle", "radarType": "round",
         "maxHP": 300}, {"type": "BoxCollider", "center": [0, 1.5, 0], "size": [2.6, 3, 8]})" +
         extra + "]}]}";
}

struct GroundField {
  static constexpr int kTrains = 2, kCarsPerTrain = 6;
  static constexpr int kConvoys = 3, kCarsPerConvoy = 4;
  static constexpr int kTracks = 4, kTrackVehiclesPerTrack = 10;

  GroundField() {
    resetStatics();
    InitiateLayerMasks::Fill();
    auto& r = e.resources();
    r.registerMemory("Bench/Loco.tpl.json",
                     unit("loco", R"(, {"type": "Train", "locomotive": true, "showOnRadar": true, "length": 10})"));
    r.registerMemory("Bench/Wagon.tpl.json", unit("wagon", R"(, {"type": "Train", "length": 10})"));
    r.registerMemory("Bench/Truck.tpl.json", unit("truck", R"(, {"type": "RoadVehicle", "repeat": true})"));
    r.registerMemory("Bench/TownCar.tpl.json", unit("townCar", ""));

    eng::SceneObject* g = e.world().createObject("Ground");
    g->setLayer(eng::kLayerGround);
    g->transform().setPosition({0, -5, 0});
    g->addComponent<eng::BoxCollider>()->setSize({6000, 10, 6000});

    // One rail line along x and three roads along z, 100 cross-sections 25 m apart each (the
    // registry holds four).
    road({-1250, 0, -1500}, {1, 0, 0});
    for (int i = 0; i < kConvoys; ++i) road({-900.0f + 900.0f * static_cast<float>(i), 0, -1250}, {0, 0, 1});

    // Both trains in the first half of the line, so that both drive on toward its end.
    for (int i = 0; i < kTrains; ++i) {
      eng::SceneObject* o = e.world().createObject("train");
      o->transform().setPosition({-1100.0f + 500.0f * static_cast<float>(i), 0, -1500});
      auto* s = o->addComponent<TrainSetup>();
      s->wagons.push_back(r.load<eng::Template>("Bench/Loco"));
      for (int k = 1; k < kCarsPerTrain; ++k) s->wagons.push_back(r.load<eng::Template>("Bench/Wagon"));
      eng::sendMessage(*o, "SetParty", static_cast<int>(eParty::enemy));
      eng::sendMessage(*o, "SetObjective", true);
    }
    for (int i = 0; i < kConvoys; ++i) {
      eng::SceneObject* o = e.world().createObject("convoy");
      o->transform().setPosition({-900.0f + 900.0f * static_cast<float>(i), 0, 0});
      auto* s = o->addComponent<ConvoySetup>();
      for (int k = 0; k < kCarsPerConvoy; ++k) s->cars.push_back(r.load<eng::Template>("Bench/Truck"));
      eng::sendMessage(*o, "SetParty", static_cast<int>(eParty::enemy));
    }
    // Town traffic: square loops of 8 nodes, 10 vehicles on each.
    for (int t = 0; t < kTracks; ++t) {
      const eng::Vec3 centre{-600.0f + 400.0f * static_cast<float>(t), 0, 700};
      eng::SceneObject* to = e.world().createObject("track");
      auto* track = to->addComponent<Track>();
      for (int n = 0; n < 8; ++n) {
        static constexpr float kLoop[8][2] = {{-60, -60}, {0, -70}, {60, -60}, {70, 0},
                                              {60, 60},   {0, 70},  {-60, 60}, {-70, 0}};
        eng::SceneObject* node = e.world().createObject("node");
        node->transform().setPosition(centre + eng::Vec3{kLoop[n][0], 0, kLoop[n][1]});
        track->point.emplace_back(node);
      }
      for (int v = 0; v < kTrackVehiclesPerTrack; ++v) {
        const eng::Vec3 at = centre + eng::Vec3{-60.0f + 12.0f * static_cast<float>(v), 0, -64};
        eng::SceneObject* car = e.world().instantiate(*r.load<eng::Template>("Bench/TownCar"), &at);
        car->addComponent<TrackVehicle>()->track = eng::Ref<Track>(track);
      }
    }
    addShips();
    // Spawns, the followers' 16-frame wait, and a few seconds of driving.
    e.stepFrames(150);
  }
  ~GroundField() { resetStatics(); }

  static void resetStatics() {
    RoadManager::resetStatics();
    Road::resetStatics();
    TrainSetup::resetStatics();
    ConvoySetup::resetStatics();
    RoadVehicle::Reset();
    ShipFormation::resetStatics();
    Hull::resetStatics();
    HullManager::resetStatics();
    AIPilot::resetStatics();
  }

  void road(eng::Vec3 from, eng::Vec3 dir) {
    constexpr int kSections = 100;
    constexpr float kSpacing = 25;
    eng::SceneObject* o = e.world().createObject("Road");
    auto* s = o->addComponent<SplineCurve>();
    auto* rd = o->addComponent<Road>();
    e.step();
    s->CalculateSpline({from, from + dir * (kSpacing * (kSections - 1))});
    rd->spline = eng::Ref<SplineCurve>(s);
    const eng::Vec3 right{dir.z, 0, -dir.x};
    for (int c = 0; c < kSections; ++c)
      for (const float side : {10.0f, 5.0f, -5.0f, -10.0f})
        rd->vertices.push_back(from + dir * (kSpacing * static_cast<float>(c)) + right * side);
  }

  // Followers that are driving (ready and not stopped) and town vehicles with a node.
  [[nodiscard]] int moving() const {
    int n = 0;
    for (const RoadFollower* f : e.world().findComponents<RoadFollower>(false))
      n += f->ready && f->state != eRVstate::stop ? 1 : 0;
    for (const TrackVehicle* t : e.world().findComponents<TrackVehicle>(false)) n += t->node ? 1 : 0;
    for (const Ship* s : e.world().findComponents<Ship>(false)) n += s->track.size() >= 2 ? 1 : 0;
    for (const TrackVehicleBoat* b : e.world().findComponents<TrackVehicleBoat>(false)) n += b->node ? 1 : 0;
    return n;
  }

  // Ships and boats east and west of the roads, clear of every follower's rays: an enemy and a
  // friendly formation of 6 (the shipped "SHIPS/Formation") on clockwise loops of 1200 x 1600 m,
  // and 4 boats on a loop of their own.
  static constexpr int kShipsPerSide = 6, kBoats = 4;
  void addShips() {
    const auto loop = [&](float x0, float z0, float x1, float z1, bool ours, bool enemy) {
      eng::SceneObject* o = e.world().createObject("seaRoute");
      auto* route = o->addComponent<TrackBoat>();
      route->ourShip = ours;
      route->enemyShip = enemy;
      const eng::Vec3 corners[] = {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}};
      for (const eng::Vec3& p : corners) {
        eng::SceneObject* node = e.world().createObject("seaNode");
        node->transform().setPosition(p);
        route->point.emplace_back(node);
      }
    };
    loop(1600, -2000, 2800, -400, false, true);
    loop(1600, 400, 2800, 2000, true, false);
    loop(-2800, 1500, -1600, 2500, false, false);
    auto& r = e.resources();
    const auto ship = r.load<eng::Template>("UNITS/us/destroyer_1");
    const auto boat = r.load<eng::Template>("UNITS/us/boat_1");
    for (int i = 0; i < 2 * kShipsPerSide; ++i) {
      const bool enemy = i < kShipsPerSide;
      const eng::Vec3 at{2200, 0, enemy ? -1200.0f : 1200.0f};
      eng::SceneObject* o = e.world().instantiate(*ship, &at);
      eng::sendMessage(*o, "SetParty", static_cast<int>(enemy ? eParty::enemy : eParty::friend_));
    }
    for (int i = 0; i < kBoats; ++i) {
      const eng::Vec3 at{-2200.0f + 100.0f * static_cast<float>(i), 0, 1400};
      e.world().instantiate(*boat, &at);
    }
  }

  mutable eng::TestEngine e{eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}};
};

void BM_GroundForcesFrame(benchmark::State& state) {
  GroundField field;
  // Locomotives, convoy vehicles and town vehicles; wagons are moved by their locomotive.
  const int expected = GroundField::kTrains + GroundField::kConvoys * GroundField::kCarsPerConvoy +
                       GroundField::kTracks * GroundField::kTrackVehiclesPerTrack + 2 * GroundField::kShipsPerSide +
                       GroundField::kBoats;
  if (field.moving() != expected) {
    state.SkipWithError("not every ground unit is driving");
    return;
  }
  for (auto _ : state) field.e.step();
  state.counters["movers"] = field.moving();
}
BENCHMARK(BM_GroundForcesFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
