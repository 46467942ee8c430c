/*
 * Flies one plane: stick and throttle inputs become attitude and speed, and the plane ends as a
 * wreck or an explosion. awake derives the flight limits from the data sheet, the startup task
 * takes over the placed heading and builds the bank node, and update then looks for contacts,
 * turns the plane and moves it along its nose. Attitude lives in pitch, heading and roll, which
 * are written to the transform, so turning the object directly does not last. Stick input counts
 * for one frame and throttle input fades, so both have to be renewed. Upgrades must come after
 * awake, which overwrites the climb angle.
 */
#include "flight/plane_body.hpp"

#include <cmath>

#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "core/player_plane.hpp"
#include "core/sound_manager.hpp"
#include "core/trl.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/cannon.hpp"
#include "flight/hull.hpp"
#include "flight/hull_manager.hpp"
#include "flight/missile.hpp"
#include "flight/plane_loss.hpp"
#include "screens/fade.hpp"
#include "world/tree_collision.hpp"

namespace {

eng::LayerMask groundMask() { return eng::LayerMask::of(eng::nameToLayer("Ground")); }
eng::LayerMask hullGroundMask() { return groundMask() | eng::LayerMask::of(eng::nameToLayer("Hull")); }

// contactChecks selects this layer by the name "Hull" but compares hits with this number, so the
// two have to agree. Otherwise a touched hull would count as ground and blow the plane up.
constexpr int kLayerHull = 8;       // targets' collision volumes and wreck pieces
constexpr int kLayerNoContact = 9;  // what the contact ray passes through

// Stick, throttle and heading inputs that are not finite numbers would turn the attitude or
// the speed into NaN for good (the plane freezes); they are ignored, with one warning per
// operation and run.
bool finiteInput(float a, float b, const char* operation) {
  // Setters that take one value pass 0 as the second, which always passes.
  if (std::isfinite(a) && std::isfinite(b)) return true;
  eng::log::warnOnce(std::string("PlaneBody.") + operation,
                     "PlaneBody.{}: an input that is not a finite number was ignored", operation);
  return false;
}

}  // namespace

// With playEffect empty, show() does nothing until a new callback is set.
void PlaneBody::resetStatics() {
  missionOn = false;
  testBones = false;
  flownPlane = eng::Ref<PlaneBody>();
  playEffect = nullptr;
}

// The id has to be a bare name, since it is appended to "Planes/": "a/b" or ".." gives none, and
// so does a name without a template. Callers therefore get either a path that exists or nothing.
std::optional<std::string> PlaneBody::TemplatePath(std::string_view id) {
  if (id.empty() || id.find('/') != std::string_view::npos || id.find('\\') != std::string_view::npos ||
      id.find("..") != std::string_view::npos || id.find('#') != std::string_view::npos)
    return std::nullopt;
  std::string path = "Planes/" + std::string(id);
  if (!eng::Resources::current().exists<eng::Template>(path)) return std::nullopt;
  return path;
}

// ---------------------------------------------------------------- data sheet

std::string PlaneBody::GetPlaneName() const { return Trl::Get(myName); }

std::string PlaneBody::GetPlaneNameShort() const {
  const std::string shortKey = myName + "_S";
  if (Trl::Has(shortKey)) return Trl::Get(shortKey);
  return GetPlaneName();
}

// An object named "X(Clone)" looks up "PLANE_PICTURES/X"; the 7 erased characters are the length
// of that suffix. A plane without a picture yields null instead of a load attempt.
std::shared_ptr<eng::Texture2D> PlaneBody::GetPicture() const {
  std::string n = object().name();
  if (const auto at = n.find("(Clone)"); at != std::string::npos) n.erase(at, 7);
  eng::Resources& res = eng::Resources::current();
  const std::string path = "PLANE_PICTURES/" + n;
  if (!res.exists<eng::Texture2D>(path)) return nullptr;
  return res.load<eng::Texture2D>(path);
}

int PlaneBody::GetPrice() const {
  if (Player::advancedMode) return price;
  // Rounded down, also for a (faulty) negative price.
  const int rest = ((price % 10) + 10) % 10;
  // 1237 has rest 7 and becomes 1230; -13 also has rest 7 and becomes -20. The added 10 is needed
  // because % keeps the sign of a negative price.
  return price - rest;
}

