// The pilots window of the home base and its parts: the list of the career's pilots and of the
// candidates on offer as tags, the seat buttons of the hangar that tell the window which seat
// it fills, and the training window's skill buttons.
//
// The window has three modes. Assign (0) lists the pilots that can fly the seat chosen in the
// hangar; a click seats the pilot there. Train (1) lists every pilot; a click opens the training
// window on him. Recruit (2) lists the own pilots without a price, for comparison only, then the
// candidates; a click on a candidate hires him for gold. Only candidates can be hired, so no
// pilot ever joins the career twice.
//
// Hiring is saved at once, as training is: gold spent must never be lost to a crash before the
// next save. Seating a pilot waits for the next save of the career.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/pilot.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

namespace eng {
class Material;
class Renderer;
class TextMesh;
}  // namespace eng
class MUI_ClippedScroll;
class PilotInfoTag;

// Shows level 0..5 on a level bar as the alpha of its tint, 0.2 a level; the colour stays.
void SetPilotLevelBar(eng::Renderer* bar, int level);

class MenuPilots : public eng::Component {
  ENG_COMPONENT(MenuPilots, eng::Component)
 public:
  static constexpr int kModeAssign = 0;
  static constexpr int kModeTrain = 1;
  static constexpr int kModeRecruit = 2;
  // The tutorial step that teaches recruiting: the window offers a fresh list and the gold.
  static constexpr int kTutorialRecruitStep = 57;
  // The size of one tag cell of the grid.
  static inline const eng::Vec3 buttonSize{3.6f, 3.2f, 0.0f};

  // ---- set in the scene ----
  int mode = kModeAssign;
  eng::Ref<eng::SceneObject> icon;  // the template tag, kept hidden
  eng::Vec2 tagOffset{1.0f, 1.0f};  // column offset x and row step y, in tag cells
  eng::Ref<eng::SceneObject> buttonShowRecruit;
  eng::Ref<eng::SceneObject> recruitTutorialHand;
  std::vector<eng::Ref<eng::SceneObject>> hideInAssignMode;
  eng::Ref<eng::SceneObject> trainWindow;
  eng::Ref<eng::SceneObject> hangarWindow;
  eng::Ref<eng::SceneObject> baseWindow;
  std::vector<eng::Ref<eng::TextMesh>> infoSkillsDescr;
  eng::Ref<eng::SceneObject> infoSkillsBackButton;

  // ---- run time ----
  std::vector<eng::Ref<PilotInfoTag>> buttons;  // own pilots by index, then candidates
  int firstButtonIdex = -1;
  std::vector<PilotPtr> pilotsToRecruit;  // the candidates; an empty slot was hired
  float showRecruitOffsetY = 0.0f;
  eng::Vec3 recruitTutorialHandDefaultLocation{};
  bool fillPilots = false;
  eng::Ref<PilotInfoTag> buttonOpenedTraining;

  static inline eng::Ref<MenuPilots> instance;

  [[nodiscard]] bool IsAssignMode() const { return mode == kModeAssign; }

  // Bound to the window's buttons.
  void Assign();
  void Train();
  void Recruit();
  void GoBack();
  void OnShowRecruits();

  // Called by the tags.
  void UpdatePilotsList(bool afterRecruit);
  void StartTraining(PilotInfoTag* button, const PilotPtr& p);
  void RemovePilot(const PilotPtr& p);

  // Four to six new candidates: fighter pilot, bomber pilot, gunner, fighter pilot, ...
  void InitPilotsToRecruit();
  // The rebuild itself, without the frame of delay the requests have.
  void FillPilotsNow(bool afterRecruit);
  void SelectFirstButton(bool recruit);

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;
  void onDestroy() override;

  static void resetStatics() { instance.reset(); }

 private:
  eng::Task fillTask(bool afterRecruit);
  void showCandidatesOrFirst();
  void setMode(int m);
  void showHideInAssignMode();
  PilotInfoTag* createButton(const PilotPtr& p, int tagMode, float x, float y);
  [[nodiscard]] MUI_ClippedScroll* clippedScroll() const;
  [[nodiscard]] bool candidatesLeft() const;
};

// One listed pilot: name, state, the four skill bars, the price of a candidate and a button.
class PilotInfoTag : public eng::Component {
  ENG_COMPONENT(PilotInfoTag, eng::Component)
 public:
  // ---- set in the scene ----
  eng::Ref<eng::TextMesh> tmN;                    // name
  eng::Ref<eng::TextMesh> tmA;                    // state, or the plane he sits in
  eng::Ref<eng::TextMesh> tmP;                    // recruit price
  eng::Ref<eng::TextMesh> tmB;                    // the label of the tag's button
  std::vector<eng::Ref<eng::Renderer>> progress;  // the four skill bars by ePilotSkill
  eng::Ref<eng::Renderer> portrait;               // the pilot's picture

  // ---- run time ----
  PilotPtr pilot;
  int mode = MenuPilots::kModeAssign;
  eng::Ref<MenuPilots> parentWnd;
  float progressDx = 0.0f;  // distance between the first two skill bars

  void SetParentWnd(MenuPilots* w);
  void SetMode(int m);
  void SetPilot(PilotPtr p);
  void UpdateSkills();
  void Click();

  void awake() override;
};

// One seat of the plane in the hangar: the seat type's picture, or the seated pilot's portrait.
class PilotButton : public eng::Component {
  ENG_COMPONENT(PilotButton, eng::Component)
 public:
  // ---- set in the scene ----
  eng::Ref<eng::Renderer> icon;     // the seat-type picture (four rows, one per ePilotSkill)
  eng::Ref<eng::SceneObject> hand;  // marks an empty seat

  // ---- run time ----
  int seat = 0;
  ePilotSkill pilotType = ePilotSkill::fighterPilot;

  void SetType(ePilotSkill s);
  void SetSeat(int s);
  void SetMaterial(std::shared_ptr<eng::Material> m);
  // Remembers the seat for the pilots window; the scene opens the window.
  void Click();
};

// One skill of the training window: the chosen pilot's level, what it gives and its price.
class TrainButton : public eng::Component {
  ENG_COMPONENT(TrainButton, eng::Component)
 public:
  static constexpr int kTutorialTrainingStep = 54;

  // ---- set in the scene ----
  ePilotSkill skill = ePilotSkill::fighterPilot;
  eng::Ref<eng::TextMesh> tn;   // pilot name (optional)
  eng::Ref<eng::TextMesh> tm;   // skill name
  eng::Ref<eng::TextMesh> tmD;  // description
  eng::Ref<eng::TextMesh> tmP;  // price
  eng::Ref<eng::Renderer> progress;

  // The pilot being trained, read by every button of the window.
  static inline PilotPtr pilot;

  // What level v of a skill gives, "<n>%"; empty for a value outside the four skills.
  [[nodiscard]] static std::string GetSkillValueText(ePilotSkill skill, int skillVal);

  void Print();
  // Silver for the next level; 0 at level 5.
  [[nodiscard]] int Price() const;
  void Click();

  void onEnable() override;

  static void resetStatics() { pilot.reset(); }

 private:
  [[nodiscard]] int level() const;
};
