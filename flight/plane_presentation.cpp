/*
 * Puts plane-related visuals on screen by reading flight, camera and hangar state and writing to
 * transforms, renderers, a mesh, shader globals and text. The flight shadow, speed lines and speed
 * readout ask PlaneSteering for the flown plane on every frame, while the hangar shadow watches
 * PlayerPlanes::currentPlane and reacts only when it changes. Shadows and speed lines look up
 * their renderer once in start(); the text readouts keep looking in update() until they have one.
 */
#include "flight/plane_presentation.hpp"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "core/player_plane.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/math/random.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/transform.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_camera.hpp"
#include "flight/plane_steering.hpp"
#include "screens/player_planes.hpp"

ENG_REFLECT(PlaneShadow) {
  t.field("scaleX", &PlaneShadow::scaleX);
  t.field("r", &PlaneShadow::r);
}

ENG_REFLECT(PlaneShadowHangar) {
  t.field("height", &PlaneShadowHangar::height);
  t.field("r", &PlaneShadowHangar::r);
}

ENG_REFLECT(PlaneStand) {
  t.field("y", &PlaneStand::y);
  t.field("angle", &PlaneStand::angle);
  t.message("RestorePositionOnMission", &PlaneStand::RestorePositionOnMission);
}

ENG_REFLECT(Speed) {
  t.field("dropsCount", &Speed::dropsCount);
  t.field("r", &Speed::r);
}

ENG_REFLECT(SpeedMeter) { t.field("text", &SpeedMeter::text); }
ENG_REFLECT(DisplayAcceleration) { t.field("text", &DisplayAcceleration::text); }
ENG_REFLECT(PlanePilot) { t.field("gunner", &PlanePilot::gunner); }

namespace {

// The renderer of a component's object when the content did not name one.
void findRenderer(eng::Component& c, eng::Ref<eng::Renderer>& r) {
  if (!r) r = eng::Ref<eng::Renderer>(c.getComponent<eng::Renderer>());
}

// Puts a plane's top-view picture on a shadow renderer's own material.
void putPicture(eng::Renderer* renderer, const PlaneBody& plane) {
  // A plane without a picture leaves the previous texture on the material.
  if (!renderer || !plane.shadow) return;
  if (const std::shared_ptr<eng::Material> m = renderer->material()) m->setMainTexture(plane.shadow);
}

// Only x is replaced, so the turn about y and z set in the scene survives.
void setLocalXAngle(eng::Transform& t, float degrees) {
  eng::Vec3 e = t.localEulerAngles();
  e.x = degrees;
  t.setLocalEulerAngles(e);
}

void setHeight(eng::Transform& t, float h) {
  eng::Vec3 p = t.position();
  p.y = h;
  t.setPosition(p);
}

}  // namespace

// ---------------------------------------------------------------- flight shadow

void PlaneShadow::start() {
  findRenderer(*this, r);
  setLocalXAngle(transform(), 90);
  // Taken before lateUpdate() first narrows the object. Every later width is computed from this
  // value and not from the current scale, otherwise the narrowing would compound from frame to
  // frame. It also replaces any scaleX given by the content.
  scaleX = transform().localScale().x;
}

void PlaneShadow::show(bool on) {
  if (eng::Renderer* renderer = r.get(); renderer && renderer->enabled() != on) renderer->setEnabled(on);
}

