// TownVehicle: a placeholder in a town template for a parked or circling unit of the side the
// mission's objectives give the town.
//
// A night-only placeholder in a day mission disappears at once. Otherwise, three frames after it
// starts, the placeholder reads the town's side (the town-structure objective, else a supply
// convoy, train or bridge objective): without one, or inside the mission editor, nothing is
// created; otherwise the side's nation fields the unit of `unitType` from the equipment
// catalogue at the placeholder's place. The unit hears, in order, "SetParty", for a counted
// structure "SetObjective" (true) with a Factory added, "SetObjective" (false),
// "DestroyRoadVechicle" (it stays where it is put) and "RestorePositionOnMission"; on a track it
// gets a TrackVehicle. The placeholder removes itself in every case.
#pragma once

#include "engine/scene/ref.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"
#include "missions/eq_type.hpp"

class Track;

class TownVehicle : public eng::Component {
  ENG_COMPONENT(TownVehicle, eng::Component)
 public:
  static constexpr int kWaitFrames = 3;

  // The kind of unit to put there. Named unitType here and in content: a component's "type"
  // key already names the component class.
  eqType unitType = eqType::truck;
  eng::Ref<Track> track;          // a loop to drive along (optional)
  bool addFactory = false;        // the unit counts for the town's structure objective
  bool spawnAtNightOnly = false;  // only in night missions

  void awake() override;
  void start() override;

 private:
  eng::Task spawnTask();
};
