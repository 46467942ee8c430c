/*
 * Decides which home base buildings stand and puts units in place of their placeholders. In the
 * base, placeholders register in the shared lists from start(), and a task applies the owned
 * counts a few frames later. In a mission, a shared counter per kind makes surplus placeholders
 * destroy themselves instead. Vehicles go their own way, through a delayed task begun on each
 * enable.
 */
#include "missions/base_structures.hpp"

#include "core/army_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/math/quat.hpp"
#include "engine/math/random.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/hull.hpp"
#include "missions/factory.hpp"
#include "missions/mission.hpp"
#include "missions/track.hpp"

ENG_REFLECT(BaseStructures) {}

ENG_REFLECT(BaseStructure) { t.field("buildingType", &BaseStructure::buildingType); }

ENG_REFLECT(BaseVehicle) {
  t.field("unitType", &BaseVehicle::unitType);
  t.field("track", &BaseVehicle::track);
  t.field("addFactory", &BaseVehicle::addFactory);
  t.field("initialized", &BaseVehicle::initialized);
}

namespace {

// The list index of a kind; -1 for a value outside the six kinds (a damaged template).
int kindIndex(eBuilding t) {
  const int i = static_cast<int>(t);
  return i >= 0 && i < BaseStructures::kKinds ? i : -1;
}

}  // namespace

void BaseStructures::Add(eBuilding t, eng::SceneObject* p) {
  const int i = kindIndex(t);
  if (!data || i < 0) return;
  if (!(*data)[static_cast<std::size_t>(i)].Add(p))
    eng::log::warnOnce("BaseStructures.full", "BaseStructures - more than {} buildings of kind {}; \"{}\" is not shown",
                       BArray::kCapacity, i, p ? p->name() : std::string("?"));
}

void BaseStructures::Apply() {
  if (!data) return;
  for (const BArray& list : *data) list.Apply();
}

int BaseStructures::GetTotalBuildingsCount(eBuilding t) {
  const int i = kindIndex(t);
  return data && i >= 0 ? (*data)[static_cast<std::size_t>(i)].num : 0;
}

// Add drops whatever arrives before the lists exist, so this has to run before the placeholders
// start. A new registry replaces the lists of an earlier one.
void BaseStructures::awake() {
  data.emplace();
  for (int i = 0; i < kKinds; ++i) (*data)[static_cast<std::size_t>(i)].type = static_cast<eBuilding>(i);
}

void BaseStructures::start() { startTask(StartUp(), "BaseStructures"); }

eng::Task BaseStructures::StartUp() {
  // Every placeholder of the base has started (and registered) by then.
  co_await eng::Frames{4};
  Apply();
}

bool BaseStructure::CanDestroy(eBuilding t) {
  const int i = kindIndex(t);
  if (i < 0) return false;
  int& seen = counters[static_cast<std::size_t>(i)];
  seen = eng::saturatingAdd(seen, 1);
  // With 2 owned, the first and second placeholders stay (2 < 1 and 2 < 2 are false) and the third
  // goes (2 < 3).
  return Player::GetBuildingsCount(t) < seen;
}

// The counters are shared and every placeholder clears them, so the count relies on all of them
// waking before the first one starts.
void BaseStructure::awake() { counters.fill(0); }

void BaseStructure::start() {
  // Outside a mission the test stops at Mission::on, so nothing is counted and the placeholder
  // goes on to register.
  if (Mission::on && CanDestroy(buildingType)) {
    eng::destroy(&object());
    return;
  }
  BaseStructures::Add(buildingType, &object());
}

void BaseVehicle::onEnable() { startTask(SetUp(), "BaseVehicle"); }

eng::Task BaseVehicle::SetUp() {
  co_await eng::Frames{kWaitFrames};
  // A placeholder switched off and on again keeps the unit it already has.
  if (initialized) co_return;
  initialized = true;
  // Done before the unit is hung under this object, so that the placeholder's own scale does not
  // stretch it.
  transform().setLocalScale({1, 1, 1});
  eng::World* world = object().world();
  if (const std::shared_ptr<eng::Template> tpl = world ? ArmyManager::Get(Player::nation, unitType) : nullptr) {
    const eng::Vec3 pos = transform().position();
    const eng::Quat rot = transform().rotation();
    if (eng::SceneObject* unit = world->instantiate(*tpl, &pos, &rot)) {
      // Balloons on their winches do not all face the same way.
      if (unitType == eqType::baloon)
        unit->transform().rotate(eng::Vec3::up(), static_cast<float>(eng::Random::global().rangeExclusive(-15, 16)),
                                 eng::Space::World);
      eng::sendMessage(*unit, "SetParty", static_cast<int>(eParty::friend_));
      if (addFactory) {
        eng::sendMessage(*unit, "SetObjective", true);
        unit->addComponent<Factory>();
      }
      eng::sendMessage(*unit, "SetObjective", false);
      eng::sendMessage(*unit, "DestroyRoadVechicle");
      eng::sendMessage(*unit, "RestorePositionOnMission");
      if (track) unit->addComponent<TrackVehicle>()->track = track;
      // In a mission the unit stays free of the placeholder, which is destroyed below and would
      // take its children with it.
      if (!Mission::on) unit->transform().setParent(&transform());
    }
  }
  // Outside the unit block on purpose: the placeholder goes or is hidden even when no unit was
  // made.
  if (Mission::on) {
    eng::destroy(&object());
  } else if (auto* r = object().getComponent<eng::Renderer>()) {
    r->setEnabled(false);
  }
}
