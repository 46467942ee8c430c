/*
 * Builds one row per roster plane from a hidden template and turns presses on a row into orders
 * for that plane's computer pilot. PlanesList copies the template and hands each copy its plane
 * through SetPlane, which stores the plane and pilot that later presses work on and ends in
 * UpdateColors. PressButton changes the pilot and then runs UpdateColors too, so both paths choose
 * the status text and the visible buttons by the same rules. The first build waits for a countdown
 * of updates; later openings rebuild through OnShown. The bomber token row depends on a flag in
 * MissionGenerator, so its used state outlives a rebuild.
 */
#include "flight/planes_list.hpp"

#include <cstddef>
#include <memory>
#include <string>

#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "core/premium.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/cannon.hpp"
#include "flight/hull.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_steering.hpp"
#include "missions/mission_generator.hpp"
#include "missions/radio.hpp"
#include "missions/tutorial.hpp"
#include "screens/base_menu.hpp"
#include "ui/controller_input.hpp"
#include "ui/controller_selection_window.hpp"
#include "ui/mui_clipped_scroll.hpp"

namespace {

// From this many finished missions on the fly-home order shows whether or not the tutorial was
// finished; before, a player who skipped the tutorial is spared the extra button.
constexpr int kFlyHomeOrderAfterMissions = 4;

// Does nothing without a renderer or a material, so callers can pass on whatever rendererOf found,
// even for a button the scene left out.
void setShaderColor(eng::Renderer* r, const eng::Color& c) {
  if (!r) return;
  if (auto m = r->material()) m->setColor("_Color", c);
}

// A renderer on the object itself wins; one on a child is used only when the object has none.
eng::Renderer* rendererOf(eng::SceneObject* o) {
  if (!o) return nullptr;
  if (auto* r = o->getComponent<eng::Renderer>()) return r;
  return o->getComponentInChildren<eng::Renderer>(true);
}

// The roger of an attack or fly-home order: said every time, not held back by the repeat delay.
void roger() {
  Radio::ResetDelay(eRadio::roger);
  Radio::Message(eRadio::roger);
}

}  // namespace

// ---------------------------------------------------------------- PlaneTag

eng::SceneObject* PlaneTag::button(int i) const {
  // The index is a position in the button list, not a WingmanOrder: the send-home button is entry
  // 6 while flyHome is 5. An index out of range and an empty entry both give null, which the show
  // and colour helpers skip, so a tag with fewer buttons needs no special case.
  if (i < 0 || static_cast<std::size_t>(i) >= buttons.size()) return nullptr;
  return buttons[static_cast<std::size_t>(i)].get();
}

void PlaneTag::showButton(int i, bool show) const {
  if (eng::SceneObject* b = button(i)) b->setActive(show);
}

void PlaneTag::colorButton(int i, const eng::Color& c) const { setShaderColor(rendererOf(button(i)), c); }

void PlaneTag::setStatus(const std::string& s) const {
  if (eng::TextMesh* t = ts.get()) t->setText(s);
}

// The order matters: planeBody, isPlayer and aiPilot must be set before UpdateColors reads them.
// The status is cleared first because UpdateColors returns without writing one when pb is null.
void PlaneTag::SetPlane(PlaneBody* pb) {
  planeBody = pb;
  // Without the null test an empty tag would count as the player's while no plane is flown, since
  // null equals null.
  isPlayer = pb != nullptr && pb == PlaneSteering::GetPlane();
  if (eng::TextMesh* t = tn.get()) {
    std::string name = pb ? pb->GetPlaneName() : std::string();
    if (isPlayer) name += " " + Trl::Get("tActivePlane");
    t->setText(std::move(name));
    t->setColor(eng::Color::white());
  }
  setStatus("");
  if (eng::Renderer* bar = hp.get()) {
    // An empty tag or a plane without a hull gets an empty bar instead of the value left from an
    // earlier plane.
    const Hull* h = pb ? Hull::Get(&pb->transform()) : nullptr;
    if (auto m = bar->material()) m->setFloat("_progress", h ? eng::clamp01(h->GetDamage()) : 0.0f);
  }
  // Without a plane or a picture the portrait keeps the texture it had.
  if (eng::Renderer* pic = portrait.get(); pic && pb) {
    if (auto tex = pb->GetPicture())
      if (auto m = pic->material()) m->setTexture("_MainTex", tex);
  }
  // Stays null for a plane that has no AIPilot. PressButton then ignores valid orders, and
  // UpdateColors hides the bomb and reload buttons.
  aiPilot = pb ? pb->object().getComponent<AIPilot>() : nullptr;
  UpdateColors();
  setShaderColor(rendererOf(selector.get()), ControllerInput::HaveUIInputFromJoystick()
                                                 ? BaseMenu::selectorColorWithController
                                                 : eng::Color::white());
}

