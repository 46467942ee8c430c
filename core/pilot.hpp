// One member of the career's flying crew: the seed of its generated name and face, its four
// skill levels, whether it is wounded and, while wounded, the seat it held before.
//
// The career keeps its pilots in `Player::pilots`; a plane names its seated pilots by their
// index in that list, and a pilot finds its plane by searching the owned planes, so a pilot
// never holds a reference to a plane.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/reflect.hpp"

namespace eng {
class Material;
}

enum class ePilotSkill : int { fighterPilot = 0, bomberPilot = 1, gunner = 2, bombardier = 3, num = 4 };
enum class ePilotState : int { ready = 0, inPlane = 1, wounded = 2, num = 3 };

ENG_ENUM_NAMES(ePilotSkill, {"fighterPilot", 0}, {"bomberPilot", 1}, {"gunner", 2}, {"bombardier", 3});

// One layer of a pilot's portrait: the material slot and the texture path it takes. An empty
// path on "_MainTex" keeps the base material's own head; on any other slot it leaves it empty.
struct PortraitLayer {
  std::string slot;
  std::string path;
};

class Pilot {
 public:
  static constexpr int kMaxSkill = 5;
  static constexpr int kSkillCount = 4;
  // Seeds are drawn from 0 to this value.
  static constexpr int kMaxTextureID = 999999;
  static constexpr const char* kMaterialPath = "PILOTS/Generator/Pilot";
  static constexpr const char* kClippedMaterialPath = "PILOTS/Generator/Pilot-clipped";

  int textureID = 0;  // seed of the name and the portrait, 0..999999
  // Only ready or wounded is stored; "in a plane" is worked out by GetState().
  ePilotState state = ePilotState::ready;
  std::vector<int> skills;                   // four levels 0..5 by ePilotSkill; empty until Init
  std::shared_ptr<eng::Material> material;   // cached portrait, never saved
  std::shared_ptr<eng::Material> materialC;  // cached portrait for clipped scroll lists
  int planeBeforeHurtIdx = -1;               // index in Player::planes of the plane held when wounded
  int pilotBeforeHurtIdx = -1;               // the seat in that plane

  // A new pilot trained in one role: a fresh seed from the engine's generator, ready, that
  // skill at 1 and the others at 0.
  void Init(ePilotSkill skill);
  // Level of skill i; 0 for an index outside 0..3 or a pilot without skills.
  [[nodiscard]] int GetSkill(int i) const;
  [[nodiscard]] int GetSkill(ePilotSkill s) const { return GetSkill(static_cast<int>(s)); }
  // Raises skill i by one while it is 4 or less.
  void AddSkill(int i);
  // Sum of the four levels; 0 without skills.
  [[nodiscard]] int GetSkillsSum() const;
  // The basic mode's training: the highest skill (lowest index on a tie) rises; once it is at
  // 5 the next role in the order fighter, bomber, gunner, bombardier rises instead.
  void BasicMode_UpgradeOneSkill();
  // Gold a recruit with these skills costs: 15 per fighter, 20 per bomber, 10 per gunner and
  // bombardier level.
  [[nodiscard]] int RecruitPrice() const;

  [[nodiscard]] bool IsWounded() const { return state == ePilotState::wounded; }
  // Wounded, else in a plane when an owned plane seats this pilot, else ready.
  [[nodiscard]] ePilotState GetState() const;
  // Wounds the pilot (advanced mode only) and remembers its plane and seat for healing.
  void Hurt();
  // Ready again; takes back its old seat when that plane and seat still exist and are free.
  void Heal();
  // The plane that seats this pilot, if any, empties that seat.
  void RemoveFromPlane();

  // The translated rank of the highest skill, a blank and the generated name of the career's
  // nation. A pilot without skills is first set up as a fighter pilot.
  [[nodiscard]] std::string GetName();
  // The seven portrait layers for the current nation, skills and wound state.
  [[nodiscard]] std::array<PortraitLayer, 7> GetPortraitLayers() const;
  // The portrait material (a copy of the base material, made once per `clipped` value and
  // refreshed on every call). A pilot without skills is first set up as a fighter pilot.
  [[nodiscard]] std::shared_ptr<eng::Material> GetMaterial(bool clipped);
};

using PilotPtr = std::shared_ptr<Pilot>;
