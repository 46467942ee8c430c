/*
 * Drives the player's lessons as a state machine over the single number `step`. A start-up task
 * picks the flight loop or the base loop; each loop reads the game into a view, passes it to a
 * step table and carries out the tick it gets back. The tables change `step` and `showInfo`
 * themselves, while message boxes, fuel, planes and bombs are left to the loop. Because `step` is
 * static and outlives the component, each loop first resets it to a point that fits the missions
 * finished, and only then starts its passes.
 */
#include "missions/tutorial.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/mui_data.hpp"
#include "core/pilot.hpp"
#include "core/platform.hpp"
#include "core/player.hpp"
#include "core/player_plane.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/resources.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/hull.hpp"
#include "flight/hull_manager.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_steering.hpp"
#include "missions/mission.hpp"
#include "missions/mission_generator.hpp"
#include "missions/radio.hpp"
#include "screens/base_menu.hpp"
#include "screens/building_tag.hpp"
#include "screens/message.hpp"
#include "screens/message_box.hpp"
#include "screens/player_planes.hpp"
#include "ui/controller_input.hpp"
#include "ui/controller_selection_window.hpp"

namespace {

constexpr int kStepOf(eTutorial t) { return static_cast<int>(t); }

// Fuel the tutorial tops the base up to before its second and third missions.
constexpr int kFuelBeforeMission2 = 600;
constexpr int kFuelBeforeMission3 = 900;
// A turn of more than this many degrees ends the first mission's steering lesson.
constexpr float kTurnDegrees = 45;
constexpr float kApproachDistance = 700;
constexpr int kBalloonLevel = 3;
constexpr int kSkipGold = 100;
constexpr int kSkipMissions = 3;

}  // namespace

bool Tutorial::RadioOnMissionStart() {
  if (MissionGenerator::customMission || Player::finishedMissions > 0) return false;
  Radio::MessageT("Tutorial_AAA");
  Radio::MessageT("Tutorial_BBB");
  return true;
}

void Tutorial::AfterPurchasedFreePlane() {
  // The tutorial's purchase step starts the career with two planes of its own.
  if (Player::GetNonPremiumPlanesCount() < 3) return;
  // From buyPlanes, 56, advanced mode goes to 57, recruitPilots; basic mode has no recruiting
  // lesson and goes straight to 58.
  step = Player::advancedMode ? step + 1 : kStepOf(eTutorial::lastBase);
  showInfo = true;
}

void Tutorial::RaiseBalloonToThree() {
  // Each build raises one level; a build that raises nothing (a full base) ends the loop.
  for (int level = Player::GetBuildingsCount(eBuilding::baloon); level < kBalloonLevel;) {
    BuildingTag::BasicMode_Build(eBuilding::baloon);
    const int now = Player::GetBuildingsCount(eBuilding::baloon);
    if (now <= level) break;
    level = now;
  }
}

void Tutorial::SkipTutorial() {
  if (Player::GetNonPremiumPlanesCount() <= 2) Player::AddGold(kSkipGold);
  // Only ever raised: a career with five finished missions keeps its five.
  if (Player::finishedMissions < kSkipMissions) Player::finishedMissions = kSkipMissions;
  if (!Player::advancedMode) RaiseBalloonToThree();
  SetStep(eTutorial::endTutorialBase);
}

// A mission flown again starts its lesson from the first step, however far the last attempt got.
// With three or more missions finished the step is left alone.
void Tutorial::ResetTutorialMission(int finishedMissions) {
  if (IsFinished()) return;
  switch (finishedMissions) {
    case 0: SetStep(eTutorial::activateSteering); break;
    case 1: SetStep(eTutorial::activateSteering2); break;
    case 2: SetStep(eTutorial::activateSteering3); break;
    default: break;
  }
}

