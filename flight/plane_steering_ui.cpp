// PlaneSteering's in-flight display: the ammunition texts, the mode groups, the three gauges,
// the layout switch, the desktop aim button, the text transparency, and on desktop builds the
// cursor, the mouse lock and the colliders of the in-flight buttons.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "engine/core/time.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/math/mathf.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/cannon.hpp"
#include "flight/hull.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_steering.hpp"
#include "screens/hidden_ui_window.hpp"
#include "ui/controller_input.hpp"

namespace {

constexpr std::string_view kProgress = "_progress";

bool shown(const eng::SceneObject* o) { return o && o->activeInHierarchy(); }
void setShown(eng::SceneObject* o, bool show) {
  if (o && o->ownActive() != show) o->setActive(show);
}

void setText(eng::SceneObject* o, const std::string& text) {
  if (!o) return;
  if (auto* tm = o->getComponent<eng::TextMesh>()) tm->setText(text);
  eng::sendMessage(*o, "TextChanged");
}

// A count text: the number when above 0, hidden otherwise.
void showCount(eng::SceneObject* text, int count) {
  if (!text) return;
  setShown(text, count > 0);
  if (count > 0) setText(text, std::to_string(count));
}

// A gauge's fill, on the renderer's own material so the two layouts' gauges never share it.
// Values outside 0..1 (and non-finite ones) would draw past the bar's ends.
void setProgress(eng::Renderer* r, float v) {
  if (!r) return;
  const std::shared_ptr<eng::Material> m = r->material();
  if (m) m->setFloat(kProgress, std::isfinite(v) ? eng::clamp01(v) : 0.0f);
}

void setGaugeShown(eng::Renderer* r, bool show) {
  if (r) setShown(&r->object(), show);
}

void setGroups(const std::vector<PlaneSteering::ObjectGroup>& groups, std::size_t layout, bool show) {
  if (layout >= groups.size()) return;
  for (const eng::Ref<eng::SceneObject>& o : groups[layout].arr) setShown(o.get(), show);
}

void setButtonMaterial(eng::SceneObject* button, const std::shared_ptr<eng::Material>& m) {
  if (!button || !m) return;
  if (auto* r = button->getComponent<eng::Renderer>(); r && r->sharedMaterial() != m) r->setSharedMaterial(m);
}

// Windows and Linux desktop builds confine the pointer; elsewhere the platform does it or there
// is no pointer to keep.
bool canConfineCursor() { return (Platform::winStandalone() || Platform::linuxStandalone()) && !Platform::editor(); }

bool hiddenUIWindowVisible() { return HiddenUIWindow::IsVisible(); }

}  // namespace

eng::Renderer* PlaneSteering::gaugeOfLayout(const std::vector<eng::Ref<eng::Renderer>>& arr) const {
  const auto i = static_cast<std::size_t>(uiMode);
  return i < arr.size() ? arr[i].get() : nullptr;
}

// ---------------------------------------------------------------- texts and buttons

void PlaneSteering::UpdateAmmoTexts() {
  PlaneSteering* s = instance.get();
  const PlaneBody* p = s ? s->plane.get() : nullptr;
  if (!p) return;
  const auto layout = static_cast<std::size_t>(s->uiMode);

  const Cannon20mm* gun20 = s->cannon20mm.get();
  showCount(s->ofLayout(s->cannon20mmTexts), gun20 ? gun20->ammo : 0);
  const RocketBay* rockets = s->rocketBay.get();
  showCount(s->ofLayout(s->rocketTexts), rockets ? rockets->rockets : 0);
  s->torpedoReady = -1;
  const TorpedoBay* torpedoes = s->torpedoBay.get();
  showCount(s->ofLayout(s->torpedoTexts), torpedoes ? torpedoes->torpedos : 0);

  const BombBay* bombs = bombBay.get();
  const bool haveBombs = bombs && bombs->bombs > 0;
  showCount(s->ofLayout(s->bombTexts), haveBombs ? bombs->bombs : 0);
  setShown(s->ofLayout(s->bombModeButtons), haveBombs);
  // In bomb mode with bombs left the bomb sight's objects stay; otherwise they go.
  if (!haveBombs || !s->bomb) setGroups(s->showInBombModes, layout, false);

  if (!s->backCannonsMode) {
    setGroups(s->showInGunBackCannonsModes, layout, false);
    setGroups(s->showInMirrorBackCannonsModes, layout, false);
  }
  // Without rear guns the same button opens the rear-view mirror.
  setButtonMaterial(s->ofLayout(s->backCannonsButtons),
                    s->haveBackCannons ? s->backCannonsMaterial : s->mirrorMaterial);

  setShown(s->ofLayout(s->kamikazeButtons), s->planeKamikaze);
  setShown(s->ofLayout(s->gunButtons), p->HasCannon());
  s->RefreshTextTransparency();
}

