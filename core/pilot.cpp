/*
 * Trains, prices, wounds and heals a pilot, and derives its name and face from one number. Planes
 * refer to pilots by list index, so the seat handling goes through Player to turn this object into
 * its index and to find the plane that holds it. The portrait takes the decimal digits of
 * textureID as picks for the face parts, then loads the chosen textures into a cached material.
 */
#include "core/pilot.hpp"

#include <algorithm>

#include "core/names.hpp"
#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "flight/plane_body.hpp"

void Pilot::Init(ePilotSkill skill) {
  textureID = eng::Random::global().rangeInclusive(0, kMaxTextureID);
  state = ePilotState::ready;
  skills.assign(kSkillCount, 0);
  const int s = static_cast<int>(skill);
  // A role outside the four, such as num, leaves every level at 0.
  if (s >= 0 && s < kSkillCount) skills[static_cast<std::size_t>(s)] = 1;
}

int Pilot::GetSkill(int i) const {
  if (i < 0 || i >= static_cast<int>(skills.size())) return 0;
  return skills[static_cast<std::size_t>(i)];
}

void Pilot::AddSkill(int i) {
  if (i < 0 || i >= static_cast<int>(skills.size())) return;
  int& level = skills[static_cast<std::size_t>(i)];
  // Levels stop at kMaxSkill: 4 becomes 5, and a further call changes nothing.
  if (level <= kMaxSkill - 1) ++level;
}

int Pilot::GetSkillsSum() const {
  int sum = 0;
  for (int s : skills) sum = eng::saturatingAdd(sum, s);
  return sum;
}

void Pilot::BasicMode_UpgradeOneSkill() {
  if (skills.empty()) return;
  int a = 0;
  // The strict comparison keeps the lower index on a tie. Levels {1, 3, 3, 0} pick index 1; {5, 2,
  // 0, 0} pick index 0, which is full, so the step below moves on to index 1 and raises it to 3.
  // The modulo leads from the last role back to the first.
  for (int i = 1; i < static_cast<int>(skills.size()); ++i)
    if (skills[static_cast<std::size_t>(i)] > skills[static_cast<std::size_t>(a)]) a = i;
  if (GetSkill(a) > kMaxSkill - 1) a = (a + 1) % kSkillCount;
  AddSkill(a);
}

int Pilot::RecruitPrice() const {
  using S = ePilotSkill;
  using eng::saturatingAdd, eng::saturatingMul;
  // Levels {2, 0, 1, 0} cost 15 x 2 + 10 x 1 = 40. The saturating helpers keep extreme levels from
  // overflowing.
  const int fighter = saturatingMul(15, GetSkill(S::fighterPilot));
  const int bomber = saturatingMul(20, GetSkill(S::bomberPilot));
  const int crew = saturatingMul(10, saturatingAdd(GetSkill(S::gunner), GetSkill(S::bombardier)));
  return saturatingAdd(saturatingAdd(fighter, bomber), crew);
}

ePilotState Pilot::GetState() const {
  // Tested before the plane search because Hurt does not empty the seat itself, so a wounded pilot
  // may still be found in a plane.
  if (state == ePilotState::wounded) return ePilotState::wounded;
  return Player::GetPlayerPlaneWithPilot(this) ? ePilotState::inPlane : ePilotState::ready;
}

void Pilot::Hurt() {
  if (Player::basicMode) return;
  // Both indices are cleared first, so a pilot wounded outside a plane does not inherit the seat
  // of an earlier wound.
  planeBeforeHurtIdx = -1;
  pilotBeforeHurtIdx = -1;
  if (PlayerPlanePtr plane = Player::GetPlayerPlaneWithPilot(this)) {
    planeBeforeHurtIdx = Player::GetPlaneIndex(plane.get());
    pilotBeforeHurtIdx = plane->GetPilotIndex(Player::GetPilotIndex(this));
  }
  state = ePilotState::wounded;
}

void Pilot::Heal() {
  state = ePilotState::ready;
  const int planeIndex = planeBeforeHurtIdx;
  // Forgotten before the checks below, so the seat is tried once per wound whichever way this call
  // ends.
  planeBeforeHurtIdx = -1;
  // The remembered values are plain list positions, and the planes may have changed since the
  // wound. Each one is therefore checked again before it is used as an index.
  if (planeIndex < 0 || planeIndex >= Player::GetPlanesCount()) return;
  const PlayerPlanePtr& plane = Player::planes[static_cast<std::size_t>(planeIndex)];
  if (!plane) return;
  const int seats = static_cast<int>(plane->GetPilotTypes().size());
  if (pilotBeforeHurtIdx < 0 || pilotBeforeHurtIdx >= seats) return;
  if (plane->GetPilotAtIndex(pilotBeforeHurtIdx) >= 0) return;  // someone took the seat meanwhile
  const int me = Player::GetPilotIndex(this);
  if (me >= 0) plane->SetPilot(pilotBeforeHurtIdx, me);
}

void Pilot::RemoveFromPlane() {
  if (PlayerPlanePtr plane = Player::GetPlayerPlaneWithPilot(this)) plane->RemovePilot(Player::GetPilotIndex(this));
}

