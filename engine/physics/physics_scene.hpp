// PhysicsScene: the colliders of one world that take part in queries, and a tree over their
// world boxes. Used by the colliders (which enlist themselves while enabled and active) and by
// the Physics queries; game code goes through Physics.
//
// Before every query the scene compares each collider's transform version and shape version
// with the ones it last saw, refreshes what changed and refits the tree (rebuilding it when
// colliders came or went, or after many refits have loosened it).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/bvh.hpp"
#include "engine/physics/physics.hpp"

namespace eng {

class World;

class PhysicsScene {
 public:
  // The scene of a world, or nullptr while none of its colliders is enlisted.
  [[nodiscard]] static PhysicsScene* find(const World& world);
  // Adds an enabled, active collider of `world`; it must not be enlisted already.
  static void enlist(Collider& c, World& world);
  // Removes a collider if enlisted; the scene goes away with its last collider.
  static void delist(Collider& c);

  // Brings every collider's world shape and the tree up to date.
  void sync();

  // The queries, on a synced scene; direction has unit length, maxDistance >= 0.
  [[nodiscard]] bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                             RaycastHit* hit) const;
  void raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                  std::vector<RaycastHit>& out) const;
  [[nodiscard]] bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                                LayerMask mask, RaycastHit* hit) const;
  void sphereCastAll(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, LayerMask mask,
                     std::vector<RaycastHit>& out) const;
  void overlapSphere(const Vec3& center, float radius, LayerMask mask, std::vector<Ref<Collider>>& out) const;

  [[nodiscard]] std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Collider* collider;
    std::uint64_t stamp;  // the collider's refresh stamp when its box was last taken
  };
  void add(Collider& c);
  void remove(Collider& c);
  [[nodiscard]] bool accepts(const Collider& c, LayerMask mask) const;

  std::vector<Entry> entries_;
  std::vector<Aabb> boxes_;  // per entry, world space
  Bvh tree_;
  bool rebuild_ = true;
  int refitsSinceBuild_ = 0;
};

}  // namespace eng