// Sorts a half-finished base visit by step number, so the order of the enum values matters here:
// the "done" steps 64 to 66 lie above both mission steps, although their lessons come before them.
void Tutorial::ResetTutorialBase(int finishedMissions, bool advancedMode, int maxPilotLevelsSum) {
  if (IsFinished()) return;
  showInfo = true;
  const int m4 = kStepOf(eTutorial::startMission4);
  const int m5 = kStepOf(eTutorial::startMission5);
  switch (finishedMissions) {
    case 1: SetStep(eTutorial::firstBase); break;
    case 2: SetStep(eTutorial::secondBase); break;
    case 3:
      // 63 stays in basic mode (its fourth mission is still to fly); 62 stays; the rest go back.
      if (step < m4)
        SetStep(eTutorial::thirdBase);
      else if (step != m5 || advancedMode)
        SetStep(eTutorial::startMission4);
      // Step 55 goes back to 50, and 64 to 62. Step 63 stays in basic mode and becomes 62 in
      // advanced mode.
      break;
    case 4:
      // Advanced mode still has its fifth mission to fly from 63; basic mode has flown its last.
      if (step > m5)
        SetStep(eTutorial::startMission5);
      else if (!advancedMode)
        SetStep(eTutorial::buyPlanes);
      else if (step < m5)
        SetStep(maxPilotLevelsSum < 2 ? eTutorial::trainPilots : eTutorial::upgradePlanes);
      // In advanced mode 65 becomes 63, 63 stays, and 62 becomes 54 or 55, depending on whether a
      // pilot already has a skill sum of 2. In basic mode 63 and anything below it become 56.
      break;
    default:
      if (step == m4)
        SetStep(advancedMode ? eTutorial::trainPilots : eTutorial::upgradePlanes);
      else if (step == m5)
        SetStep(eTutorial::buyPlanes);
      // Only the two mission steps move on, as their missions have been flown; any other step is
      // kept.
      break;
  }
}

int Tutorial::GetMaxPilotLevelsSum() {
  int best = 0;
  for (const auto& p : Player::GetPilotsArray())
    if (p) best = std::max(best, p->GetSkillsSum());
  return best;
}

bool Tutorial::IsAnyPlaneUpgraded() {
  const auto& planes = Player::GetPlanesArray();
  return std::any_of(planes.begin(), planes.end(), [](const auto& p) { return p && p->HasAnyUpgrade(); });
}

float Tutorial::HeadingDifference(float a, float b) {
  // Returning 0 keeps the turning lesson waiting, since an unusable heading then never counts as a
  // turn.
  if (!std::isfinite(a) || !std::isfinite(b)) return 0;
  // fmod removes whole turns first, so 725 and 0 are 5 apart; a rest above 180 is then measured
  // the other way round.
  const float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180.0f ? 360.0f - d : d;
}

std::string Tutorial::StepOneNoticeKey(bool gamepad, bool accelerometer, bool console, bool virtualStick) {
  // A gamepad in use wins over all else. The virtual stick matters only on a device with an
  // accelerometer, and a console without one gets the gamepad text.
  if (gamepad) return "tTutorial_Joystick_1";
  if (!accelerometer) return console ? "tTutorial_Joystick_1" : "tTutorial_PC_1";
  return virtualStick ? "tTutorial_vj_1" : "tTutorial_1";
}

