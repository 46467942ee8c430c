// The commander's own skills (lower costs, higher rewards): one button per skill with its level,
// and the window that shows one skill and buys its next level for reputation or a skill token.
//
// A level costs 10 x (level + 1) reputation, half that while the officer booster runs. Level 5
// is the last: its price is 0, and the price and the token button are hidden. A bought level
// changes the next mission's reward, which is recomputed at once, and is saved at once.
#pragma once

#include <memory>

#include "core/player.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Material;
class Renderer;
class TextMesh;
}  // namespace eng
class SkillBuyWindow;

class SkillButton : public eng::Component {
  ENG_COMPONENT(SkillButton, eng::Component)
 public:
  // ---- set in the scene ----
  eSkills skill = eSkills::baseCosts;
  eng::Ref<eng::TextMesh> tm;  // name
  eng::Ref<SkillBuyWindow> skillBuyWindow;
  eng::Ref<eng::Renderer> icon;      // its material goes to the buy window
  eng::Ref<eng::Renderer> progress;  // the level bar

  void Print();
  // Opens the buy window on this skill.
  void Click();

  void onEnable() override;
};

class SkillBuyWindow : public eng::Component {
  ENG_COMPONENT(SkillBuyWindow, eng::Component)
 public:
  static constexpr int kPriceStep = 10;

  // ---- set in the scene ----
  eSkills skill = eSkills::baseCosts;
  eng::Ref<eng::Renderer> icon;
  eng::Ref<eng::Renderer> progress;
  eng::Ref<eng::TextMesh> tm;   // name
  eng::Ref<eng::TextMesh> tmD;  // description
  eng::Ref<eng::TextMesh> tmP;  // reputation price
  eng::Ref<eng::SceneObject> tokenButton;

  // Shows the window on skill s with that skill's icon.
  void SetSkill(eSkills s, const std::shared_ptr<eng::Material>& m);
  void Print();
  // Reputation for the next level; 0 at level 5.
  [[nodiscard]] int Price() const;
  // The buy button: pays reputation.
  void Click();
  // The token button: spends a skill token instead.
  void LearnByToken();

  void onEnable() override;

 private:
  [[nodiscard]] int level() const;
  // The level rises, the next reward follows, the daily challenge counts it, and it is saved.
  void learn();
};
