// FreeFlight: the flight scenes' stand-in for a mission's spawn. It switches the planes' flight
// on, prepares the effect pool, spawns its plane list into the player's roster and gives the
// player the first plane a frame later, as the mission runtime does. Each plane gets a plain
// owned-plane record of its own (no upgrades, the loadout its entry names), so the flight model
// treats it as one of the player's planes (ground contact, full turn rate, stores) without
// changing its data sheet; the records live as long as this component and never enter the
// career. While it exists the career counts `finishedMissions` finished missions (the count
// before comes back when it goes), so the planes carry their stores as in a later mission and
// not as in a first one. Then it writes one log
// line per second of game time about the flown plane, which scripted runs check:
//   FreeFlight t=<s> pos=<x> <y> <z> pitch=<p> heading=<h> roll=<r> speed=<v> steering=<0|1>
// (one decimal each), and "FreeFlight lost t=<s>" once when the flown plane is dead or gone.
// Without planes of its own it spawns and flies none and writes neither line.
//
// It also starts its squadrons (scene objects with a Squadron), two frames after its own start
// as the mission runtime does, and watches them: once every listed squadron of one side (one
// that has any listed) counts no unit present or to come, it writes
//   FreeFlight over t=<s> winner=<friend|enemy> left=<n>
// (n: what the winners' squadrons count, summed) and asks the engine to quit; "winner=none
// left=0" when both sides are wiped out in the same frame. Without planes of its own the chase
// camera follows the first living plane of the squadrons, friends first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

class PlayerPlane;
class PlaneBody;
class Squadron;

class FreeFlight : public eng::Component {
  ENG_COMPONENT(FreeFlight, eng::Component)
 public:
  // One plane to spawn for the player.
  struct Plane {
    std::string path;      // template, e.g. "Planes/Af__Sopwith_Camel"
    eng::Vec3 position{};  // world position, m
    float heading = 0;     // degrees, clockwise from +z seen from above
    int loadout = 0;       // entry of the bomb bay's loadout list
    static void reflectStruct(eng::StructBuilder<Plane>& b) {
      b.field("path", &Plane::path);
      b.field("position", &Plane::position);
      b.field("heading", &Plane::heading);
      b.field("loadout", &Plane::loadout);
    }
  };

  // A fighter, a bomber, a rocket fighter and a torpedo bomber, beside and behind the first.
  std::vector<Plane> planes = {{"Planes/Af__Sopwith_Camel", {0, 300, 0}, 0},
                               {"Planes/Cb__Gotha_GV", {-100, 320, -100}, 0},
                               {"Planes/Af__Nieuport_11", {100, 300, -60}, 0},
                               {"Planes/Cb__Friedrichshafen_GIII", {-220, 300, -200}, 0, 2}};
  std::vector<eng::Ref<Squadron>> squadrons;
  int finishedMissions = 5;  // the career's count while this component exists

  // The over line for the squadrons' counts now, or empty while both sides still have units.
  [[nodiscard]] std::string OverLine(double t) const;

  // The log line of one second, for the flown plane (empty without one).
  [[nodiscard]] static std::string StatusLine(double t);

  FreeFlight();
  ~FreeFlight() override;
  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  eng::Task flight();
  eng::Task battle();
  void followSquadronPlane();
  eng::Ref<PlaneBody> followed_;  // the squadron plane the camera follows, or none
  bool followedFriend_ = false;
  std::vector<std::unique_ptr<PlayerPlane>> records_;
  int careerFinishedMissions_ = 0;  // the career's own count, back on destroy
  bool countSet_ = false;
};
