// CollisionMesh: a triangle mesh prepared for collision queries, in its own object space.
//
// The bounding volume hierarchy over the triangles is built once, when the mesh is made, and
// shared by every collider using the mesh; a collider that moves carries the query into object
// space instead of rebuilding anything. Immutable after construction, so one mesh can be
// shared through std::shared_ptr<const CollisionMesh>.
//
// Front faces: triangle (a, b, c) faces the side its normal cross(b - a, c - a) points to,
// which is the side from which a, b, c appear clockwise in our left-handed frame. Rays only
// hit front faces. The front is decided in object space and carried through the transform,
// so a mirrored copy of a mesh (negative scale) is not turned inside out.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/bounds.hpp"
#include "engine/math/vec.hpp"
#include "engine/physics/bvh.hpp"

namespace eng {

class CollisionMesh {
 public:
  // One triangle as the queries store it, in hierarchy order.
  struct Triangle {
    Vec3 a, b, c;
    Vec3 normal;  // cross(b - a, c - a), not normalised
  };
  // A ray hit in object space.
  struct RayHit {
    float t = 0;        // in units of the query direction
    Vec3 normal;        // winding normal of the hit triangle, not normalised
    int triangle = -1;  // index of the triangle in the given index list (first index / 3)
  };

  // Takes vertex positions (object space, metres) and a triangle list (three indices per
  // triangle). Triangles with an index out of range, a non-finite vertex or no area take no
  // part in queries (out-of-range indices and a count that is not a multiple of three are
  // reported as a warning).
  CollisionMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);

  // The data as given.
  [[nodiscard]] const std::vector<Vec3>& vertices() const { return vertices_; }
  [[nodiscard]] const std::vector<std::uint32_t>& indices() const { return indices_; }
  // Triangles that take part in queries.
  [[nodiscard]] int triangleCount() const { return static_cast<int>(triangles_.size()); }
  // Object-space box around the triangles that take part; a zero box when there are none.
  [[nodiscard]] const Bounds& bounds() const { return bounds_; }

  // The nearest front face met by origin + t * direction, t in [0, tMax] (direction of any
  // non-zero length, t in units of it): a triangle counts when dot(direction, normal) < 0.
  [[nodiscard]] bool raycast(const Vec3& origin, const Vec3& direction, float tMax, RayHit& hit) const;

  // For sphere queries, which run their exact tests in world space: the hierarchy, its
  // triangles in slot order and the given triangle index of each slot.
  [[nodiscard]] const Bvh& bvh() const { return bvh_; }
  [[nodiscard]] const Triangle& slotTriangle(std::uint32_t slot) const { return triangles_[slot]; }
  [[nodiscard]] int slotSourceIndex(std::uint32_t slot) const { return source_[slot]; }

 private:
  std::vector<Vec3> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<Triangle> triangles_;  // slot order
  std::vector<int> source_;          // slot -> given triangle index
  Bounds bounds_;
  Bvh bvh_;
};

}  // namespace eng