// A plane with a bomb bay is charged for its bombs only; torpedoes and rockets count when there is
// no bomb bay. Climb 10, top speed 100, 500 hit points and 2 bombs give (50 + 200) x 1 + 30 = 280.
// Without a hull only the weapons count. The startup task lowers maxSpeed in a mission, so the
// figure depends on when it is asked for.
int PlaneBody::GetFuel(int /*loadoutID*/) const {
  const eng::SceneObject& o = object();
  int weapons = 0;
  if (const auto* bombBay = o.getComponent<BombBay>()) {
    weapons = 15 * bombBay->bombs;
  } else {
    const auto* torpedoBay = o.getComponent<TorpedoBay>();
    weapons = 80 * (torpedoBay ? torpedoBay->torpedos : 0);
    if (const auto* rocketBay = o.getComponent<RocketBay>()) weapons += 2 * rocketBay->rockets;
  }
  if (const auto* gun20 = o.getComponentInChildren<Cannon20mm>(true)) weapons += 6 * gun20->barrelsCount;
  if (const Cannon* gun = cannon.get()) weapons += 4 * gun->barrelsCount;

  const auto* h = o.getComponent<Hull>();
  const int maxHP = h ? h->maxHP : 0;
  // Single precision as the flight model computes it; the hit-point factor is fractional, so a
  // light plane burns less than a heavy one of the same speed.
  const float fuel = (climbing_ms * 5.0f + 2.0f * static_cast<float>(maxSpeed)) * (static_cast<float>(maxHP) / 500.0f) +
                     static_cast<float>(weapons);
  return eng::truncToInt(fuel);
}

bool PlaneBody::HasCannon() const { return static_cast<bool>(cannon); }

Cannon* PlaneBody::GetBackCannonAimingAtTarget(const Hull* /*h*/) const {
  return backCannons.empty() ? nullptr : backCannons.front().get();
}

bool PlaneBody::Shoot(eng::Vec3 aimPos, Hull* h) {
  Cannon* gun = cannon.get();
  if (!gun) return false;
  // Without a hull the gun keeps whatever target it had.
  if (h) gun->SetTarget(&h->transform());
  return gun->Shoot(aimPos);
}

bool PlaneBody::Shoot(eng::Vec3 aimPos) {
  Cannon* gun = cannon.get();
  return gun && gun->Shoot(aimPos);
}

bool PlaneBody::Shoot() {
  Cannon* gun = cannon.get();
  return gun && gun->Shoot();
}

bool PlaneBody::ShootBackCannons(eng::Vec3 point) {
  // Every rear gun gets its chance, also after one has fired.
  bool fired = false;
  // The call stands left of the ||; the other way round, short-circuiting would skip the remaining
  // guns once one had fired.
  for (const auto& ref : backCannons)
    if (Cannon* gun = ref.get()) fired = gun->ShootBack(point) || fired;
  return fired;
}

// ---------------------------------------------------------------- upgrades

void PlaneBody::SetPlayerPlane(PlayerPlane& p) {
  // Stored before the upgrades are applied, because the levels are read through it; without a
  // player plane every level counts as 0.
  playerPlane = &p;
  ApplyUpgrades();
}

