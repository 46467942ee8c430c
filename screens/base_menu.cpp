/*
 * Ties the base scene together: one controller, published through a static instance, sets colours,
 * near clip plane and camera target for the two views and watches the gamepad each frame, while
 * windows and menu buttons run as components of their own. Windows reach the controller through
 * static calls that keep counters on it, so they need no reference to it and do nothing while
 * there is none. Setup is staged: awake fills the data, start points the camera with it, and a
 * task finishes the rest some frames later. Dialogs and waits run as tasks that check once a
 * frame, so nothing here blocks. The reflection tables at the end expose fields and messages by
 * name.
 */
#include "screens/base_menu.hpp"

#include "core/achievements.hpp"
#include "core/player.hpp"
#include "core/premium.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/world.hpp"
#include "missions/base_location.hpp"
#include "missions/briefing_generator.hpp"
#include "missions/current_mission.hpp"
#include "missions/mission.hpp"
#include "missions/mission_generator.hpp"
#include "missions/tutorial.hpp"
#include "screens/base_camera.hpp"
#include "screens/fade.hpp"
#include "screens/message_box.hpp"
#include "ui/controller_input.hpp"
#include "ui/controller_selection_window.hpp"
#include "ui/mui_click.hpp"
#include "ui/mui_message.hpp"
#include "ui/show_when_script_condition.hpp"
#include "world/color_setup.hpp"

namespace {

void showAll(const std::vector<eng::Ref<eng::SceneObject>>& objects, bool shown) {
  for (const auto& o : objects)
    if (o) o->setActive(shown);
}

// Only the step from 0 to 1 hides the buttons. With two windows open the counter goes 1, 2, and
// the second request leaves the objects alone.
void increase(int& counter, const std::vector<eng::Ref<eng::SceneObject>>& buttons) {
  if (++counter == 1) showAll(buttons, false);
}

void decrease(int& counter, const std::vector<eng::Ref<eng::SceneObject>>& buttons) {
  // Stopping at 0 keeps the pairs balanced: a counter at -1 would make the next increase reach 0
  // instead of 1, and the buttons would stay visible under an open window.
  if (counter <= 0) {
    eng::log::error("wrong counter");
    return;
  }
  if (--counter == 0) showAll(buttons, true);
}

// A short list and an empty entry are treated alike: one warning, then null, which LookAtPlane
// answers by leaving the camera targets as they are.
eng::Transform* targetAt(const std::vector<eng::Ref<eng::SceneObject>>& targets, std::size_t i) {
  eng::SceneObject* o = i < targets.size() ? targets[i].get() : nullptr;
  if (!o) eng::log::warnOnce("BaseMenu.basePos", "BaseMenu: camera target {} is not set", i);
  return o ? &o->transform() : nullptr;
}

// The base camera's inner camera draws the world of the base; its near plane follows the view.
void setNearClip(float nearClip) {
  const BaseCamera* rig = BaseCamera::instance.get();
  eng::SceneObject* cam = rig ? rig->cam.get() : nullptr;
  if (eng::Camera* c = cam ? cam->getComponent<eng::Camera>() : nullptr) c->nearClip = nearClip;
}

// A marker that is unset, or has no renderer or material, is skipped, so a scene may leave markers
// out.
void setMarkerColor(const eng::Ref<eng::SceneObject>& marker, const eng::Color& c) {
  eng::SceneObject* o = marker.get();
  eng::Renderer* r = o ? o->getComponent<eng::Renderer>() : nullptr;
  if (!r) return;
  if (auto m = r->material()) m->setColor(c);
}

// The gamepad shortcut of a tab button may fire: it is shown, not covered and has an action
// that was pressed this frame.
bool shortcutPressed(const ControllerSelectable* b) {
  if (!b || !b->object().activeInHierarchy() || b->IsDisabledIfColliderVisible()) return false;
  if (b->action == ControllerInput::eAction::none) return false;
  return ControllerInput::GetUIActionDown(b->action, true);
}

}  // namespace