// Moves at most one lesson on per pass. SetNextStep and SetPrevStep are plain arithmetic, so
// lessons that follow each other need consecutive enum values.
MissionTick Tutorial::MissionStep(const FlightView& v) {
  MissionTick t;
  const int downs = v.destroyedEnemyPlanes;
  switch (static_cast<eTutorial>(step)) {
    case eTutorial::activateSteering:
      if (v.steering) {
        SetNextStep();
        // The turn in the next step is measured from this heading, so it is taken in the same pass
        // that ends the step.
        heading = v.heading;
      }
      break;
    case eTutorial::turnThePlane:
      if (HeadingDifference(heading, v.heading) > kTurnDegrees) SetNextStep();
      break;
    case eTutorial::approachEnemyFighters:
      // Both sides are squared, which saves a root: the limit is 490000. Without a flown plane the
      // view keeps 1e30 and the step waits.
      if (v.nearestEnemyAirDistSqr < kApproachDistance * kApproachDistance) SetNextStep();
      break;
    case eTutorial::lockFighter:
      // A kill made without a lock counts as well, or the lesson would wait for a target already
      // down.
      if (v.aiming || downs >= 1) SetNextStep();
      break;
    case eTutorial::shootFighter:
      // The kill is tested before the lost lock: a plane shot down may end the aiming in the same
      // pass, and that must not send the player back to locking.
      if (downs >= 1)
        SetNextStep();
      else if (!v.aiming)
        SetPrevStep();
      break;
    case eTutorial::lockSecondFighter:
      // Kills are counted in total, so the first fighter is already in `downs` and only a second
      // one skips the lock.
      if (v.aiming || downs > 1) SetNextStep();
      break;
    case eTutorial::shootSecondFighter:
      if (downs >= 2)
        SetNextStep();
      else if (!v.aiming)
        SetPrevStep();
      break;
    case eTutorial::activateSteering2:
      if (v.steering) SetNextStep();
      break;
    case eTutorial::approachBombTarget:
      // The task waits kBombLessonDelay before this pass.
      SetNextStep();
      // The step is already 21, but its notice appears only when the loop comes round, so the
      // notice of step 20 stays up for these 6 seconds as well.
      t.waitAfter = 6;
      break;
    case eTutorial::switchToBombs:
      if (v.primaryCompleted)
        SetStep(eTutorial::bombingDone);
      else if (v.bombMode)
        SetNextStep();
      break;
    case eTutorial::dropBomb:
      if (v.primaryCompleted) {
        // Tested before the bomb mode, so a player who hits the target and switches back to guns
        // is not returned to step 21.
        SetStep(eTutorial::bombingDone);
        break;
      }
      // The top-up below runs in this pass too. It asks for one bomb while 0 or 1 are aboard, so
      // an empty bay climbs to 2 and stops; -1, no bay, asks for nothing.
      if (!v.bombMode) SetPrevStep();
      // The lesson must not run out of bombs before the target is hit.
      t.addBomb = v.bombsInBay >= 0 && v.bombsInBay <= 1;
      break;
    case eTutorial::activateSteering3:
      if (v.steering) {
        SetNextStep();
        myPlane = v.plane;
      }
      break;
    case eTutorial::switchToOtherPlane:
      // Pointers are compared for identity only and never followed, so a plane that is gone does
      // no harm here.
      if (v.plane != myPlane) {
        myPlane = v.plane;
        // From 40 to 42, past the unused step 41.
        step += 2;
      }
      break;
    case eTutorial::ordersInfo:
      SetNextStep();
      t.waitAfter = 10;
      break;
    case eTutorial::destroyTargets:
      SetNextStep();
      t.waitAfter = 15;
      // Leaves the step at 44, which has no enum member; the default branch then holds it there.
      break;
    default: break;  // 7, 23, 44 ...: only the notice
  }
  return t;
}