// Handles the take-over button first, then a kamikaze plane, a plane that is away and a plane in
// the fight, in that order; each of the first two plane cases returns. Buttons keep what an
// earlier call showed, so each case must set the ones it cares about both ways.
void PlaneTag::UpdateColors() {
  colorButton(static_cast<int>(WingmanOrder::takeControl), isPlayer ? activeColor : inactiveColor);
  if (isPlayer) {
    eng::SceneObject* take = button(static_cast<int>(WingmanOrder::takeControl));
    // The frame is moved only in the flown plane's tag; in other tags this method leaves it where
    // it is.
    if (eng::SceneObject* sel = selector.get(); sel && take) {
      eng::Vec3 p = take->transform().position();
      p.z += kSelectorShiftZ;
      sel->transform().setPosition(p);
    }
  }
  PlaneBody* pb = planeBody.get();
  if (!pb) return;
  // Button 7 only marks a kamikaze plane; it gives no order.
  showButton(7, pb->kamikaze);

  if (pb->kamikaze) {
    setStatus("");
    // Leaves the take-over button, the close button and the kamikaze mark alone and hides the
    // rest, so no attack, reload or send-home order is offered.
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
      if (i != 4 && i != 5 && i != 7) showButton(i, false);
    return;
  }

  const AIPilot* pilot = aiPilot.get();
  const float d = pb->transform().position().length();
  bool away = true;
  // Reloading is tested before flying home, and both before the distance, so a plane far out on
  // its way to reload shows the countdown and not the kilometres.
  if (pilot && pilot->flyReload) {
    // Start time minus now plus the full duration gives the seconds left: with flyReloadTime 100
    // at time 130, maxFlyReloadTime minus 30. The fraction is cut off, so 12.9 shows as 12.
    const double left = static_cast<double>(pilot->flyReloadTime) - eng::Time::time() + AIPilot::maxFlyReloadTime;
    setStatus(Trl::GetFormat("tFlyingToReload", eng::truncToInt(static_cast<float>(left))));
  } else if (pilot && pilot->flyHome) {
    setStatus(Trl::Get("tHeadingBase"));
  } else if (d > kMissionDistance) {
    // Kilometres left to the mission limit, with one added before truncating so that the text
    // never says 0: at 4200 m, 0.2 + 1 gives 1; at 6500 m, 2.5 + 1 gives 3.
    setStatus(Trl::GetFormat("tHeadingToMission", eng::truncToInt((d - kMissionDistance) / 1000.0f + 1.0f)));
  } else {
    away = false;
  }
  if (away) {
    // Hides the whole group and then shows button 4 again: a plane that is away takes no orders
    // from its tag but can still be taken over. The close button, 5, is not touched.
    for (int i = 0; i <= 4; ++i) showButton(i, false);
    showButton(6, false);
    showButton(4, true);
    return;
  }

  setStatus(AmmoText());
  // Brings back what an earlier away state hid; the lines below then narrow buttons 2, 3 and 6 to
  // what this plane can do.
  for (int i = 0; i <= 4; ++i) showButton(i, true);
  showButton(2, pilot && pilot->HasMaxBombs());
  showButton(3, !isPlayer && pilot && pilot->CanReload());
  showButton(6, !isPlayer && (Player::finishedMissions >= kFlyHomeOrderAfterMissions || Tutorial::IsFinished()));
  if (pilot) {
    colorButton(0, pilot->attackPlanes ? green : grey);
    colorButton(1, pilot->attackVehicles ? green : grey);
    colorButton(2, pilot->attackStructures ? green : grey);
    colorButton(3, pilot->flyReload ? green : grey);
  }
}

std::string PlaneTag::AmmoText() const {
  const PlaneBody* pb = planeBody.get();
  if (!pb) return {};
  const eng::SceneObject& o = pb->object();
  std::string out;
  // Puts the line break before a new line and not after it, so the text never ends in an empty
  // line: 120 rounds, 2 rockets and no bombs give two lines with one break.
  const auto line = [&out](const std::string& s) {
    if (!out.empty()) out += '\n';
    out += s;
  };
  if (const auto* c = o.getComponent<Cannon20mm>()) line(Trl::GetFormat("tShortCannon20mm", c->ammo));
  if (const auto* r = o.getComponent<RocketBay>(); r && r->rockets > 0)
    line(Trl::GetFormat("tShortRocket", r->rockets));
  if (const auto* b = o.getComponent<BombBay>(); b && b->bombs > 0) line(Trl::GetFormat("tShortBomb", b->bombs));
  if (const auto* t = o.getComponent<TorpedoBay>(); t && t->torpedos > 0)
    line(Trl::GetFormat("tShortTorpedo", t->torpedos));
  return out;
}

