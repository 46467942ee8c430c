// TestingHelper: switches for testers and developers, one object kept across scene loads.
//
// Nothing in the game needs the helper: every reader goes through class operations that check
// `instance` first, so a scene without it behaves as a player's build does.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/reflect.hpp"

class TestingHelper : public eng::Component {
  ENG_COMPONENT(TestingHelper, eng::Component)
 public:
  // The first helper created; later copies remove themselves.
  static inline eng::Ref<TestingHelper> instance;

  bool dontUseColorSetup = false;     // the full-screen colour style pass is off
  std::vector<int> testerAccountIds;  // cloud accounts that get the testers' tools

  // True in a development run, or while a cloud account of `testerAccountIds` is logged in.
  // Once true it stays true for the rest of the run, so a tester who logs out keeps the tools.
  [[nodiscard]] static bool IsTesterAccountLoggedIn();
  // The helper exists and switches the colour style pass off.
  [[nodiscard]] static bool IsColorSetupOff() { return instance && instance->dontUseColorSetup; }

  void awake() override;
  void onDestroy() override;

  static void resetStatics();

 private:
  static inline bool testerSeen_ = false;
};