std::string Pilot::GetName() {
  // Init also draws a new textureID, so it has to run before the name is taken from that number.
  if (skills.empty()) Init(ePilotSkill::fighterPilot);
  const int highest = *std::max_element(skills.begin(), skills.end());
  return Trl::Get("tRank_" + std::to_string(highest)) + " " + PilotNames::GetName(textureID);
}

namespace {

// How many variants of each face part a nation's face set offers.
struct FaceSet {
  const char* suffix;
  int eyes, noseAndMouth, beard, hair, helmet, jacket;
};

FaceSet faceSetFor(eNation n, int textureID) {
  switch (n) {
    case eNation::us:
      // The last three digits decide: 42100 gives 100 and takes the first set, 42150 takes the
      // second. For the first set the hundreds digit is thus 0 or 1, which also limits the mouth
      // picked from it.
      if (textureID % 1000 < 150) return {"_BL", 3, 3, 2, 3, 2, 7};
      return {"", 10, 6, 7, 9, 2, 7};
    case eNation::jap: return {"_JP", 4, 3, 1, 6, 2, 7};
    default: return {"", 10, 6, 7, 9, 3, 3};
  }
}

}  // namespace

std::array<PortraitLayer, 7> Pilot::GetPortraitLayers() const {
  const std::string base = "PILOTS/Generator/";
  const eNation nation = Player::GetNation();
  const std::string n = Player::GetNationID();
  const FaceSet f = faceSetFor(nation, textureID);
  const std::string v = f.suffix;
  // One digit per choice, lowest first: 123456 gives d0 = 6, d1 = 5, d2 = 4, d3 = 3 and d4 = 2.
  // Each is later reduced modulo the number of variants, so the same seed and nation keep the same
  // face.
  const int d0 = textureID % 10;
  const int d1 = textureID / 10 % 10;
  const int d2 = textureID / 100 % 10;
  const int d3 = textureID / 1000 % 10;
  const int d4 = textureID / 10000 % 10;
  auto part = [&](const char* name, int index) { return base + name + v + "_0" + std::to_string(index); };

  int beardDigit = d3;
  // Replaces beard 3 by 2 for an odd seed and 4 for an even one. In the set with two beards both
  // become 0 after the modulo.
  if (nation == eNation::us && d3 == 3) beardDigit = (textureID % 2 != 0) ? 2 : 4;

  std::string headwear;
  std::string clothes;
  if (IsWounded()) {
    headwear = base + "Bandage_0" + std::to_string(d4 % 3);
    clothes = nation == eNation::jap ? base + "Hospital_pyjamas_" + n + "_00" : base + "Hospital_pyjamas_00";
  } else {
    // The bomber role is tested first, so a pilot with both skills wears the bomber helmet. That
    // one has number 00; the fighter helmets count from 01, hence the + 1.
    if (GetSkill(ePilotSkill::bomberPilot) >= 1)
      headwear = base + "Helmet_" + n + "_00";
    else if (GetSkill(ePilotSkill::fighterPilot) >= 1)
      headwear = base + "Helmet_" + n + "_0" + std::to_string(d4 % f.helmet + 1);
    else
      headwear = part("Hair", d4 % f.hair);
    clothes = base + "Jacket_" + n + "_0" + std::to_string(d4 % f.jacket);
  }

  return {{
      {"_MainTex", v.empty() ? std::string() : base + "Head_background" + v},
      {"_MainTex2", part("Eyes", d0 % f.eyes)},
      {"_MainTex3", part("Nose", d1 % f.noseAndMouth)},
      {"_MainTex4", part("Mouth", d2 % f.noseAndMouth)},
      {"_MainTex5", part("Beard", beardDigit % f.beard)},
      {"_MainTex6", headwear},
      {"_MainTex7", clothes},
  }};
}

std::shared_ptr<eng::Material> Pilot::GetMaterial(bool clipped) {
  if (skills.empty()) Init(ePilotSkill::fighterPilot);
  auto& res = eng::Resources::current();
  std::shared_ptr<eng::Material>& cached = clipped ? materialC : material;
  if (!cached) {
    const char* basePath = clipped ? kClippedMaterialPath : kMaterialPath;
    if (auto baseMaterial = res.load<eng::Material>(basePath)) {
      // A copy, because the textures set below belong to one pilot and must not alter the loaded
      // base material.
      cached = std::make_shared<eng::Material>(*baseMaterial);
    } else {
      // The portrait still shows its layers, drawn with the engine's plain shader.
      eng::log::error("Pilot portrait material \"{}\" not found", basePath);
      cached = std::make_shared<eng::Material>(std::shared_ptr<eng::Shader>{});
    }
  }
  // The layers are set again on each call, since a wound, new training or another nation changes
  // them while the cached material stays.
  for (const PortraitLayer& layer : GetPortraitLayers()) {
    // Without a face set of its own the head stays the one the base material carries.
    if (layer.slot == "_MainTex" && layer.path.empty()) continue;
    std::shared_ptr<eng::Texture> texture;
    if (!layer.path.empty()) texture = res.load<eng::Texture>(layer.path);
    cached->setTexture(layer.slot, std::move(texture));
  }
  return cached;
}
