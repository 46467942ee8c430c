// FixDeadlock: the career always keeps one plane that can fly, with healed pilots for its seats.
#include "core/fix_deadlock.hpp"
#include "career_fixture.hpp"

using careertest::CareerTest;

namespace {

class FixDeadlockTest : public CareerTest {
 protected:
  // Empties both lists after registering the plane types, so each test sees only the planes and
  // pilots it adds, in the order it adds them.
  FixDeadlockTest() {
    registerTestPlanes();
    Player::planes.clear();
    Player::pilots.clear();
  }
  // Sets low HP and the damaged state together, as a repair must restore both. The value 10 is far
  // below the full 400 of TestFighter and 1000 of TestCrew.
  static PlayerPlanePtr damaged(const std::string& id, bool isDefault = false) {
    PlayerPlanePtr p = ownPlane(id);
    p->HP = 10;
    p->state = ePlaneState::damaged;
    p->isDefaultPlane = isDefault;
    return p;
  }
  // A wounded pilot with the given levels (fighter, bomber, gunner, bombardier).
  static PilotPtr wounded(std::vector<int> skills) {
    // Built by hand and appended, so that the skills are exact and the list order is the order of
    // the calls; the seat tests depend on that order.
    auto p = std::make_shared<Pilot>();
    p->skills = std::move(skills);
    p->state = ePilotState::wounded;
    Player::pilots.push_back(p);
    return p;
  }
};

TEST_F(FixDeadlockTest, AnUndamagedPlaneIsLeftAloneButItsSeatsGetHealedPilots) {
  const PlayerPlanePtr broken = damaged("TestFighter");
  const PlayerPlanePtr crew = ownPlane("TestCrew");  // bomber, gunner, gunner
  // The order matters. The crew plane's three seats take bomber, gunnerA and gunnerB; gunnerC
  // comes too late, and fighterOnly is passed over although it is first in the list.
  const PilotPtr fighterOnly = wounded({1, 0, 0, 0});
  const PilotPtr gunnerA = wounded({0, 0, 1, 0});
  const PilotPtr bomber = wounded({0, 2, 0, 0});
  const PilotPtr gunnerB = wounded({0, 0, 3, 0});
  const PilotPtr gunnerC = wounded({0, 0, 1, 0});
  FixDeadlock::Fix();
  EXPECT_EQ(broken->HP, 10) << "the first undamaged plane is chosen; nothing is repaired";
  EXPECT_EQ(e.log().countContaining("Plane fixed"), 0u);
  EXPECT_FALSE(bomber->IsWounded());
  EXPECT_FALSE(gunnerA->IsWounded()) << "the first matching pilot in list order";
  EXPECT_FALSE(gunnerB->IsWounded()) << "the second gunner seat heals the next gunner";
  EXPECT_TRUE(gunnerC->IsWounded()) << "one pilot per seat";
  EXPECT_TRUE(fighterOnly->IsWounded()) << "no fighter seat on this plane";
}

TEST_F(FixDeadlockTest, WhenEveryPlaneIsDamagedTheDefaultPlaneIsRepaired) {
  const PlayerPlanePtr first = damaged("TestCrew");
  // Stands second in the list, so its repair shows that the default flag outweighs the position.
  const PlayerPlanePtr byDefault = damaged("TestFighter", true);
  FixDeadlock::Fix();
  EXPECT_EQ(byDefault->HP, 400);
  EXPECT_EQ(byDefault->state, ePlaneState::stayInBase);
  EXPECT_EQ(first->HP, 10);
  EXPECT_EQ(e.log().countContaining("Plane fixed "), 1u);
}

TEST_F(FixDeadlockTest, WithoutADamagedDefaultPlaneTheFirstDamagedOneIsRepaired) {
  const PlayerPlanePtr first = damaged("TestCrew");
  const PlayerPlanePtr second = damaged("TestFighter");
  // After the repair the seats are served as for an undamaged plane: TestCrew has a bomber seat,
  // so this pilot is healed in the same call.
  const PilotPtr bomber = wounded({0, 1, 0, 0});
  FixDeadlock::Fix();
  EXPECT_EQ(first->HP, 1000);
  EXPECT_EQ(second->HP, 10);
  EXPECT_FALSE(bomber->IsWounded());
}

TEST_F(FixDeadlockTest, NoPlanesOrNoSeatsChangeNothing) {
  // Skilled for every kind of seat, so only the lack of a plane, and later of seats, can keep this
  // pilot wounded.
  const PilotPtr pilot = wounded({1, 1, 1, 1});
  FixDeadlock::Fix();
  EXPECT_TRUE(pilot->IsWounded());
  ownPlane("TestNoSeats");
  FixDeadlock::Fix();
  EXPECT_TRUE(pilot->IsWounded()) << "a plane without seats heals nobody";
}

TEST_F(FixDeadlockTest, ItActsWhenItsObjectStarts) {
  const PlayerPlanePtr p = damaged("TestFighter");
  eng::SceneObject::create("Fix")->addComponent<FixDeadlock>();
  // Adding the component does not repair anything yet; the work is done in the first step after
  // it.
  EXPECT_EQ(p->HP, 10);
  e.step();
  EXPECT_EQ(p->HP, 400);
}

}  // namespace
