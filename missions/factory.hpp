// Factory: one structure of a town objective (a refinery, a storage, a fuel tank, an airfield,
// the town's anti-aircraft guns, the home base, ...).
//
// So far only the counters exist that structure objectives read: the structures counted in the
// scene and those of them still standing. Every factory adds one to both shortly after it starts
// and takes one from count when it is destroyed.
#pragma once

class Factory {
 public:
  static inline int count = 0;  // structures alive
  static inline int max = 0;    // structures counted

  static void resetStatics() { count = max = 0; }
};