void PlaneSteering::applyBombModeGroups() {
  const auto layout = static_cast<std::size_t>(uiMode);
  setGroups(hideInBombModes, layout, !bomb);
  setGroups(showInBombModes, layout, bomb);
  setButtonMaterial(ofLayout(bombModeButtons), bomb ? bombModeMaterial_ON : bombModeMaterial_OFF);
}

void PlaneSteering::applyBackCannonsGroups() {
  const auto layout = static_cast<std::size_t>(uiMode);
  setGroups(hideInBackCannonsModes, layout, !backCannonsMode);
  setGroups(showInGunBackCannonsModes, layout, backCannonsMode && haveBackCannons);
  setGroups(showInMirrorBackCannonsModes, layout, backCannonsMode && !haveBackCannons);
  setGroups(hideIfNoBackCannons, layout, haveBackCannons || !backCannonsMode);
}

// ---------------------------------------------------------------- gauges

void PlaneSteering::updateGauges(float dt) {
  const PlaneBody* p = plane.get();
  if (const Hull* h = hull.get()) setProgress(gaugeOfLayout(planeHPs), h->GetDamage());

  // The desktop layout keeps the heat bar in place, empty when cold; on phones it appears
  // only while there is heat to show.
  eng::Renderer* acc = gaugeOfLayout(accTemps);
  if (accTime > 0 || uiMode == eUI::PC) {
    setProgress(acc, accTime);
    if (accTime > 0 && dt > 0) {
      const float overdrive = static_cast<float>(std::max(1, p ? p->overdrive : 1));
      accTime = std::max(0.0f, accTime - 0.3f * dt / overdrive);
    }
    setGaugeShown(acc, true);
  } else {
    setGaugeShown(acc, false);
  }

  // The gun's heat is kept within 0..1 by the gun itself; the bar shows it as it is.
  eng::Renderer* gunHeat = gaugeOfLayout(gunTemps);
  const Cannon* gun = p ? p->cannon.get() : nullptr;
  const float t = gun ? gun->temperature : 0.0f;
  const bool pc = uiMode == eUI::PC;
  if (gun && (t > 0 || pc) && !(pc && (backCannonsMode || bomb))) {
    setProgress(gunHeat, t);
    setGaugeShown(gunHeat, true);
  } else {
    setGaugeShown(gunHeat, false);
  }
}

// ---------------------------------------------------------------- layouts

void PlaneSteering::SetUIMode(eUI mode) {
  if (mode == uiMode) return;
  const eUI old = uiMode;
  uiMode = mode;
  const auto from = static_cast<std::size_t>(old);
  const auto to = static_cast<std::size_t>(mode);
  if (to < uiModeGroups.size()) setShown(uiModeGroups[to].get(), true);
  if (from < uiModeGroups.size()) setShown(uiModeGroups[from].get(), false);
  setShown(ofLayout(missileViewButtons), false);

  const auto entry = [](const std::vector<eng::Ref<eng::SceneObject>>& arr, std::size_t i) -> eng::SceneObject* {
    return i < arr.size() ? arr[i].get() : nullptr;
  };
  // The planes counter runs on one layout's text; the other takes over its content.
  if (eng::SceneObject* oldText = entry(planesTexts, from)) {
    if (eng::SceneObject* newText = entry(planesTexts, to)) {
      const auto* tm = oldText->getComponent<eng::TextMesh>();
      setText(newText, tm ? tm->text() : std::string());
      setShown(newText, oldText->ownActive());
    }
  }
  for (const auto* arr : {&backCannonsButtons, &aimButtons, &planesListButtons, &menuButtons}) {
    const eng::SceneObject* a = entry(*arr, from);
    eng::SceneObject* b = entry(*arr, to);
    if (a && b) setShown(b, a->ownActive());
  }

  // The gauges are refreshed without cooling: the late pass cools them once per frame. The
  // mode groups come after the texts and buttons, so a gun button that the plane has but the
  // bomb sight hides stays hidden on the new layout.
  updateGauges(0);
  UpdateAmmoTexts();
  applyBombModeGroups();
  applyBackCannonsGroups();
}

