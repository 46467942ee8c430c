/*
 * Turns controller, touch, tilt and mouse input into one joystick value for the plane the player
 * flies, and routes fire, aim and mode commands to that plane's weapons. lateUpdate drives it: it
 * reads commands, refreshes interface state, then steer picks an input source, blends in aim
 * assist, applies ground and edge protection and hands the result to the plane. NextPlane and
 * SetPlane move the player between planes on a static roster that AddPlane fills, and the bays,
 * hull and modes follow the switch. Coroutines started at startup decide when steering unlocks,
 * keep the plane counter current and end the flight when the plane is lost.
 */
#include "flight/plane_steering.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/mui_data.hpp"
#include "core/pause_manager.hpp"
#include "core/platform.hpp"
#include "core/player.hpp"
#include "core/player_plane.hpp"
#include "core/premium.hpp"
#include "core/testing_helper.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/math/mathf.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/cannon.hpp"
#include "flight/crosshair.hpp"
#include "flight/hull.hpp"
#include "flight/hull_manager.hpp"
#include "flight/missile.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_camera.hpp"
#include "flight/virtual_joystick.hpp"
#include "missions/mission.hpp"
#include "missions/radio.hpp"
#include "screens/fade.hpp"
#include "screens/hidden_ui_window.hpp"
#include "screens/message.hpp"
#include "ui/controller_input.hpp"
#include "ui/mui_input.hpp"

namespace {

// Cooldowns and grace periods run on this clock. The unscaled one below is for comparisons with
// touch times, which are unscaled too.
float gameTime() { return static_cast<float>(eng::Time::time()); }
float realTime() { return static_cast<float>(eng::Time::unscaledTime()); }

// Null counts as hidden, so a layout lookup that found nothing can be passed straight in.
bool shown(const eng::SceneObject* o) { return o && o->activeInHierarchy(); }
void setShown(eng::SceneObject* o, bool show) {
  if (o) o->setActive(show);
}

// The pitch that levels the nose at rate k (larger k, gentler).
float levelling(const PlaneBody& p, float k) { return p.pitch / -k; }

// The developer tools' hidden interface and the player's hide-interface overlay; both answer as
// absent when the scene has neither.
bool developerToolsHideInterface() { return TestingHelper::IsUIHidden(); }
bool hiddenUIWindowVisible() { return HiddenUIWindow::IsVisible(); }

// The "TextChanged" message goes out even when the object has no TextMesh, so other components on
// it can still react.
void setText(eng::SceneObject* o, const std::string& text) {
  if (!o) return;
  if (auto* tm = o->getComponent<eng::TextMesh>()) tm->setText(text);
  eng::sendMessage(*o, "TextChanged");
}

}  // namespace

// ---------------------------------------------------------------- shared queries

void PlaneSteering::resetStatics() {
  // With the roster reset to absent rather than emptied, GetPlanes returns null until the next
  // AddPlane. The tilt calibration also goes back to its default of -0.7.
  instance = nullptr;
  planes.reset();
  bombBay = nullptr;
  steeringEnabled = false;
  aimTarget = nullptr;
  accZero = -0.7f;
  changedAccZero = false;
  bombViewY = 0;
}

// Null has two causes, no steering instance or no plane taken over yet, and callers can't tell
// them apart.
PlaneBody* PlaneSteering::GetPlane() {
  const PlaneSteering* s = instance.get();
  return s ? s->plane.get() : nullptr;
}

Hull* PlaneSteering::GetHull() {
  const PlaneSteering* s = instance.get();
  return s ? s->hull.get() : nullptr;
}

// Without a plane this gives the world origin, which is also a valid position. Check GetPlane
// first where the difference matters.
eng::Vec3 PlaneSteering::Pos() {
  const PlaneBody* p = GetPlane();
  return p ? p->transform().position() : eng::Vec3{};
}

// AddPlane may resize the vector, so don't keep references or iterators to its elements across
// that call.
std::vector<eng::Ref<PlaneBody>>* PlaneSteering::GetPlanes() { return planes ? &*planes : nullptr; }

// True for every plane on the roster, not just the one being flown.
bool PlaneSteering::IsPlayer(const Hull* h) {
  if (!instance || !planes || !h) return false;
  // An empty slot and a hull without a plane are both "none"; they must not match each other.
  const PlaneBody* body = h->getComponent<PlaneBody>();
  if (!body) return false;
  return std::any_of(planes->begin(), planes->end(), [&](const eng::Ref<PlaneBody>& r) { return r.get() == body; });
}

bool PlaneSteering::IsBombMode() { return instance && instance->bomb; }
bool PlaneSteering::IsInBackCannonsMode() { return instance && instance->backCannonsMode; }
bool PlaneSteering::IsDiveMode() { return instance && instance->diveMode; }
bool PlaneSteering::IsAiming() { return instance && instance->aimMode > 0 && aimTarget; }
bool PlaneSteering::IsInputFromController() { return instance && instance->inputFromController; }

eng::Vec2 PlaneSteering::GetBackCannonJoystick() { return instance ? instance->backCannonJoystick : eng::Vec2{}; }

// The gun has to sit on the flown hull and be listed among its rear guns, and the rear gun mode
// has to be on. Otherwise the gun is still its AI's to fire.
bool PlaneSteering::IsAICannonControlledByPlayer(const Cannon* turretGun) {
  const PlaneSteering* s = instance.get();
  if (!s || !s->backCannonsMode || !turretGun) return false;
  const PlaneBody* p = s->plane.get();
  if (!p || p->backCannons.empty()) return false;
  if (Hull::Get(&turretGun->transform()) != s->hull.get()) return false;
  return std::any_of(p->backCannons.begin(), p->backCannons.end(),
                     [&](const eng::Ref<Cannon>& c) { return c.get() == turretGun; });
}

bool PlaneSteering::CanShowControlsHelpers() {
  const PlaneSteering* s = instance.get();
  return !Platform::haveAccelerometer() || Platform::editor() || (s && s->inputFromController);
}

// uiMode doubles as the index into every per-layout array. An array too short for the current
// layout gives null, which the helpers above treat as nothing to show.
eng::SceneObject* PlaneSteering::ofLayout(const std::vector<eng::Ref<eng::SceneObject>>& arr) const {
  const auto i = static_cast<std::size_t>(uiMode);
  return i < arr.size() ? arr[i].get() : nullptr;
}

// A hidden interface counts as visible here. Otherwise controller commands that depend on a button
// being on screen would stop working once the interface is hidden.
bool PlaneSteering::visible(const std::vector<eng::Ref<eng::SceneObject>>& arr) const {
  return uiHidden || shown(ofLayout(arr));
}

// A plane without an AIPilot can never be taken over.
bool PlaneSteering::playable(const PlaneBody& p, bool checkDist) const {
  const AIPilot* pilot = p.getComponent<AIPilot>();
  return pilot && pilot->CanBePlayedByPlayer(checkDist);
}

// ---------------------------------------------------------------- roster

void PlaneSteering::AddPlane(PlaneBody* p) {
  if (!p) return;
  if (!planes) planes.emplace(kRosterGrowth);
  for (eng::Ref<PlaneBody>& slot : *planes) {
    // The first empty slot is reused, so roster order need not be the order of arrival. Duplicates
    // are not filtered: add a plane once.
    if (!slot) {
      slot = p;
      return;
    }
  }
  // Full: the roster grows by 16 slots, the old entries keep their places.
  const std::size_t at = planes->size();
  planes->resize(at + kRosterGrowth);
  (*planes)[at] = p;
}