void BaseMenu::awake() {
  preferredButtonsInTutorial.clear();
  // The two lists are matched by index, so only the length of the shorter one can be used.
  const std::size_t n = std::min(preferredButtonsInTutorialKeys.size(), preferredButtonsInTutorialValues.size());
  if (preferredButtonsInTutorialKeys.size() != preferredButtonsInTutorialValues.size())
    eng::log::warn("BaseMenu: {} preferred tutorial steps but {} tabs; the extra entries are ignored",
                   preferredButtonsInTutorialKeys.size(), preferredButtonsInTutorialValues.size());
  // When a step is listed twice, the later entry replaces the earlier one.
  for (std::size_t i = 0; i < n; ++i)
    preferredButtonsInTutorial[static_cast<int>(preferredButtonsInTutorialKeys[i])] =
        preferredButtonsInTutorialValues[i];
  BriefingGenerator::Init();
  // From here on the static calls reach this controller; requests made before this line are not
  // counted.
  instance = this;
  Mission::on = false;
  HideSelectors();
  // A base reached without a chosen nation (a scene opened directly) leaves the nation choice's
  // memory as it was rather than teaching it a nation that does not exist.
  const int nation = static_cast<int>(Player::nation);
  if (!Player::communityMode && nation >= 0 && nation < static_cast<int>(eNation::num))
    eng::prefs::plain().setInt("LastBaseNation", nation);
  const MissionGenerator* g = missionGenerator.get();
  // Overview and RestoreColorSet derive the colours from this value, so it must be set before
  // start runs. Without a generator, area type 0 is used.
  areaType = g ? static_cast<int>(g->GetBaseAreaType()) : 0;
  if (auto tpl = BaseLocation::GetBaseLocationTemplate()) {
    if (eng::World* w = object().world()) location = w->instantiate(*tpl);
  }
}

void BaseMenu::start() {
  // The camera rig may come later in the scene than this controller; by now every object of the
  // scene is awake, so the camera is there to be pointed.
  Overview();
  startTask(StartUp(), "StartUp");
}

// The instance is cleared only if it still refers to this object, so destroying an old controller
// cannot unregister one that has taken its place.
void BaseMenu::onDestroy() {
  if (instance.get() == this) instance = nullptr;
}

eng::Task BaseMenu::StartUp() {
  haveJoystickUI = ControllerInput::HaveUIInputFromJoystick();
  // Applied once without a comparison, because update only reacts to a change and would never set
  // up the initial state.
  UpdateControlsForAttachedJoystick();
  co_await eng::Frames{kFinishedMissionFrame};
  // From now on the nation choice leads to the base, not to the introduction.
  if (Player::finishedMissions <= 0) Player::finishedMissions = 1;
}

// Depends on areaType from awake. It can be called again at any time, as each call sets the whole
// view anew.
void BaseMenu::Overview() {
  ColorSetup::Set(MissionGenerator::GetColorSetup(areaType));
  eng::Shader::setGlobalColor("_HueColor", townHue[climateIndex(static_cast<eCondition>(areaType))]);
  BaseCamera::LookAtPlane(targetAt(basePos, 0), kOverviewZoom);
  // The limits are static in BaseCamera and outlive the scene, so they are written on each switch.
  // The target zoom of 150 lies inside 70 to 200, so clamping does not pull the finished glide
  // away from it.
  BaseCamera::zoomMax = kOverviewZoomMax;
  BaseCamera::zoomMin = kOverviewZoomMin;
  setNearClip(kOverviewNearClip);
  hangarView = false;
}

void BaseMenu::Hangar() {
  ColorSetup::Set(ColorSetup::kHangar);
  setNearClip(kHangarNearClip);
  BaseCamera::LookAtPlane(targetAt(basePos, 1), kHangarZoom);
  // RestoreColorSet reads this flag, so it has to change together with the view; otherwise closing
  // a message box would bring back the colours of the other view.
  hangarView = true;
  BaseCamera::UpdateViewParams();
}