// Returns the actions for one pass but changes `step` and `showInfo` directly. A pass that asks to
// wait for a message box must leave both untouched, because the caller drops the rest of the tick
// and runs the same step again.
BaseTick Tutorial::BaseStep(const BaseView& v) {
  BaseTick t;
  // To explain a key: wait while a box is open, then open it; the explanation is then given.
  const auto explain = [&](std::string key) {
    // The false answer also stops the caller's condition, so a step cannot be completed before its
    // text has been given.
    if (v.messageBoxOpen) {
      t.waitForMessageBox = true;
      return false;
    }
    t.messageKey = std::move(key);
    // Cleared as soon as the key is handed over, so the text comes once. The true answer lets the
    // step's own check run in this same pass.
    showInfo = false;
    return true;
  };
  // Steps that explain first go on to their check only once the explanation is out.
  const auto explained = [&](const char* key) { return !showInfo || explain(key); };
  switch (static_cast<eTutorial>(step)) {
    case eTutorial::firstBase:
      t.messageKey = "t_Tutorial_BA";
      t.raiseBalloon = !v.advancedMode;
      SetNextStep();
      t.setupPlanes = true;
      // With 450 units 150 are added; with 600 or more nothing is, so fuel is never taken away.
      if (v.fuel <= kFuelBeforeMission2 - 1) t.addFuel = kFuelBeforeMission2 - v.fuel;
      break;
    case eTutorial::closeMsgBoxBA:
      if (!v.messageBoxOpen) {
        t.messageKey = "t_Tutorial_BB";
        SetNextStep();
      }
      break;
    case eTutorial::closeMsgBoxBB:
      if (!v.messageBoxOpen) SetStep(eTutorial::startMission2);
      break;
    case eTutorial::secondBase:
      t.messageKey = "t_Tutorial_CA";
      t.focusHangar = v.gamepad;
      SetNextStep();
      t.setupPlanes = true;
      if (v.fuel <= kFuelBeforeMission3 - 1) t.addFuel = kFuelBeforeMission3 - v.fuel;
      break;
    case eTutorial::openHangar:
      if (v.hangarView) {
        t.messageKey = "t_Tutorial_CB";
        SetNextStep();
      }
      break;
    case eTutorial::closeText:
      if (!v.messageBoxOpen) {
        t.messageKey = "t_Tutorial_CC";
        SetNextStep();
      }
      break;
    case eTutorial::setupPlane:
      if (v.firstPlaneFlies && v.secondPlaneFlies) {
        // Holding here keeps step 33, and the planes are checked again on the repeated pass.
        if (v.messageBoxOpen) {
          t.waitForMessageBox = true;
          break;
        }
        t.messageKey = "t_Tutorial_CD";
        SetNextStep();
        t.handOverToBriefing = true;
      }
      break;
    case eTutorial::startMission3:
      // Grounding either plane reopens the previous step, which gives its closing text again once
      // both fly.
      if (!v.firstPlaneFlies || !v.secondPlaneFlies) SetStep(eTutorial::setupPlane);
      break;
    case eTutorial::thirdBase:
      if (v.advancedMode) {
        SetNextStep();
      } else {
        // Basic mode skips the lessons on resources, structures, skills and pilots, steps 51 to
        // 54.
        SetStep(eTutorial::upgradePlanes);
        showInfo = true;
      }
      break;
    case eTutorial::manageResources:
      // Opening and closing the window are two steps, so the second text appears while it is open
      // and the next lesson waits until it is closed.
      if (explained("t_Tutorial_D") && v.resourcesOpen) {
        SetStep(eTutorial::tmpResourcesStep);
        showInfo = true;
      }
      break;
    case eTutorial::tmpResourcesStep:
      if (explained("t_Tutorial_D2") && !v.resourcesOpen) {
        SetStep(eTutorial::raiseStructures);
        showInfo = true;
      }
      break;
    case eTutorial::raiseStructures:
      // `showInfo` stays false, as the step that waits for the window to close has no text of its
      // own.
      if (explained("t_Tutorial_E") && v.structuresOpen) SetStep(eTutorial::tmpRaiseStructures);
      break;
    case eTutorial::tmpRaiseStructures:
      if (!v.structuresOpen) {
        SetStep(eTutorial::learnSkills);
        showInfo = true;
      }
      break;
    case eTutorial::learnSkills:
      // A skill learnt earlier passes at once, in the same pass that gives the text.
      if (explained("t_Tutorial_F") && v.skillsLearnt >= 1) SetStep(eTutorial::learnSkillsDone);
      break;
    case eTutorial::learnSkillsDone:
      if (v.skillsLearnt >= 1 && !v.learnWindowActive) {
        SetStep(eTutorial::startMission4);
        showInfo = true;
      }
      break;
    // Explains and then waits; no check here ends the step. ResetTutorialBase moves it on at a
    // later visit, by the missions finished.
    case eTutorial::startMission4: (void)explained("t_Tutorial_SM4"); break;
    case eTutorial::trainPilots:
      if (explained("t_Tutorial_G") && v.maxPilotLevelsSum > 1) SetStep(eTutorial::trainPilotsDone);
      break;
    case eTutorial::trainPilotsDone:
      if (v.maxPilotLevelsSum > 1 && !v.trainWindowActive) {
        SetStep(eTutorial::upgradePlanes);
        showInfo = true;
      }
      break;
    case eTutorial::upgradePlanes:
      // Stands before the explanation, so neither text nor check comes until basic mode has 3
      // finished missions and advanced mode 4.
      if (v.finishedMissions < (v.advancedMode ? 4 : 3)) break;
      if (explained("t_Tutorial_H") && v.anyPlaneUpgraded) SetStep(eTutorial::upgradePlanesDone);
      break;
    case eTutorial::upgradePlanesDone:
      if (v.anyPlaneUpgraded && !v.upgradeWindowActive) {
        SetStep(eTutorial::startMission5);
        showInfo = true;
      }
      break;
    case eTutorial::startMission5:
      // The hand-over is tied to the pass that gives the text; later passes at this step ask for
      // nothing.
      if (showInfo && explain("t_Tutorial_SM5")) t.handOverToBriefing = true;
      break;
    case eTutorial::buyPlanes:
      if (showInfo) {
        // Called directly rather than through `explained`, because the price limit must go with
        // the text and only in that pass.
        if (!explain("t_Tutorial_I")) break;
        t.messageArg = v.freePlaneMaxPrice;
      }
      if (v.nonPremiumPlanes >= 3) {
        SetStep(v.advancedMode ? eTutorial::recruitPilots : eTutorial::lastBase);
        showInfo = true;
      }
      break;
    case eTutorial::recruitPilots:
      // Compared with the count taken when this base visit began, so pilots hired before it do not
      // complete the lesson.
      if (explained("t_Tutorial_J") && v.pilots > pilotsCount) {
        SetNextStep();
        showInfo = true;
      }
      break;
    case eTutorial::lastBase:
      if (explained(v.advancedMode ? "t_Tutorial_K" : "t_Tutorial_K_basicMode")) SetStep(eTutorial::endTutorialBase);
      break;
    default: break;
  }
  return t;
}