// Searches in a ring, starting after the flown plane. The second scan covers the whole roster, so
// the flown plane itself comes back when it is the only playable one; NextPlane filters that case
// out.
PlaneBody* PlaneSteering::GetNextPlane(bool checkDist) const {
  if (!planes) return nullptr;
  const std::vector<eng::Ref<PlaneBody>>& r = *planes;
  const std::size_t n = r.size();
  std::size_t i = n;
  if (const PlaneBody* flown = plane.get())
    for (std::size_t k = 0; k < n; ++k)
      if (r[k].get() == flown) i = k;
  const auto ok = [&](std::size_t k) {
    const PlaneBody* p = r[k].get();
    return p && !p->dead && playable(*p, checkDist);
  };
  // With 16 slots and the flown plane in slot 3 the first scan covers 4 to 15. From slot 15 it
  // wraps to 0. A flown plane that is not on the roster leaves i at 16, so the first scan is
  // skipped and the second starts at slot 0.
  const std::size_t from = i + 1 >= n ? (i == n ? n : 0) : i + 1;
  for (std::size_t k = from; k < n; ++k)
    if (ok(k)) return r[k].get();
  for (std::size_t k = 0; k < n; ++k)
    if (ok(k)) return r[k].get();
  return nullptr;
}

void PlaneSteering::NextPlane(bool checkDist) {
  if (!planes) return;
  PlaneBody* result = nullptr;
  if (!plane) {
    // The first plane of a flight: the owned default plane wins over earlier slots. Planes that
    // are already falling are passed over, as GetNextPlane does.
    PlaneBody* firstPlayable = nullptr;
    // The loop stops at the default plane but merely remembers the first other candidate, so a
    // default plane in a late slot still wins.
    for (const eng::Ref<PlaneBody>& slot : *planes) {
      PlaneBody* p = slot.get();
      if (!p || p->dead || !playable(*p, checkDist)) continue;
      if (p->playerPlane && p->playerPlane->isDefaultPlane) {
        result = p;
        break;
      }
      if (!firstPlayable) firstPlayable = p;
    }
    if (!result) result = firstPlayable;
  }
  if (!result) result = GetNextPlane(checkDist);
  // Switching to the plane already flown would needlessly end its modes and clear its boost heat.
  if (result && result != plane.get()) SetPlane(result);
}

// Does nothing without an instance or with a null plane, so the player can't be left without a
// plane by this call.
void PlaneSteering::SetPlane(PlaneBody* p) {
  PlaneSteering* s = instance.get();
  if (!p || !s) return;
  // Plane, hull and bays change before the modes are ended further down, because ending a mode
  // sets up the crosshair for the current plane and refreshes the ammunition texts.
  s->plane = p;
  PlaneBody::flownPlane = p;
  s->planeKamikaze = p->kamikaze;
  s->hull = Hull::Get(&p->transform());
  bombBay = p->getComponent<BombBay>();
  s->rocketBay = p->getComponent<RocketBay>();
  s->torpedoBay = p->getComponent<TorpedoBay>();
  s->cannon20mm = p->object().getComponentInChildren<Cannon20mm>(true);

  // Rear guns fire 45 s on end before they overheat while the player holds them.
  s->haveBackCannons = !p->backCannons.empty();
  for (const eng::Ref<Cannon>& c : p->backCannons) {
    if (Cannon* gun = c.get()) {
      gun->shootDelay = 0.15f;
      gun->shotsInSeries = 300;
    }
  }

  // The camera follows the roll node when the plane has one and the plane's own transform
  // otherwise.
  eng::SceneObject* node = p->rollNode.get();
  PlaneCamera::SetTarget(node ? &node->transform() : &p->transform(), p->zoom);

  s->BombModeOff();
  s->BackCannonsOff();
  // Boost heat belongs to the plane being left; the new one starts cold.
  s->accTime = 0;
  if (eng::Renderer* gauge = s->gaugeOfLayout(s->gunTemps)) gauge->object().setActive(false);
  UpdateAmmoTexts();

  // Cleared directly rather than through DiveModeOff, because the crosshair is set up on the next
  // line anyway.
  s->diveMode = false;
  Crosshair::Setup(p, eCrosshairType::forward);
  eng::sendMessage(p->object(), "SetCloseLOD");
}

// A hull at 0.3 damage with an owned record gets its hit points stored and costs the bonus; one at
// 0.25 does neither. The experience is granted only when no plane was stored, which includes an
// empty roster.
void PlaneSteering::ApplyPlanesHP() {
  bool anyDamaged = false;
  if (planes) {
    for (const eng::Ref<PlaneBody>& slot : *planes) {
      PlaneBody* p = slot.get();
      if (!p) continue;
      const Hull* h = Hull::Get(&p->transform());
      // Planes that came back with three quarters of their hit points or more keep what was
      // stored; a token plane (no owned record) neither stores nor costs the bonus.
      if (!h || h->GetDamage() <= 0.25f || !p->playerPlane) continue;
      p->playerPlane->SetMissionHP(h->HP);
      anyDamaged = true;
    }
  }
  if (!anyDamaged) Player::AddExp(Player::expForNotDamagedPlanes);
}

// Called on every late pass, so it limits itself to one roster scan per second of game time.
void PlaneSteering::CheckOutOfBombsMsg() {
  const float now = gameTime();
  if (now - lastOutOfAmmoCheckTime < 1) return;
  lastOutOfAmmoCheckTime = now;
  // Two separate limits: the flag blocks repeats until OnFlyReload clears it, and even then 30 s
  // must have passed since the last hint.
  if (displayedOutOfAmmoMsg || now - lastOutOfAmmoMsgTime < 30) return;
  if (!planes) return;
  bool otherCanReload = false;
  bool someCannotReload = false;
  for (const eng::Ref<PlaneBody>& slot : *planes) {
    const PlaneBody* p = slot.get();
    const AIPilot* pilot = p ? p->getComponent<AIPilot>() : nullptr;
    if (!pilot || !pilot->CanBePlayedByPlayer(true)) continue;
    // The hint needs both kinds: a plane other than the flown one that can reload, and some plane,
    // possibly the flown one, that can't.
    if (pilot->CanReload()) {
      if (p != plane.get()) otherCanReload = true;
    } else {
      someCannotReload = true;
    }
  }
  if (!otherCanReload || !someCannotReload || Message::IsVisible()) return;
  // Without the text nothing shows, but the hint still counts as given.
  if (Trl::Has("tMsgPlaneOutOfAmmo")) Message::Show(Trl::Get("tMsgPlaneOutOfAmmo"), 5);
  lastOutOfAmmoMsgTime = now;
  displayedOutOfAmmoMsg = true;
}

void PlaneSteering::OnFlyReload(AIPilot* /*pilot*/) { displayedOutOfAmmoMsg = false; }

// ---------------------------------------------------------------- life

