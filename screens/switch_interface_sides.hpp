// SwitchInterfaceSides: mirrors groups of the in-flight interface left to right for players who
// asked for swapped sides (the setting eCheck::switchInterfaceSides; desktop builds never swap).
//
// One frame after it starts, when the sides are to be switched, every listed group and each of
// its direct children have the x of their local position negated, and the first button prompt
// of the group redraws, since prompts show only on the side layout they belong to. Nothing is
// switched back later in the scene.
#pragma once

#include <vector>

#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/reflect.hpp"

class SwitchInterfaceSides : public eng::Component {
  ENG_COMPONENT(SwitchInterfaceSides, eng::Component)
 public:
  std::vector<eng::Ref<eng::SceneObject>> tran;  // the groups to mirror; entries may be missing

  // True when the in-flight controls are mirrored: not a desktop build and the setting on.
  [[nodiscard]] static bool IsCheckSwitchSides();
  // Mirrors every group now and redraws its first button prompt.
  void SwitchSides();

  void start() override;

 private:
  eng::Task switchLater();
};
