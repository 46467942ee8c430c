// The climate's material sets and the preloading of the squadrons' liveries.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/squadron.hpp"
#include "missions/location.hpp"
#include "missions/mission_generator.hpp"

std::vector<std::shared_ptr<eng::Material>> MissionGenerator::GetMissionMaterials() {
  const std::string path = "MISSIONS/" + std::string(missionMat[climateIndex(areaType)]);
  eng::Resources& res = eng::Resources::current();
  const auto tpl = res.exists<eng::Template>(path) ? res.load<eng::Template>(path) : nullptr;
  if (!tpl || tpl->isScene() || tpl->roots().empty()) {
    eng::log::warnOnce("MissionMaterials:" + path, "MissionGenerator: no material set {}", path);
    return {};
  }
  Location* location = Location::instance.get();
  eng::SceneObject* set =
      eng::World::current().instantiate(*tpl, nullptr, nullptr, location ? &location->transform() : nullptr);
  eng::Renderer* renderer = set ? set->getComponentInChildren<eng::Renderer>(true) : nullptr;
  if (!renderer) {
    eng::log::warnOnce("MissionMaterials:renderer:" + path, "MissionGenerator: material set {} has no renderer", path);
    return {};
  }
  // The set's own copies: whatever the world does to them (a tint, a texture swap) stays in this
  // mission and never reaches the content's materials.
  return renderer->materials();
}

std::shared_ptr<eng::Material> MissionGenerator::GetRoadMaterial() {
  const std::size_t slot = train ? 3 : 4;
  const auto materials = GetMissionMaterials();
  return slot < materials.size() ? materials[slot] : nullptr;
}

void MissionGenerator::PreloadMaterials() {
  // The livery component ("ChangeMaterial") is found by its registered name and asked through
  // its table, so the squadrons' unit templates need nothing of it here. Until liveries exist
  // no unit template carries one, and nothing is loaded.
  for (const eng::Ref<Squadron>& ref : squadrons) {
    const Squadron* s = ref.get();
    if (!s || !s->unitTemplate || s->unitTemplate->roots().empty()) continue;
    eng::Component* livery = s->unitTemplate->root().getComponent("ChangeMaterial");
    if (!livery) continue;
    if (const eng::MessageInfo* op = livery->type().message("LoadDefaultTexture")) op->call(*livery, {});
  }
}