void PlaneSteering::awake() {
  instance = this;
  // This drops whatever was registered earlier, so planes have to call AddPlane after this point.
  planes.reset();
  aimTarget = nullptr;
  steeringEnabled = false;

  // The layout: PC on desktop builds, mobile elsewhere; only its root is shown.
  uiMode = Platform::PC() ? eUI::PC : eUI::mobile;
  for (std::size_t i = 0; i < uiModeGroups.size(); ++i)
    setShown(uiModeGroups[i].get(), i == static_cast<std::size_t>(uiMode));
  // Gives the material the bomb mode button carries before any mode has touched it, or null when
  // the button or its renderer is missing.
  const auto bombButtonMaterial = [&](std::size_t i) -> std::shared_ptr<eng::Material> {
    eng::SceneObject* o = i < bombModeButtons.size() ? bombModeButtons[i].get() : nullptr;
    const eng::Renderer* r = o ? o->getComponent<eng::Renderer>() : nullptr;
    return r ? r->sharedMaterial() : nullptr;
  };
  bombModeMaterial_OFF = bombButtonMaterial(static_cast<std::size_t>(uiMode));
  // The other layout's button serves as a fallback. The 1 - uiMode step relies on there being
  // exactly two layouts, numbered 0 and 1.
  if (!bombModeMaterial_OFF) bombModeMaterial_OFF = bombButtonMaterial(1 - static_cast<std::size_t>(uiMode));
  for (const eng::Ref<eng::SceneObject>& b : missileViewButtons) setShown(b.get(), false);
  setShown(testModePauseButton.get(), false);
  // The back key opens the menu only on phones and tablets.
  if (!Platform::mobile()) {
    for (const eng::Ref<eng::SceneObject>& b : menuButtons)
      if (eng::SceneObject* o = b.get())
        if (auto* back = o->getComponent<MUI_backButton>()) eng::World::current().destroy(back);
  }
}

void PlaneSteering::onDestroy() {
  // If another instance has already taken over, its static state and the cursor are left alone.
  if (instance.get() != this) return;
  releaseCursor();
  instance = nullptr;
  // Cleared only while it still names this instance's plane, so a plane set elsewhere is kept.
  if (PlaneBody::flownPlane.get() == plane.get()) PlaneBody::flownPlane = nullptr;
}

void PlaneSteering::start() { startTask(startupTask(), "PlaneSteering.startup"); }

// Runs in stages: the watch tasks and time scale at once, the steering decision a second later and
// the ammunition texts after that. Until the decision is made steer just holds the plane level, as
// steeringEnabled is false.
eng::Task PlaneSteering::startupTask() {
  startTimeUnscaled = realTime();
  lastJoystickConnected = ControllerInput::HaveAttachedJoystick();
  if (ControllerInput::HaveUIInputFromJoystick()) inputFromController = true;

  startTask(countPlanesTask(), "PlaneSteering.countPlanes");
  startTask(checkDeadPlaneTask(), "PlaneSteering.checkDeadPlane");
  // A flight may begin while the previous screen still holds the game paused.
  PauseManager::SetTimeScale(1);
  UpdateEnabledInGameColliders();

  co_await eng::Seconds{1};
  UpdateLockedMouse();
  // The input service binds its maps a few frames after it starts; until then no mouse counts
  // as mapped, so the colliders are set again now that the mapping is known.
  UpdateEnabledInGameColliders();

  // The first matching row decides how steering starts.
  const bool noTilt = !Platform::haveAccelerometer() || Platform::editor();
  if (ControllerInput::HaveUIInputFromJoystick()) {
    steeringEnabled = true;
    ControllerInput::OnStartMissionWithJoystickFlyInput();
  } else if (noTilt && (Platform::console() || !ControllerInput::HaveAttachedMouseWithMappedFlySteering())) {
    steeringEnabled = true;
    ControllerInput::OnStartMissionWithJoystickFlyInput();
  } else if (noTilt) {
    // Steering stays off until steer sees the cursor near the middle of the screen, so an
    // off-centre mouse doesn't throw the plane into a turn at the start.
    waitForMouseInScreenCenterToActivateSteering = true;
    ControllerInput::OnStartMissionWithMouseFlyInput();
    Message::Show(Trl::Get("tMoveMouseToCenterToEnableSteering"));
  } else if (MUI_data::Get(eCheck::useVirtualJoystick)) {
    steeringEnabled = true;
    ControllerInput::OnStartMissionWithVJFlyInput();
  } else {
    // The first call to Accelerate lifts this wait.
    waitForAccelerateToActivateSteering = true;
    ControllerInput::OnStartMissionWithAccelerometerFlyInput();
    Message::Show(Trl::Get("tPressAccelerateToEnableSteering"));
  }

  co_await eng::Seconds{1.1f};
  UpdateAmmoTexts();
}

// Text example: five planes on the roster with three playable show "3/5"; with all five playable
// it is just "5".
eng::Task PlaneSteering::countPlanesTask() {
  setText(ofLayout(planesTexts), "");
  co_await eng::Seconds{1.11f};
  for (;;) {
    int occupied = 0;
    int available = 0;
    if (planes) {
      for (const eng::Ref<PlaneBody>& slot : *planes) {
        const PlaneBody* p = slot.get();
        if (!p) continue;
        ++occupied;
        if (playable(*p, true)) ++available;
      }
    }
    if (occupied > 1 || Premium::GetTokenCount(eToken::callBombers) > 0) {
      setText(ofLayout(planesTexts),
              available < occupied ? fmt::format("{}/{}", available, occupied) : std::to_string(occupied));
    } else {
      // A single plane without bombers to call: the counter has nothing to say for this flight.
      if (eng::SceneObject* text = ofLayout(planesTexts))
        if (eng::Transform* parent = text->transform().parent()) parent->object().setActive(false);
      // The task ends here for good, so planes added later don't bring the counter back during
      // this flight.
      co_return;
    }
    co_await eng::Seconds{0.33f};
  }
}

// The initial wait matters: a missing plane counts as lost, so polling from the first frame could
// end a flight before its plane is set.
eng::Task PlaneSteering::checkDeadPlaneTask() {
  co_await eng::Seconds{3.771f};
  for (;;) {
    const PlaneBody* p = plane.get();
    if (!p || !p->IsAlive()) {
      BombModeOff();
      BackCannonsOff();
      // The hand-over needs a successor. A kamikaze plane with no playable plane left falls
      // through to the normal loss below.
      if (planeKamikaze && GetNextPlane(true)) {
        // A kamikaze plane that hit its target hands over: the camera pulls back, then the
        // next plane takes over unless one was given meanwhile.
        PlaneCamera::OnBumKamikaze(2);
        co_await eng::Seconds{4};
        // The plane is read again because it may have changed during the four seconds of waiting.
        const PlaneBody* now = plane.get();
        if (!now || !now->IsAlive()) NextPlane(true);
      } else if (!lostPlaneHandled) {
        // The loss ends the flight once; the watch keeps polling in case a plane is given.
        lostPlaneHandled = true;
        co_await eng::Seconds{1};
        setShown(ingameUI.get(), false);
        Radio::Stop();
        Radio::Message(eRadio::missionFailedDestroyed);
        Mission::PrepareGameOver();
        co_await eng::Seconds{1.5f};
        Mission::GameOver();
      }
    }
    co_await eng::Seconds{0.1f};
  }
}

// ---------------------------------------------------------------- platform notifications