void Tutorial::Show(bool steering) {
  if (lastShow == step) return;
  // Recorded before any of the returns below, so a step without a notice is also dealt with once.
  lastShow = step;
  if (step == kStepOf(eTutorial::turnThePlane)) {
    Message::Show(Trl::Get(StepOneNoticeKey(ControllerInput::HaveUIInputFromJoystick(), Platform::haveAccelerometer(),
                                            Platform::console(), MUI_data::Get(eCheck::useVirtualJoystick))));
    return;
  }
  // The key is built from the number, so step 22 looks for "tTutorial_22"; renumbering a step
  // would also change its notice.
  const std::string key = fmt::format("tTutorial_{}", step);
  if (Trl::Has(key)) {
    Message::Show(Trl::Get(key));
    return;
  }
  // The steering steps keep the start notice of the mission until the stick is taken.
  const bool steeringStep = step == kStepOf(eTutorial::activateSteering) ||
                            step == kStepOf(eTutorial::activateSteering2) ||
                            step == kStepOf(eTutorial::activateSteering3);
  if (steeringStep && !steering) return;
  Message::Hide();
}

void Tutorial::start() { startTask(startUpTask(), "tutorial"); }

eng::Task Tutorial::startUpTask() {
  // Zeroed before the wait, so kills during the first 15 frames still count.
  destroyedEnemyPlanesCount = 0;
  co_await eng::Frames{15};
  if (Mission::on)
    startTask(missionTask(), "tutorialMission");
  else
    startTask(baseTask(), "tutorialBase");
}

