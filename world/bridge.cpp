/*
 * Turns two points into a row of equal spans: it measures the span model, picks a count, scales
 * the model to fit and then copies it. The template model itself becomes the first span, and it is
 * scaled before the copying so that the copies start out stretched. Afterwards the spans report
 * back by message, and the static count carries the outcome.
 */
#include "world/bridge.hpp"

#include <cmath>
#include <cstddef>

#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/quat.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

int Bridge::SpanCount(float l, float lspan) {
  // The negated comparison also catches a NaN span length, so bad input never reaches the
  // division.
  if (!(lspan > 0) || !std::isfinite(l) || l <= 0) return 1;
  const int c = eng::truncToInt(l / lspan);
  // With l = 260 and lspan = 100, c is 2; the 60 left over exceeds the 40 missing to a third span,
  // so 3 wins.
  const int nearest = (l - lspan * static_cast<float>(c) > lspan * static_cast<float>(c + 1) - l) ? c + 1 : c;
  // A crossing shorter than half a span still gets one span, stretched down to it.
  return std::max(1, nearest);
}

bool Bridge::Generate(eng::Vec3 S, eng::Vec3 E) {
  eng::SceneObject* model = span.get();
  eng::World* world = object().world();
  if (!model || !world) {
    eng::log::error("Bridge '{}': no span model", object().name());
    return false;
  }
  model->setActive(false);
  const float h = kDeckHeight;
  // The span's length along z, read while the bridge is still unturned.
  const eng::Renderer* rr = model->getComponentInChildren<eng::Renderer>(true);
  // extents holds half the size, hence the doubling. Without a renderer the length is 0, which the
  // next check rejects before the bridge is placed.
  const float lspan = rr ? rr->bounds().extents.z * 2 : 0.0f;
  if (!(lspan > 0.01f) || !std::isfinite(lspan)) {
    eng::log::error("Bridge '{}': the span model has no length, no bridge built", object().name());
    if (eng::SceneObject* end = spanEnd.get()) end->setActive(false);
    return false;
  }
  const eng::Vec3 s0{S.x, h, S.z};
  transform().setPosition(s0);
  const eng::Vec3 target{E.x, h, E.z};
  if ((target - s0).sqrLength() > 0) transform().lookAt(target);
  const eng::Vec3 F = transform().forward();
  const float L = std::hypot(E.x - S.x, E.z - S.z);
  count = 1;

  const int c = SpanCount(L, lspan);
  // Three spans of 100 over a crossing of 260 give about 0.867, so each ends up about 86.7 long.
  const float s = L / (lspan * static_cast<float>(c));
  eng::Vec3 sc = model->transform().localScale();
  sc.z *= s;
  model->transform().setLocalScale(sc);
  model->setActive(true);
  const float ls = lspan * s;
  const eng::Vec3 c0 = s0 + F * (ls / 2);
  const eng::Quat rot = transform().rotation();
  model->transform().setPositionAndRotation(c0, rot);
  eng::SceneObject* end = spanEnd.get();
  if (end) {
    eng::Vec3 es = end->transform().localScale();
    es.z *= s;
    end->transform().setLocalScale(es);
    end->setActive(true);
    end->transform().setPositionAndRotation(c0, rot);
  }

  // The spans answer through their damage model; the bridge object is their destroy callback.
  const eng::MsgArg self{eng::Ref<eng::SceneObject>(&object())};
  spans.clear();
  spans.emplace_back(model);
  // Index 0 is the template model, so with two or more spans the middle falls on a copy: 2 spans
  // give 1, 5 give 2. A single span skips the loop, and the model takes the role after it.
  const int middle = c / 2;
  for (int f = 1; f < c; ++f) {
    eng::SceneObject* copy = world->instantiate(*model, &transform());
    if (!copy) continue;
    copy->transform().setPositionAndRotation(c0 + F * (ls * static_cast<float>(f)), model->transform().rotation());
    eng::sendMessage(*copy, "SetDestroyCallback", self);
    if (f == middle) {
      eng::sendMessage(*copy, "SetParty", static_cast<int>(party));
      eng::sendMessage(*copy, "SetObjective", isObjective);
      objectiveSpan = copy;
    } else {
      eng::sendMessage(*copy, "SetParty", static_cast<int>(eParty::none));
    }
    spans.emplace_back(copy);
  }
  eng::sendMessage(*model, "SetParty", static_cast<int>(c < 2 ? party : eParty::none));
  if (c < 2) {
    eng::sendMessage(*model, "SetObjective", isObjective);
    objectiveSpan = model;
  }
  eng::sendMessage(*model, "SetDestroyCallback", self);

  if (end) {
    // Steps from the first span's centre to the last one's: three spans give 2 steps.
    const float g = c >= 2 ? static_cast<float>(c - 1) : 0.0f;
    if (eng::SceneObject* back = world->instantiate(*end, &transform())) {
      back->transform().setPositionAndRotation(c0 + F * (ls * g), end->transform().rotation());
      back->transform().rotate(eng::Vec3::up(), 180, eng::Space::World);
    }
  }
  return true;
}

void Bridge::Destroyed() {
  // Every span reports here; only the loss of the span that carries the objective ends it.
  const eng::SceneObject* o = objectiveSpan.get();
  // A missing span or hull, or one without the objective flag, leaves count as it is.
  const Hull* hull = o ? o->getComponent<Hull>() : nullptr;
  if (hull && hull->isObjective && !hull->IsAlive()) count = 0;
}

ENG_REFLECT(Bridge) {
  t.field("span", &Bridge::span);
  t.field("spanEnd", &Bridge::spanEnd);
  t.message("Destroyed", &Bridge::Destroyed);
}
