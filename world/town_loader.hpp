// TownLoader: the place of the town on a location template.
//
// In the first frame of the world build it places the town template at its own (x, z) at the
// town's height of 20.3 m, with its own rotation, and sends it "SetSize", which fixes the town
// rectangle the terrain flattens and the forest keeps free. Four frames later it sends
// "Generate" and removes its own object. Without a town objective, or inside the mission editor,
// it only removes itself.
#pragma once

#include <memory>

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

namespace eng {
class Template;
}

class TownLoader : public eng::Component {
  ENG_COMPONENT(TownLoader, eng::Component)
 public:
  static constexpr float kTownHeight = 20.3f;

  eng::Vec2 size{3, 3};                         // the town's extent in blocks along x and z
  std::shared_ptr<eng::Template> townTemplate;  // content field "template"

  void start() override;

 private:
  eng::Task loadTask();
};
