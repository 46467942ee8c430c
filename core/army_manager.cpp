/*
 * Picks random unit templates for a nation and kind from a catalogue that is created on first use.
 * ArmyManager's static queries call Init, which copies the catalogue template into the current
 * world, and collectLists gathers its EquipmentList children. Get then finds the first fitting
 * list, which draws among the entries opened by Player::finishedMissions and loads the drawn path.
 * CheckCatalogue stands apart: it inspects the template itself and neither needs nor creates the
 * live instance.
 */
#include "core/army_manager.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "engine/core/log.hpp"
#include "engine/math/random.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "missions/mission_generator.hpp"

ENG_REFLECT(EquipmentList) {
  t.field("nation", &EquipmentList::nation);
  t.field("eqKind", &EquipmentList::eqKind);
  t.field("units", &EquipmentList::units);
  t.message("UpdateName", &EquipmentList::UpdateName);
}

ENG_REFLECT(ArmyManager) {}

int EquipmentList::AvailableCount() const {
  // The cap keeps the size within int before the cast.
  const int entries = static_cast<int>(std::min<std::size_t>(units.size(), 1u << 30));
  // A stored mission count below zero is damage, not progress: only the first entry opens.
  const int done = std::max(Player::finishedMissions, 0);
  // With 3 entries, 0 to 6 missions open one, 7 to 13 open two, and 14 or more open all three. For
  // an empty list the minimum is 0, which GetPath tests before drawing.
  return std::min(done / kMissionsPerEntry + 1, entries);
}

std::string EquipmentList::GetPath() const {
  const int n = AvailableCount();
  if (n <= 0) return {};
  // The upper bound is exclusive, so n = 3 draws index 0, 1 or 2.
  return units[static_cast<std::size_t>(eng::Random::global().rangeExclusive(0, n))];
}

std::shared_ptr<eng::Template> EquipmentList::Get() const {
  const std::string path = GetPath();
  if (path.empty()) return nullptr;
  auto tpl = eng::Resources::current().load<eng::Template>(path);
  if (!tpl) eng::log::error("ArmyManager: no unit template \"{}\" in the list {}", path, name());
  return tpl;
}

void EquipmentList::UpdateName() {
  object().setName(std::string(eng::enumName(nation)) + "__" + std::string(eng::enumName(eqKind)));
}

void ArmyManager::Init() {
  if (instance) return;
  if (!eng::World::hasCurrent()) {
    eng::log::error("ArmyManager: no world to create the catalogue in");
    // The instance stays unset, so the next query tries again once a world exists.
    return;
  }
  eng::World& world = eng::World::current();
  eng::SceneObject* root = nullptr;
  auto& res = eng::Resources::current();
  if (res.exists<eng::Template>(kCatalogueTemplate)) {
    if (auto tpl = res.load<eng::Template>(kCatalogueTemplate)) root = world.instantiate(*tpl);
  }
  // A template that is absent, does not load or yields no copy ends here. The bare object still
  // becomes the instance, so later queries find an empty catalogue instead of repeating the load
  // and its error.
  if (!root) {
    eng::log::error("ArmyManager: the catalogue template \"{}\" did not load", kCatalogueTemplate);
    root = world.createObject("ArmyManager");
  }
  world.keepAcrossLoads(*root);
  auto* manager = root->getComponent<ArmyManager>();
  // A template without the component still holds lists: the catalogue is its root either way.
  if (!manager) manager = root->addComponent<ArmyManager>();
  instance = manager;
  manager->collectLists();
}

void ArmyManager::collectLists() {
  data.clear();
  // Only direct children are looked at, and children without a list are passed over. Their order
  // matters, because find returns the first match and a second list for the same nation and kind
  // is not reached.
  for (const eng::Transform* child : transform().children())
    if (auto* list = child->object().getComponent<EquipmentList>()) data.emplace_back(list);
  if (data.empty()) eng::log::error("Missing EquipmentList children in ArmyManager object");
}

const EquipmentList* ArmyManager::find(eNation nation, eqType kind) const {
  for (const auto& list : data)
    if (list && list->Fit(nation, kind)) return list.get();
  return nullptr;
}

std::shared_ptr<eng::Template> ArmyManager::Get(eNation nation, eqType kind) {
  Init();
  const EquipmentList* list = instance ? instance->find(nation, kind) : nullptr;
  // A fitting list without entries counts as none: there is nothing valid to draw from.
  if (list && !list->units.empty()) {
    // When the drawn path does not load, the list has already logged it, so NotFound is not added;
    // the mission is still marked below.
    if (auto tpl = list->Get()) return tpl;
  } else {
    eng::log::error("ArmyManager.NotFound {} {}", eng::enumName(nation), eng::enumName(kind));
  }
  MissionGenerator::MissingObjectForMission();
  return nullptr;
}

bool ArmyManager::Has(eNation nation, eqType kind) {
  Init();
  // As Get sees it: the first fitting list, and only when it has something to draw.
  const EquipmentList* list = instance ? instance->find(nation, kind) : nullptr;
  return list && !list->units.empty();
}

bool ArmyManager::HasNation(eNation nation) {
  Init();
  if (!instance) return false;
  // A list without entries counts here, unlike in Has, so true does not promise that Get can
  // deliver a unit.
  return std::any_of(instance->data.begin(), instance->data.end(),
                     [nation](const eng::Ref<EquipmentList>& l) { return l && l->nation == nation; });
}

std::vector<std::string> ArmyManager::CheckCatalogue(eng::Resources& res) {
  std::vector<std::string> problems;
  if (!res.exists<eng::Template>(kCatalogueTemplate)) return problems;
  const std::string where(kCatalogueTemplate);
  auto tpl = res.load<eng::Template>(kCatalogueTemplate);
  // Returns early because root() and the checks after it need a root to look at.
  if (!tpl || tpl->roots().empty()) {
    problems.push_back(where + ": did not load");
    return problems;
  }
  const eng::SceneObject& root = tpl->root();
  if (!root.getComponent<ArmyManager>()) problems.push_back(where + ": the root has no ArmyManager");
  int lists = 0;
  for (const eng::Transform* child : root.transform().children()) {
    const auto* list = child->object().getComponent<EquipmentList>();
    if (!list) continue;
    ++lists;
    const std::string at = where + ": " + child->object().name();
    if (list->units.empty()) problems.push_back(at + ": the list has no unit templates");
    // Goes through all entries, including those the career has not opened yet, so one run reports
    // every bad path rather than the first.
    for (const std::string& path : list->units)
      if (!res.exists<eng::Template>(path) || !res.load<eng::Template>(path))
        problems.push_back(fmt::format("{}: no unit template \"{}\"", at, path));
  }
  if (lists == 0) problems.push_back(where + ": Missing EquipmentList children in ArmyManager object");
  return problems;
}