void BaseMenu::RestoreColorSet() {
  if (hangarView) {
    ColorSetup::Set(ColorSetup::kHangar);
    return;
  }
  // Being static, this can run without a base scene; area type 0 then stands in.
  const BaseMenu* m = instance.get();
  ColorSetup::Set(MissionGenerator::GetColorSetup(m ? m->areaType : 0));
}

// Brings the scene in line with haveJoystickUI, so the flag must be set first. The previous and
// next buttons show only with a gamepad, and the markers turn from white to the gamepad colour.
void BaseMenu::UpdateControlsForAttachedJoystick() {
  for (const auto* b : {controllerButtonPrevWnd.get(), controllerButtonNextWnd.get()})
    if (b) b->object().setActive(haveJoystickUI);
  const eng::Color c = haveJoystickUI ? selectorColorWithController : eng::Color{1, 1, 1, 1};
  setMarkerColor(menuButtonsSelector1, c);
  setMarkerColor(menuButtonsSelector2, c);
  setMarkerColor(menuButtonsSelector3, c);
}

// Looks at the objects in the hide list, not at openedBaseWindowsCounter, so a window counts here
// only if it is listed. Without the list the answer is false, and update then drops any tab
// selection.
bool BaseMenu::AnyWindowShown() const {
  const MUI_click_ShowHideObjects* all = allWIndowsHide.get();
  if (!all) return false;
  for (const auto& w : all->objectToHide)
    if (w && w->activeInHierarchy()) return true;
  return false;
}

void BaseMenu::HideSelectors() {
  for (const auto* s : {&menuButtonsSelector1, &menuButtonsSelector2, &menuButtonsSelector3})
    if (*s) (*s)->setActive(false);
}

// Runs in a fixed order: follow a change of input device, drop a stale tab selection, then handle
// shortcuts. The first two also run without a gamepad, so they must stay above the early return.
void BaseMenu::update() {
  if (const bool joy = ControllerInput::HaveUIInputFromJoystick(); joy != haveJoystickUI) {
    haveJoystickUI = joy;
    UpdateControlsForAttachedJoystick();
  }

  ControllerSelectionWindow* tabs = controllerWindowMenuButtons.get();
  // Tests each marker's own active flag, so a marker switched on under a hidden parent is still
  // found and switched off.
  const bool markerShown = (menuButtonsSelector1 && menuButtonsSelector1->ownActive()) ||
                           (menuButtonsSelector2 && menuButtonsSelector2->ownActive()) ||
                           (menuButtonsSelector3 && menuButtonsSelector3->ownActive());
  // No tab stays selected while no window is open.
  if ((markerShown || (tabs && tabs->GetSelectedObject())) && !AnyWindowShown()) {
    HideSelectors();
    if (tabs) tabs->SetSelection(nullptr);
  }

  // Shortcuts are ignored while the tab window has the focus itself or a message box is open, so
  // one press is not handled twice or behind a question.
  if (!haveJoystickUI || !tabs || tabs->IsFocusWindow() || MessageBox::IsOpen()) return;
  for (ControllerSelectable* b : {controllerButtonPrevWnd.get(), controllerButtonNextWnd.get()})
    if (shortcutPressed(b)) eng::sendMessage(b->object(), mui_msg::Click);
  if (ControllerSelectable* s = controllerButtonSettings.get(); shortcutPressed(s)) {
    // Pressing it again while the settings are the open tab leaves them as they are.
    if (tabs->GetSelectedObject() != &s->object()) {
      // The selection moves before the click is sent, so the check above already sees the settings
      // tab on the next press.
      tabs->SetSelection(&s->object());
      eng::sendMessage(s->object(), mui_msg::Click);
    }
  }
}

