#include "missions/factory.hpp"

#include "engine/math/mathf.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "flight/hull.hpp"
#include "missions/mission_generator.hpp"

namespace {

// An empty object made by the factory that resets the counts. It lives as long as the scene, so
// while it exists the counts of this scene were reset already; a scene load removes it with
// everything else and the first factory of the next scene resets again.
eng::Ref<eng::SceneObject>& resetMark() {
  static eng::Ref<eng::SceneObject> mark;
  return mark;
}

}  // namespace

void Factory::resetStatics() {
  count = max = 0;
  if (eng::SceneObject* m = resetMark().get()) eng::destroy(m);
  resetMark() = nullptr;
}

void Factory::start() { startTask(countTask(), "Factory"); }

eng::Task Factory::countTask() {
  co_await eng::NextFrame{};
  if (!resetMark()) {
    count = max = 0;
    resetMark() = object().world()->createObject("FactoryCounts");
  }
  co_await eng::Frames{2};
  count = eng::saturatingAdd(count, 1);
  max = eng::saturatingAdd(max, 1);
  counted_ = true;
  if (MissionGenerator::GetTownType() != eqType::_____PLANES__) {
    eng::sendMessage(object(), "SetObjective", true);
    eng::sendMessage(object(), "SetParty", static_cast<int>(MissionGenerator::GetTownParty()));
  }
}

void Factory::onDestroy() {
  if (counted_) count = eng::saturatingSub(count, 1);
  counted_ = false;
}

ENG_REFLECT(Factory) {}
