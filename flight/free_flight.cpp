#include "flight/free_flight.hpp"

#include <cmath>

#include <fmt/format.h>

#include "core/player.hpp"
#include "core/player_plane.hpp"
#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/crosshair.hpp"
#include "flight/fx_manager.hpp"
#include "flight/hull.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_camera.hpp"
#include "flight/plane_steering.hpp"
#include "flight/squadron.hpp"

namespace {

// The roll the picture shows: the roll node's bank as an angle in -180 .. 180.
float shownRoll(const PlaneBody& p) {
  const eng::SceneObject* node = p.rollNode.get();
  if (!node) return 0;
  float r = node->transform().localEulerAngles().z;
  if (r > 180) r -= 360;
  return r;
}

// Attitude angles as degrees in -180 .. 180 (pitch) and 0 .. 360 (heading).
float wrap180(float a) {
  if (!std::isfinite(a)) return a;
  a = std::fmod(a, 360.0f);
  if (a > 180) a -= 360;
  if (a < -180) a += 360;
  return a;
}

float wrap360(float a) {
  if (!std::isfinite(a)) return a;
  a = std::fmod(a, 360.0f);
  return a < 0 ? a + 360 : a;
}

}  // namespace

FreeFlight::FreeFlight() = default;
FreeFlight::~FreeFlight() = default;

void FreeFlight::awake() {
  PlaneBody::missionOn = true;
  FX_Manager::Init();
  careerFinishedMissions_ = Player::finishedMissions;
  countSet_ = true;
  if (finishedMissions < 0) {
    eng::log::warn("FreeFlight: finishedMissions {} is below 0; 0 is used", finishedMissions);
    finishedMissions = 0;
  }
  Player::finishedMissions = finishedMissions;
}

void FreeFlight::onDestroy() {
  if (countSet_) Player::finishedMissions = careerFinishedMissions_;
  countSet_ = false;
}

void FreeFlight::start() {
  if (!planes.empty()) startTask(flight(), "FreeFlight");
  startTask(battle(), "FreeFlightBattle");
}

std::string FreeFlight::OverLine(double t) const {
  // Per side: whether it has a listed squadron at all, and what its squadrons still count.
  bool listed[2] = {false, false};
  int left[2] = {0, 0};
  for (const eng::Ref<Squadron>& ref : squadrons) {
    const Squadron* s = ref.get();
    if (!s || (s->party != eParty::friend_ && s->party != eParty::enemy)) continue;
    const int side = s->party == eParty::friend_ ? 0 : 1;
    listed[side] = true;
    left[side] = eng::saturatingAdd(left[side], s->GetCount());
  }
  const bool friendsGone = listed[0] && left[0] == 0;
  const bool enemiesGone = listed[1] && left[1] == 0;
  if (!friendsGone && !enemiesGone) return {};
  if (friendsGone && enemiesGone) return fmt::format("FreeFlight over t={:.1f} winner=none left=0", t);
  return fmt::format("FreeFlight over t={:.1f} winner={} left={}", t, enemiesGone ? "friend" : "enemy",
                     enemiesGone ? left[0] : left[1]);
}

std::string FreeFlight::StatusLine(double t) {
  const PlaneBody* p = PlaneSteering::GetPlane();
  if (!p) return {};
  const eng::Vec3 pos = p->transform().position();
  return fmt::format(
      "FreeFlight t={:.1f} pos={:.1f} {:.1f} {:.1f} pitch={:.1f} heading={:.1f} roll={:.1f} speed={:.1f} "
      "steering={}",
      t, pos.x, pos.y, pos.z, wrap180(p->pitch), wrap360(p->heading), shownRoll(*p), p->speed,
      PlaneSteering::steeringEnabled ? 1 : 0);
}