// The selection before the step is remembered and compared twice: if the step did not move it, the
// wrap is tried, and if it still has not moved, no click is sent, so a lone tab is not opened
// again. The tab preferred by the tutorial is used only when nothing was selected; after that the
// direction decides.
void BaseMenu::OnMenuButtonSelection(int dir) {
  ControllerSelectionWindow* tabs = controllerWindowMenuButtons.get();
  if (!tabs) return;
  eng::SceneObject* before = tabs->GetSelectedObject();
  const auto preferred = preferredButtonsInTutorial.find(Tutorial::GetStep());
  if (!before && preferred != preferredButtonsInTutorial.end() && preferred->second)
    tabs->SelectObject(preferred->second.get());
  else
    tabs->SelectNextObjectInDirection({static_cast<float>(dir), 0});
  // Past the last tab the selection wraps round to the farthest one.
  if (tabs->GetSelectedObject() == before) tabs->SelectFurthermostControl();
  if (eng::SceneObject* now = tabs->GetSelectedObject(); now && now != before) eng::sendMessage(*now, mui_msg::Click);
  // Kept for ForceClosedTask, which repeats the step in the same direction.
  lastButtonSelectionDirection = dir;
}

void BaseMenu::OnMenuTabForceClosed() {
  if (haveJoystickUI) startTask(ForceClosedTask(), "ForceClosed");
}

eng::Task BaseMenu::ForceClosedTask() {
  // The request can arrive while the window is still closing, so the new selection waits at least
  // one frame, and longer while a message box is open.
  co_await eng::NextFrame{};
  while (MessageBox::IsOpen()) co_await eng::NextFrame{};
  // If this leaves a tab selected, the step below starts from it and skips the tutorial's
  // preferred tab. Going forward from the first tab leads to the second; going back finds none
  // before it and wraps to the farthest.
  if (ControllerSelectionWindow* tabs = controllerWindowMenuButtons.get()) tabs->SelectFirstControl(false);
  OnMenuButtonSelection(lastButtonSelectionDirection);
}

void BaseMenu::OnDeleteSave() {
  // One deletion at a time: a second press while the questions or the fade run would ask again
  // over the first and load the menu twice.
  if (deleting_.running()) return;
  // The handle covers the whole task, both questions and the fade included, and OnDeleteSave tests
  // it before starting another.
  deleting_ = startTask(DeleteSaveTask(), "DeleteSave");
}

eng::Task BaseMenu::DeleteSaveTask() {
  MessageBox::ShowYesNo(Trl::Get("tDeleteCurrentNationSaveWarningInfo1_noIAP"));
  while (MessageBox::IsOpen()) co_await eng::NextFrame{};
  // The answer is a static shared by all message boxes, so it is read as soon as the box closes,
  // before another can overwrite it. Anything but yes ends the task with the save untouched.
  if (!MessageBox::yes) co_return;
  co_await eng::Seconds{1};
  MessageBox::ShowYesNo(Trl::Get("tDeleteCurrentNationSaveWarningInfo2"));
  while (MessageBox::IsOpen()) co_await eng::NextFrame{};
  if (!MessageBox::yes) co_return;
  Fade::Out(1);
  // As long as the fade, so the save is deleted and the scene changed only when the fade has had
  // its time.
  co_await eng::Seconds{1};
  Player::DeleteSave();
  (void)eng::World::current().requestSceneLoad("menu");
}

void BaseMenu::Condition_IsTutorialFinished(ShowWhenScriptConditionResult& result) {
  result.ret = Tutorial::IsFinished();
}

void BaseMenu::IncreaseHideBoostersButtons() {
  if (BaseMenu* m = instance.get()) increase(m->hideBoostersButtonsCounter, m->hideBoostersButtons);
}

void BaseMenu::DecreaseHideBoostersButtons() {
  if (BaseMenu* m = instance.get()) decrease(m->hideBoostersButtonsCounter, m->hideBoostersButtons);
}

void BaseMenu::IncreaseHideUtilsButtons() {
  if (BaseMenu* m = instance.get()) increase(m->hideUtilsButtonsCounter, m->hideUtilsButtons);
}

void BaseMenu::DecreaseHideUtilsButtons() {
  if (BaseMenu* m = instance.get()) decrease(m->hideUtilsButtonsCounter, m->hideUtilsButtons);
}

