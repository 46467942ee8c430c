/*
 * Hangs an icon on each radar target and points one arrow at the nearest reported target outside
 * the central view. Radar::Add copies the template onto the target and configures it by messages
 * before it starts. Each frame RadarArrows clears its shared statics in the ordinary pass, the
 * icons place themselves and report in the late pass, and the arrow then reads the result. That
 * order must hold, or the arrow would work from an incomplete set of reports.
 */
#include "flight/radar.hpp"

#include <algorithm>
#include <cmath>

#include "core/mui_data.hpp"
#include "core/testing_helper.hpp"
#include "engine/core/log.hpp"
#include "engine/math/quat.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_camera.hpp"
#include "flight/plane_steering.hpp"

namespace {

// The material parameter the atlas column is selected on.
constexpr const char* kAtlas = "_MainTex";

// Planes and balloons are not bombed: in the bomb sight they do not drive the arrow.
bool reportsToArrow(const Hull& h) { return !(PlaneSteering::IsBombMode() && h.IsPlane()); }

// Drops the height so that the bomb sight compares directions on the ground only.
eng::Vec3 flat(eng::Vec3 v) { return {v.x, 0, v.z}; }

// While any icon lives they all draw this one quad.
std::weak_ptr<eng::Mesh>& sharedQuadSlot() {
  static std::weak_ptr<eng::Mesh> slot;
  return slot;
}

}  // namespace

// ---- Radar ----

int Radar::ColorIndex(eParty party, bool isObjective, bool playersPlane) {
  // Tested first, so a player's plane keeps its own colour even when it is an objective.
  if (playersPlane) return kPlayerColor;
  int p = static_cast<int>(party);
  if (p < 0 || p >= kObjectiveOffset) p = static_cast<int>(eParty::enemy);
  // The party is within 0 to 3 here, so the sum stays within the eight entries: an enemy reads 2,
  // an enemy objective 6.
  return p + (isObjective ? kObjectiveOffset : 0);
}

// radarOff is read at the moment of the call; switching it later does not remove icons that
// already exist.
void Radar::Add(eng::Transform* t, eParty party, eRadarType type, bool isObjective) {
  if (!t || party == eParty::none || type == eRadarType::none || radarOff) return;
  eng::World* world = t->object().world();
  if (!world || !world->resources()) return;
  eng::Resources& res = *world->resources();
  if (!res.exists<eng::Template>(kTemplate)) {
    // Logged once, since every further target would run into the same missing template.
    if (eng::log::firstTime("Radar.template"))
      eng::log::error("Radar: the template {} is missing; targets have no icons", kTemplate);
    return;
  }
  const auto tpl = res.load<eng::Template>(kTemplate);
  if (!tpl) return;
  const eng::Vec3 at = t->position();
  const eng::Quat rot = eng::Quat::identity();
  eng::SceneObject* icon = world->instantiate(*tpl, &at, &rot, t);
  if (!icon) return;
  const bool players = PlaneSteering::IsPlayer(Hull::Get(t));
  const eng::Color col = c.at(static_cast<std::size_t>(ColorIndex(party, isObjective, players)));
  eng::sendMessage(*icon, "SetColor", col);
  // The icon finds its hull while handling this message. Without it the first lateUpdate would see
  // no hull and remove the icon.
  eng::sendMessage(*icon, "SetType", static_cast<int>(type));
  eng::sendMessage(*icon, "SetObjective", isObjective);
}

void Radar::resetStatics() {
  radarOff = false;
  RadarArrows::resetStatics();
}

void Radar::start() { radarOff = !on; }

// ---- RadarSymbol ----

std::shared_ptr<eng::Mesh> RadarSymbol::SharedQuad() {
  // The slot holds only a weak reference: the mesh lives as long as an icon holds it and is built
  // again by the first icon after that.
  std::weak_ptr<eng::Mesh>& slot = sharedQuadSlot();
  if (auto m = slot.lock()) return m;
  auto m = std::make_shared<eng::Mesh>("RadarSymbol quad");
  m->setVertices({{-0.5f, 0, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}, {0.5f, 0, 0}});
  m->setUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  m->setIndices({0, 1, 2, 0, 2, 3});
  m->recalculateNormals();
  m->recalculateBounds();
  slot = m;
  return m;
}

void RadarSymbol::awake() {
  // Radar::Add talks to the icon right after creating it, before it starts.
  if (!r) r = object().getComponentInChildren<eng::Renderer>(true);
}

void RadarSymbol::start() {
  quad_ = SharedQuad();
  // An icon without a target has nothing to mark, so it removes itself before taking up any other
  // state.
  const eng::Transform* parent = transform().parent();
  if (!parent) {
    remove();
    return;
  }
  // Stays empty for a target that is not a plane; lateUpdate uses this to choose the far symbol
  // and to skip the aim help.
  plane = eng::Ref<PlaneBody>(parent->object().getComponent<PlaneBody>());
  if (auto* filter = object().getComponent<eng::MeshFilter>())
    filter->mesh = quad_;
  else
    eng::log::error("MeshFilter not found!");
}

