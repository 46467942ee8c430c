// BArray: the building objects of one structure kind on the home base, in registration order.
//
// The base shows as many of them as the career owns of that kind: the first k registered
// objects are active, the rest hidden. Objects removed since they registered are skipped.
#pragma once

#include <array>
#include <memory>

#include "core/player.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"

struct BArray {
  static constexpr int kCapacity = 32;  // building objects of one kind the registry can hold

  eBuilding type = eBuilding::hangar;
  // Made on the first registration; until then Apply does nothing.
  std::unique_ptr<std::array<eng::Ref<eng::SceneObject>, kCapacity>> data;
  int num = 0;  // objects registered

  // Registers one building object; false (and nothing stored) when the kind is full.
  bool Add(eng::SceneObject* o);
  // Shows the first Player::GetBuildingsCount(type) registered objects and hides the others.
  void Apply() const;
};