void BaseMenu::IncreaseOpenedBaseWindows() {
  if (BaseMenu* m = instance.get()) ++m->openedBaseWindowsCounter;
}

void BaseMenu::DecreaseOpenedBaseWindows() {
  // Unlike the two button counters, a surplus decrease is dropped here without a log entry.
  if (BaseMenu* m = instance.get(); m && m->openedBaseWindowsCounter > 0) --m->openedBaseWindowsCounter;
}

bool BaseMenu::IsOpenedAnyBaseWindow() {
  const BaseMenu* m = instance.get();
  return m && m->openedBaseWindowsCounter > 0;
}

// Each increase is matched by a decrease in onDisable under the same flag. The flags must
// therefore not change while the window is shown: clearing lockCamera in between would leave the
// camera locked after the window closes.
void BaseWindow::onEnable() {
  if (lockCamera) BaseCamera::IncreaseCameraLock();
  if (hideBoostersButtons) BaseMenu::IncreaseHideBoostersButtons();
  if (hideUtilsButtons) BaseMenu::IncreaseHideUtilsButtons();
  BaseMenu::IncreaseOpenedBaseWindows();
}

void BaseWindow::onDisable() {
  if (lockCamera) BaseCamera::DecreaseCameraLock();
  if (hideBoostersButtons) BaseMenu::DecreaseHideBoostersButtons();
  if (hideUtilsButtons) BaseMenu::DecreaseHideUtilsButtons();
  BaseMenu::DecreaseOpenedBaseWindows();
}

// Progress is a fraction and is clamped first: 0.426 gives 42%, 1.2 gives 100%. The bank ignores
// it and shows Premium::bank instead.
std::string BaseButton::ValueText(eButtonType type, float progress) {
  // The integer part, not the rounded value: 99.9 % shows as 99 until the goal is reached.
  const auto percent = [](float p) { return std::to_string(eng::truncToInt(100.0f * eng::clamp01(p))) + "%"; };
  switch (type) {
    case eButtonType::achievements: return Trl::Get("tAchievements") + "\n" + percent(progress);
    case eButtonType::dailyChallange: return Trl::Get("tDailyChallenge") + "\n" + percent(progress);
    case eButtonType::bank: return Trl::Get("tBank") + "\n" + Trl::GetFormat("tBankButtonValue", Premium::bank);
  }
  // Reached only by a value outside the enumeration, for instance a wrong number in scene data;
  // the text is then empty.
  return {};
}

// The first fill waits until the career is loaded, since the tutorial step and the values shown
// depend on it.
void BaseButton::start() {
  started_ = true;
  if (Player::initialized)
    UpdateButton();
  else
    startTask(WaitForCareer(), "WaitForCareer");
}

// Refreshes a button that is shown again. Both flags are needed: before start, or while
// WaitForCareer is still waiting, the career may not be loaded yet. The visibility test runs again
// too, so the button may hide itself at once.
void BaseButton::onEnable() {
  if (started_ && updated) UpdateButton();
}

eng::Task BaseButton::WaitForCareer() {
  while (!Player::initialized) co_await eng::NextFrame{};
  UpdateButton();
}

void BaseButton::UpdateButton() {
  // A button that is not due yet, or a daily challenge that is not active, hides its own object
  // and returns before anything is written, so `updated` stays as it was.
  if (Tutorial::GetStep() < static_cast<int>(requiredTutorial) ||
      (buttonType == eButtonType::dailyChallange && !Premium::IsActiveDC())) {
    object().setActive(false);
    return;
  }
  updated = true;
  // Only the daily challenge gets a value here; for the other two types p stays 0, and the
  // achievements label fetches its own total below.
  const float p = buttonType == eButtonType::dailyChallange ? eng::clamp01(Premium::GetDCProgress()) : 0.0f;
  if (eng::TextMesh* t = label.get(); t && t->object().ownActive()) {
    const float shown = buttonType == eButtonType::achievements ? Achievements::GetTotalProgressF() : p;
    t->setText(ValueText(buttonType, shown));
    // The text is set even under a hidden parent, but the change is announced only when the label
    // is really visible.
    if (t->object().activeInHierarchy()) eng::sendMessage(t->object(), mui_msg::TextChanged);
  }
  if (eng::MeshRenderer* bar = progressBar.get()) {
    if (auto m = bar->material()) {
      eng::Color c = m->color();
      // The bar shows progress through the alpha of its material, with the colour itself kept: a
      // challenge at 0.25 gets alpha 0.25, while achievements and bank get 0.
      c.a = p;
      m->setColor(c);
    }
  }
}

