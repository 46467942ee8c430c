// The player's planes of a user mission: they come from the mission, not from the career, each
// made an owned plane with a full crew, its loadout and its level's upgrades, in slots 0, 1, ...
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/player.hpp"
#include "core/player_plane.hpp"
#include "flight/plane_steering.hpp"
#include "flight/steering_fixture.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/mission.hpp"
#include "missions/mission_generator.hpp"
#include "missions/tutorial.hpp"

namespace {

class UserMissionSpawn : public SteeringTest {
 protected:
  UserMissionSpawn() {
    reset();
    Player::nation = eNation::ger;
    Player::finishedMissions = 0;
    Tutorial::SetStep(eTutorial::endTutorialBase);
    makeSteering();
  }
  ~UserMissionSpawn() override { reset(); }

  static void reset() {
    MissionGenerator::resetStatics();
    Mission::resetStatics();
    Tutorial::resetStatics();
  }

  static std::vector<eng::Vec3> rosterPositions() {
    std::vector<eng::Vec3> out;
    if (auto* planes = PlaneSteering::GetPlanes())
      for (const auto& p : *planes)
        if (p.get()) out.push_back(p->transform().position());
    return out;
  }
};

}  // namespace

TEST_F(UserMissionSpawn, MissionPlanesFlyInsteadOfTheCareersOwn) {
  // A career plane ready to fly stays at the base: the user mission brings its own.
  auto career = std::make_shared<PlayerPlane>("Af__Sopwith_Camel");
  career->state = ePlaneState::fly;
  career->FillAllPilots();
  Player::AddPlayerPlane(career);

  auto mission = std::make_shared<CustomMissionData>();
  mission->planes = {CustomMissionPlane("Af__Airco_DH2", 1, 3), CustomMissionPlane("../not a plane", 0, 1),
                     CustomMissionPlane("Af__Sopwith_Camel", 0, 99)};
  MissionGenerator::customMission = mission;
  MissionGenerator::usePlane1 = true;

  eng::SceneObject* o = e.world().createObject("Mission");
  auto* m = o->addComponent<Mission>();
  m->startTask(m->SpawnPlayerPlanes());

  const std::vector<eng::Vec3> got = rosterPositions();
  // The unknown id leaves its slot to the next plane; the token plane keeps its own slots.
  const std::vector<eng::Vec3> expected = {{0, 520, -1000}, {100, 540, -1000}, {-100, 540, -1000}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(m->playerPlanesCount, 3);

  ASSERT_EQ(Player::GetPlanesCount(), 4) << "every mission plane joins the temporary career";
  const PlayerPlanePtr dh2 = Player::planes[1];
  ASSERT_TRUE(dh2);
  EXPECT_EQ(dh2->templateID, "Af__Airco_DH2");
  EXPECT_EQ(dh2->loadoutID, 1);
  EXPECT_EQ(dh2->state, ePlaneState::fly);
  EXPECT_TRUE(dh2->HasPilots());
  EXPECT_EQ(dh2->upgrades, std::vector<int>(dh2->upgrades.size(), 3));
  EXPECT_GT(dh2->HP, 0);
  EXPECT_EQ(dh2->HP, dh2->GetMaxHP());
  const PlayerPlanePtr camel = Player::planes[3];
  ASSERT_TRUE(camel);
  ASSERT_FALSE(camel->upgrades.empty());
  EXPECT_LT(camel->upgrades.front(), 99) << "a level out of range is held to the highest upgrade";
}
