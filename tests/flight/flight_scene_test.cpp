// A short flight over the flight test scene (flat ground, a hill, a truck, a bridge and a
// friendly balloon) with planes spawned from the built-in templates: registration, queries,
// splash damage with loss reports, and the flown plane crashing into the hill.
#include "core/player_plane.hpp"
#include "engine/scene/message.hpp"
#include "flight/flight_fixture.hpp"

namespace {

class FlightSceneTest : public FlightTest {
 protected:
  FlightSceneTest() {
    e.resources().addRoot(std::string(AERODROME_FIXTURES_DIR) + "/flight");
    PlaneBody::missionOn = true;
    Player::finishedMissions = 2;
    Hull::enemyDestroyedListeners.push_back(
        [this](Hull& h, bool byPlayer) { losses.emplace_back(h.name(), byPlayer); });
  }
  std::vector<std::pair<std::string, bool>> losses;
  PlayerPlane record;
};

TEST_F(FlightSceneTest, PlanesFlyAndFightOverTheTestScene) {
  ASSERT_TRUE(e.loadSceneNow("flight_test"));
  PlaneBody& flown = spawn("Planes/Af__Sopwith_Camel", {0, 40, 1200});
  eng::sendMessage(flown.object(), "SetPlayerPlane", std::any(&record));
  eng::sendMessage(flown.object(), "SetParty", static_cast<int>(eParty::friend_));
  eng::sendMessage(flown.object(), "SetPlayerTeam");
  PlaneBody::flownPlane = eng::Ref<PlaneBody>(&flown);
  PlaneBody& enemy = spawn("Planes/Cf__Fokker_DrI", {0, 300, 600});
  eng::sendMessage(enemy.object(), "SetHeading", 180.0f);
  e.stepFrames(2);

  EXPECT_EQ(HullManager::num, 5);
  EXPECT_EQ(HullManager::CountEnemy(), 3) << "truck, bridge and the enemy plane";
  const Hull* me = flown.hull.get();
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(HullManager::GetNearestEnemyGroundHull(me)->name(), "Bridge") << "400 m away, the truck 800 m";
  EXPECT_EQ(HullManager::GetNearestEnemyAirHull(me), enemy.getComponent<Hull>());
  EXPECT_EQ(HullManager::GetEnemyBaloonsCount(enemy.getComponent<Hull>()), 1);

  HullManager::HitAllInRange(nullptr, {0, 1.5f, 400}, 100, 30, nullptr);
  ASSERT_EQ(losses.size(), 1u);
  EXPECT_EQ(losses[0].first, "Truck");
  EXPECT_EQ(HullManager::CountEnemy(), 2);

  const eng::Vec3 enemyStart = enemy.transform().position();
  const eng::Ref<PlaneBody> flownRef(&flown);
  // Level at 40 m toward the hill 300 m ahead: about six seconds.
  EXPECT_TRUE(e.stepUntil([&] { return !flownRef; }, 300)) << "the flown plane crashes into the hill";
  EXPECT_LT(enemy.transform().position().z, enemyStart.z - 200) << "the enemy flew on, heading south";
  EXPECT_EQ(HullManager::num, 3);
}

}  // namespace
