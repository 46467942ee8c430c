#include "world/change_material.hpp"

#include <any>

#include "engine/core/log.hpp"
#include "engine/math/random.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "missions/mission_generator.hpp"
#include "world/airplane_material_manager.hpp"
#include "world/plane_color_setup.hpp"

ENG_REFLECT(ChangeMaterial) {
  t.field("nation", &ChangeMaterial::nation);
  t.field("renderers", &ChangeMaterial::renderers);
  t.field("id", &ChangeMaterial::id);
  t.message("SetColorID", &ChangeMaterial::SetColorID);
  t.message("SetColorSetup", &ChangeMaterial::SetColorSetup);
  t.message("LoadDefaultTexture", &ChangeMaterial::LoadDefaultTexture);
}

const std::array<int, 40> ChangeMaterial::col = {
    0,  0,  0,  0,  10, 10, 10, 10,  // us
    30, 31, 32, 33, 40, 40, 41, 41,  // en
    10, 11, 12, 13, 20, 21, 22, 23,  // rus
    50, 51, 52, 53, 60, 60, 61, 62,  // ger
    0,  0,  0,  0,  0,  0,  0,  0,   // jap
};

int ChangeMaterial::GetNationColor(eNation nation) {
  if (nation == eNation::num) nation = eNation::en;
  return GetNationAreaColor(nation, MissionGenerator::areaType);
}

int ChangeMaterial::GetNationAreaColor(eNation nation, eCondition lType) {
  const int r = eng::Random::global().rangeInclusive(0, 3);
  // `num` and any value a save or a template could smuggle in wear the en presets, so the table
  // is never read outside its rows.
  const int n = static_cast<int>(nation);
  const int row = (n < 0 || n > static_cast<int>(eNation::jap)) ? static_cast<int>(eNation::en) : n;
  const int at = row * kPerNation + (lType == eCondition::winter ? kWinterOffset : 0) + r;
  return col[static_cast<std::size_t>(at)];
}

namespace {

// Runs that load a scene without the start-up scene (tools, tests, a scene started by name)
// have no manager: the models then keep the colours of their own materials. That is said once
// as information; the manager itself still reports every request made of it directly.
bool haveManager() {
  if (AirplaneMaterialManager::instance) return true;
  static bool told = false;
  if (!told) {
    told = true;
    eng::log::info("ChangeMaterial: no AirplaneMaterialManager in this run; planes keep their model colours");
  }
  return false;
}

}  // namespace

int ChangeMaterial::GetValidId() const { return id >= 0 ? id : GetNationColor(nation); }

void ChangeMaterial::wear(const std::shared_ptr<eng::Material>& m) {
  for (const eng::Ref<eng::Renderer>& ref : renderers) {
    eng::Renderer* r = ref.get();
    if (!r) continue;
    const std::size_t slots = std::max<std::size_t>(r->sharedMaterials().size(), 1);
    r->setSharedMaterials(std::vector<std::shared_ptr<eng::Material>>(slots, m));
  }
}

void ChangeMaterial::CreateTexture(int cid) {
  if (!haveManager()) return;
  std::shared_ptr<eng::Material> m = AirplaneMaterialManager::Generate(cid);
  if (!m) return;
  wear(m);
  // The renderers hold the preset now; the custom livery they wore goes with its texture.
  custom_.reset();
}

void ChangeMaterial::SetColorID(int newID) {
  initialized = true;
  id = newID;
  CreateTexture(newID);
}

void ChangeMaterial::SetColorSetup(const eng::MsgArg& arg) {
  const PlaneColorSetup* s = nullptr;
  if (const auto* a = std::get_if<std::any>(&arg)) {
    if (const auto* sp = std::any_cast<std::shared_ptr<PlaneColorSetup>>(a))
      s = sp->get();
    else if (const auto* csp = std::any_cast<std::shared_ptr<const PlaneColorSetup>>(a))
      s = csp->get();
    else if (const auto* p = std::any_cast<PlaneColorSetup*>(a))
      s = *p;
    else if (const auto* cp = std::any_cast<const PlaneColorSetup*>(a))
      s = *cp;
    else if (const auto* v = std::any_cast<PlaneColorSetup>(a))
      s = v;
  }
  if (!s) {
    eng::log::warn("ChangeMaterial \"{}\": \"SetColorSetup\" without a livery record ({})", name(),
                   eng::msgArgKindName(arg));
    return;
  }
  SetColorSetupRecord(*s);
}

void ChangeMaterial::SetColorSetupRecord(const PlaneColorSetup& s) {
  initialized = true;
  if (!haveManager()) return;
  std::shared_ptr<eng::Material> m = AirplaneMaterialManager::GenerateS(s);
  if (!m) return;
  wear(m);
  // The replaced custom material (and the colour texture only it holds) is let go here.
  custom_ = std::move(m);
}

void ChangeMaterial::LoadDefaultTexture() {
  if (haveManager()) (void)AirplaneMaterialManager::Generate(GetValidId());
}

void ChangeMaterial::start() {
  if (!initialized) CreateTexture(GetValidId());
}
