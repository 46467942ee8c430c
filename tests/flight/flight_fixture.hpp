// Shared set-up of the flight tests: a headless engine with the flight statics cleared before
// and after each test, and helpers that place hulls and planes.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/achievements.hpp"
#include "core/player.hpp"
#include "core/premium.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/math/random.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/hull.hpp"
#include "flight/hull_manager.hpp"
#include "flight/plane_body.hpp"

class FlightTest : public ::testing::Test {
 public:
  // Clears every static of the flight code and the career it reads, and seeds the generator.
  static void resetAll() {
    Player::resetStatics();
    Premium::resetStatics();
    Achievements::resetStatics();
    Trl::resetStatics();
    Hull::resetStatics();
    HullManager::resetStatics();
    PlaneManager::resetStatics();
    PlaneBody::resetStatics();
    eng::Random::global().seed(1234);
  }

 protected:
  FlightTest() : e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) { resetAll(); }
  ~FlightTest() override { resetAll(); }

  // A live hull object at pos; its first frame (full hit points) has not run yet.
  Hull& addHull(eParty party, eHull kind, eng::Vec3 pos = {}, int maxHP = 100, int armor = 0,
                const std::string& name = "target") {
    eng::SceneObject* o = e.world().createObject(name);
    o->transform().setPosition(pos);
    auto* h = o->addComponent<Hull>();
    h->party = party;
    h->hullType = kind;
    h->maxHP = maxHP;
    h->HP = maxHP;
    h->armor = armor;
    return *h;
  }

  // A plane from a template path (registered or built in), at pos with the given heading.
  PlaneBody& spawn(const std::string& path, eng::Vec3 pos = {0, 300, 0}) {
    auto t = e.resources().load<eng::Template>(path);
    if (!t) throw std::runtime_error("no plane template " + path);
    eng::SceneObject* o = e.world().instantiate(*t, &pos);
    return *o->getComponent<PlaneBody>();
  }

  eng::TestEngine e;
};
