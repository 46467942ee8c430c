// Factory: one structure of a town objective (a refinery, a storage, a fuel tank, an airfield,
// the town's anti-aircraft guns, the home base, ...).
//
// Structure objectives read the statics: the structures counted in the scene (`max`) and those
// of them still standing (`count`). A factory waits one frame after it starts and then, when it
// is the first factory of the scene to get there, sets both to 0; two frames later it adds
// itself to both. Factories that start together therefore reset together and count together;
// one that starts later (a town unit that counts for the objective) adds itself to the counts
// of the scene without resetting them. Removing the factory's object takes one from `count`,
// but only once it has counted itself.
//
// When the mission has a town objective the factory also marks its own object as an objective
// of the town's side ("SetObjective", "SetParty"), which its damage model handles.
#pragma once

#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

class Factory : public eng::Component {
  ENG_COMPONENT(Factory, eng::Component)
 public:
  static inline int count = 0;  // structures alive
  static inline int max = 0;    // structures counted

  // Back to the program-start state (tests): counts 0, and the next factory resets them again.
  static void resetStatics();

  // This factory has added itself to the counts.
  [[nodiscard]] bool counted() const { return counted_; }

  void start() override;
  void onDestroy() override;

 private:
  eng::Task countTask();
  bool counted_ = false;
};