eng::Task FreeFlight::flight() {
  eng::Resources& res = eng::Resources::current();
  for (const Plane& entry : planes) {
    if (!res.exists<eng::Template>(entry.path)) {
      eng::log::error("FreeFlight: no plane template {}", entry.path);
      continue;
    }
    const auto tpl = res.load<eng::Template>(entry.path);
    if (!tpl) continue;
    const eng::Vec3 at = entry.position;
    eng::SceneObject* o = eng::World::current().instantiate(*tpl, &at);
    if (!o) continue;
    const std::string id = entry.path.substr(entry.path.find_last_of('/') + 1);
    records_.push_back(std::make_unique<PlayerPlane>(id));
    records_.back()->loadoutID = entry.loadout;
    eng::sendMessage(*o, "SetPlayerPlane", std::any(records_.back().get()));
    eng::sendMessage(*o, "SetParty", static_cast<int>(eParty::friend_));
    eng::sendMessage(*o, "SetPlayerTeam");
    eng::sendMessage(*o, "SetHeading", entry.heading);
    PlaneSteering::AddPlane(o->getComponent<PlaneBody>());
  }

  co_await eng::NextFrame{};
  if (PlaneSteering* s = PlaneSteering::instance.get()) s->NextPlane(false);

  // One line in the first frame of every second of game time (a fixed step lands on the second
  // itself up to rounding, hence the small allowance).
  int next = 1;
  for (;;) {
    co_await eng::Until{[&next] { return eng::Time::time() >= static_cast<double>(next) - 1e-6; }};
    const double t = eng::Time::time();
    ++next;
    const PlaneBody* p = PlaneSteering::GetPlane();
    if (!p || p->dead) {
      eng::log::info("FreeFlight lost t={:.1f}", t);
      co_return;
    }
    eng::log::info("{}", StatusLine(t));
  }
}

eng::Task FreeFlight::battle() {
  if (squadrons.empty()) co_return;
  // The player's planes appear in the frame of the start and are taken a frame later; the
  // squadrons start in the frame after that.
  co_await eng::TaskFrame{2};
  for (const eng::Ref<Squadron>& ref : squadrons)
    if (Squadron* s = ref.get()) s->StartSquadron();
  for (;;) {
    co_await eng::NextFrame{};
    followSquadronPlane();
    const std::string over = OverLine(eng::Time::time());
    if (over.empty()) continue;
    eng::log::info("{}", over);
    if (eng::Engine* engine = eng::Engine::current()) engine->requestQuit();
    co_return;
  }
}

void FreeFlight::followSquadronPlane() {
  if (!planes.empty() || !PlaneCamera::instance) return;
  // The first living plane of the listed friendly squadrons, else of any, in list and slot order.
  // The roll node appears in the plane's first frame; the camera follows that.
  PlaneBody* pick = nullptr;
  bool pickFriend = false;
  for (const bool friends : {true, false}) {
    for (const eng::Ref<Squadron>& ref : squadrons) {
      const Squadron* s = ref.get();
      if (!s || (s->party == eParty::friend_) != friends) continue;
      for (const eng::Ref<eng::SceneObject>& unit : s->planes) {
        const eng::SceneObject* o = unit.get();
        PlaneBody* p = o ? o->getComponent<PlaneBody>() : nullptr;
        if (!p || !p->IsAlive() || !p->rollNode) continue;
        pick = p;
        pickFriend = friends;
        break;
      }
      if (pick) break;
    }
    if (pick) break;
  }
  // A followed plane stays followed while it flies, unless it is an enemy and a friend appeared.
  if (const PlaneBody* f = followed_.get(); f && f->IsAlive() && f->rollNode && (followedFriend_ || !pickFriend))
    return;
  followed_ = pick;
  followedFriend_ = pickFriend;
  if (!pick) return;
  // The camera looks at the sight, so the sight rides with the watched plane (out of view).
  Crosshair::Setup(pick, eCrosshairType::forward);
  Crosshair::Hide();
  PlaneCamera::SetTarget(&pick->rollNode->transform(), pick->zoom);
}

ENG_REFLECT(FreeFlight) {
  t.field("planes", &FreeFlight::planes);
  t.field("squadrons", &FreeFlight::squadrons);
  t.field("finishedMissions", &FreeFlight::finishedMissions);
}
