/*
 * Answers ray, swept-sphere and sphere-overlap queries against the colliders of the current world.
 * A map keyed by world address owns one scene per world; enlisting a collider creates the scene on
 * demand and delisting the last one destroys it. A public query checks its arguments, normalises
 * the direction, syncs the current world's scene and only then hands over to the scene method of
 * the same name. That method walks the box tree for candidates, filters them by layer and lets
 * each collider's own shape test decide. Entries, boxes and the tree share slot numbers, so a sync
 * must run between any add or remove and the next query.
 */
#include "engine/physics/physics.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "engine/physics/physics_scene.hpp"
#include "engine/scene/world.hpp"

namespace eng {
namespace {

// Colliders per leaf of the world tree.
constexpr int kLeafColliders = 2;
// Refits keep the tree's shape while colliders drift apart; rebuild now and then so a scene
// where everything flies around keeps a tight tree.
constexpr int kRefitsPerRebuild = 32;

// The map is a function-local static, so it is built on first use, however early another static
// object enlists a collider. Worlds are compared by address, not by content.
std::unordered_map<const World*, std::unique_ptr<PhysicsScene>>& scenes() {
  static std::unordered_map<const World*, std::unique_ptr<PhysicsScene>> s;
  return s;
}

Aabb toAabb(const Bounds& b) { return {b.min(), b.max()}; }

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A unit direction, or false when there is none to take.
bool unitDirection(const Vec3& direction, Vec3& out) {
  // On a non-finite input out is left untouched, but a direction that normalises to zero has
  // already overwritten it. Callers must therefore use out only after a true result.
  if (!finite(direction)) return false;
  out = direction.normalized();
  return out != Vec3::zero();
}

bool validDistance(float d) { return d >= 0.0f; }  // also false for NaN

// The current world's scene, synced; nullptr when no collider is enlisted.
PhysicsScene* syncedScene() {
  // World::current() is reached only once a current world is known to exist. Without one, queries
  // report a miss or an empty result.
  if (!World::hasCurrent()) return nullptr;
  PhysicsScene* s = PhysicsScene::find(World::current());
  if (s) s->sync();
  return s;
}

RaycastHit toRaycastHit(const ShapeHit& h, const Collider& c) {
  RaycastHit r;
  r.point = h.point;
  r.normal = h.normal;
  r.distance = h.distance;
  r.collider = &c;
  r.triangleIndex = h.triangle;
  return r;
}

}  // namespace

// ---- PhysicsScene ------------------------------------------------------------------------

PhysicsScene* PhysicsScene::find(const World& world) {
  auto it = scenes().find(&world);
  return it == scenes().end() ? nullptr : it->second.get();
}

void PhysicsScene::enlist(Collider& c, World& world) {
  // A collider that already has a scene stays in it, even if the world passed here is a different
  // one.
  if (c.scene_) return;
  // operator[] inserts an empty slot for a world seen for the first time, and the next line fills
  // it. The add that follows means no scene is left in the map without colliders.
  auto& slot = scenes()[&world];
  if (!slot) slot = std::make_unique<PhysicsScene>();
  slot->add(c);
}

void PhysicsScene::delist(Collider& c) {
  PhysicsScene* s = c.scene_;
  if (!s) return;
  // remove() clears c.scene_, so the collider holds no pointer to the scene if it is destroyed
  // below.
  s->remove(c);
  if (s->entries_.empty()) {
    // The scene does not know its world, so the map is searched by pointer value. Erasing the
    // entry destroys the scene and invalidates the iterator, hence the immediate break and no
    // further use of s.
    for (auto it = scenes().begin(); it != scenes().end(); ++it) {
      if (it->second.get() == s) {
        scenes().erase(it);
        break;
      }
    }
  }
}

void PhysicsScene::add(Collider& c) {
  c.scene_ = this;
  c.slot_ = static_cast<std::uint32_t>(entries_.size());
  // Stamp 0 is never a refreshed collider's, so the first sync takes its box.
  entries_.push_back({&c, 0});
  // The empty box is a placeholder that keeps boxes_ the same length as entries_. The next sync
  // replaces it before the tree is built from it.
  boxes_.push_back({});
  rebuild_ = true;
}

void PhysicsScene::remove(Collider& c) {
  // Removal takes constant time by moving the last entry into the gap, so slot order is not
  // preserved. With slots A B C D, removing B gives A D C, and D's slot_ becomes 1. The box must
  // move along with its entry.
  const std::uint32_t i = c.slot_;
  const std::uint32_t last = static_cast<std::uint32_t>(entries_.size() - 1);
  if (i != last) {
    entries_[i] = entries_[last];
    boxes_[i] = boxes_[last];
    entries_[i].collider->slot_ = i;
  }
  entries_.pop_back();
  boxes_.pop_back();
  c.scene_ = nullptr;
  c.slot_ = 0;
  // The tree still refers to the old slot numbers, one of which may now be past the end, so a
  // refit would not be enough.
  rebuild_ = true;
}

void PhysicsScene::sync() {
  bool moved = false;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    // refresh() has to come before the stamp comparison, because a changed stamp is how the scene
    // learns that the box must be copied again.
    e.collider->refresh();
    if (e.collider->stamp_ != e.stamp) {
      e.stamp = e.collider->stamp_;
      boxes_[i] = toAabb(e.collider->bounds_);
      moved = true;
    }
  }
  // Boxes are all current by this point, which both branches rely on. After a build, 32 syncs that
  // saw movement refit the tree and the 33rd rebuilds it; syncs without movement do not count. A
  // pending rebuild goes first because a refit cannot account for changed membership.
  if (rebuild_ || (moved && refitsSinceBuild_ >= kRefitsPerRebuild)) {
    tree_.build(boxes_, kLeafColliders);
    rebuild_ = false;
    refitsSinceBuild_ = 0;
  } else if (moved) {
    tree_.refit(boxes_);
    ++refitsSinceBuild_;
  }
}