void PlaneBody::ApplyUpgrades() {
  // The mission runtime may send its spawn messages more than once; upgrades must not stack.
  if (upgraded_) return;
  upgraded_ = true;
  // awake does not fill this reference. While it is empty, update makes no contact checks and
  // ExplodeKamikaze does nothing.
  hull = eng::Ref<Hull>(getComponent<Hull>());
  const auto level = [&](eUpgrade u) { return playerPlane ? playerPlane->GetUpgrade(u) : 0; };
  // Only the player's climb limit grows; climbAngleAI keeps the value awake gave it.
  if (const int l = level(eUpgrade::enginePower); l > 0) climbAngle += 3.0f * static_cast<float>(l);
  // The product is cut to a whole number: 5 at level 1 is 6.25 and becomes 6.
  overdrive = eng::truncToInt(static_cast<float>(overdrive) *
                              (1.0f + 0.25f * static_cast<float>(level(eUpgrade::engineCooling))));
  // Content values plus stored levels: the sums stop at the int limits.
  turnSpeed = eng::saturatingAdd(turnSpeed, level(eUpgrade::handling));
  if (const int l = level(eUpgrade::armor); l > 0 && hull) hull->armor = eng::saturatingAdd(hull->armor, l);
  // Each level adds 30 percent of the original load, so 100 rounds at level 2 become 160. A gun on
  // an inactive child is meant to be found too, hence the true.
  if (const int l = level(eUpgrade::cannonAmmp20mm); l > 0)
    if (auto* gun20 = object().getComponentInChildren<Cannon20mm>(true))
      gun20->ammo = eng::truncToInt(static_cast<float>(gun20->ammo) * (1.0f + 0.3f * static_cast<float>(l)));
  if (Cannon* gun = cannon.get())
    gun->shotsInSeries = eng::saturatingAdd(gun->shotsInSeries, eng::saturatingMul(3, level(eUpgrade::cannonCooling)));
  if (auto* bay = getComponent<BombBay>(); bay && playerPlane) bay->LoadBombs(playerPlane->loadoutID);
}

// Shares the once-only flag with ApplyUpgrades, so whichever comes first wins. The figures match
// level 5 of each upgrade there (2.25 = 1 + 5 x 0.25, 15 = 5 x 3), except the climb angle, which
// is multiplied instead of raised by 15 degrees. No bombs are loaded here.
void PlaneBody::AllUpgrades() {
  if (upgraded_) return;
  upgraded_ = true;
  hull = eng::Ref<Hull>(getComponent<Hull>());
  turnSpeed = eng::saturatingAdd(turnSpeed, 5);
  overdrive = eng::truncToInt(static_cast<float>(overdrive) * 2.25f);
  climbAngle *= 1.5f;
  if (hull) hull->armor = eng::saturatingAdd(hull->armor, 5);
  if (auto* gun20 = object().getComponentInChildren<Cannon20mm>(true))
    gun20->ammo = eng::truncToInt(static_cast<float>(gun20->ammo) * 2.5f);
  if (Cannon* gun = cannon.get()) gun->shotsInSeries = eng::saturatingAdd(gun->shotsInSeries, 15);
}

void PlaneBody::SetKamikaze() {
  kamikaze = true;
  hull = eng::Ref<Hull>(getComponent<Hull>());
  eng::sendMessage(object(), "SetColorID", 450);
}

// ---------------------------------------------------------------- stick and throttle

void PlaneBody::SetJoystick(float x, float y) {
  if (!finiteInput(x, y, "SetJoystick")) return;
  if (pitch < 0 && transform().position().y > 800.0f) y = 1;
  if (pitch > 40 && y > 0) y = 0;
  if (pitch < -climbAngleAI && y < 0) y = 0;
  joystick = {x, y};
}

// Looser than SetJoystick: dives to 60 degrees, the full climb angle instead of at most 35, and no
// forced descent at 800 m. The ceiling for the player is the maxH rule in rotate.
void PlaneBody::SetJoystickPlayer(float x, float y) {
  if (!finiteInput(x, y, "SetJoystickPlayer")) return;
  if (y > 0 && pitch > 60) y = 0;
  if (pitch < -climbAngle && y < 0) y = 0;
  joystick = {x, y};
}

// Sets only the demand. update lets the real throttle follow it and draws the demand back to 1, so
// a lasting setting needs repeated calls.
void PlaneBody::SetTrottle(float t) {
  if (!finiteInput(t, 0, "SetTrottle")) return;
  newTrottle = eng::clamp(t, 0.4f, 2.0f);
}

// Can only lower the demand: with 1.5 standing, 0.6 makes it 0.6 and 1.8 leaves it at 1.5.
void PlaneBody::SetMinTrottle(float t) {
  if (!finiteInput(t, 0, "SetMinTrottle")) return;
  newTrottle = std::min(eng::clamp(t, 0.4f, 2.0f), newTrottle);
}

void PlaneBody::SetHeading(float h) {
  if (!finiteInput(h, 0, "SetHeading")) return;
  heading = h;
  // The object turns with it, so the first frame (which takes the heading from the object)
  // keeps it.
  transform().setLocalEulerAngles(eng::Vec3{pitch, heading, 0});
}