// Fields and messages are bound by these strings, so their spelling, odd capitals included, must
// stay in step with the scene data and the senders. Run-time state such as the counters and
// areaType is left out on purpose of the split in the header: only what the scene sets is listed.
ENG_REFLECT(BaseMenu) {
  t.field("basePos", &BaseMenu::basePos);
  t.field("menuBase", &BaseMenu::menuBase);
  t.field("missionGenerator", &BaseMenu::missionGenerator);
  t.field("hideBoostersButtons", &BaseMenu::hideBoostersButtons);
  t.field("hideUtilsButtons", &BaseMenu::hideUtilsButtons);
  t.field("hangarCloseButton", &BaseMenu::hangarCloseButton);
  t.field("menuButtonPlanes", &BaseMenu::menuButtonPlanes);
  t.field("menuButtonHangar", &BaseMenu::menuButtonHangar);
  t.field("menuButtonBriefing", &BaseMenu::menuButtonBriefing);
  t.field("menuButtonsSelector1", &BaseMenu::menuButtonsSelector1);
  t.field("menuButtonsSelector2", &BaseMenu::menuButtonsSelector2);
  t.field("menuButtonsSelector3", &BaseMenu::menuButtonsSelector3);
  t.field("allWIndowsHide", &BaseMenu::allWIndowsHide);
  t.field("controllerWindowMenuButtons", &BaseMenu::controllerWindowMenuButtons);
  t.field("controllerButtonPrevWnd", &BaseMenu::controllerButtonPrevWnd);
  t.field("controllerButtonNextWnd", &BaseMenu::controllerButtonNextWnd);
  t.field("controllerButtonSettings", &BaseMenu::controllerButtonSettings);
  t.field("preferredButtonsInTutorialKeys", &BaseMenu::preferredButtonsInTutorialKeys);
  t.field("preferredButtonsInTutorialValues", &BaseMenu::preferredButtonsInTutorialValues);
  t.message("Overview", &BaseMenu::Overview);
  t.message("Hangar", &BaseMenu::Hangar);
  t.message("OnDeleteSave", &BaseMenu::OnDeleteSave);
  t.message("OnMenuButtonSelectionPrev", &BaseMenu::OnMenuButtonSelectionPrev);
  t.message("OnMenuButtonSelectionNext", &BaseMenu::OnMenuButtonSelectionNext);
  t.message("OnMenuButtonSelection", &BaseMenu::OnMenuButtonSelection);
  t.message("OnMenuTabForceClosed", &BaseMenu::OnMenuTabForceClosed);
  t.message("Condition_IsTutorialFinished", &BaseMenu::Condition_IsTutorialFinished);
}

// These three switches replace the defaults of true per window; a window with all of them off
// still counts as open.
ENG_REFLECT(BaseWindow) {
  t.field("lockCamera", &BaseWindow::lockCamera);
  t.field("hideBoostersButtons", &BaseWindow::hideBoostersButtons);
  t.field("hideUtilsButtons", &BaseWindow::hideUtilsButtons);
}

// `updated` and `started_` are not listed, as they are run-time state. The UpdateButton message
// lets other objects request a refresh by name, for example after a value has changed.
ENG_REFLECT(BaseButton) {
  t.field("requiredTutorial", &BaseButton::requiredTutorial);
  t.field("buttonType", &BaseButton::buttonType);
  t.field("label", &BaseButton::label);
  t.field("progressBar", &BaseButton::progressBar);
  t.message("UpdateButton", &BaseButton::UpdateButton);
}
