// BlockFrontDecal: hides a decal object of the hangar plane model when the plane on display offers
// no such decal (its data sheet's blockFrontDecal / blockSideDecal).
//
// The rule is applied each time the decal object becomes active. A front decal follows
// blockFrontDecal, a side decal blockSideDecal; with both flags set the side rule decides. With no
// plane on display the objects are left as they are: there is nothing to decide for.
#pragma once

#include "engine/scene/reflect.hpp"

class BlockFrontDecal : public eng::Component {
  ENG_COMPONENT(BlockFrontDecal, eng::Component)
 public:
  bool front = false;  // the object is a front decal
  bool side = false;   // the object is a side decal

  // Enables or disables both the object's renderer and its mesh collider.
  void Show(bool b);

  void onEnable() override;
};
