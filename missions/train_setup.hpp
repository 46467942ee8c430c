// TrainSetup: the spawner of one train, a locomotive with its wagons.
//
// So far only the car counters exist that train objectives read. They are shared by every train
// of a mission: a spawning train sets both to its number of cars, and each destroyed car takes
// one from currentCars. Before any train spawns both read 1, so an objective polled that early
// neither completes nor fails.
#pragma once

class TrainSetup {
 public:
  static inline int maxCars = 1;      // cars spawned
  static inline int currentCars = 1;  // cars still alive

  static void resetStatics() { maxCars = currentCars = 1; }
};
