/*
 * Drives the one world-space sight that the player aims with. The static entry points act through
 * `instance`, which `awake` sets and `onDestroy` clears, and they do nothing useful until a sight
 * exists. `Setup` creates the sight on demand, stores the mode and the plane, and hands over to
 * `place` for the starting pose, material and parent. From then on `update` moves it each frame in
 * the bomb, dive and rear modes, while in forward mode the parenting alone carries it. The bomb
 * and dive marks need the chase camera's viewpoint and keep their last pose relative to the plane
 * without it.
 */
#include "flight/crosshair.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/hull.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_camera.hpp"
#include "flight/plane_steering.hpp"

namespace {

// Puts the sight `distance` metres from the viewpoint toward `point`, turned like the viewpoint.
void drawFromViewpoint(eng::Transform& sight, const eng::Transform& view, eng::Vec3 point, float distance) {
  const eng::Vec3 d = point - view.position();
  const float len = d.length();
  // Written as a negated test so that a length that is not a number is refused along with zero;
  // the sight then keeps its former pose instead of being divided into an invalid one.
  if (!(len > 0)) return;
  sight.setPositionAndRotation(view.position() + d * (distance / len), view.rotation());
}

}  // namespace

eng::Transform* Crosshair::t() {
  Crosshair* c = instance.get();
  return c ? &c->transform() : nullptr;
}

void Crosshair::resetStatics() { instance = nullptr; }

bool Crosshair::IsBomb() { return instance && instance->crosshairType == eCrosshairType::bomb; }
bool Crosshair::IsBack() { return instance && instance->crosshairType == eCrosshairType::back; }
bool Crosshair::IsDive() { return instance && instance->crosshairType == eCrosshairType::dive; }

eng::Renderer* Crosshair::renderer() const { return object().getComponentInChildren<eng::Renderer>(true); }

void Crosshair::Setup(PlaneBody* p, eCrosshairType cType) {
  if (!instance && eng::World::hasCurrent()) {
    eng::Resources& res = eng::Resources::current();
    if (!res.exists<eng::Template>(kTemplate)) {
      if (eng::log::firstTime("Crosshair.template"))
        eng::log::error("Crosshair: the template {} is missing; the flight has no sight", kTemplate);
      return;
    }
    if (auto tpl = res.load<eng::Template>(kTemplate)) (void)eng::World::current().instantiate(*tpl);
  }
  // Read again because a sight just instantiated registers itself in `awake`. It is still empty
  // when there is no world or the template did not load, and then the call has no effect.
  Crosshair* c = instance.get();
  if (!c) return;
  if (eng::Renderer* r = c->renderer()) r->setEnabled(true);
  c->crosshairType = cType;
  c->myPlane = p;
  // Without a plane the mode is still stored, but the sight is not moved, and `update` leaves it
  // alone as well.
  if (p) c->place(*p);
}

// Turns off drawing and nothing else: mode, plane and per-frame placement go on, and the next
// `Setup` makes the sight visible again.
void Crosshair::Hide() {
  if (Crosshair* c = instance.get())
    if (eng::Renderer* r = c->renderer()) r->setEnabled(false);
}

void Crosshair::place(PlaneBody& p) {
  eng::Transform& pt = p.transform();
  const eng::Vec3 at = pt.position();
  const eng::Vec3 f = pt.forward();
  eng::Vec3 pos = at + f * 200.0f;
  // Index into `mat`. The forward and rear modes share 1; a list too short for the index, or an
  // empty entry, leaves the current material in place.
  std::size_t m = 1;
  switch (crosshairType) {
    case eCrosshairType::back: pos = at - f * 200.0f; break;
    case eCrosshairType::bomb:
      pos = at + f * 40.0f - eng::Vec3::up() * 40.0f;
      m = 0;
      break;
    case eCrosshairType::dive:
      pos = at + f * 60.0f;
      m = 2;
      break;
    case eCrosshairType::forward: break;
  }
  eng::Transform& st = transform();
  st.setParent(nullptr, true);
  st.setPosition(pos);
  st.lookAt(at);
  if (m < mat.size() && mat[m])
    if (eng::Renderer* r = renderer()) r->setSharedMaterial(mat[m]);
  // A child of the plane: in forward flight it rides along without being placed again.
  st.setParent(&pt, true);
}

