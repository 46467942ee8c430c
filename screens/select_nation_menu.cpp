/*
 * Carries the player from the nation choice to the next scene. Waking sets the gamepad's first
 * button from the stored nation, and starting tries the one-row layout once. A nation button's
 * Click puts the nation into Player, whose count of finished missions then steers the start
 * button: either straight to the fade or first to the control choice. Both ways end in
 * OnStartGameYielded, where `loading` shuts out further presses until the delayed task requests
 * the scene.
 */
#include "screens/select_nation_menu.hpp"

#include "core/achievements.hpp"
#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "screens/fade.hpp"
#include "ui/controller_input.hpp"
#include "ui/controller_selection_window.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_scroll.hpp"

void SelectNationMenu::awake() {
  loading = false;
  eng::Prefs& plain = eng::prefs::plain();
  if (!plain.has("LastBaseNation")) return;
  const int a = plain.getInt("LastBaseNation", -1);
  // The stored number indexes `nationButtons`: with five buttons 0 to 4 pass, while -1 or 5 leaves
  // the first selection as it was.
  if (a < 0 || a >= static_cast<int>(nationButtons.size())) return;
  eng::SceneObject* button = nationButtons[static_cast<std::size_t>(a)].get();
  if (!button || !mainScreen) return;
  // The gamepad starts on the nation last played.
  if (auto* selection = mainScreen->getComponent<ControllerSelectionWindow>()) selection->defaultFirstSelected = button;
}

void SelectNationMenu::start() {
  if (repos) return;
  // Set before the marker list is looked at, so even an empty list counts as considered.
  repos = true;
  if (buttonsPos1Row.empty()) return;
  LayoutOneRow();
}

void SelectNationMenu::LayoutOneRow() {
  // Button i moves to marker i, so the lists must be equally long.
  if (Platform::PC() && buttonsPos1Row.size() == nationButtons.size()) {
    bool fits = true;
    if (const eng::Camera* cam = MUI_Input::GetCamera()) {
      // The view reaches half its width to each side of the camera: a width of 20 around x = 3
      // accepts markers from -7 to 13, edges included. One marker outside rejects the whole row; a
      // marker without a renderer is not measured.
      const float half = MUI_Scroll::GetFrustrumSizeAt(cam).x / 2;
      const float camX = cam->transform().position().x;
      for (const auto& marker : buttonsPos1Row) {
        const eng::SceneObject* m = marker.get();
        const eng::Renderer* r = m ? m->getComponentInChildren<eng::Renderer>(true) : nullptr;
        if (!r) continue;
        const eng::Bounds b = r->bounds();
        if (b.center.x - b.extents.x < camX - half || b.center.x + b.extents.x > camX + half) fits = false;
      }
    } else {
      // Without an interface camera nothing says the row fits: the scene's layout stays.
      fits = false;
    }
    if (fits) {
      for (std::size_t i = 0; i < nationButtons.size(); ++i) {
        eng::SceneObject* button = nationButtons[i].get();
        eng::SceneObject* marker = buttonsPos1Row[i].get();
        if (!button || !marker) continue;
        eng::Transform& bt = button->transform();
        // Scale and depth are read before the parent changes and written back afterwards, so the
        // button takes only parent, x and y from its marker.
        const eng::Vec3 scale = bt.localScale();
        const float z = bt.localPosition().z;
        bt.setParent(marker->transform().parent(), false);
        bt.setLocalScale(scale);
        const eng::Vec3 mp = marker->transform().localPosition();
        bt.setLocalPosition({mp.x, mp.y, z});
      }
    }
  }
  // Markers are hidden whether or not the row was used, and only after their bounds have been
  // measured.
  for (const auto& marker : buttonsPos1Row)
    if (eng::SceneObject* m = marker.get()) m->setActive(false);
}

void SelectNationMenu::OnStartGame() {
  if (loading) return;
  // Any one of these conditions skips the control choice; a single finished mission is enough.
  if (Player::finishedMissions > 0 || Platform::nintendoSwitch() || !Platform::haveAccelerometer() ||
      ControllerInput::HaveUIInputFromJoystick()) {
    OnStartGameYielded();
    return;
  }
  if (mainScreen) mainScreen->setActive(false);
  if (joysticScreen) joysticScreen->setActive(true);
}

void SelectNationMenu::OnStartGameYielded() {
  if (loading) return;
  // Set before the fade, so a second press during the wait cannot start another load.
  loading = true;
  Fade::Out(1);
  // The scene is chosen when the fade starts, from the career that was chosen.
  startTask(LoadTask(Player::finishedMissions <= 0 ? "Intro" : "base"), "load");
}

void SelectNationMenu::OnControlChosen(bool useVirtualJoystick) {
  (void)useVirtualJoystick;  // the check box has set the flag already
  MUI_data::Save();
  OnStartGameYielded();
}

eng::Task SelectNationMenu::LoadTask(std::string scene) {
  // The task owns its copy of `scene`, which therefore outlives the caller during this wait.
  co_await eng::Seconds{1};
  (void)eng::World::current().requestSceneLoad(scene);
}

// The answer is written into `result` because the condition is called as a message.
void SelectNationMenu::Condition_IsQuarnel(ShowWhenScriptConditionResult& result) { result.ret = Platform::quarnel(); }
void SelectNationMenu::Condition_IsNotQuarnel(ShowWhenScriptConditionResult& result) {
  result.ret = !Platform::quarnel();
}

ENG_REFLECT(SelectNationMenu) {
  t.field("mainScreen", &SelectNationMenu::mainScreen);
  t.field("nationButtons", &SelectNationMenu::nationButtons);
  t.field("buttonsPos1Row", &SelectNationMenu::buttonsPos1Row);
  t.field("joysticScreen", &SelectNationMenu::joysticScreen);
  t.message("OnStartGame", &SelectNationMenu::OnStartGame);
  t.message("OnStartGameYielded", &SelectNationMenu::OnStartGameYielded);
  t.message("OnControlChosen", &SelectNationMenu::OnControlChosen);
  t.message("Condition_IsQuarnel", &SelectNationMenu::Condition_IsQuarnel);
  t.message("Condition_IsNotQuarnel", &SelectNationMenu::Condition_IsNotQuarnel);
}

void InitNationOnClick::Click() {
  // The nation must be set first; otherwise the achievements would be initialised under the
  // previous one.
  Player::SetNation(nation);
  Achievements::Init_FromInitNationOnClick();
}

ENG_REFLECT(InitNationOnClick) {
  t.field("nation", &InitNationOnClick::nation);
  t.message("Click", &InitNationOnClick::Click);
}