void PlaneShadow::lateUpdate() {
  PlaneBody* plane = PlaneSteering::GetPlane();
  if (!plane) {
    show(false);
    return;
  }
  const eng::Transform& pt = plane->transform();
  const eng::Vec3 from = pt.position() + pt.forward() * kAhead;
  eng::RaycastHit hit;
  // The mask limits the probe to the Ground layer, so the plane itself or other objects below
  // cannot catch the shadow.
  if (!eng::Physics::raycast(from, eng::Vec3{0, -1, 0}, kReach, eng::LayerMask::of(eng::nameToLayer("Ground")), &hit)) {
    show(false);
    return;
  }
  // The texture is swapped only when the flown plane changes, not on every frame.
  if (lastPlane.get() != plane) {
    lastPlane = eng::Ref<PlaneBody>(plane);
    putPicture(r.get(), *plane);
  }
  // Facing along the ground's normal; the picture's own turn is the plane's heading, its nose
  // pointing away from the picture's y axis, hence the half turn.
  const eng::Quat facing = eng::Quat::fromToRotation(eng::Vec3{0, 1, 0}, hit.normal) * eng::Quat::euler(90, 0, 0);
  transform().setPosition(hit.point + eng::Vec3{0, kLift, 0});
  transform().setRotation(facing);
  show(true);
  // Must follow setRotation(), which would otherwise overwrite the heading. Only y is replaced, so
  // the other angles still come from the ground's tilt; a heading of 30 gives 210.
  eng::Vec3 e = transform().localEulerAngles();
  e.y = plane->heading + 180.0f;
  transform().setLocalEulerAngles(e);
  // The bank shows on the roll node (the plane's own object never banks); folded into 0..180,
  // so a plane on its side casts a line and one upside down a mirrored picture.
  const eng::SceneObject* node = plane->rollNode.get();
  // Worked through: a roll of 330 folds to 30 and gives 2/3 of the width, 90 gives zero, and 180
  // gives -1, the full width mirrored. Without the fold, 330 would give a factor of about -2.67.
  float b = node ? node->transform().localEulerAngles().z : pt.localEulerAngles().z;
  b = std::fmod(b, 360.0f);
  if (b < 0) b += 360.0f;
  if (b > 180.0f) b = 360.0f - b;
  eng::Vec3 s = transform().localScale();
  s.x = scaleX * (1.0f - b / 90.0f);
  transform().setLocalScale(s);
}

// ---------------------------------------------------------------- hangar shadow

void PlaneShadowHangar::start() { findRenderer(*this, r); }

void PlaneShadowHangar::update() {
  eng::SceneObject* shown = PlayerPlanes::currentPlane.get();
  if (shown == plane.get()) return;
  plane = eng::Ref<eng::SceneObject>(shown);
  // A follow task still waiting for the previous plane is stopped first, so quick browsing cannot
  // let it place the shadow late.
  stopTask("follow");
  startTask(follow(plane), "follow");
}

eng::Task PlaneShadowHangar::follow(eng::Ref<eng::SceneObject> shown) {
  // The hangar places and poses a new plane in its first frames; the shadow waits for that.
  co_await eng::Frames{2};
  // The reference is resolved only after the wait, because the plane may have been removed during
  // those two frames. Each early exit from here on leaves the renderer's enabled state as it was.
  eng::SceneObject* o = shown.get();
  if (!o) co_return;
  const PlaneBody* body = o->getComponent<PlaneBody>();
  if (!body) co_return;
  putPicture(r.get(), *body);
  const eng::SceneObject* bone = body->mainBone.get();
  const eng::Transform* parent = bone ? bone->transform().parent() : nullptr;
  if (!parent) co_return;
  const eng::Vec3 p = parent->position();
  // Only x and z follow the bone's parent; the height stays at the floor however high the plane
  // stands.
  transform().setPosition(eng::Vec3{p.x, height, p.z});
  if (eng::Renderer* renderer = r.get()) renderer->setEnabled(true);
}

// ---------------------------------------------------------------- display stand

void PlaneStand::start() {
  // The raise below is relative to the current height, so it must not be added to a mission pose.
  // The Restore methods set absolute heights instead and can be repeated without drifting.
  if (PlaneBody::missionOn) return;
  setHeight(transform(), transform().position().y + y);
  setLocalXAngle(transform(), angle);
}

void PlaneStand::RestorePositionOnMission() {
  setHeight(transform(), y + 20.3f);
  setLocalXAngle(transform(), angle);
}

void PlaneStand::RestorePosition() {
  setHeight(transform(), y + 21.0f);
  setLocalXAngle(transform(), angle);
}

void PlaneStand::UpdateData() {
  // The inverse of RestorePosition(): a stand at height 22.84 reads back as y = 1.84.
  y = transform().position().y - 21.0f;
  angle = transform().localEulerAngles().x;
}

// ---------------------------------------------------------------- speed lines

void Speed::start() {
  findRenderer(*this, r);
  Init();
}