void Crosshair::awake() {
  // Must come before `Setup`, which would otherwise find no instance and instantiate another sight
  // from here.
  instance = this;
  // A sight placed in a scene for a plane starts in forward mode for it.
  if (PlaneBody* p = myPlane.get()) Setup(p, eCrosshairType::forward);
}

void Crosshair::onDestroy() {
  // A newer sight may have taken over `instance` in its own `awake`; the old one must not clear
  // that.
  if (instance.get() == this) instance = nullptr;
}

void Crosshair::update() {
  PlaneBody* p = myPlane.get();
  if (!p) return;
  switch (crosshairType) {
    case eCrosshairType::forward: break;
    case eCrosshairType::bomb: updateBomb(*p); break;
    case eCrosshairType::dive: updateDive(*p); break;
    case eCrosshairType::back: updateBack(*p, eng::Time::deltaTime()); break;
  }
}

void Crosshair::updateBomb(PlaneBody& p) {
  const eng::Transform* view = PlaneCamera::t();
  if (!view) return;
  // Where a bomb released now would land: its fall time from the height, flown at the plane's
  // speed, less a share of the height for the bomb's drag.
  const float h = std::max(0.0f, p.GetH());
  // For example, h = 50 and speed = 100 give 100 * sqrt(1) - 50 * 1.1 = 45 m of forward reach.
  const float s = p.speed * std::sqrt(4.0f * h / 200.0f) - h * hMul;
  const eng::Vec3 at = p.transform().position();
  const eng::Vec3 f = p.transform().forward();
  // `s` scales only the horizontal parts of the nose direction, so a nose pitched 60 degrees up or
  // down halves the ground distance.
  const eng::Vec3 impact{at.x + s * f.x, at.y - h, at.z + s * f.z};
  eng::Transform& st = transform();
  drawFromViewpoint(st, *view, impact, 30.0f);
  st.setPosition(st.position() - st.up() * 1.2f);
}

void Crosshair::updateDive(PlaneBody& p) {
  const eng::Transform* view = PlaneCamera::t();
  if (!view) return;
  eng::RaycastHit hit;
  // When the ray meets no ground within 2000 m, the sight is not placed anew and just rides along
  // with the plane.
  if (eng::Physics::raycast(p.transform().position(), p.transform().forward(), 2000.0f, AIPilot::groundLayerMask, &hit))
    drawFromViewpoint(transform(), *view, hit.point, 60.0f);
}

void Crosshair::updateBack(PlaneBody& p, float dt) {
  eng::Transform& st = transform();
  const eng::Transform& pt = p.transform();
  if (const Hull* target = PlaneSteering::aimTarget.get()) {
    // The sight's own transform serves as a scratch pad here: it is aimed from above the nose at
    // the target to get a point 260 m along that line. The real pose is set afterwards, so this
    // block has to stay first.
    st.setPosition(pt.position() + pt.forward() * 40.0f + pt.up() * 10.0f);
    st.lookAt(target->transform().position());
    aimTargetPos = st.position() + st.forward() * 260.0f;
    aimTargetMul += 2.0f * dt;
  } else {
    // `aimTargetPos` keeps its last value after the target is lost, so the mark glides back to the
    // stick position instead of jumping. At 2 per second the full blend takes half a second either
    // way.
    aimTargetMul -= 2.0f * dt;
  }
  aimTargetMul = eng::clamp01(aimTargetMul);

  // The rear-gun stick swings the mark around behind the plane.
  const eng::Vec2 stick = PlaneSteering::GetBackCannonJoystick();
  st.setPositionAndRotation(pt.position(), pt.rotation());
  // Full stick deflection swings the mark 70 degrees. The pitch is applied first, so the yaw that
  // follows turns about the already tilted axis; swapping the two lines changes where diagonal
  // input points.
  st.rotate(eng::Vec3::right(), -70.0f * stick.y, eng::Space::Self);
  st.rotate(eng::Vec3::up(), -70.0f * stick.x, eng::Space::Self);
  st.setPosition(st.position() - st.forward() * 200.0f);

  st.setPosition(eng::Vec3::lerp(st.position(), aimTargetPos, aimTargetMul));
  if (const eng::Transform* view = PlaneCamera::t()) st.lookAt(view->position());
}

ENG_REFLECT(Crosshair) {
  t.field("mat", &Crosshair::mat);
  t.field("myPlane", &Crosshair::myPlane);
  t.field("hMul", &Crosshair::hMul);
}