void PlaneSteering::OnApplicationFocus(bool hasFocus) {
  // Focus loss and the overlay each save the time scale, with -1 meaning nothing saved. At scale
  // 1, losing focus saves 1 and sets 0; an overlay opening then copies the saved 1 instead of the
  // current 0. Either order of return therefore ends at 1.
  if (!hasFocus) {
    // A second loss, or a loss during an overlay pause, keeps the value saved first: the game
    // must never come back at time scale 0.
    if (timeScaleBeforeLostFocus < 0)
      timeScaleBeforeLostFocus =
          timeScaleBeforeSteamOverlay >= 0 ? timeScaleBeforeSteamOverlay : eng::Time::timeScale();
    PauseManager::SetTimeScale(0);
    return;
  }
  if (timeScaleBeforeLostFocus >= 0) {
    PauseManager::SetTimeScale(timeScaleBeforeLostFocus);
    timeScaleBeforeLostFocus = -1;
  }
  UpdateLockedMouse();
}

void PlaneSteering::OnApplicationPause(bool pauseStatus) {
  if (!pauseStatus) UpdateLockedMouse();
}

void PlaneSteering::OnSteamOverlayActivated(bool pause) {
  if (pause) {
    // The same rule as for focus: a repeated activation must not overwrite the saved value with 0.
    if (timeScaleBeforeSteamOverlay < 0)
      timeScaleBeforeSteamOverlay = timeScaleBeforeLostFocus >= 0 ? timeScaleBeforeLostFocus : eng::Time::timeScale();
    PauseManager::SetTimeScale(0);
    return;
  }
  if (timeScaleBeforeSteamOverlay >= 0) {
    PauseManager::SetTimeScale(timeScaleBeforeSteamOverlay);
    timeScaleBeforeSteamOverlay = -1;
  }
}

void PlaneSteering::OnTestModePause() { PauseManager::SetTimeScale(eng::Time::timeScale() == 0 ? 1.0f : 0.0f); }

// ---------------------------------------------------------------- the late pass

void PlaneSteering::lateUpdate() {
  // The order of this pass matters. Interface state is refreshed before the commands that depend
  // on it, commands run before steering so that this frame's aim takes effect at once, and the
  // paused or dead cases leave before anything moves the plane.
  const float now = gameTime();
  const float dt = eng::Time::deltaTime();
  // Zero means not started yet. The mouse wait in steer counts from here, so its delay begins
  // after the fade-in.
  if (startTime == 0 && !Fade::IsFadingIn()) startTime = now;

  // Interface grace: commands are ignored for 0.75 s after the interface appears.
  bool grace = false;
  if (shown(ingameUI.get())) {
    if (showIngameUITime == 0) showIngameUITime = now;
    grace = now - showIngameUITime < 0.75f;
  } else {
    showIngameUITime = 0;
  }

  // A lost controller pauses the game until the player resumes.
  const bool padAttached = ControllerInput::HaveAttachedJoystick();
  // Acts on the change, not the state, so playing without any controller never triggers the pause.
  if (padAttached != lastJoystickConnected) {
    lastJoystickConnected = padAttached;
    if (!padAttached) {
      PauseManager::SetTimeScale(0);
      setShown(ingameUI.get(), false);
      setShown(pausedMessage.get(), true);
    }
  }

  // visible() reads this flag, so it has to be current before the commands run.
  uiHidden = developerToolsHideInterface();
  updateAimButton();
  if (!grace) controllerCommands();
  // Stored after the commands, so controllerCommands compares with the previous pass. A menu
  // button that has just appeared is not clicked by a press that was meant for the screen before
  // it.
  menuButtonVisibleInPrevUpdate = shown(ofLayout(menuButtons));

  const float timeScale = eng::Time::timeScale();
  if (timeScale != lastTimeScale) {
    lastTimeScale = timeScale;
    UpdateLockedMouse();
  }
  UpdateCursorVisible();

  if (PlaneBody* p = plane.get()) checkTorpedo(*p);
  CheckOutOfBombsMsg();

  // A plane paused by a menu resumes in level flight.
  PlaneBody* p = plane.get();
  // A positive pitch is nose down: dive mode starts above 40. Without this a player returning from
  // a menu could find the plane still diving.
  if (timeScale < 0.1f && p && p->pitch > 0 && !hiddenUIWindowVisible() && !shown(pausedMessage.get()) &&
      !shown(ingameUI.get()) && !uiHidden && timeScaleBeforeSteamOverlay < 0)
    p->pitch = 0;

  // Slow motion ends the pass too, not just a full pause: below scale 1 no new stick value reaches
  // the plane.
  if (!p || timeScale < 1 || p->dead) return;

  // The gauges; the acceleration heat cools here while it is not fed.
  updateGauges(dt);

  // Bomb mode holds the plane clear of the ground.
  if (bomb && p->GetH() < 150) {
    eng::Vec3 pos = p->transform().position();
    pos.y += 25.0f * dt;
    p->transform().setPosition(pos);
    // The height is cached by the plane, so it must be dropped after each move or later checks
    // would use the old one.
    p->ResetGetH();
  }

  if (PlaneManager::GetPlaneInFront(p, 150)) Brake();

  joystick = {};
  if (PlaneCamera::IsMissileView()) {
    // The camera follows a torpedo: the plane circles by itself.
    joystick = p->GetH() < 200 ? eng::Vec2{0.4f, -0.3f} : eng::Vec2{0.4f, levelling(*p, 25)};
    handOver(*p);
    return;
  }
  steer(*p, dt);
}

// Mirrors the on-screen buttons: most commands count only while their button is visible, so the
// controller can't do what the interface currently withholds.
void PlaneSteering::controllerCommands() {
  const bool ingameShown = shown(ingameUI.get());
  if (ControllerInput::GetPause() && (ingameShown || shown(pausedMessage.get()) || uiHidden))
    PauseManager::SetTimeScale(eng::Time::timeScale() == 0 ? 1.0f : 0.0f);
  if (ControllerInput::GetNextPlane() && (ingameShown || uiHidden)) NextPlane(true);
  if (ControllerInput::GetUIActionCancel(true) && shown(missileViewOffButton.get()))
    eng::sendMessage(*missileViewOffButton, "Click", {}, eng::Receiver::Required);
  if (ControllerInput::GetPlanesList() && shown(ofLayout(planesListButtons)))
    eng::sendMessage(*ofLayout(planesListButtons), "Click", {}, eng::Receiver::Required);
  if (ControllerInput::GetMenu() && shown(ofLayout(menuButtons)) && menuButtonVisibleInPrevUpdate)
    eng::sendMessage(*ofLayout(menuButtons), "Click", {}, eng::Receiver::Required);
  // One trigger serves three uses. In bomb mode it needs the bomb text, which hides at zero bombs.
  // Dive mode needs no such check, as CheckDiveMode ends it when the bombs run out.
  if (ControllerInput::GetShootPrimary()) {
    if (bomb) {
      if (visible(bombTexts)) DropBomb();
    } else if (diveMode) {
      DropBomb();
    } else if (visible(gunButtons)) {
      ShootGun();
    }
  }
  if (ControllerInput::GetAim() && visible(aimButtons)) Aim();
  if (ControllerInput::GetAccelerate() && (visible(accelerateButtons1) || shown(ofLayout(accelerateButtons2))))
    Accelerate();
  if (ControllerInput::GetSwitchGunBomb() && visible(bombModeButtons)) SwitchGunBomb();
  if (ControllerInput::GetSwitchBackCannons() && visible(backCannonsButtons)) SetBackCannonsMode(!backCannonsMode);
}

