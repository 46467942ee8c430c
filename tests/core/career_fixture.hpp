// Shared set-up of the career tests: a test engine over the built-in content, every static
// class the career touches back at its program-start state, and small in-memory plane
// templates for the cases the real planes do not show.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/economy.hpp"
#include "core/names.hpp"
#include "core/pause_manager.hpp"
#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"
#include "missions/mission_generator.hpp"
#include "missions/tutorial.hpp"
#include "screens/base_menu.hpp"
#include "screens/fade.hpp"
#include "screens/message_box.hpp"

namespace careertest {

// Every static the career reads or writes, back to program start.
inline void resetCareerStatics() {
  Player::resetStatics();
  PlayerPlane::cachedTemplateID.clear();
  PlayerPlane::cachedTemplate.reset();
  Economy::resetStatics();
  Tutorial::resetStatics();
  MissionGenerator::resetStatics();
  PilotNames::resetStatics();
  NameGenerator::resetStatics();
  MessageBox::resetStatics();
  BaseMenu::resetStatics();
  Fade::resetStatics();
  Trl::resetStatics();
  PauseManager::resetStatics();
}

// A plane template with `seats` crew seats of the given skill and a hull of `maxHP`.
inline std::string planeTemplate(const std::string& name, const std::string& seatsJson, int maxHP, int armor = 0,
                                 const std::string& extraComponents = "", const std::string& extraObjects = "") {
  return R"({"objects":[{"id":1,"name":")" + name + R"(","components":[
      {"type":"PlaneBody","myName":"t)" +
         name + R"(","price":1234,"pilotType":)" + seatsJson +
         R"(,"maxSpeed_kmh":150,"maxSpeed":48,"climbing_ms":4,"cannon":{"ref":2,"component":"Cannon"}},
      {"type":"Hull","hullType":"plane","maxHP":)" +
         std::to_string(maxHP) + R"(,"armor":)" + std::to_string(armor) + R"(})" + extraComponents + R"(]},
      {"id":2,"name":"gun","parent":1,"components":[{"type":"Cannon","barrelsCount":2}]})" +
         extraObjects + "]}";
}

class CareerTest : public ::testing::Test {
 protected:
  CareerTest() : e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) { resetCareerStatics(); }
  ~CareerTest() override { resetCareerStatics(); }

  // Begins a new career of a nation in a mode, as the nation choice does.
  static void newCareer(eNation n, bool advanced) {
    Player::SetAdvancedMode(advanced);
    Player::SetNation(n);
  }

  // Registers the in-memory test planes: "TestFighter" (one fighter seat, 400 HP), "TestCrew"
  // (bomber, gunner, gunner; 1000 HP), "TestSeven" (seven gunner seats) and "TestNoSeats".
  void registerTestPlanes() {
    auto& r = e.resources();
    r.registerMemory("Planes/TestFighter.tpl.json", planeTemplate("TestFighter", R"(["fighterPilot"])", 400));
    r.registerMemory("Planes/TestCrew.tpl.json",
                     planeTemplate("TestCrew", R"(["bomberPilot","gunner","gunner"])", 1000));
    r.registerMemory(
        "Planes/TestSeven.tpl.json",
        planeTemplate("TestSeven", R"(["gunner","gunner","gunner","gunner","gunner","gunner","gunner"])", 2000));
    r.registerMemory("Planes/TestNoSeats.tpl.json", planeTemplate("TestNoSeats", "[]", 300));
  }

  // An owned plane of a registered template with full hit points.
  static PlayerPlanePtr ownPlane(const std::string& id) {
    auto p = std::make_shared<PlayerPlane>(id);
    p->InitUpgrades();
    p->InitHP();
    Player::AddPlayerPlane(p);
    return p;
  }

  eng::TestEngine e;
};

}  // namespace careertest