FlightView Tutorial::readFlight() const {
  FlightView v;
  v.steering = PlaneSteering::steeringEnabled;
  PlaneBody* plane = PlaneBody::flownPlane.get();
  v.plane = plane;
  if (plane) {
    v.heading = plane->transform().eulerAngles().y;
    v.nearestEnemyAirDistSqr = HullManager::GetNearestEnemyAirHullDistSqr(plane->object().getComponent<Hull>());
  }
  v.aiming = PlaneSteering::IsAiming();
  v.destroyedEnemyPlanes = destroyedEnemyPlanesCount;
  v.primaryCompleted = Mission::instance && Mission::instance->primaryCompleted;
  v.bombMode = PlaneSteering::IsBombMode();
  const BombBay* bay = PlaneSteering::bombBay.get();
  v.bombsInBay = bay ? bay->bombs : -1;
  return v;
}

eng::Task Tutorial::missionTask() {
  // The bound is 60, so a career at a later base step, such as 62, or at 100 and above gets no
  // flight lessons.
  if (step > kStepOf(eTutorial::endTutorialMission)) co_return;
  ResetTutorialMission(Player::finishedMissions);
  for (;;) {
    // Shown before the step is checked, so a step passed at once still gets its notice up first.
    Show(PlaneSteering::steeringEnabled);
    // The wait comes before readFlight, so the table judges the situation after the delay and not
    // a stale one.
    if (step == kStepOf(eTutorial::approachBombTarget)) co_await eng::Seconds{kBombLessonDelay};
    const MissionTick t = MissionStep(readFlight());
    if (t.addBomb)
      if (BombBay* bay = PlaneSteering::bombBay.get()) bay->bombs = eng::saturatingAdd(bay->bombs, 1);
    co_await eng::Seconds{t.waitAfter};
  }
}

BaseView Tutorial::readBase() const {
  BaseView v;
  v.messageBoxOpen = MessageBox::IsOpen();
  v.advancedMode = Player::advancedMode;
  v.gamepad = ControllerInput::HaveUIInputFromJoystick();
  v.finishedMissions = Player::finishedMissions;
  v.hangarView = BaseMenu::hangarView;
  const auto flies = [](int i) {
    const PlayerPlanePtr p = Player::GetPlayerPlane(i);
    return p && p->state == ePlaneState::fly;
  };
  v.firstPlaneFlies = flies(0);
  v.secondPlaneFlies = flies(1);
  v.resourcesOpen = ResourcesMenu::isOpen;
  v.structuresOpen = StructuresMenu::isOpen;
  v.skillsLearnt = Player::GetSkillsNum();
  // A window not set in the scene reads as closed, so the steps that wait for closing do not hang
  // on it.
  const auto active = [](const eng::Ref<eng::SceneObject>& o) { return o && o->activeInHierarchy(); };
  v.learnWindowActive = active(learnWindow);
  v.trainWindowActive = active(trainWindow);
  v.upgradeWindowActive = active(upgradeWindow);
  v.maxPilotLevelsSum = GetMaxPilotLevelsSum();
  v.anyPlaneUpgraded = IsAnyPlaneUpgraded();
  v.nonPremiumPlanes = Player::GetNonPremiumPlanesCount();
  v.pilots = Player::GetPilotsCount();
  v.fuel = Player::GetFuel();
  v.freePlaneMaxPrice = PlayerPlanes::GetTutorialFreePlanePurchaseMaxPrice();
  return v;
}

