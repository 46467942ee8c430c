/*
 * Hands a time scale to the engine, records it and matches the physics sync setting to it.
 */
#include "core/pause_manager.hpp"

#include "engine/core/time.hpp"
#include "engine/physics/physics.hpp"

ENG_REFLECT(PauseManager) {
  t.message("Pause", &PauseManager::Pause);
  t.message("UnPause", &PauseManager::UnPause);
}

ENG_REFLECT(PauseWhenActive) {}

void PauseManager::SetTimeScale(float scale) {
  eng::Time::setTimeScale(scale);
  myTimeScale = scale;
  // The scale is read back from the engine, so the sync follows the value in force, not the
  // argument.
  const float now = eng::Time::timeScale();
  if (now > 0 && eng::Physics::autoSyncTransforms)
    eng::Physics::autoSyncTransforms = false;
  else if (now <= 0 && !eng::Physics::autoSyncTransforms)
    eng::Physics::autoSyncTransforms = true;
}