float PlaneBody::GetH() {
  const float now = static_cast<float>(eng::Time::time());
  // A negative time means never measured. Otherwise the height may be up to 0.1 s old, which
  // spares a ray cast per call.
  if (lastGetHTime >= 0 && now - lastGetHTime < 0.1f) return lastGetH;
  lastGetHTime = now;
  const eng::Vec3 p = transform().position();
  eng::RaycastHit hit;
  // No ground within 2000 m reads as a height of 2000, so callers cannot tell that case from a
  // real height of 2000.
  lastGetH = eng::Physics::raycast(p, eng::Vec3{0, -1, 0}, 2000.0f, groundMask(), &hit) ? p.y - hit.point.y : 2000.0f;
  return lastGetH;
}

std::string PlaneBody::GetSpeedHeightText() {
  // A speed or height that is not a number is shown as 0 rather than as a garbage figure.
  const auto whole = [](float v, const char* what) {
    if (std::isfinite(v)) return eng::truncToInt(v);
    eng::log::warnOnce(std::string("PlaneBody.text.") + what, "PlaneBody.GetSpeedHeightText: the {} {} is shown as 0",
                       what, v);
    return 0;
  };
  const int kmh = whole(speed * 3.6f, "speed");
  const int h = whole(GetH(), "height");
  return std::to_string(kmh) + " km/h\n" + std::to_string(h) + " m";
}

float PlaneBody::GetZoome() const { return zoom * std::max(1.0f, trottle - 1.0f); }

// ---------------------------------------------------------------- life cycle

void PlaneBody::awake() {
  // Replaces any maxSpeed from content. 400 km/h x 1.16 / 3.6 is 128.9 and becomes 128 m/s.
  maxSpeed = eng::truncToInt(static_cast<float>(maxSpeed_kmh) * 1.16f / 3.6f);
  if (eng::SceneObject* bone = mainBone.get()) {
    // Looks at direct children of the main bone only. A part that is not there stays an empty
    // reference, which the animation code skips.
    const auto childNamed = [&](std::string_view n) -> eng::Ref<eng::SceneObject> {
      for (eng::Transform* c : bone->transform().children())
        if (c->object().name() == n) return eng::Ref<eng::SceneObject>(&c->object());
      return {};
    };
    steer = {childNamed("rudder_1"), childNamed("rudder_2")};
    steerV = {childNamed("l_elevator"), childNamed("r_elevator")};
    steerL = childNamed("l_aileron");
    steerR = childNamed("r_aileron");
    flapL = childNamed("l_flap");
    flapR = childNamed("r_flap");
    for (int i = 0; i < 4; ++i) rotor[static_cast<std::size_t>(i)] = childNamed("rotor_" + std::to_string(i + 1));
  }
  // Eight degrees per m/s of climb: 3 m/s gives 24 for both limits, 10 m/s gives 80 for the player
  // and 35 for the AI.
  climbAngle = climbing_ms * 40.0f / 5.0f;
  climbAngleAI = std::min(climbAngle, 35.0f);
  // Disc i sits on rotor i and so turns with it. The discs stay hidden until the startup task
  // shows them in a mission.
  for (std::size_t i = 0; i < rotorFast.size() && i < rotor.size(); ++i) {
    eng::SceneObject* disc = rotorFast[i].get();
    eng::SceneObject* r = rotor[i].get();
    if (!disc || !r) continue;
    disc->transform().setParent(&r->transform(), false);
    disc->transform().setLocalPosition(eng::Vec3{});
    disc->setActive(false);
  }
  if (Cannon* gun = cannon.get()) gun->shootDelay = 0.15f;
  audios = eng::Ref<eng::AudioSource>(getComponent<eng::AudioSource>());
}

void PlaneBody::start() {
  startTask(startupTask(), "startup");
  startTask(AudioIdle(), "AudioIdle");
}