void Speed::Init() {
  // Cleared first, so calling Init() again replaces the streaks instead of adding to them.
  vertices.clear();
  triangles.clear();
  uv.clear();
  eng::Random& rnd = eng::Random::global();
  for (int j = 0; j < dropsCount; ++j) {
    const float a = rnd.uniform(-50.0f, 50.0f);
    const float b = rnd.uniform(-50.0f, 50.0f) * 0.5f;
    const float f = rnd.uniform(200.0f, 300.0f);
    // A needle from far ahead to a sliver at the viewpoint's plane, across its own direction.
    vertices.push_back(eng::Vec3{a, b, f});
    // (-b, a) is perpendicular to (a, b), so the base is 0.04 times the streak's distance from the
    // axis wide. For a = 30, b = 10 the corners are (29.8, 10.6) and (30.2, 9.4), about 1.26
    // apart.
    vertices.push_back(eng::Vec3{a - 0.02f * b, b + 0.02f * a, 0});
    vertices.push_back(eng::Vec3{a + 0.02f * b, b - 0.02f * a, 0});
    for (int k = 0; k < 3; ++k) triangles.push_back(3 * j + k);
    // Picks one of three texture columns and one of five vertical offsets, so the pairs repeat
    // after 15 streaks. For j = 7, c is 0.333 and e is 1.4.
    const float c = static_cast<float>(j % 3) * 0.333f;
    const float e = static_cast<float>(j % 5) * 0.7f;
    uv.push_back(eng::Vec2{c + 0.15f, e + 1.0f});
    uv.push_back(eng::Vec2{c, e});
    uv.push_back(eng::Vec2{c + 0.333f, e});
  }
  UpdateMesh();
}

void Speed::UpdateMesh() {
  auto* holder = getComponent<eng::MeshFilter>();
  if (!holder) {
    eng::log::error("MeshFilter not found!");
    return;
  }
  auto mesh = std::make_shared<eng::Mesh>("SpeedLines");
  mesh->setVertices(vertices);
  mesh->setUv(uv);
  std::vector<std::uint32_t> indices;
  indices.reserve(triangles.size());
  for (const int i : triangles) indices.push_back(static_cast<std::uint32_t>(i));
  mesh->setIndices(std::move(indices));
  mesh->recalculateNormals();
  mesh->recalculateBounds();
  holder->mesh = std::move(mesh);
}

void Speed::show(bool on) {
  if (eng::Renderer* renderer = r.get(); renderer && renderer->enabled() != on) renderer->setEnabled(on);
}

void Speed::lateUpdate() {
  const PlaneBody* plane = PlaneSteering::GetPlane();
  if (!plane || plane->trottle < kBoostFrom) {
    show(false);
    return;
  }
  show(true);
  // Taking the whole pose keeps the needles pointing along the view direction. Without a camera
  // they stay at their last pose.
  if (const eng::Transform* view = PlaneCamera::t()) {
    transform().setPosition(view->position());
    transform().setRotation(view->rotation());
  }
  // While time stands still the lines keep following the view, but the offset and both shader
  // values hold.
  if (eng::Time::timeScale() == 0) return;
  offset += eng::Time::deltaTime() * plane->trottle;
  // One subtraction is enough as long as a frame advances the offset by less than 2; 2.014 becomes
  // 0.014.
  if (offset > 2.0f) offset -= 2.0f;
  eng::Shader::setGlobalFloat("_SpeedY", PlaneSteering::IsInBackCannonsMode() ? -offset : offset);
  eng::Shader::setGlobalFloat("_SpeedA", plane->trottle - 1.0f);
}

// ---------------------------------------------------------------- readouts

void SpeedMeter::update() {
  if (!text) text = eng::Ref<eng::TextMesh>(getComponent<eng::TextMesh>());
  PlaneBody* plane = PlaneSteering::GetPlane();
  // Without a flown plane the last text stays on display.
  if (eng::TextMesh* t = text.get(); t && plane) t->setText(plane->GetSpeedHeightText());
}

void DisplayAcceleration::update() {
  if (!text) text = eng::Ref<eng::TextMesh>(getComponent<eng::TextMesh>());
  eng::TextMesh* t = text.get();
  if (!t) return;
  const eng::Vec3 a = eng::RawInput::acceleration();
  t->setText(std::to_string(a.x) + "\n" + std::to_string(a.y) + "\n" + std::to_string(a.z));
}