// Later steps override earlier ones: input, rear gun mode, aim assist, bomb mode levelling, then
// ground protection. Moving a step changes which one has the last word.
void PlaneSteering::steer(PlaneBody& p, float dt) {
  const float now = gameTime();
  if (!steeringEnabled && waitForMouseInScreenCenterToActivateSteering && startTime > 0 && now - startTime > 1) {
    // Halves and tenths as whole pixels, so the box is the same on every frame of a screen size.
    const int w = eng::Screen::width();
    const int h = eng::Screen::height();
    const int halfW = w / 2, tenthW = w / 10;
    const int halfH = h / 2, tenthH = h / 10;
    const eng::Vec2 m = eng::RawInput::mousePosition();
    if (std::fabs(m.x - static_cast<float>(halfW)) < static_cast<float>(tenthW) &&
        std::fabs(m.y - static_cast<float>(halfH)) < static_cast<float>(tenthH))
      activateSteering();
  }

  if (!steeringEnabled) {
    // A pitch of 10 gives -0.4, which lifts the nose gently back to level.
    joystick = {0, levelling(p, 25)};
  } else {
    const eng::Vec2 fly = ControllerInput::GetFlyVector();
    // A value that is not finite becomes 0 here, since it could pass through the clamp and then
    // spoil every smoothed value it touches.
    const float fx = std::isfinite(fly.x) ? fly.x : 0.0f;
    const float fy = std::isfinite(fly.y) ? fly.y : 0.0f;
    // Both axes flip sign because the plane's stick runs opposite to the fly vector.
    joystick = {-eng::clamp(fx, -1.0f, 1.0f), -eng::clamp(fy, -1.0f, 1.0f)};
    bool deviceInput = true;
    // Past this dead zone the controller takes over steering. Below it the small value is still
    // used while the controller is in charge, so a centred stick doesn't hand control back to
    // tilt.
    if (std::fabs(joystick.y) > 0.1f || std::fabs(joystick.x) > 0.1f) {
      inputFromController = true;
      lastControllerFlyTime = realTime();
      deviceInput = false;
    } else if (inputFromController) {
      // Controller steering holds until the player touches the screen again or the controller goes.
      const float touch = MUI_Input::lastMUIClickTimeUnscaled;
      if (Platform::haveAccelerometer() && !Platform::editor() &&
          ((touch > startTimeUnscaled && touch > lastControllerFlyTime) || !ControllerInput::HaveAttachedJoystick())) {
        inputFromController = false;
      } else {
        deviceInput = false;
      }
    }
    // Without an accelerometer, or in the editor, this is skipped and the fly vector read above
    // stays in force.
    if (deviceInput && Platform::haveAccelerometer() && !Platform::editor()) readDeviceInput(dt);
    // Applied after the source is chosen, so the inversion is the same for controller, virtual
    // stick and tilt.
    if (MUI_data::Get(eCheck::invertAxisY)) joystick.y = -joystick.y;
  }

  // Taken before bomb mode overwrites the vertical stick below, so the player's up and down input
  // moves the bomb view instead of the plane.
  if (bomb) bombViewY = eng::lerp(bombViewY, joystick.y, 5.0f * dt);

  if (IsInBackCannonsMode()) {
    // The plane slows down unless the player accelerated within the last 0.1 s.
    if (now - lastAccTime > 0.1f) BrakeBack();
    // At a frame time of 0.02 s the smoothed stick closes 4% of the gap per frame. The rear guns'
    // aim follows it, while the plane gets half its sideways part and flies level.
    backCannonJoystick = backCannonJoystick + (joystick - backCannonJoystick) * eng::clamp01(2.0f * dt);
    joystick.x = 0.5f * backCannonJoystick.x;
    joystick.y = levelling(p, 25);
    turnBackAtEdge(p);
  }

  // Weight 0 leaves the player's stick and 1 replaces it. A player value of 0.2 with an assist
  // value of 1 and weight 0.6 gives 0.68. While turning back at the edge the assist is shut out so
  // it can't cancel the turn.
  const float blend = backCannonsTurningBack ? 0.0f : eng::clamp01(aimMul);
  joystick = joystick + (aimJoystick - joystick) * blend;
  // The weight falls by 1 per second while Aim adds 3 per second. Held aim thus gains about 2 per
  // second and reaches full strength in roughly half a second, then fades within a second of
  // release.
  aimMul = std::max(0.0f, aimMul - dt);

  // Placed after the blend so that neither the player nor the aim assist can pitch the plane in
  // bomb mode.
  if (bomb) joystick.y = levelling(p, 25);

  if (!MUI_data::Get(eCheck::hardcoreMode) && !planeKamikaze) {
    const float h = p.GetH();
    // Near the ground the stick is held to at least a pull-up: pitch 20 caps y at -0.2, and level
    // flight caps it at 0. Aiming at a valid point lifts this limit so ground targets can be
    // attacked.
    if (h < 45 && aimPos.y < aimPosYmin) joystick.y = std::min(joystick.y, -0.01f * p.pitch);
    if (h < 10) {
      // Under 10 the plane is lifted to exactly 10. The camera moves by the same amount so the
      // view doesn't jump.
      const float up = 10.0f - h;
      p.transform().setPosition(p.transform().position() + eng::Vec3{0, up, 0});
      if (eng::Transform* view = PlaneCamera::t()) view->setPosition(view->position() + eng::Vec3{0, up, 0});
      p.ResetGetH();
    }
  }

  handOver(p);

  // Aim sets this to 2 and each pass takes one off, so a single pass without the command doesn't
  // lose the target. On the second such pass it is dropped.
  if (aimMode > 0) {
    --aimMode;
  } else {
    // Only y marks whether the aim point is valid; x and z keep their old values. Compare y with
    // aimPosYmin before using the point.
    aimPos.y = aimPosYnull;
    aimTarget = nullptr;
  }
  CheckDiveMode();
}

void PlaneSteering::readDeviceInput(float dt) {
  // The virtual stick wins over tilt whenever the player has chosen it.
  if (MUI_data::Get(eCheck::useVirtualJoystick)) {
    joystick = {-VirtualJoystick::axis.x, -VirtualJoystick::axis.y};
    return;
  }
  // Without an accelerometer in the input layer (a desktop window of the phone build) there is
  // no tilt: its resting reading would hold the nose down whenever the keys are released.
  if (!eng::RawInput::accelerometerAvailable()) {
    joystick = {};
    return;
  }
  const float s = eng::clamp01(MUI_data::GetFloat(eSlider::accelerometerSensitivity));
  // Sensitivity 0 to 1 gives a gain of 2 to 4. At 0.5 the gain is 3, so a sideways tilt of 0.25
  // yields a stick of -0.75.
  const float m = 2.0f * s + 2.0f;
  eng::Vec3 a = eng::RawInput::acceleration();
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z)) a = {};
  const float k = eng::clamp01(5.0f * dt);
  // The filter keeps running in the uncalibrated branch as well, which uses the raw reading, so it
  // is already settled when the player calibrates.
  inputAcceleration = inputAcceleration + (a - inputAcceleration) * k;
  if (changedAccZero) {
    joystick = {eng::clamp(-m * inputAcceleration.x, -1.0f, 1.0f),
                eng::clamp(-m * (inputAcceleration.z - accZero), -1.0f, 1.0f)};
  } else {
    // Uncalibrated, a resting y of -0.7 is neutral. With a gain of 3, a y of -0.5 gives a stick of
    // 0.6.
    joystick = {eng::clamp(-m * a.x, -1.0f, 1.0f), eng::clamp(m * (a.y + 0.7f), -1.0f, 1.0f)};
  }
}