void RadarSymbol::SetColor(eng::Color col) {
  color = eng::Color{col.r, col.g, col.b, 0};
  writeColor();
}

void RadarSymbol::SetType(eRadarType t) {
  // Type values start at 1 for column 0: a value of 3 selects column 2, and 0 is held at column 0
  // instead of going to -1.
  symbolType = std::max(0, static_cast<int>(t) - 1);
  setColumn(symbolType);
  hull = eng::Ref<Hull>(Hull::Get(&transform()));
}

void RadarSymbol::writeColor() {
  eng::Renderer* rend = r.get();
  if (!rend) return;
  // Skips the material when nothing changed. written_ starts at -1 in every channel, which no tint
  // in the table has, so the first colour gets through.
  if (color.r == written_.r && color.g == written_.g && color.b == written_.b && color.a == written_.a) return;
  if (auto m = rend->material()) m->setColor("_Color", color);
  written_ = color;
}

void RadarSymbol::setColumn(int column) {
  eng::Renderer* rend = r.get();
  if (!rend || column == column_) return;
  // Each column is a quarter of the atlas wide, so column 2 starts at offset 0.5.
  if (auto m = rend->material()) m->setTextureOffset(kAtlas, {static_cast<float>(column) * kColumnWidth, 0});
  column_ = column;
}

// Switches the renderer and not the object, because a deactivated object would get no more
// lateUpdate calls and could not show itself again.
void RadarSymbol::showRenderer(bool on) {
  if (eng::Renderer* rend = r.get(); rend && rend->enabled() != on) rend->setEnabled(on);
}

void RadarSymbol::remove() {
  if (eng::World* w = object().world()) w->destroy(&object());
}

void RadarSymbol::lateUpdate() {
  eng::Transform& self = transform();
  const eng::Transform* parent = self.parent();
  // The icon goes with its target: when it loses its parent, and when the target is down or its
  // hull is gone (a dead target neither shows nor drives the arrow while its wreck falls).
  const Hull* h = hull.get();
  if (!parent || !h || !h->IsAlive()) {
    remove();
    return;
  }
  const eng::Transform* view = PlaneCamera::t();
  if (!view) return;

  const bool friendly = h->party == eParty::friend_;
  // Returns before any report, so icons hidden for testing do not move the arrow either. A friend
  // that is an objective stays visible whatever the player's setting.
  if (TestingHelper::AreObjectsIconsHidden() ||
      (friendly && !h->isObjective && !MUI_data::Get(eCheck::friendsOnRadar))) {
    showRenderer(false);
    return;
  }
  showRenderer(true);

  const eng::Vec3 camPos = view->position();
  const eng::Vec3 camForward = view->forward();
  const eng::Vec3 d = self.position() - camPos;
  // Behind the camera nothing is drawn in view, so turning and scaling are skipped; an enemy still
  // offers itself to the arrow.
  if (eng::Vec3::dot(d, camForward) < 0) {
    if (!friendly && reportsToArrow(*h)) RadarArrows::AddNearest(this);
    // Back in view and near, the counter runs 2, 1, 0, so the health fill is written again in the
    // second such frame.
    close = 2;
    return;
  }

  self.setRotation(view->rotation());
  const float dist = d.length();
  if (!friendly) {
    // On top of the camera the icon has no direction: it counts as straight ahead.
    const float cone = dist > 1e-4f ? eng::Vec3::dot(d / dist, camForward) : 1.0f;
    // A cosine of 0.85 is about 32 degrees off the view axis. The arrow report comes before the
    // distance limits below, so an enemy too far away for an icon can still drive the arrow.
    if (cone < kCentralCone) {
      if (reportsToArrow(*h)) RadarArrows::AddNearest(this);
    } else {
      RadarArrows::Hide();
    }
  }

  if (dist < limit.x || dist > limit.y) {
    showRenderer(false);
    return;
  }

  // One apparent size at every distance, whatever the target's own scale.
  float s = iconScale * (dist * PlaneCamera::currentFOV / 60.0f);
  // The icon inherits its parent's scale, so that is divided out. At 600 m and a 60 degree view
  // the size is 0.07 * 600 = 42; under a parent scaled by 2 it becomes 21. A scale near zero is
  // left out of the division.
  const float parentScale = parent->localScale().x;
  if (std::fabs(parentScale) > 1e-6f) s /= parentScale;
  // A balloon at 1200 m gets the round symbol at 0.6 of its size; a plane keeps its own symbol at
  // every distance. The far flag limits the column change to the moment the limit is crossed.
  if (dist > kFarDistance && !plane) {
    s *= kFarScale;
    if (!far) {
      far = true;
      setColumn(kFarColumn);
    }
  } else if (far) {
    far = false;
    setColumn(symbolType);
  }
  s *= MUI_data::scale;
  self.setLocalScale({s, s, s});

  // At 500 m a plane 20 degrees off the axis (cosine 0.94) is slowed, one at 30 degrees (0.87) is
  // not. The division relies on the distance limits above having ruled out a zero distance.
  if (PlaneBody* p = plane.get(); p && dist < kSlowTurnDistance && eng::Vec3::dot(d / dist, camForward) > kSlowTurnCone)
    p->SlowTurn(kSlowTurn);

  // The health fill: refreshed every third frame while near, cleared once when far.
  if (close >= 1) {
    --close;
    if (dist > kHealthDistance && close >= 1) {
      color.a = 0;
      close = 0;
      writeColor();
    }
  }
  if (dist < kHealthDistance && close <= 0) {
    // Damage 0.25 gives alpha 0.75. The floor of 0.1 keeps a trace of fill on a target that is
    // almost destroyed but still alive.
    color.a = std::clamp(1.0f - h->GetDamage(), kMinHealthAlpha, 1.0f);
    close = kHealthFrames;
    writeColor();
  }
}

