// TrainSetup: the spawner of one train, a locomotive with its wagons (missions/train.hpp).
//
// A squadron deploys the setup and tells it the side and the objective flag ("SetParty",
// "SetObjective"). A frame later the setup creates one car per template at its own place, tells
// each car "SetDestroyCallback" (the setup), "SetObjective" and "SetParty" (the side for cars
// shown on the radar, none for the others) and links each car to the one before it
// ("SetWagon"). Once the locomotive (the first car) is gone the remaining cars all take the
// train's side and appear on the radar.
//
// Counts: every setup keeps the cars it spawned and those still alive, which its train objective
// sums over the setups its squadron deployed. The statics maxCars and currentCars hold the same
// for the train spawned last (each destroyed car of any train takes one from currentCars); they
// are what an objective reads without a deployed setup. Before any train spawns both read 1, so
// an objective polled that early neither completes nor fails.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"
#include "flight/hull.hpp"

namespace eng {
class Template;
}

class TrainSetup : public eng::Component {
  ENG_COMPONENT(TrainSetup, eng::Component)
 public:
  static inline int maxCars = 1;      // cars spawned
  static inline int currentCars = 1;  // cars still alive

  // ---- set on the template ----
  std::vector<std::shared_ptr<eng::Template>> wagons;  // car templates, the locomotive first

  // ---- from the deploying squadron ----
  eParty party = eParty::none;
  bool isObjective = false;

  // ---- run time ----
  std::vector<eng::Ref<eng::SceneObject>> spawnedWagons;  // the created cars, in template order
  bool check = false;                                     // spawned, and the locomotive not yet gone
  int myMaxCars = 1;                                      // this train's cars spawned
  int myCurrentCars = 1;                                  // this train's cars still alive

  void SetParty(eParty p) { party = p; }
  void SetObjective(bool b) { isObjective = b; }
  // A car was destroyed (the message "Destroyed" from its damage model).
  void Destroyed();

  static void resetStatics() { maxCars = currentCars = 1; }

  void start() override;
  void update() override;

 private:
  eng::Task spawnTask();
  std::vector<bool> shown_;  // per spawned car: it had its radar icon from the start
};
