// One projectile's identity as the damage model sees it: who launched it and whether the kill
// it makes counts for the player. The credit is fixed when the projectile is launched, so a
// plane change in flight does not move a kill to the wrong pilot.
#pragma once

#include "engine/scene/reflect.hpp"
#include "flight/hull.hpp"

class Missile : public eng::Component {
  ENG_COMPONENT(Missile, eng::Component)
 public:
  bool shootByPlayer = false;           // launched by the plane the player flew at launch time
  eng::Ref<eng::SceneObject> launcher;  // the launching object, or none
  eParty party = eParty::none;          // side of the launcher

  // Fixes the kill credit: shootByPlayer is whether `launcherObject` is the object of the plane
  // the player flies right now (PlaneBody::flownPlane).
  void SetLauncher(eng::SceneObject* launcherObject, eParty launcherParty);
};
