// Collision queries against the colliders of the current world: rays, swept spheres and
// sphere overlaps. There are no dynamics; these answer "what is there" for scripted motion.
//
// Rules shared by every query:
// - The nearest hit wins; trigger colliders are hit like solid ones.
// - A ray or sphere cast that starts inside a box or sphere collider (or already touching it)
//   does not report that collider. Mesh colliders are hit on front faces only, which gives
//   the same result for closed meshes.
// - Directions need not have unit length; a zero (or non-finite) direction hits nothing.
//   maxDistance may be +infinity; a negative or NaN one hits nothing.
// - Only colliders on layers in the mask count. Disabled colliders and colliders of inactive
//   objects take no part. Colliders created, moved, rescaled, reshaped, enabled or disabled
//   since the last query are taken into account without any call.
// - Main thread only, like the rest of the scene.
#pragma once

#include <string>
#include <vector>

#include "engine/math/ray.hpp"
#include "engine/math/vec.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/ref.hpp"

namespace eng {

class SceneObject;

struct RaycastHit {
  Vec3 point;          // world-space point on the collider's surface
  Vec3 normal;         // unit surface normal there, facing the query
  float distance = 0;  // metres travelled from the origin (by the centre, for sphere casts)
  Ref<Collider> collider;
  int triangleIndex = -1;  // mesh colliders: the hit triangle's index in the mesh's index list

  // The collider's object, or nullptr once it is gone.
  [[nodiscard]] SceneObject* object() const;
  // The collider's object's tag, or "" once it is gone.
  [[nodiscard]] const std::string& tag() const;
};

class Physics {
 public:
  // Kept for callers that ask for an immediate sync before a query; every query syncs anyway,
  // so neither the flag nor syncTransforms() changes any result.
  static inline bool autoSyncTransforms = true;
  // Brings the current world's collider index up to date now.
  static void syncTransforms();

  // The nearest collider the ray origin + t * direction meets for t in [0, maxDistance].
  // `hit`, when given, receives it (left untouched on a miss).
  [[nodiscard]] static bool raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                    RaycastHit* hit = nullptr);
  [[nodiscard]] static bool raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit* hit = nullptr);
  // Every collider the ray meets, nearest first, one hit per collider (its nearest point).
  [[nodiscard]] static std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                          LayerMask mask);
  // The first collider a sphere of `radius` (>= 0) touches while its centre moves from
  // `origin` along `direction` for up to maxDistance. distance is how far the centre moved;
  // point lies on the collider's surface; normal points from it toward the centre.
  [[nodiscard]] static bool sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, LayerMask mask,
                                       RaycastHit* hit = nullptr);
  // Every collider the swept sphere touches, nearest first, one hit per collider (its first
  // contact), with the same rules as sphereCast.
  [[nodiscard]] static std::vector<RaycastHit> sphereCastAll(Vec3 origin, float radius, Vec3 direction,
                                                             float maxDistance, LayerMask mask);
  // Replaces the contents of `out` with every collider touching the sphere (surface contact
  // counts), in no particular order; returns how many.
  static int overlapSphere(Vec3 center, float radius, LayerMask mask, std::vector<Ref<Collider>>& out);
};

}  // namespace eng