eng::Task PlaneBody::startupTask() {
  // A plane flies the way it was placed: a spawner turns the object, and the flight step
  // writes the attitude from these numbers every frame.
  heading = transform().localEulerAngles().y;
  // Has to come before speed is taken from maxSpeed below. The cap is 150 before the cut, so no
  // plane starts a mission above 135 m/s; 128 becomes 115.
  if (missionOn) maxSpeed = eng::truncToInt(static_cast<float>(std::min(150, maxSpeed)) * 0.9f);
  eng::World* world = object().world();
  if (world) {
    // The bank is shown by a child that carries every visible part, so the plane's own
    // orientation (and its nose direction) never banks.
    const std::vector<eng::Transform*> previous = transform().children();
    eng::SceneObject* node = world->createObject("rollNode");
    node->setLayer(object().layer());
    node->transform().setParent(&transform(), false);
    node->transform().setLocalPosition(eng::Vec3{});
    node->transform().setLocalRotation(eng::Quat::identity());
    for (auto it = previous.rbegin(); it != previous.rend(); ++it) (*it)->setParent(&node->transform(), true);
    rollNode = eng::Ref<eng::SceneObject>(node);
  }
  speed = static_cast<float>(maxSpeed);
  PlaneManager::Add(this);

  co_await eng::NextFrame{};
  // Replaces the content's rollSpeed. It is worked out a frame later, so handling upgrades applied
  // in between count. A turn speed of 5 gives 9, 15 gives 12, and exactly 1 gives a plane that
  // never banks.
  rollSpeed = turnSpeed == 1 ? 0.0f : static_cast<float>(eng::clamp(turnSpeed, 9, 12));
  if (missionOn) {
    for (auto& w : wheels)
      if (w) w->setActive(false);
    for (auto& d : rotorFast)
      if (d) d->setActive(true);
  } else {
    for (auto& r : rotor)
      if (r) r->setActive(false);
    for (auto& f : flyWare)
      if (f) f->setActive(false);
  }
}

void PlaneBody::update() {
  if (object().isBeingDestroyed()) return;
  if (testBones) TestBones();
  if (!missionOn) return;
  const float dt = eng::Time::deltaTime();
  const bool flown = flownPlane.get() == this;
  if (flown && audioIdleStarted) AudioPitch(1);

  if (hull && hull->isPlayerTeam) {
    contactChecks(dt);
    // A contact may have destroyed the plane; nothing below may move it then.
    if (object().isBeingDestroyed()) return;
    // Billboard trees have no colliders: the flown plane asks the tree grid ten times a second.
    const float now = static_cast<float>(eng::Time::time());
    if (flownPlane.get() == this && timeTree < now) {
      timeTree = now + 0.1f;
      if (TreeCollision::Check(transform().position())) {
        eng::sendMessage(object(), "HitNoArmor", 2);
        SoundManager::Play(eSoundFX::gun_hit, &object());
      }
    }
  } else if (Player::finishedMissions <= 0) {
    turnMul = 2.5f;  // enemies turn at half rate in the first mission
  }

  float spin = 600.0f;
  // The flown plane's propellers follow its speed, 300 degrees per second at half of maxSpeed; the
  // others turn at a fixed 600.
  if (flownPlane.get() == this && maxSpeed > 0) spin = speed * 600.0f / static_cast<float>(maxSpeed);
  for (auto& r : rotor)
    if (r) r->transform().rotate(eng::Vec3{0, 0, dt * spin});

  if (!dead) {
    // Must run before rotate, which clears the stick the flaps are set from.
    if (flown) MoveFlaps();
    rotate(dt);
  } else if (fallDown(dt)) {
    return;
  }

  // 5 is the normal turn factor. A lowered value drifts back to it, so a lasting slowdown has to
  // be set again each frame.
  turnMul = eng::lerp(turnMul, 5.0f, dt);
  const eng::Vec3 f = transform().forward();
  const float top = trottle * static_cast<float>(maxSpeed);
  // Thrust minus drag, which balance in level flight at throttle x maxSpeed. With maxSpeed 100 and
  // throttle 1, a climb with f.y = 0.5 settles near 71 m/s and a dive with f.y = -0.5 near 122.
  // The check on top avoids a division by zero.
  if (top > 0) speed += dt * (trottle * (1.0f - f.y) * static_cast<float>(maxSpeed) - speed * speed / top);
  speed = std::max(speed, 20.0f);
  trottle += dt * (newTrottle - trottle);
  // The demand falls back twice as fast as the throttle follows: at dt 0.1, a demand of 2 becomes
  // 1.8 while the throttle rises from 1 to 1.1. One call is thus a short burst.
  newTrottle += 2.0f * dt * (1.0f - newTrottle);
  transform().setPosition(transform().position() + f * (dt * speed));
}

