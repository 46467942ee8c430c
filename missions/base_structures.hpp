// The buildings of the home base: each building placeholder of the nation's base template
// registers with the base's registry, which shows as many of each kind as the career owns.
//
// In the base scene every placeholder stays and the registry switches the surplus off (again
// after each raised structure). In a mission over the home base the registry is absent, and
// each placeholder beyond the owned count of its kind removes itself at start, so exactly the
// owned buildings stand and can be hit. Placeholders count in their start order.
//
// A BaseVehicle marks where a unit of the player's nation stands or drives on the base (a
// truck on a loop, a parked plane, a gun). Four frames after it is enabled it fields the
// nation's unit of its kind there, once: the unit hears "SetParty" (friend), for a counted
// structure "SetObjective" (true) with a Factory added, "SetObjective" (false),
// "DestroyRoadVechicle" and "RestorePositionOnMission"; on a loop it gets a TrackVehicle. In the
// base the unit hangs under the placeholder, whose own mesh is hidden; in a mission the
// placeholder is removed. A kind the nation has no unit for leaves the place empty.
#pragma once

#include <array>
#include <optional>

#include "core/b_array.hpp"
#include "core/player.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"
#include "missions/eq_type.hpp"

class Track;

class BaseStructures : public eng::Component {
  ENG_COMPONENT(BaseStructures, eng::Component)
 public:
  static constexpr int kKinds = static_cast<int>(eBuilding::num);

  // One list per structure kind, made when a registry is created; none before the base exists.
  static inline std::optional<std::array<BArray, kKinds>> data;

  // Registers a building object of kind t; nothing without a registry or for an unknown kind.
  static void Add(eBuilding t, eng::SceneObject* p);
  // Shows the owned number of buildings of every kind and hides the rest.
  static void Apply();
  // Building places of kind t on the base: the most buildings of the kind the base can hold
  // (0 before a base registry exists).
  [[nodiscard]] static int GetTotalBuildingsCount(eBuilding t);

  void awake() override;
  void start() override;

  static void resetStatics() { data.reset(); }

 private:
  eng::Task StartUp();
};

class BaseStructure : public eng::Component {
  ENG_COMPONENT(BaseStructure, eng::Component)
 public:
  // The kind of building ("buildingType" in the scene data, where "type" names the component).
  eBuilding buildingType = eBuilding::hangar;

  // Placeholders of each kind seen starting so far in this scene.
  static inline std::array<int, BaseStructures::kKinds> counters{};

  // Counts one more placeholder of kind t; true when the career owns fewer of the kind than
  // have now been counted (this placeholder is surplus).
  static bool CanDestroy(eBuilding t);

  void awake() override;
  void start() override;

  static void resetStatics() { counters.fill(0); }
};

class BaseVehicle : public eng::Component {
  ENG_COMPONENT(BaseVehicle, eng::Component)
 public:
  static constexpr int kWaitFrames = 4;

  // The kind of unit ("unitType" in the scene data, where "type" names the component).
  eqType unitType = eqType::truck;
  eng::Ref<Track> track;     // a loop to drive along (optional)
  bool addFactory = false;   // the unit counts as an objective structure
  bool initialized = false;  // the unit has been fielded (or found missing) once

  void onEnable() override;

 private:
  eng::Task SetUp();
};
