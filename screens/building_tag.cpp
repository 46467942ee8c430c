/*
 * Shows one kind of base structure and sells the next one. `Print` gathers the count, `Price` and
 * `Fill` into the texts, the build button and the bar; it runs on enable and again after a
 * purchase. `Build` checks the funds, takes the payment, raises the structure and saves, then
 * refreshes the tag and the base. Nothing is cached here: the figures are worked out anew from
 * `Player` and `BaseStructures`.
 */
#include "screens/building_tag.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/premium.hpp"
#include "core/trl.hpp"
#include "engine/math/mathf.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "missions/base_structures.hpp"
#include "screens/message_box.hpp"
#include "ui/mui_message.hpp"

namespace {

// The career's count of kind t, 0 when the structure list is shorter (a career not begun).
int ownedCount(eBuilding t) { return std::max(0, Player::GetBuildingsCount(t)); }

// Balloons and guns stand on fixed places of the base; the other kinds have no limit.
bool placeLimited(eBuilding t) { return t == eBuilding::baloon || t == eBuilding::aa; }

void setText(const eng::Ref<eng::TextMesh>& ref, const std::string& s) {
  eng::TextMesh* t = ref.get();
  if (!t) return;
  t->setText(s);
  eng::sendMessage(t->object(), mui_msg::TextChanged);
}

}  // namespace

float BuildingTag::Fill() const {
  const int n = ownedCount(buildingType);
  // Without a building the divisions below would have a zero divisor.
  if (n < 1) return 0.0f;
  switch (buildingType) {
    case eBuilding::hangar:
      // The capacity is multiplied in 64 bits, so a large count cannot overflow an int before the
      // conversion to float.
      return static_cast<float>(Player::GetPlanesCount()) /
             static_cast<float>(static_cast<long long>(n) * Player::planesInHangar);
    case eBuilding::workshop: {
      // Whole workshops only: the bar fills once every workshop has worked since the last mission.
      const int usedRounds = Player::repairsDone / n;
      return static_cast<float>(usedRounds);
    }
    case eBuilding::barracks:
      return static_cast<float>(Player::GetPilotsCount()) /
             static_cast<float>(static_cast<long long>(Player::pilotsInBarrack) * n);
    case eBuilding::fuelTank:
      return static_cast<float>(Player::GetFuel()) / static_cast<float>(static_cast<long long>(Player::fuelInTank) * n);
    default: return 0.0f;
  }
}

void BuildingTag::Print() {
  int n = ownedCount(buildingType);
  const std::string name = Trl::Get("tBuilding_" + std::to_string(static_cast<int>(buildingType)));
  bool canBuild = true;
  if (placeLimited(buildingType)) {
    const int total = BaseStructures::GetTotalBuildingsCount(buildingType);
    // The surplus is trimmed in the career as well as on screen, because `Price` and `Fill` below
    // read the count from there again. The size test covers a structure list too short to hold
    // this kind.
    if (n > total) {
      n = total;
      const auto i = static_cast<std::size_t>(buildingType);
      if (i < Player::structures.size()) Player::structures[i] = total;
    }
    setText(tmN, std::to_string(n) + "/" + std::to_string(total) + "x " + name);
    canBuild = n < total;
  } else {
    setText(tmN, std::to_string(n) + "x " + name);
  }
  if (eng::SceneObject* b = btn.get()) b->setActive(canBuild);
  setText(tmP, std::to_string(Price()));
  if (eng::Renderer* r = progress.get()) {
    const float f = Fill();
    // A zero-capacity record (a damaged save) divides by zero: an empty bar then.
    if (const auto m = r->material()) m->setFloat("_progress", std::isfinite(f) ? f : 0.0f);
  }
}

int BuildingTag::Price() const {
  const float booster = Premium::HasBooster(static_cast<int>(eBooster::builder)) ? 0.5f : 1.0f;
  const float skill = static_cast<float>(Player::GetSkill(eSkills::raiseStructureCosts));
  const float n = static_cast<float>(ownedCount(buildingType));
  // With a base price of 50, 3 owned and skill level 2: 50 x 8 / 5 = 80, less 10 % = 72, or 36
  // with the booster. Fractions are cut off, not rounded.
  const float p = booster * static_cast<float>(price) * (n + 5.0f) / 5.0f * (100.0f - 5.0f * skill) / 100.0f;
  // Skill levels beyond 20 (a damaged save) would make the price negative and a build pay out.
  return std::max(0, eng::truncToInt(p));
}

void BuildingTag::Build() {
  // Taken once, before anything changes: raising the structure also raises the price, so a second
  // call after that would give the cost of the following building.
  const int cost = Price();
  if (useGold) {
    if (Player::GetGold() < cost) {
      MessageBox::ShowGoldInApp(Trl::Get("t_NotEnoughGold"));
      return;
    }
    Player::AddGold(-cost);
  } else {
    if (Player::GetSilver() < cost) {
      MessageBox::Show(Trl::Get("t_NoSilver"));
      return;
    }
    Player::AddSilver(-cost);
  }
  Player::UpgradeStructure(buildingType);
  Premium::BuildStructure();
  // Saved after the payment, the new structure and the challenge count, so that the three are
  // stored together.
  Player::Save();
  Print();
  BaseStructures::Apply();
}

void BuildingTag::BasicMode_Build(eBuilding t) {
  // No tag is told about this, so one already on screen keeps its old count until its next
  // `Print`.
  Player::UpgradeStructure(t);
  Premium::BuildStructure();
  Player::Save();
  BaseStructures::Apply();
}

void BuildingTag::onEnable() { Print(); }

ENG_REFLECT(BuildingTag) {
  t.field("buildingType", &BuildingTag::buildingType);
  t.field("tmN", &BuildingTag::tmN);
  t.field("tmP", &BuildingTag::tmP);
  t.field("btn", &BuildingTag::btn);
  t.field("progress", &BuildingTag::progress);
  t.field("price", &BuildingTag::price);
  t.field("useGold", &BuildingTag::useGold);
  t.message("Print", &BuildingTag::Print);
  t.message("Build", &BuildingTag::Build);
}

// The two window markers hold nothing but a static flag, so they have no fields to register.
ENG_REFLECT(StructuresMenu) {}

ENG_REFLECT(ResourcesMenu) {}
