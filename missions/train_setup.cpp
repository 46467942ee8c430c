/*
 * Creates the cars of a train in one pass, a frame after start, then watches the first of them
 * until it is gone. The spawn task fills `spawnedWagons` and `shown_` in step, and `check` opens
 * the watch only once both are complete. The living counts drop through the "Destroyed" message,
 * while the watch reads the references themselves.
 */
#include "missions/train_setup.hpp"

#include <algorithm>
#include <cstddef>

#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "missions/train.hpp"

void TrainSetup::Destroyed() {
  // Clamped at 0, so a surplus message cannot drive a count negative.
  currentCars = std::max(0, eng::saturatingSub(currentCars, 1));
  myCurrentCars = std::max(0, eng::saturatingSub(myCurrentCars, 1));
}

void TrainSetup::start() { startTask(spawnTask(), "TrainSpawn"); }

eng::Task TrainSetup::spawnTask() {
  co_await eng::NextFrame{};
  eng::World* world = object().world();
  if (!world) co_return;
  // A car that cannot be created is not counted: the objective could never be met otherwise.
  const int templates = static_cast<int>(std::count_if(wagons.begin(), wagons.end(), [](const auto& t) { return t; }));
  if (templates < static_cast<int>(wagons.size()))
    eng::log::warn("TrainSetup {}: {} of {} car templates are missing", name(), wagons.size() - templates,
                   wagons.size());
  currentCars = myCurrentCars = 0;
  // The maximum starts from the templates present and drops by one per failed creation: four
  // entries with one missing and one failing give 3, then 2.
  maxCars = myMaxCars = templates;
  const eng::Vec3 pos = transform().position();
  const eng::Quat rot = transform().rotation();
  eng::SceneObject* previous = nullptr;
  spawnedWagons.clear();
  shown_.clear();
  for (const std::shared_ptr<eng::Template>& tpl : wagons) {
    if (!tpl) continue;
    eng::SceneObject* car = world->instantiate(*tpl, &pos, &rot);
    if (!car) {
      maxCars = myMaxCars = std::max(0, myMaxCars - 1);
      continue;
    }
    currentCars = eng::saturatingAdd(currentCars, 1);
    myCurrentCars = eng::saturatingAdd(myCurrentCars, 1);
    const Train* train = car->getComponent<Train>();
    const bool shown = train && train->showOnRadar;
    eng::sendMessage(*car, "SetDestroyCallback", eng::Ref<eng::SceneObject>(&object()));
    eng::sendMessage(*car, "SetObjective", isObjective);
    eng::sendMessage(*car, "SetParty", static_cast<int>(shown ? party : eParty::none));
    // The link goes to the car in front. A failed creation leaves `previous` alone, so the next
    // car closes the gap.
    if (previous) eng::sendMessage(*previous, "SetWagon", eng::Ref<eng::SceneObject>(car));
    spawnedWagons.emplace_back(car);
    // One entry per spawned car, pushed together with it, since update() reads both lists by the
    // same index.
    shown_.push_back(shown);
    previous = car;
  }
  check = true;
}

void TrainSetup::update() {
  if (!check || spawnedWagons.empty() || spawnedWagons.front()) return;
  // Cleared first, so the change of side is sent once per train.
  check = false;
  // Without the locomotive the wagons are targets of the train's side like any other; those
  // shown from the start already have their icon.
  for (std::size_t i = 0; i < spawnedWagons.size(); ++i) {
    eng::SceneObject* car = spawnedWagons[i].get();
    if (!car) continue;
    eng::sendMessage(*car, "SetParty", static_cast<int>(party));
    if (!shown_[i]) eng::sendMessage(*car, "AddToRadar");
  }
}

ENG_REFLECT(TrainSetup) {
  t.field("wagons", &TrainSetup::wagons);
  t.message("SetParty", &TrainSetup::SetParty);
  t.message("SetObjective", &TrainSetup::SetObjective);
  t.message("Destroyed", &TrainSetup::Destroyed);
}