// An order needs a known number and a pilot that the player could take over now. A valid number
// that fails the pilot test is dropped silently, an unknown number is logged, and the tag is
// refreshed in every case.
void PlaneTag::PressButton(int i) {
  AIPilot* pilot = aiPilot.get();
  if (pilot && pilot->CanBePlayedByPlayer(true) && i >= 0 && i <= static_cast<int>(WingmanOrder::flyHome)) {
    // Every accepted order drops the current target, so the pilot does not carry on with one
    // picked under the old attack flags.
    pilot->SetTarget(nullptr);
    switch (static_cast<WingmanOrder>(i)) {
      case WingmanOrder::attackPlanes:
        pilot->attackPlanes = !pilot->attackPlanes;
        roger();
        break;
      case WingmanOrder::attackVehicles:
        pilot->attackVehicles = !pilot->attackVehicles;
        roger();
        break;
      case WingmanOrder::attackStructures:
        pilot->attackStructures = !pilot->attackStructures;
        roger();
        break;
      case WingmanOrder::reload:
        // Tested again although the button shows only when reloading is possible: the tag may have
        // been drawn some time ago.
        if (pilot->CanReload()) pilot->FlyReload();
        break;
      case WingmanOrder::takeControl:
        PlaneSteering::SetPlane(planeBody.get());
        // Clicking the tag's own close button hides the list without this class having to know
        // PlanesList. isPlayer keeps its value from SetPlane; the rebuild at the next opening
        // settles which tag is the flown one.
        if (eng::SceneObject* b = button(5)) eng::sendMessage(*b, "Click", {}, eng::Receiver::Required);
        break;
      case WingmanOrder::flyHome:
        pilot->FlyHome();
        roger();
        break;
    }
  } else if (i < 0 || i > static_cast<int>(WingmanOrder::flyHome)) {
    eng::log::warnOnce("PlaneTag:order", "PlaneTag on \"{}\": no order {}", object().name(), i);
  }
  UpdateColors();
}

// ---------------------------------------------------------------- PlanesList

eng::SceneObject* PlanesList::panelObject() { return panel ? panel.get() : &object(); }

// haveBomberToken is worked out here and not refreshed by this class afterwards, so a count that
// changes later alters the label but does not make the token row appear or vanish.
void PlanesList::awake() {
  if (eng::SceneObject* t = planeTag.get()) t->setActive(false);
  if (eng::SceneObject* b = bomberToken.get()) b->setActive(false);
  haveBomberToken = Premium::GetTokenCount(eToken::callBombers) > 0;
  ready = false;
  stepsToBeReady = kStepsToBeReady;
  panelShown_ = false;
}

void PlanesList::update() {
  // The counter goes from 10 to 0, so the tenth update does the first build; after that the
  // short-circuit leaves it alone.
  if (!ready && --stepsToBeReady <= 0) {
    ready = true;
    BuildButtons();
    // Told after the build, so that the controller selection finds the new rows.
    if (auto* w = panelObject()->getComponent<ControllerSelectionWindow>()) w->OnChangedContents();
  }
  const bool shown = panelObject()->activeInHierarchy();
  if (shown && !panelShown_) OnShown();
  panelShown_ = shown;
}

void PlanesList::OnShown() {
  Radio::Message(eRadio::readyForOrders);
  // In a panel opened before the countdown ends the rows are still missing; update adds them when
  // it is ready.
  if (ready) BuildButtons();
}

void PlanesList::Click() {
  eng::SceneObject* p = panelObject();
  if (p->activeInHierarchy()) {
    Close();
    return;
  }
  p->setActive(true);
  if (!p->activeInHierarchy()) return;  // a hidden parent: it opens when that shows
  // Set before the next update compares it with the panel's state; otherwise that update would
  // take this opening for a new one and repeat the radio call and the build.
  panelShown_ = true;
  OnShown();
}

void PlanesList::Close() {
  panelObject()->setActive(false);
  // Shown again before the next update, the panel must still count as a new opening.
  panelShown_ = false;
}