// ---- RadarArrows ----

void RadarArrows::resetStatics() {
  nearest = nullptr;
  direction = 0;
  show = true;
}

void RadarArrows::AddNearest(RadarSymbol* n) {
  if (!n || PlaneSteering::aimTarget) return;
  // A reference to an icon that is gone reads as null, and the newcomer then takes the place
  // without a comparison.
  if (const RadarSymbol* cur = nearest.get()) {
    if (const eng::Transform* view = PlaneCamera::t()) {
      const eng::Vec3 cam = view->position();
      // Squared lengths order the same way and save the roots: a current target at 300 m (90000)
      // keeps its place against one at 400 m (160000).
      const float curDist = (cur->transform().position() - cam).sqrLength();
      const float newDist = (n->transform().position() - cam).sqrLength();
      if (curDist < newDist) return;
    }
  }
  nearest = eng::Ref<RadarSymbol>(n);
}

void RadarArrows::Hide() { show = false; }

std::optional<float> RadarArrows::Roll(const eng::Transform& view, eng::Vec3 target, bool bombSight) {
  const eng::Vec3 cam = view.position();
  if (bombSight) {
    const eng::Vec3 toCam = flat(cam - target);
    const eng::Vec3 fwd = flat(view.forward());
    if (toCam.length() < 1e-4f || fwd.length() < 1e-4f) return std::nullopt;
    const eng::Vec3 h = toCam.normalized();
    // The vector runs from target to camera, so a target dead ahead gives a cosine of -1 and a
    // roll of 90. One 60 degrees to the right gives -0.5 and 135, which the next line mirrors to
    // 45.
    const float l = 90.0f * eng::Vec3::dot(fwd.normalized(), h) + 180.0f;
    return eng::Vec3::dot(h, view.right()) < 0 ? 180.0f - l : l;
  }
  const eng::Vec3 fromTarget = cam - target;
  direction = eng::Vec3::dot(fromTarget, view.right()) < 0 ? -1 : 1;
  const float distance = fromTarget.length();
  // The sine of the target's elevation. A target 30 degrees up gives 0.5: roll 45 on the right,
  // 135 on the left. At zero distance it counts as level.
  const float e = distance > 1e-4f ? (target.y - cam.y) / distance : 0.0f;
  return direction == -1 ? 90.0f * e : 180.0f - 90.0f * e;
}

void RadarArrows::setArrowActive(bool on) const {
  if (eng::SceneObject* a = arrow.get(); a && a->ownActive() != on) a->setActive(on);
}

// Hides the arrow as well, so each early return in lateUpdate leaves it hidden for the frame.
void RadarArrows::update() {
  direction = 0;
  nearest = nullptr;
  show = true;
  setArrowActive(false);
}

void RadarArrows::lateUpdate() {
  const RadarSymbol* n = nearest.get();
  const eng::Transform* view = PlaneCamera::t();
  eng::SceneObject* a = arrow.get();
  // Any one of these keeps the arrow off: no report, no camera, an enemy in the central cone, no
  // arrow object, or dive mode.
  if (!n || !view || !show || !a || PlaneSteering::IsDiveMode()) return;
  const std::optional<float> roll = Roll(*view, n->transform().position(), PlaneSteering::IsBombMode());
  if (!roll) return;
  // The pitch and yaw the arrow was placed with stay; read back from the turned arrow they could
  // come out as another triple of the same rotation, which the new roll would then mirror.
  if (!baseAngles_) baseAngles_ = a->transform().localEulerAngles();
  a->transform().setLocalEulerAngles({baseAngles_->x, baseAngles_->y, *roll});
  setArrowActive(true);
}

ENG_REFLECT(Radar) { t.field("on", &Radar::on); }

// Radar::Add sends these three messages by name, so the strings here and there must agree.
ENG_REFLECT(RadarSymbol) {
  t.field("limit", &RadarSymbol::limit);
  t.field("iconScale", &RadarSymbol::iconScale);
  t.field("r", &RadarSymbol::r);
  t.message("SetColor", &RadarSymbol::SetColor);
  t.message("SetType", &RadarSymbol::SetType);
  t.message("SetObjective", &RadarSymbol::SetObjective);
}

ENG_REFLECT(RadarArrows) { t.field("arrow", &RadarArrows::arrow); }