void PlaneSteering::updateAimButton() {
  if (uiMode != eUI::PC) return;
  eng::SceneObject* button = ofLayout(aimButtons);
  const PlaneBody* p = plane.get();
  if (!button || bomb || !p) return;
  const Cannon20mm* gun20 = cannon20mm.get();
  const bool canAim = backCannonsMode ? haveBackCannons : p->HasCannon() || (gun20 && gun20->ammo > 0);
  if (!canAim) return;
  setShown(button, aimTarget || CalcAimTarget());
}

// ---------------------------------------------------------------- text transparency

void PlaneSteering::RefreshTextTransparency() {
  float alpha = MUI_data::GetFloat(eSlider::UItransparency);
  alpha = std::isfinite(alpha) ? eng::clamp01(alpha) : 1.0f;
  const eng::SceneObject* first = ofLayout(cannon20mmTexts);
  const eng::TextMesh* reference = first ? first->getComponent<eng::TextMesh>() : nullptr;
  for (const auto* arr : {&cannon20mmTexts, &rocketTexts, &bombTexts, &planesTexts, &torpedoTexts}) {
    eng::SceneObject* o = ofLayout(*arr);
    auto* tm = o ? o->getComponent<eng::TextMesh>() : nullptr;
    if (!tm) continue;
    eng::Color c = reference ? reference->color() : tm->color();
    c.a = alpha;
    tm->setColor(c);
  }
  // The next readiness check paints the torpedo text again in its own colour.
  torpedoReady = -1;
}

void PlaneSteering::UnPause() { RefreshTextTransparency(); }

// ---------------------------------------------------------------- cursor and button colliders

void PlaneSteering::UpdateLockedMouse() {
  if (canConfineCursor())
    eng::RawInput::setCursorConfined(ControllerInput::HaveAttachedMouseWithMappedFlySteering() &&
                                     eng::Time::timeScale() != 0);
  UpdateCursorVisible();
}

void PlaneSteering::UpdateCursorVisible() {
  if (!Platform::PC() || Platform::editor()) return;
  const bool paused = eng::Time::timeScale() == 0 || !shown(ingameUI.get());
  const bool want = (paused && !hiddenUIWindowVisible()) || MUI_data::Get(eCheck::showCursor) ||
                    (!steeringEnabled && waitForMouseInScreenCenterToActivateSteering);
  if (want == cursorVisible) return;
  cursorVisible = want;
  eng::RawInput::setCursorVisible(want);
}

void PlaneSteering::UpdateEnabledInGameColliders() {
  // A mouse that steers the plane would click the buttons under it by accident.
  inGameButtonsCollidersEnabled =
      (Platform::mobile() && !Platform::editor()) || !ControllerInput::HaveAttachedMouseWithMappedFlySteering();
  for (const eng::Ref<eng::Collider>& c : inGameButtonsColliders)
    if (eng::Collider* col = c.get()) col->setEnabled(inGameButtonsCollidersEnabled);
}

bool PlaneSteering::AreInGameButtonsCollidersEnabled() { return instance && instance->inGameButtonsCollidersEnabled; }

void PlaneSteering::AfterControlsSetupClosed() {
  UpdateLockedMouse();
  UpdateEnabledInGameColliders();
}

void PlaneSteering::releaseCursor() {
  if (!Platform::mobile() && !Platform::console() && !Platform::editor()) eng::RawInput::setCursorConfined(false);
  if (Platform::PC()) eng::RawInput::setCursorVisible(true);
}