// The layer is read from the object at query time, so a layer change takes effect without a new
// stamp or a sync.
bool PhysicsScene::accepts(const Collider& c, LayerMask mask) const { return mask.contains(c.object().layer()); }

bool PhysicsScene::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                           RaycastHit* hit) const {
  // The lambda captures best by reference, so each accepted hit shortens the limit given to the
  // shape tests that follow.
  float best = maxDistance;
  const Collider* nearest = nullptr;
  ShapeHit nearestHit;
  auto leaf = [&](std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t s = first; s < first + count; ++s) {
      // Leaves cover ranges of the tree's order list, not of entries_, so each position is
      // translated to a slot first.
      const Collider& c = *entries_[tree_.order()[s]].collider;
      if (!accepts(c, mask)) continue;
      ShapeHit h;
      // The first hit is taken even at exactly the limit; later ones must be strictly nearer. With
      // maxDistance 10 and two colliders both hit at 10, the one visited first is kept.
      if (c.rayShape(origin, direction, best, h) && (!nearest || h.distance < best)) {
        best = h.distance;
        nearest = &c;
        nearestHit = h;
      }
    }
  };
  tree_.traverseRay(origin, direction, Vec3::zero(), best, leaf);
  if (!nearest) return false;
  if (hit) *hit = toRaycastHit(nearestHit, *nearest);
  return true;
}

void PhysicsScene::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                              std::vector<RaycastHit>& out) const {
  float reach = maxDistance;  // never lowered: every collider along the ray counts
  auto leaf = [&](std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t s = first; s < first + count; ++s) {
      const Collider& c = *entries_[tree_.order()[s]].collider;
      if (!accepts(c, mask)) continue;
      ShapeHit h;
      // Each shape test gets the full maxDistance, so a near collider does not hide those behind
      // it.
      if (c.rayShape(origin, direction, maxDistance, h)) out.push_back(toRaycastHit(h, c));
    }
  };
  tree_.traverseRay(origin, direction, Vec3::zero(), reach, leaf);
  auto nearer = [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; };
  // The whole of out is sorted, not just the new hits, so it is expected to arrive empty. Equal
  // distances keep the order in which the tree visited them.
  std::stable_sort(out.begin(), out.end(), nearer);
}

bool PhysicsScene::sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              LayerMask mask, RaycastHit* hit) const {
  float best = maxDistance;
  const Collider* nearest = nullptr;
  ShapeHit nearestHit;
  // The sweep is treated as a ray followed by the centre, against boxes enlarged by the radius on
  // each axis. Near their corners such boxes also admit misses, which sweepShape then rejects. A
  // radius of 0 gives the same traversal as raycast.
  const Vec3 grow{radius, radius, radius};
  auto leaf = [&](std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t s = first; s < first + count; ++s) {
      const Collider& c = *entries_[tree_.order()[s]].collider;
      if (!accepts(c, mask)) continue;
      ShapeHit h;
      if (c.sweepShape(origin, radius, direction, best, h) && (!nearest || h.distance < best)) {
        best = h.distance;
        nearest = &c;
        nearestHit = h;
      }
    }
  };
  tree_.traverseRay(origin, direction, grow, best, leaf);
  if (!nearest) return false;
  if (hit) *hit = toRaycastHit(nearestHit, *nearest);
  return true;
}

