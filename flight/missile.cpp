#include "flight/missile.hpp"

#include "flight/plane_body.hpp"

void Missile::SetLauncher(eng::SceneObject* launcherObject, eParty launcherParty) {
  launcher = eng::Ref<eng::SceneObject>(launcherObject);
  party = launcherParty;
  const PlaneBody* flown = PlaneBody::flownPlane.get();
  shootByPlayer = launcherObject && flown && &flown->object() == launcherObject;
}

ENG_REFLECT(Missile) {}