// Distance is measured from the world origin, and d is the cosine between the outward direction
// and the nose, so -1 means flying straight home.
void PlaneSteering::turnBackAtEdge(const PlaneBody& p) {
  const eng::Vec3 pos = p.transform().position();
  const float dist = pos.length();
  const eng::Vec3 f = p.transform().forward();
  const eng::Vec3 dir = dist > 0 ? pos * (1.0f / dist) : eng::Vec3{};
  const float d = eng::Vec3::dot(dir, f);
  // Two sets of limits keep the turn from flickering. It starts beyond 2300 unless the nose
  // already points well inward, and ends within 2000 or once the plane heads back more directly.
  const float limit = backCannonsTurningBack ? 2000.0f : 2300.0f;
  const float heading = backCannonsTurningBack ? -0.85f : -0.7f;
  if (dist > limit && d > heading) {
    if (!backCannonsTurningBack) {
      backCannonsTurningBack = true;
      // The side is chosen once, when the turn starts, and kept. Choosing again each frame could
      // swing the plane from side to side when it flies almost straight outward.
      backCannonsTurningDir = eng::Vec3::dot(eng::Vec3::cross(f, dir), eng::Vec3::up()) > 0 ? 0.75f : -0.75f;
    }
    joystick.x = backCannonsTurningDir;
  } else {
    backCannonsTurningBack = false;
  }
}

void PlaneSteering::handOver(PlaneBody& p) { p.SetJoystickPlayer(joystick.x, joystick.y); }

void PlaneSteering::checkTorpedo(PlaneBody& p) {
  const TorpedoBay* bay = torpedoBay.get();
  if (!bay || bay->torpedos <= 0) return;
  const float now = gameTime();
  const eng::Vec3 pos = p.transform().position();
  int ready = 0;
  if (pos.y >= 50) {
    tooHigh = true;
    // Too high also forgets the last ground result, so the next pass below 50 casts a ray at once
    // instead of waiting out the interval.
    overWaterState = -1;
  } else {
    tooHigh = false;
    // At most one ray every 0.2 s while low; between rays the last answer stands.
    if (overWaterState == -1 || now - lastCheckTorpedoHTime > 0.2f) {
      eng::RaycastHit hit;
      const bool ground = eng::Physics::raycast(pos, eng::Vec3{0, -1, 0}, 100.0f, AIPilot::groundLayerMask, &hit);
      // No ground within 100, or ground no higher than 1, counts as water.
      overWaterState = !ground || hit.point.y <= 1.0f ? 1 : 0;
      lastCheckTorpedoHTime = now;
    }
    ready = overWaterState;
  }
  // The text colour is touched only when readiness changes.
  if (ready == torpedoReady) return;
  torpedoReady = ready;
  if (eng::SceneObject* text = ofLayout(torpedoTexts))
    if (auto* tm = text->getComponent<eng::TextMesh>())
      tm->setColor(ready > 0 ? eng::Color{1, 1, 1, 0.6f} : eng::Color{1, 0.6f, 0.5f, 0.6f});
}

// Ends both kinds of wait, whichever was active, and takes down the prompt that explained it.
void PlaneSteering::activateSteering() {
  steeringEnabled = true;
  waitForAccelerateToActivateSteering = false;
  waitForMouseInScreenCenterToActivateSteering = false;
  Message::Hide();
}

void PlaneSteering::CallibrateAccelerometer() {
  const eng::Vec3 a = eng::RawInput::acceleration();
  // A bad reading keeps the previous neutral position instead of making every later stick value
  // unusable.
  if (!std::isfinite(a.z)) return;
  accZero = a.z;
  changedAccZero = true;
}

// ---------------------------------------------------------------- throttle and weapons

void PlaneSteering::Accelerate() {
  // Meant to be called on every frame the command is held: the gap between calls tells a held
  // button from a fresh press.
  const float now = gameTime();
  // A touch button and the controller may both ask in one frame; the command counts once.
  if (now == lastAccelerateCallTime_) return;
  lastAccelerateCallTime_ = now;
  const float prev = lastAccTime;
  // Noted even for calls refused below, so a button held through overheating never looks like a
  // new press.
  lastAccTime = now;
  // After overheating, a fresh press works again once heat is under 0.75, while a button kept down
  // has to wait until it falls to 0.4. This prevents short bursts at the top of the gauge.
  if (autoStopAccelerate) {
    if (now - prev > 0.1f && accTime < 0.75f) {
      autoStopAccelerate = false;
    } else if (accTime > 0.4f) {
      return;
    } else {
      autoStopAccelerate = false;
    }
  }
  if (!steeringEnabled && waitForAccelerateToActivateSteering) activateSteering();
  PlaneBody* p = plane.get();
  if (!p) return;
  if (accTime < 0.95f) {
    p->SetTrottle(1.8f);
    // The wide view is for plain flight; bomb mode and aiming set their own zoom.
    if (!bomb && aimMode <= 0) PlaneCamera::SetFOV(80);
  }
  // Overdrive stretches the time to full heat: 1 fills the gauge in one second, 3 in three. The
  // lower bound of 1 keeps a zero from dividing.
  accTime += eng::Time::deltaTime() / static_cast<float>(std::max(1, p->overdrive));
  if (accTime >= 1) {
    accTime = 1;
    // Full heat locks the boost only once the throttle has dropped below 1.1, so the last push is
    // not cut short.
    if (p->trottle < 1.1f) autoStopAccelerate = true;
  }
}

void PlaneSteering::Brake() {
  if (PlaneBody* p = plane.get()) p->SetTrottle(0.55f);
}

void PlaneSteering::BrakeBack() {
  if (PlaneBody* p = plane.get()) p->SetTrottle(0.5f);
}

void PlaneSteering::ShootGun() {
  PlaneBody* p = plane.get();
  if (eng::Time::timeScale() == 0 || !p) return;
  if (backCannonsMode) {
    const eng::Transform* sight = Crosshair::t();
    if (!sight) return;
    // With a valid aim point the rear guns fire at the target, otherwise at wherever the crosshair
    // stands.
    const eng::Vec3 point = aimPos.y >= aimPosYmin ? aimPos : sight->position();
    if (p->ShootBackCannons(point)) PlaneCamera::Shake(3);
    return;
  }
  if (p->HasCannon()) PlaneCamera::Shake(3);
  if (p->Shoot(aimPos)) ControllerInput::OnPlaneShoot();
}

namespace {
// An ammunition text shows the count left and hides at 0.
void showCount(eng::SceneObject* text, int count) {
  if (!text) return;
  text->setActive(count > 0);
  if (count > 0) setText(text, std::to_string(count));
}
}  // namespace

void PlaneSteering::Shoot20mm() {
  Cannon20mm* gun = cannon20mm.get();
  if (eng::Time::timeScale() == 0 || !gun) return;
  // A refusal leaves the controller feedback and the counter untouched. The rocket, bomb and
  // torpedo methods follow the same pattern.
  if (!gun->Shoot(aimPos)) return;
  ControllerInput::OnPlaneShoot20mm();
  showCount(ofLayout(cannon20mmTexts), gun->ammo);
}

void PlaneSteering::LaunchRocket() {
  RocketBay* bay = rocketBay.get();
  if (eng::Time::timeScale() == 0 || !bay) return;
  if (!bay->LaunchRocket(aimPos)) return;
  ControllerInput::OnPlaneLaunchRocket();
  showCount(ofLayout(rocketTexts), bay->rockets);
}

