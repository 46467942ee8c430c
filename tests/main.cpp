// Test runner entry point: quiet engine logging unless a test captures it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.hpp"

int main(int argc, char** argv) {
  // Audio and video never reach real devices from the unit tests.
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  eng::log::setQuiet(true);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