eng::Task Tutorial::handOverToBriefing() {
  // Only a gamepad needs its focus moved; with other controls the hand-over ends here at once.
  if (!ControllerInput::HaveUIInputFromJoystick()) co_return;
  while (MessageBox::IsOpen()) co_await eng::NextFrame{};
  BaseMenu* menu = BaseMenu::instance.get();
  // The menu is looked up after the wait for the box, since it may have changed meanwhile. With
  // the hangar's close button hidden there is nothing to close, and the focus stays put.
  if (!menu || !menu->hangarCloseButton || !menu->hangarCloseButton->activeInHierarchy()) co_return;
  eng::sendMessage(*menu->hangarCloseButton, "Click");
  if (planesCloseButton) eng::sendMessage(*planesCloseButton, "Click");
  co_await eng::NextFrame{};
  if (menu->menuButtonBriefing && menu->controllerWindowMenuButtons)
    menu->controllerWindowMenuButtons->SelectObject(menu->menuButtonBriefing.get());
}

eng::Task Tutorial::baseTask() {
  if (IsFinished()) co_return;
  ResetTutorialBase(Player::finishedMissions, Player::advancedMode, GetMaxPilotLevelsSum());
  // Taken before the first pass, as the recruiting step compares against it.
  pilotsCount = Player::GetPilotsCount();
  co_await eng::Seconds{1};
  for (;;) {
    const BaseTick t = BaseStep(readBase());
    if (t.waitForMessageBox) {
      co_await eng::NextFrame{};
      // Repeats the step a frame later, skipping both the actions and the 0.1 second pause.
      continue;
    }
    if (!t.messageKey.empty())
      MessageBox::Show(t.messageArg >= 0 ? Trl::GetFormat(t.messageKey, t.messageArg) : Trl::Get(t.messageKey));
    if (t.raiseBalloon) RaiseBalloonToThree();
    if (t.setupPlanes) {
      // Step 33 waits for both planes to fly, so the first is grounded to leave the player
      // something to set.
      if (const PlayerPlanePtr p = Player::GetPlayerPlane(0)) p->state = ePlaneState::stayInBase;
      if (const PlayerPlanePtr p = Player::GetPlayerPlane(1)) p->state = ePlaneState::fly;
    }
    if (t.addFuel > 0) Player::AddFuel(t.addFuel);
    if (t.focusHangar)
      if (BaseMenu* menu = BaseMenu::instance.get(); menu && menu->controllerWindowMenuButtons)
        menu->controllerWindowMenuButtons->SelectObject(menu->menuButtonHangar.get());
    // Awaited, so no base step is checked until the open box is closed and the focus has moved.
    if (t.handOverToBriefing) co_await handOverToBriefing();
    co_await eng::Seconds{0.1f};
  }
}

void TutorialFinishStep::onEnable() {
  eng::log::info("TutorialFinishStep {}  actualStep: {}", eng::enumName(step), Tutorial::step);
  // A window opened during any other lesson changes nothing, and showing it again after the step
  // has moved on does not advance it twice.
  if (static_cast<int>(step) == Tutorial::step) Tutorial::StepFinished();
}

void TutorialHandMaterial::awake() {
  if (!Platform::macOsStandalone() || Platform::steam()) return;
  auto* renderer = object().getComponent<eng::Renderer>();
  eng::Resources& res = eng::Resources::current();
  if (!renderer || !res.exists<eng::Material>("UI/UI_hand_arrow")) return;
  // Replaces the renderer's whole list with this one material; the test above keeps the old list
  // if the resource is absent.
  renderer->setSharedMaterials({res.load<eng::Material>("UI/UI_hand_arrow")});
}

// The scene sets these references under the quoted names, so a renamed string would leave its
// window unset and read as closed.
ENG_REFLECT(Tutorial) {
  t.field("learnWindow", &Tutorial::learnWindow);
  t.field("upgradeWindow", &Tutorial::upgradeWindow);
  t.field("trainWindow", &Tutorial::trainWindow);
  t.field("planesCloseButton", &Tutorial::planesCloseButton);
}

ENG_REFLECT(TutorialFinishStep) { t.field("step", &TutorialFinishStep::step); }

ENG_REFLECT(TutorialHandMaterial) {}