void PlaneSteering::DropBomb() {
  BombBay* bay = bombBay.get();
  if (eng::Time::timeScale() == 0 || !bay) return;
  if (!bay->DropBomb(diveMode)) return;
  ControllerInput::OnPlaneDropBomb();
  showCount(ofLayout(bombTexts), bay->bombs);
  // Outside bomb mode the mode button goes with the last bomb; inside it stays, so the mode can
  // be left.
  if (bay->bombs <= 0 && !bomb) setShown(ofLayout(bombModeButtons), false);
}

void PlaneSteering::DropTorpedo() {
  TorpedoBay* bay = torpedoBay.get();
  if (eng::Time::timeScale() == 0 || !bay) return;
  // Readiness comes from checkTorpedo. Being too high is explained to the player; being over land
  // is refused without a message.
  if (torpedoReady <= 0) {
    if (tooHigh) Message::Show(Trl::Get("tTooHighToDropTorpedo"), 2);
    return;
  }
  if (!bay->DropTorpedo()) return;
  ControllerInput::OnPlaneDropTorpedo();
  showCount(ofLayout(torpedoTexts), bay->torpedos);
}

// ---------------------------------------------------------------- modes

void PlaneSteering::SwitchGunBomb() {
  // Bombs are needed to enter the mode but not to leave it, so a player who dropped the last one
  // can still get back to the guns.
  const BombBay* bay = bombBay.get();
  if (!bay) return;
  if (bay->bombs > 0 && !bomb) {
    SetBombMode(true);
    return;
  }
  if (bay->bombs <= 0) setShown(ofLayout(bombModeButtons), false);
  if (bomb) SetBombMode(false);
}

void PlaneSteering::SetBombMode(bool b) {
  // The other modes end first, because ending them sets the forward crosshair, which would
  // otherwise replace the bomb sight set below.
  if (b) {
    DiveModeOff();
    BackCannonsOff();
  }
  bomb = b;
  Crosshair::Setup(plane.get(), b ? eCrosshairType::bomb : eCrosshairType::forward);
  PlaneCamera::SetBomb(b);
  applyBombModeGroups();
  if (!b) UpdateAmmoTexts();
}

void PlaneSteering::BombModeOff() {
  // The check avoids resetting crosshair and camera when the mode is already off. Switching a mode
  // off never switches another, so these calls can't loop.
  if (bomb) SetBombMode(false);
}

void PlaneSteering::SwitchBackCannons() { SetBackCannonsMode(!backCannonsMode); }

void PlaneSteering::SetBackCannonsMode(bool b) {
  if (b) {
    DiveModeOff();
    BombModeOff();
    // A target chosen for the front guns means nothing to the rear ones, so the aim starts over.
    aimTarget = nullptr;
    aimPos.y = aimPosYnull;
    Crosshair::Setup(plane.get(), eCrosshairType::back);
  } else {
    Crosshair::Setup(plane.get(), eCrosshairType::forward);
    PlaneCamera::LookForward();
  }
  backCannonsMode = b;
  backCannonsTurningBack = false;
  // Without rear guns the mode is the rear-view mirror, which has no sight.
  applyBackCannonsGroups();
  // Has to follow the setup above, which would show the sight again.
  if (b && !haveBackCannons) Crosshair::Hide();
  if (!b) UpdateAmmoTexts();
}

void PlaneSteering::BackCannonsOff() {
  if (backCannonsMode) SetBackCannonsMode(false);
}

void PlaneSteering::DiveModeOn() {
  diveMode = true;
  Crosshair::Setup(plane.get(), eCrosshairType::dive);
}

void PlaneSteering::DiveModeOff() {
  diveMode = false;
  Crosshair::Setup(plane.get(), eCrosshairType::forward);
}

// Starts above a pitch of 40 and ends below 35. At 38 the mode stays as it was, so the sight
// doesn't flicker around one threshold.
void PlaneSteering::CheckDiveMode() {
  const BombBay* bay = bombBay.get();
  const PlaneBody* p = plane.get();
  if (!bay || bay->bombs == 0 || !p) {
    if (diveMode) DiveModeOff();
    return;
  }
  if (diveMode && p->pitch < 35) DiveModeOff();
  if (aimMode <= 0 && !bomb && !backCannonsMode && !diveMode && bay->bombs > 0 && bay->diveBomber && p->pitch > 40)
    DiveModeOn();
}

// ---------------------------------------------------------------- aim assist

Hull* PlaneSteering::CalcAimTarget() const {
  // Enemies are picked by their place on the screen, not by their distance from the nose, so a
  // camera is required.
  const PlaneBody* p = plane.get();
  const eng::Transform* view = PlaneCamera::t();
  if (!p || !view) return nullptr;
  Hull* target = HullManager::GetEnemyNearScreenCenter(kAimRange, *view);
  // The rear guns aim from the first one; a plane without it has nothing to aim with.
  if (target && backCannonsMode && (p->backCannons.empty() || !p->backCannons.front())) return nullptr;
  return target;
}

