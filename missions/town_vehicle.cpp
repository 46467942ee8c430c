/*
 * Swaps a placeholder for a real unit once the mission's side is known. The task waits, picks the
 * nation from the side, creates the unit at the placeholder's position and rotation, and then sets
 * it up by messages and added components. Each failed condition skips the creation but still
 * reaches the final destroy.
 */
#include "missions/town_vehicle.hpp"

#include "core/army_manager.hpp"
#include "core/player.hpp"
#include "editor/mission_editor.hpp"
#include "engine/math/quat.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/hull.hpp"
#include "missions/factory.hpp"
#include "missions/mission_generator.hpp"
#include "missions/track.hpp"

void TownVehicle::awake() {
  if (spawnAtNightOnly && !MissionGenerator::nightMission) eng::destroy(&object());
}

void TownVehicle::start() { startTask(spawnTask(), "TownVehicle"); }

eng::Task TownVehicle::spawnTask() {
  co_await eng::Frames{kWaitFrames};
  const eParty party = MissionGenerator::GetTownBridgeParty();
  eng::World* world = object().world();
  if (world && !MissionEditor::instance && party != eParty::none) {
    const eNation nation = party == eParty::enemy ? MissionGenerator::enemyNation : Player::nation;
    if (const std::shared_ptr<eng::Template> tpl = ArmyManager::Get(nation, unitType)) {
      const eng::Vec3 pos = transform().position();
      const eng::Quat rot = transform().rotation();
      if (eng::SceneObject* unit = world->instantiate(*tpl, &pos, &rot)) {
        // The side goes out first, before the messages and components that follow.
        eng::sendMessage(*unit, "SetParty", static_cast<int>(party));
        if (addFactory) {
          eng::sendMessage(*unit, "SetObjective", true);
          unit->addComponent<Factory>();
        }
        // Sent to every unit, so one with a Factory hears true and then false.
        eng::sendMessage(*unit, "SetObjective", false);
        eng::sendMessage(*unit, "DestroyRoadVechicle");
        eng::sendMessage(*unit, "RestorePositionOnMission");
        // Added only with a track in hand, since a TrackVehicle without one takes the first track
        // in the scene.
        if (track) unit->addComponent<TrackVehicle>()->track = track;
      }
    }
  }
  eng::destroy(&object());
}

ENG_REFLECT(TownVehicle) {
  t.field("unitType", &TownVehicle::unitType);
  t.field("track", &TownVehicle::track);
  t.field("addFactory", &TownVehicle::addFactory);
  t.field("spawnAtNightOnly", &TownVehicle::spawnAtNightOnly);
}
