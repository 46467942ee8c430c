// ConvoySetup: the spawner of one road convoy.
//
// A squadron deploys the setup and tells it the side and the objective flag ("SetParty",
// "SetObjective"). At its first frame the setup takes the nearest road and puts its vehicles on
// it in a column, 4 vertices (one cross-section) apart: from the 23rd cross-section of the start
// or the 22nd from the end (even odds), toward the middle of the road. A vehicle whose place
// falls outside a short road goes to vertex 4k instead. Each vehicle is told "SetParty",
// "SetObjective" and "SetDestroyCallback" (the setup) and then finds the road itself as a road
// vehicle. Without a road nothing spawns and the setup removes itself.
//
// Counts: every setup keeps the vehicles it spawned and those still alive, which its convoy
// objective sums over the setups its squadron deployed. The statics maxCars and currentCars hold
// the same for the convoy spawned last (each destroyed vehicle of any convoy takes one from
// currentCars); they are what an objective reads without a deployed setup. Before any convoy
// spawns both read 1.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "flight/hull.hpp"

class Road;
namespace eng {
class Template;
}

class ConvoySetup : public eng::Component {
  ENG_COMPONENT(ConvoySetup, eng::Component)
 public:
  static inline int maxCars = 1;      // vehicles spawned
  static inline int currentCars = 1;  // vehicles still alive

  // ---- set on the template ----
  std::vector<std::shared_ptr<eng::Template>> cars;  // vehicle templates

  // ---- from the deploying squadron ----
  eParty party = eParty::none;
  bool isObjective = false;

  // ---- run time ----
  eng::Ref<Road> road;
  std::vector<eng::Vec3> vertices;
  int myMaxCars = 1;      // this convoy's vehicles spawned
  int myCurrentCars = 1;  // this convoy's vehicles still alive

  // The vertex index of vehicle k of a column starting at `start` on a list of `count` vertices
  // (`step` 4 or -4); past either end of the list, min(4k, count - 1).
  [[nodiscard]] static int SlotIndex(int start, int step, int k, int count);
  // Where a column starts: vertex 89 when `end` is 0, else count - 87.
  [[nodiscard]] static int StartIndex(int end, int count) { return end == 0 ? 89 : count - 87; }
  // -4 when the start lies beyond half the list, else 4.
  [[nodiscard]] static int Step(int start, int count) { return start > count / 2 ? -4 : 4; }

  void SetParty(eParty p) { party = p; }
  void SetObjective(bool b) { isObjective = b; }
  // A vehicle was destroyed (the message "Destroyed" from its damage model).
  void Destroyed();

  static void resetStatics() { maxCars = currentCars = 1; }

  void start() override;

 private:
  void spawn();
};