void PlaneSteering::Aim() {
  PlaneBody* p = plane.get();
  if (!p || MUI_data::Get(eCheck::hardcoreMode)) return;
  if (bomb) {
    // In bomb mode the aim command just zooms the view; no target is chosen.
    PlaneCamera::SetFOVMin(20);
    return;
  }

  // The target is chosen when the command starts and kept while it stays held.
  if (aimMode <= 0) {
    Hull* chosen = CalcAimTarget();
    aimTarget = chosen;
    aimTargetPlane = chosen ? chosen->getComponent<PlaneBody>() : nullptr;
    // A different target resets the assist weight so the stick doesn't jump to it, and is
    // announced once. Picking the same one again stays silent and keeps the remaining weight.
    if (chosen != lastAimTarget.get()) {
      aimMul = 0;
      if (chosen) Radio::MessageIfFree(aimTargetPlane ? eRadio::enemyPlaneAcquired : eRadio::targetAcquired);
    }
    lastAimTarget = chosen;
  }
  aimMode = 2;

  Hull* target = aimTarget.get();
  // A destroyed target is not replaced while the command is held, because aimMode stays above 0.
  // The player has to release and aim again.
  if (!target || !target->IsAlive()) {
    aimJoystick = {};
    aimPos.y = aimPosYnull;
    return;
  }

  const Cannon* rear = backCannonsMode && !p->backCannons.empty() ? p->backCannons.front().get() : nullptr;
  const Cannon* front = p->cannon.get();
  const eng::Transform& pt = p->transform();
  // Everything is measured from the muzzle in use: the first rear gun, the front cannon, or the
  // plane itself when it has neither.
  const eng::Vec3 g = rear ? rear->transform().position() : front ? front->transform().position() : pt.position();
  const eng::Vec3 targetPos = target->transform().position();
  const eng::Vec3 d = targetPos - g;
  const float dist = d.length();
  aimPos = targetPos;

  eng::Vec3 u;
  float fov = 20;
  if (const PlaneBody* tp = aimTargetPlane.get()) {
    // A kind without a projectile template reports no speed; the plain gun speed stands in, so
    // the lead stays a lead instead of dist x speed metres.
    float v = 0;
    if (rear) {
      v = MissileManager::GetSpeed(rear->missileType);
    } else if (front) {
      v = MissileManager::GetSpeed(front->missileType);
    }
    // Written as a negation so that a speed that is not a number takes the fallback too.
    if (!(v > 0)) v = kAimDefaultShotSpeed;
    // Where the target will be when a shot fired now arrives, flying straight on at its speed.
    const float lead = dist / std::max(v, 1.0f) * tp->speed + 1.0f;
    aimPos = aimPos + target->transform().forward() * lead;
    // The view narrows with distance: 17 at 400, and 15 from 500 on.
    fov = std::max(15.0f, 25.0f - dist / 50.0f);
  } else {
    // Ground targets and balloons: a little above their origin, where the body is.
    aimPos.y += 2.5f;
  }
  const eng::Vec3 toAim = aimPos - g;
  // Against a plane the nose follows the lead point. Against a ground target it follows the
  // origin, while the guns get the slightly raised point.
  const float aimDist = aimTargetPlane ? toAim.length() : dist;
  // A target at the gun itself has no direction; the nose stands in for it.
  if (aimDist > 1e-4f) {
    u = (aimTargetPlane ? toAim : d) * (1.0f / aimDist);
  } else {
    u = pt.forward();
  }
  PlaneCamera::SetFOVMin(fov);

  if (backCannonsMode) {
    // The rear guns aim by themselves; the plane flies on.
    if (MUI_data::Get(eCheck::autoFire)) ShootGun();
    // The target is dropped beyond 500, or when it lies more than about 78 degrees off straight
    // behind. Setting aimMode to 0 lets the very next call pick another.
    if (dist > 500 || -eng::Vec3::dot(u, pt.forward()) < 0.2f) {
      aimMode = 0;
      aimTarget = nullptr;
      aimPos.y = aimPosYnull;
    }
    aimJoystick = {};
    aimMul = 0;
    return;
  }

  const float c = eng::Vec3::dot(u, pt.forward());
  // A ground target outside the cone is given up, while an enemy plane is kept even behind, so the
  // assist can turn after it.
  if (c < kAimCone && !aimTargetPlane) {
    aimTarget = nullptr;
    aimPos.y = aimPosYnull;
    return;
  }
  // The guns fire straight until the lead point is close to the line of the nose.
  if (c < aimArea) aimPos.y = aimPosYnull;
  if (c > kAimCone && MUI_data::Get(eCheck::autoFire)) ShootGun();

  // u is a unit vector, so its part along the right axis measures how far the target is off to the
  // side. The sign is flipped to match the stick.
  aimJoystick.x = -eng::Vec3::dot(u, pt.right());
  // A target behind: full stick to its side (straight behind turns left).
  if (c < 0) aimJoystick.x = aimJoystick.x >= 0 ? 1.0f : -1.0f;
  aimJoystick.y = -eng::Vec3::dot(u, pt.up());
  // Tested before the gain is applied, so it means the target is about 45 degrees or more to the
  // side; slowing down tightens the turn.
  if (std::fabs(aimJoystick.x) > 0.7f) Brake();
  // With a gain of 5, an offset of 0.1 gives half stick and 0.2 already full stick.
  aimJoystick.x = eng::clamp(5.0f * aimJoystick.x, -1.0f, 1.0f);
  aimMul = std::min(1.0f, aimMul + 3.0f * eng::Time::deltaTime());
}

// Fields and messages are addressed by these strings, so a renamed member has to keep its string
// or existing references to it no longer match.
ENG_REFLECT(PlaneSteering) {
  t.field("ingameUI", &PlaneSteering::ingameUI);
  t.field("pausedMessage", &PlaneSteering::pausedMessage);
  t.field("testModePauseButton", &PlaneSteering::testModePauseButton);
  t.field("cannon20mmTexts", &PlaneSteering::cannon20mmTexts);
  t.field("rocketTexts", &PlaneSteering::rocketTexts);
  t.field("bombTexts", &PlaneSteering::bombTexts);
  t.field("planesTexts", &PlaneSteering::planesTexts);
  t.field("torpedoTexts", &PlaneSteering::torpedoTexts);
  t.field("bombModeButtons", &PlaneSteering::bombModeButtons);
  t.field("backCannonsButtons", &PlaneSteering::backCannonsButtons);
  t.field("kamikazeButtons", &PlaneSteering::kamikazeButtons);
  t.field("gunButtons", &PlaneSteering::gunButtons);
  t.field("aimButtons", &PlaneSteering::aimButtons);
  t.field("accelerateButtons1", &PlaneSteering::accelerateButtons1);
  t.field("accelerateButtons2", &PlaneSteering::accelerateButtons2);
  t.field("missileViewButtons", &PlaneSteering::missileViewButtons);
  t.field("planesListButtons", &PlaneSteering::planesListButtons);
  t.field("menuButtons", &PlaneSteering::menuButtons);
  t.field("gunTemps", &PlaneSteering::gunTemps);
  t.field("accTemps", &PlaneSteering::accTemps);
  t.field("planeHPs", &PlaneSteering::planeHPs);
  t.field("hideInBombModes", &PlaneSteering::hideInBombModes);
  t.field("showInBombModes", &PlaneSteering::showInBombModes);
  t.field("hideInBackCannonsModes", &PlaneSteering::hideInBackCannonsModes);
  t.field("showInGunBackCannonsModes", &PlaneSteering::showInGunBackCannonsModes);
  t.field("showInMirrorBackCannonsModes", &PlaneSteering::showInMirrorBackCannonsModes);
  t.field("hideIfNoBackCannons", &PlaneSteering::hideIfNoBackCannons);
  t.field("uiModeGroups", &PlaneSteering::uiModeGroups);
  t.field("bombModeMaterial_ON", &PlaneSteering::bombModeMaterial_ON);
  t.field("backCannonsMaterial", &PlaneSteering::backCannonsMaterial);
  t.field("mirrorMaterial", &PlaneSteering::mirrorMaterial);
  t.field("missileViewOffButton", &PlaneSteering::missileViewOffButton);
  t.field("inGameButtonsColliders", &PlaneSteering::inGameButtonsColliders);
  // A cosine, not a size: Aim passes the lead point to the guns only while the nose is at least
  // this close to it.
  t.field("aimArea", &PlaneSteering::aimArea);
  t.message("NextPlane", &PlaneSteering::NextPlane);
  t.message("Accelerate", &PlaneSteering::Accelerate);
  t.message("Brake", &PlaneSteering::Brake);
  t.message("ShootGun", &PlaneSteering::ShootGun);
  t.message("Shoot20mm", &PlaneSteering::Shoot20mm);
  t.message("LaunchRocket", &PlaneSteering::LaunchRocket);
  t.message("DropBomb", &PlaneSteering::DropBomb);
  t.message("DropTorpedo", &PlaneSteering::DropTorpedo);
  t.message("SwitchGunBomb", &PlaneSteering::SwitchGunBomb);
  t.message("SwitchBackCannons", &PlaneSteering::SwitchBackCannons);
  t.message("BombModeOff", &PlaneSteering::BombModeOff);
  t.message("BackCannonsOff", &PlaneSteering::BackCannonsOff);
  t.message("CallibrateAccelerometer", &PlaneSteering::CallibrateAccelerometer);
  t.message("Aim", &PlaneSteering::Aim);
  t.message("OnTestModePause", &PlaneSteering::OnTestModePause);
  t.message("UnPause", &PlaneSteering::UnPause);
  t.message("AfterControlsSetupClosed", &PlaneSteering::AfterControlsSetupClosed);
}
