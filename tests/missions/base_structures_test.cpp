// The home base shows as many buildings of each kind as the career owns; over the home base in a
// mission the surplus placeholders are gone, so only owned buildings can be hit.
#include "missions/base_structures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/world.hpp"
#include "missions/mission.hpp"
#include "tests/core/career_fixture.hpp"

namespace {

using careertest::CareerTest;

class BaseStructuresTest : public CareerTest {
 protected:
  BaseStructuresTest() {
    reset();
    newCareer(eNation::en, true);
    own(eBuilding::hangar, 2);
    own(eBuilding::aa, 0);
  }
  ~BaseStructuresTest() override { reset(); }
  static void reset() {
    BaseStructures::resetStatics();
    BaseStructure::resetStatics();
    Mission::on = false;
  }
  static void own(eBuilding t, int n) { Player::structures.at(static_cast<std::size_t>(t)) = n; }
  // n placeholders of a kind, in creation (and so start) order.
  static std::vector<eng::Ref<eng::SceneObject>> placeholders(eBuilding t, int n) {
    std::vector<eng::Ref<eng::SceneObject>> out;
    for (int i = 0; i < n; ++i) {
      eng::SceneObject* o =
          eng::SceneObject::create("B" + std::to_string(static_cast<int>(t)) + "_" + std::to_string(i));
      o->addComponent<BaseStructure>()->buildingType = t;
      out.emplace_back(o);
    }
    return out;
  }
  static std::vector<int> shown(const std::vector<eng::Ref<eng::SceneObject>>& list) {
    std::vector<int> out;  // 1 shown, 0 hidden, -1 removed
    for (const auto& o : list) out.push_back(!o ? -1 : o->ownActive() ? 1 : 0);
    return out;
  }
};

TEST_F(BaseStructuresTest, TheBaseShowsTheOwnedNumberOfEachKind) {
  eng::SceneObject::create("Base")->addComponent<BaseStructures>();
  const auto hangars = placeholders(eBuilding::hangar, 4);
  const auto guns = placeholders(eBuilding::aa, 2);
  e.step();
  EXPECT_EQ(BaseStructures::GetTotalBuildingsCount(eBuilding::hangar), 4);
  EXPECT_EQ(BaseStructures::GetTotalBuildingsCount(eBuilding::aa), 2);
  EXPECT_EQ(BaseStructures::GetTotalBuildingsCount(eBuilding::barracks), 0);
  EXPECT_EQ(shown(hangars), (std::vector<int>{1, 1, 1, 1})) << "nothing switched before the fourth frame";
  e.stepFrames(4);
  EXPECT_EQ(shown(hangars), (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(shown(guns), (std::vector<int>{0, 0}));

  Player::UpgradeStructure(eBuilding::hangar);
  BaseStructures::Apply();
  EXPECT_EQ(shown(hangars), (std::vector<int>{1, 1, 1, 0}));
  // A removed placeholder is skipped, the others keep their places.
  eng::destroy(hangars[0].get());
  e.step();
  own(eBuilding::hangar, 4);
  BaseStructures::Apply();
  EXPECT_EQ(shown(hangars), (std::vector<int>{-1, 1, 1, 1}));
}

TEST_F(BaseStructuresTest, PlaceholdersOfABaseTemplateRegisterByKind) {
  e.resources().registerMemory("Scenes/Base.scene.json", R"({"objects":[
    {"id":1,"name":"Registry","components":[{"type":"BaseStructures"}]},
    {"id":2,"name":"H0","components":[{"type":"BaseStructure","buildingType":"hangar"}]},
    {"id":3,"name":"F0","components":[{"type":"BaseStructure","buildingType":"fuelTank"}]},
    {"id":4,"name":"F1","components":[{"type":"BaseStructure","buildingType":"fuelTank"}]}]})");
  own(eBuilding::fuelTank, 1);
  ASSERT_TRUE(e.loadSceneNow("Base"));
  e.stepFrames(6);
  EXPECT_EQ(BaseStructures::GetTotalBuildingsCount(eBuilding::hangar), 1);
  EXPECT_EQ(BaseStructures::GetTotalBuildingsCount(eBuilding::fuelTank), 2);
  // The registry holds both fuel tanks; only the first registered one is shown.
  const BArray& tanks = (*BaseStructures::data)[static_cast<std::size_t>(eBuilding::fuelTank)];
  ASSERT_EQ(tanks.num, 2);
  EXPECT_EQ((*tanks.data)[0]->name(), "F0");
  EXPECT_TRUE((*tanks.data)[0]->ownActive());
  EXPECT_FALSE((*tanks.data)[1]->ownActive());
}

TEST_F(BaseStructuresTest, AMissionOverTheBaseKeepsOnlyTheOwnedBuildings) {
  Mission::on = true;
  const auto hangars = placeholders(eBuilding::hangar, 4);
  const auto guns = placeholders(eBuilding::aa, 2);
  e.stepFrames(2);
  EXPECT_EQ(shown(hangars), (std::vector<int>{1, 1, -1, -1}));
  EXPECT_EQ(shown(guns), (std::vector<int>{-1, -1}));
  EXPECT_EQ(BaseStructures::GetTotalBuildingsCount(eBuilding::hangar), 0) << "no registry in a mission";
}

TEST_F(BaseStructuresTest, AKindHoldsAtMostThirtyTwoAndDamagedKindsAreIgnored) {
  eng::SceneObject::create("Base")->addComponent<BaseStructures>();
  own(eBuilding::barracks, 40);
  const auto many = placeholders(eBuilding::barracks, 33);
  const auto odd = placeholders(static_cast<eBuilding>(9), 1);
  e.stepFrames(6);
  EXPECT_EQ(BaseStructures::GetTotalBuildingsCount(eBuilding::barracks), 32);
  EXPECT_TRUE(e.log().contains("more than 32 buildings"));
  EXPECT_EQ(BaseStructures::GetTotalBuildingsCount(static_cast<eBuilding>(9)), 0);
  EXPECT_FALSE(BaseStructure::CanDestroy(static_cast<eBuilding>(-1)));
  EXPECT_EQ(shown(odd), (std::vector<int>{1})) << "left as it is";
}

}  // namespace