void PhysicsScene::sphereCastAll(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                                 LayerMask mask, std::vector<RaycastHit>& out) const {
  float reach = maxDistance;  // never lowered: every collider along the sweep counts
  const Vec3 grow{radius, radius, radius};
  auto leaf = [&](std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t s = first; s < first + count; ++s) {
      const Collider& c = *entries_[tree_.order()[s]].collider;
      if (!accepts(c, mask)) continue;
      ShapeHit h;
      if (c.sweepShape(origin, radius, direction, maxDistance, h)) out.push_back(toRaycastHit(h, c));
    }
  };
  tree_.traverseRay(origin, direction, grow, reach, leaf);
  auto nearer = [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; };
  std::stable_sort(out.begin(), out.end(), nearer);
}

void PhysicsScene::overlapSphere(const Vec3& center, float radius, LayerMask mask,
                                 std::vector<Ref<Collider>>& out) const {
  const Vec3 r{radius, radius, radius};
  auto leaf = [&](std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t s = first; s < first + count; ++s) {
      const Collider& c = *entries_[tree_.order()[s]].collider;
      if (accepts(c, mask) && c.overlapShape(center, radius)) out.emplace_back(&c);
    }
    return true;
  };
  // The search box is the cube around the sphere, so it only preselects. For radius 1 its corners
  // lie about 1.73 from the centre, which is why overlapShape has the final word.
  tree_.traverseBox(Aabb{center - r, center + r}, leaf);
}

// ---- RaycastHit --------------------------------------------------------------------------

SceneObject* RaycastHit::object() const {
  Collider* c = collider.get();
  return c ? &c->object() : nullptr;
}

const std::string& RaycastHit::tag() const {
  // The function returns a reference, so the fallback needs a string that outlives the call.
  static const std::string kNone;
  Collider* c = collider.get();
  return c ? c->object().tag() : kNone;
}

// ---- Physics -----------------------------------------------------------------------------

void Physics::syncTransforms() { (void)syncedScene(); }

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, RaycastHit* hit) {
  Vec3 d;
  // Bad arguments return before the sync, so such a call does not bring the scene up to date.
  if (!finite(origin) || !unitDirection(direction, d) || !validDistance(maxDistance)) return false;
  PhysicsScene* s = syncedScene();
  return s && s->raycast(origin, d, maxDistance, mask, hit);
}

bool Physics::raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit* hit) {
  return raycast(ray.origin, ray.direction, maxDistance, mask, hit);
}

std::vector<RaycastHit> Physics::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask) {
  std::vector<RaycastHit> out;
  Vec3 d;
  if (!finite(origin) || !unitDirection(direction, d) || !validDistance(maxDistance)) return out;
  if (PhysicsScene* s = syncedScene()) s->raycastAll(origin, d, maxDistance, mask, out);
  return out;
}

bool Physics::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, LayerMask mask,
                         RaycastHit* hit) {
  Vec3 d;
  // The negated comparison also rejects a NaN radius, which a plain radius < 0 test would let
  // through. Unlike maxDistance, the radius may not be infinite.
  if (!finite(origin) || !unitDirection(direction, d) || !validDistance(maxDistance) || !(radius >= 0.0f) ||
      !std::isfinite(radius))
    return false;
  PhysicsScene* s = syncedScene();
  return s && s->sphereCast(origin, radius, d, maxDistance, mask, hit);
}

std::vector<RaycastHit> Physics::sphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                               LayerMask mask) {
  std::vector<RaycastHit> out;
  Vec3 d;
  if (!finite(origin) || !unitDirection(direction, d) || !validDistance(maxDistance) || !(radius >= 0.0f) ||
      !std::isfinite(radius))
    return out;
  if (PhysicsScene* s = syncedScene()) s->sphereCastAll(origin, radius, d, maxDistance, mask, out);
  return out;
}

int Physics::overlapSphere(Vec3 center, float radius, LayerMask mask, std::vector<Ref<Collider>>& out) {
  // Clearing comes before validation so that a rejected call leaves no stale colliders, and
  // because the scene method only appends.
  out.clear();
  if (!finite(center) || !(radius >= 0.0f) || !std::isfinite(radius)) return 0;
  if (PhysicsScene* s = syncedScene()) s->overlapSphere(center, radius, mask, out);
  return static_cast<int>(out.size());
}

}  // namespace eng
