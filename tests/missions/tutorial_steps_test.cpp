// The pilots screen opens with the tutorial's recruiting step and closes again while the
// tutorial sends the player on its fourth and fifth missions.
#include <gtest/gtest.h>

#include "missions/tutorial.hpp"

namespace {

TEST(TutorialSteps, PilotsScreenIsOpenFromRecruitingOnExceptOnTheTwoMissionSteps) {
  struct Case {
    int step;
    bool shown;
  };
  const Case cases[] = {{0, false},  {56, false}, {57, true},  {58, true},  {61, true}, {62, false},
                        {63, false}, {64, true},  {100, true}, {101, true}, {-5, false}};
  for (const Case& c : cases) {
    Tutorial::SetStep(c.step);
    EXPECT_EQ(Tutorial::ShowPilots(), c.shown) << "step " << c.step;
  }
  Tutorial::resetStatics();
}

}  // namespace
