#include "flight/free_flight.hpp"

#include <cmath>

#include <fmt/format.h>

#include "core/player_plane.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/fx_manager.hpp"
#include "flight/hull.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_steering.hpp"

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
}

void FreeFlight::start() { startTask(flight(), "FreeFlight"); }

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

ENG_REFLECT(FreeFlight) { t.field("planes", &FreeFlight::planes); }