// The ray covers the distance of one frame's flight, and the first contact that counts ends the
// check. A kamikaze goes off on a hull, everything explodes on ground, and the flown plane takes a
// huge hit from a hull, which leaves its end to the damage code.
void PlaneBody::contactChecks(float dt) {
  if (dt <= 0) return;
  const eng::Vec3 p = transform().position();
  const eng::Vec3 f = transform().forward();
  // The nearest contact that is not part of this plane (its own volumes, guns, roll node) and
  // not on the pass-through layer.
  for (const eng::RaycastHit& hit : eng::Physics::raycastAll(p, f, speed * dt, hullGroundMask())) {
    eng::SceneObject* o = hit.object();
    if (!o || o->transform().isChildOf(transform()) || o->layer() == kLayerNoContact) continue;
    if (kamikaze && o->layer() == kLayerHull) {
      Bum(hit.collider.get());
    } else if (o->layer() != kLayerHull) {
      Bum(nullptr);
    } else if (flownPlane.get() == this && !dead) {
      eng::sendMessage(object(), "Hit", 100000);
    }
    return;  // wingmen pass through other planes' volumes
  }
}

void PlaneBody::rotate(float dt) {
  float x = joystick.x;
  float y = joystick.y;
  const float ts = static_cast<float>(turnSpeed);
  // Above the ceiling pulling up is ignored and the pitch shrinks in proportion to itself: at
  // pitch -30 and turn speed 10 the nose comes down about 13 degrees per second.
  if (transform().position().y > maxH) {
    pitch += (pitch / -45.0f) * dt * ts * 2.0f;  // the nose eases back to level
    y = std::max(y, 0.0f);
  }
  // Without this a single stick call would keep the plane turning.
  joystick = {};
  pitch += turnMul * y * dt * ts * 1.6f;
  // Roll closes in on 5 x rollSpeed x stick. With rollSpeed 10 and full stick that is 50, shown
  // below as 50 x 10 x 1.3 / 12, about 54 degrees of bank.
  roll += -0.2f * rollSpeed * dt * (roll - 5.0f * rollSpeed * x);
  // The same turn rates as applied here, in degrees per second, so without dt.
  changeDir = {turnMul * y * ts * 1.6f, -turnMul * x * ts};
  heading -= turnMul * dt * x * ts;
  transform().setLocalEulerAngles(eng::Vec3{pitch, heading, 0});
  if (eng::SceneObject* node = rollNode.get())
    node->transform().setLocalEulerAngles(eng::Vec3{0, 0, eng::clamp(roll * rollSpeed * 1.3f / 12.0f, -90.0f, 90.0f)});
}

bool PlaneBody::fallDown(float dt) {
  eng::RaycastHit hit;
  // Looks two frames ahead along the nose, for ground only. Planes outside the player's team get
  // no contactChecks, so this ray is what ends their fall.
  if (eng::Physics::raycast(transform().position(), transform().forward(), 2.0f * speed * dt, groundMask(), &hit)) {
    Bum(nullptr);
    return true;
  }
  const float ts = static_cast<float>(turnSpeed);
  // From level flight at turn speed 10 the nose takes 7 s to drop to 70 degrees.
  if (pitch < 70 || pitch > 90) pitch += dt * ts;
  if (turnSpeed >= 2) roll += 20.0f * dt * ts;
  // Unlike in rotate, the roll goes on the plane itself, which spins as a whole; the bank node
  // keeps its last angle.
  transform().setLocalEulerAngles(eng::Vec3{pitch, heading, roll});
  return false;
}

// ---------------------------------------------------------------- presentation

namespace {

// Sets one local Euler angle of a part (0 x, 1 y, 2 z), keeping the other two.
void setLocalAngle(const eng::Ref<eng::SceneObject>& part, int axis, float degrees) {
  eng::SceneObject* o = part.get();
  if (!o) return;
  eng::Vec3 e = o->transform().localEulerAngles();
  if (axis == 0) e.x = degrees;
  if (axis == 1) e.y = degrees;
  if (axis == 2) e.z = degrees;
  o->transform().setLocalEulerAngles(e);
}

}  // namespace

