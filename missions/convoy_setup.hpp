// ConvoySetup: the spawner of one road convoy.
//
// So far only the vehicle counters exist that convoy objectives read. They are shared by every
// convoy of a mission: a spawning convoy sets both to its number of vehicles, and each destroyed
// vehicle takes one from currentCars. Before any convoy spawns both read 1.
#pragma once

class ConvoySetup {
 public:
  static inline int maxCars = 1;      // vehicles spawned
  static inline int currentCars = 1;  // vehicles still alive

  static void resetStatics() { maxCars = currentCars = 1; }
};