void PlanesList::BuildButtons() {
  if (!ready) return;
  for (const auto& r : buttons)
    if (eng::SceneObject* o = r.get()) {
      // Hiding first keeps an old row from showing beside the new ones, whenever the destruction
      // itself takes effect.
      o->setActive(false);
      eng::destroy(o);
    }
  buttons.clear();

  eng::SceneObject* tpl = planeTag.get();
  // Rows run downward from the template's place. At a scale of 1 they sit at y, y - 2.2 and y -
  // 4.4, and with three planes the token follows at y - 6.6.
  const float step = kRowStep * MUI_data::scale;
  eng::Vec3 at{};
  int n = 0;
  if (tpl) {
    // The template is shown while it is copied so that the copies come out shown.
    tpl->setActive(true);
    at = tpl->transform().position();
    const eng::Quat rotation = tpl->transform().rotation();
    eng::World& world = eng::World::current();
    if (const auto* roster = PlaneSteering::GetPlanes()) {
      for (const auto& slot : *roster) {
        PlaneBody* pb = slot.get();
        // An emptied roster slot does not raise n, so it leaves no gap between rows.
        if (!pb) continue;
        eng::SceneObject* tag = world.instantiate(*tpl, tpl->transform().parent(), true);
        tag->transform().setPositionAndRotation({at.x, at.y - step * static_cast<float>(n), at.z}, rotation);
        buttons.emplace_back(tag);
        ++n;
        // Called directly: while the panel is hidden the copy cannot receive messages.
        if (auto* t = tag->getComponent<PlaneTag>())
          t->SetPlane(pb);
        else
          eng::log::warnOnce("PlanesList:noTag", "PlanesList on \"{}\": the tag template has no PlaneTag", name());
      }
    }
    // Reached with or without a roster, so the template never stays visible as an extra row.
    tpl->setActive(false);
  }

  if (eng::SceneObject* token = bomberToken.get()) {
    token->setActive(haveBomberToken);
    if (haveBomberToken) {
      // Without a template there is no row position to continue from, and the token keeps its own
      // height. Only y is changed.
      if (tpl) {
        eng::Vec3 p = token->transform().position();
        p.y = at.y - step * static_cast<float>(n);
        token->transform().setPosition(p);
      }
      writeTokenLabel();
      if (eng::Renderer* icon = bomberTokenIcon.get())
        if (auto m = Premium::GetTokenMaterial(static_cast<int>(eToken::callBombers))) icon->setSharedMaterial(m);
      // The flag belongs to MissionGenerator, so a list rebuilt after the call keeps the button
      // hidden.
      if (eng::SceneObject* use = bomberTokenUseButton.get()) use->setActive(!MissionGenerator::bombersAssist);
    }
  }

  // Comes last so that the scroll area is fitted to the final rows and token.
  if (auto* scroll = panelObject()->getComponentInChildren<MUI_ClippedScroll>(true)) scroll->AutoAdjustToContents(true);
}

// Asks for the count afresh on each call; a count of 2 gives "2x " and the token's name.
void PlanesList::writeTokenLabel() const {
  if (eng::TextMesh* t = bomberTokenName.get()) {
    const int t41 = static_cast<int>(eToken::callBombers);
    t->setText(std::to_string(Premium::GetTokenCount(eToken::callBombers)) + "x " + Premium::GetTokenName(t41));
  }
}

// The flag is set before the bombers are spawned, and the guard tests it, so a second press
// returns without spawning another group.
void PlanesList::OnUseBomberToken() {
  if (!bomberToken || !haveBomberToken || MissionGenerator::bombersAssist) return;
  MissionGenerator::bombersAssist = true;
  if (eng::SceneObject* use = bomberTokenUseButton.get()) use->setActive(false);
  writeTokenLabel();
  MissionGenerator::SpawnLateBomberAssist();
  startTask(announceBombingRun(), "bombing run");
}

// Runs as a task, so OnUseBomberToken does not wait for the one-second pause before the radio
// call.
eng::Task PlanesList::announceBombingRun() {
  co_await eng::RealSeconds{1};
  Radio::Message(eRadio::startBombingRun);
}

// Messages find their methods by these strings; "PressButton" is what the tag's buttons send.
// Renaming a method is harmless as long as its string stays the same.
ENG_REFLECT(PlaneTag) {
  t.field("tn", &PlaneTag::tn);
  t.field("ts", &PlaneTag::ts);
  t.field("hp", &PlaneTag::hp);
  t.field("portrait", &PlaneTag::portrait);
  t.field("selector", &PlaneTag::selector);
  t.field("buttons", &PlaneTag::buttons);
  t.message("SetPlane", &PlaneTag::SetPlane);
  t.message("PressButton", &PlaneTag::PressButton);
  t.message("UpdateColors", &PlaneTag::UpdateColors);
}

// "Click" is also the message that opens and closes the list from outside, so its string must
// match the senders.
ENG_REFLECT(PlanesList) {
  t.field("panel", &PlanesList::panel);
  t.field("planeTag", &PlanesList::planeTag);
  t.field("bomberToken", &PlanesList::bomberToken);
  t.field("bomberTokenName", &PlanesList::bomberTokenName);
  t.field("bomberTokenIcon", &PlanesList::bomberTokenIcon);
  t.field("bomberTokenUseButton", &PlanesList::bomberTokenUseButton);
  t.message("BuildButtons", &PlanesList::BuildButtons);
  t.message("OnUseBomberToken", &PlanesList::OnUseBomberToken);
  t.message("Click", &PlanesList::Click);
  t.message("Close", &PlanesList::Close);
}