void PlaneBody::MoveFlaps() {
  const float t = 3.0f * eng::Time::deltaTime();
  const float x = joystick.x;
  const float y = joystick.y;
  for (const auto& rudder : steer) {
    if (!rudder) continue;
    // The rudder reaches its 43 degree stop at about two thirds of full stick, and eases there
    // instead of jumping.
    shAngle = eng::lerp(shAngle, eng::clamp(66.0f * x, -43.0f, 43.0f), t);
    setLocalAngle(rudder, 1, shAngle);
  }
  svAngle = eng::lerp(svAngle, eng::clamp(-65.0f * y, -45.0f, 45.0f), t);
  for (const auto& elevator : steerV) setLocalAngle(elevator, 2, -svAngle);
  // Flaps and ailerons follow the current roll, not the stick, with left and right opposed. The
  // left part moves only when the right one exists.
  const float a = eng::clamp(roll, -30.0f, 30.0f);
  if (flapR) {
    setLocalAngle(flapR, 2, a);
    setLocalAngle(flapL, 2, -a);
  }
  if (steerR) {
    setLocalAngle(steerR, 2, a);
    setLocalAngle(steerL, 2, -a);
  }
}

void PlaneBody::TestBones() {
  const float a = 33.0f * std::sin(2.0f * static_cast<float>(eng::Time::time()));
  for (const auto& rudder : steer) setLocalAngle(rudder, 1, a);
  for (const auto& elevator : steerV) setLocalAngle(elevator, 2, a);
  setLocalAngle(flapL, 2, std::fabs(a));
  setLocalAngle(flapR, 2, std::fabs(a));
  setLocalAngle(steerR, 2, a);
  setLocalAngle(steerL, 2, -a);
  const float dt = eng::Time::deltaTime();
  for (auto& r : rotor)
    if (r) r->transform().rotate(eng::Vec3{0, 0, 600.0f * dt});
}

void PlaneBody::AudioPitch(float mul) {
  eng::AudioSource* source = audios.get();
  if (!source || dead) return;
  const float setting = MUI_data::GetFloat(eSlider::volumeBattle);
  // Muted sound, pause and strong slow motion all stop the engine; a later call starts it again
  // once they are over.
  if (setting > 0.1f && eng::Time::timeScale() > 0.5f) {
    const float ratio = maxSpeed > 0 ? speed / static_cast<float>(maxSpeed) : 1.0f;
    source->pitch = eng::clamp(std::isfinite(ratio) ? ratio : 1.0f, 0.9f, 1.3f);
    source->volume = setting * 0.45f * mul;
    if (!source->isPlaying()) source->play();
  } else if (source->isPlaying()) {
    source->stop();
  }
}

// Waits for the screen fade, then raises the volume over one second. audioIdleStarted is set only
// after that, or update would set the flown plane to full volume during the rise. Planes that are
// not flown get their pitch refreshed every 2 s.
eng::Task PlaneBody::AudioIdle() {
  if (eng::AudioSource* source = audios.get()) source->stop();
  while (Fade::IsFadingIn()) co_await eng::NextFrame{};
  if (!audios || !missionOn) co_return;
  float m = 0;
  while (m < 1.0f) {
    AudioPitch(m);
    co_await eng::NextFrame{};
    m += eng::Time::deltaTime();
  }
  audioIdleStarted = true;
  AudioPitch(1);
  for (;;) {
    co_await eng::Seconds{2};
    AudioPitch(1);
  }
}

void PlaneBody::show(eFX kind, eng::Vec3 at, eng::Vec3 velocity) const {
  if (kind != eFX::none && playEffect) playEffect(kind, at, velocity);
}

void PlaneBody::Smoke() {
  smoking = true;
  if (PlaneSmoke* s = smoke.get()) s->Smoke1();
}

void PlaneBody::Dead() {
  if (dead) return;
  if (explHit != eFX::none && !kamikaze) {
    const eng::Vec3 velocity = transform().forward() * speed;
    // The pool hands back the effect, so it can be turned to the plane's attitude; the callback
    // takes only a place and a velocity and serves when there is no pool.
    if (FX_Manager::instance) {
      if (FX_Effect* fx = FX_Manager::Get(explHit, transform().position(), velocity))
        fx->transform().setRotation(transform().rotation());
    } else {
      show(explHit, transform().position(), velocity);
    }
  }
  if (PlaneSmoke* s = smoke.get()) s->Smoke2();
  // Set before the kamikaze charge goes off, so a call to Dead arising from it returns at once.
  dead = true;
  eng::World* w = object().world();
  if (kamikaze) {
    ExplodeKamikaze(nullptr);
    // The fire smoke stays behind where the plane went off instead of going down with it.
    if (PlaneSmoke* s = smoke.get()) s->Detatch();
    if (w) w->destroy(&object());
    return;
  }
  // When SetupWreck returns false the object stays, and update brings it down through fallDown.
  if (PlaneDestroyed::SetupWreck(*this) && w) w->destroy(&object());
}

// A kamikaze that struck something leaves the explosion to its charge. Otherwise height decides:
// below 5 m the water explosion is shown at height 0, above it the ground one where the plane is.
void PlaneBody::Bum(eng::Collider* collider) {
  if (object().isBeingDestroyed()) return;
  const eng::Vec3 p = transform().position();
  if (kamikaze && collider) {
    ExplodeKamikaze(collider);
  } else if (p.y < 5.0f) {
    show(eFX::waterBigExplosion, eng::Vec3{p.x, 0, p.z}, eng::Vec3{});
  } else {
    show(explGround, p, eng::Vec3{});
  }
  if (PlaneSmoke* s = smoke.get()) s->Detatch();
  if (eng::World* w = object().world()) w->destroy(&object());
}

void PlaneBody::ExplodeKamikaze(eng::Collider* collider) {
  Hull* h = hull.get();
  if (!h) return;
  // No damage reports for the own hull: the plane is spent, not shot down.
  h->HP = 0;
  // The plane's charge goes off on what it struck; the projectile deals the damage and shows
  // the explosion, so a kamikaze strike reads like any other hit.
  if (Missile* m = MissileManager::Get(eMissile::bomb_kamikaze, h)) {
    m->SetupBomb(transform().position(), eng::Quat::identity(), transform().forward() * speed, h->party, &object(),
                 false);
    m->Hit(collider);
  }
}

// Messages are sent by these texts, so a changed name no longer reaches its method. The maxSpeed
// and rollSpeed fields are overwritten at startup from maxSpeed_kmh and turnSpeed.
ENG_REFLECT(PlaneBody) {
  t.field("myName", &PlaneBody::myName);
  t.field("price", &PlaneBody::price);
  t.field("overdrive", &PlaneBody::overdrive);
  t.field("blockFrontDecal", &PlaneBody::blockFrontDecal);
  t.field("blockSideDecal", &PlaneBody::blockSideDecal);
  t.field("pilotType", &PlaneBody::pilotType);
  t.field("cannon", &PlaneBody::cannon);
  t.field("backCannons", &PlaneBody::backCannons);
  t.field("maxSpeed_kmh", &PlaneBody::maxSpeed_kmh);
  t.field("climbing_ms", &PlaneBody::climbing_ms);
  t.field("turnSpeed", &PlaneBody::turnSpeed);
  t.field("rollSpeed", &PlaneBody::rollSpeed);
  t.field("zoom", &PlaneBody::zoom);
  t.field("mainBone", &PlaneBody::mainBone);
  t.field("wheels", &PlaneBody::wheels);
  t.field("flyWare", &PlaneBody::flyWare);
  t.field("rotorFast", &PlaneBody::rotorFast);
  t.field("explHit", &PlaneBody::explHit);
  t.field("explGround", &PlaneBody::explGround);
  t.field("maxSpeed", &PlaneBody::maxSpeed);
  t.field("shadow", &PlaneBody::shadow);
  t.message("SetPlayerPlane", &PlaneBody::SetPlayerPlane);
  t.message("AllUpgrades", &PlaneBody::AllUpgrades);
  t.message("SetKamikaze", &PlaneBody::SetKamikaze);
  t.message("SetHeading", &PlaneBody::SetHeading);
}
