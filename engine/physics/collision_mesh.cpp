#include "engine/physics/collision_mesh.hpp"

#include <cmath>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/physics/geometry.hpp"

namespace eng {
namespace {

// Triangles per leaf: a leaf's triangles sit next to each other in memory, so testing a few
// more per leaf costs rays little, while the shallower tree builds much faster.
constexpr int kLeafTriangles = 8;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

CollisionMesh::CollisionMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices)
    : vertices_(std::move(vertices)), indices_(std::move(indices)) {
  const std::size_t given = indices_.size() / 3;
  if (indices_.size() % 3 != 0)
    log::warn("CollisionMesh: {} indices is not a whole number of triangles; the last {} ignored", indices_.size(),
              indices_.size() % 3);

  // One pass keeps the usable triangles (their boxes and given indices); the triangles
  // themselves are written once, in hierarchy order, after the build.
  std::vector<Aabb> boxes;
  std::vector<int> kept;
  boxes.reserve(given);
  kept.reserve(given);
  std::size_t outOfRange = 0;
  for (std::size_t i = 0; i < given; ++i) {
    const std::uint32_t ia = indices_[3 * i], ib = indices_[3 * i + 1], ic = indices_[3 * i + 2];
    if (ia >= vertices_.size() || ib >= vertices_.size() || ic >= vertices_.size()) {
      ++outOfRange;
      continue;
    }
    const Vec3 &a = vertices_[ia], &b = vertices_[ib], &c = vertices_[ic];
    if (!finite(a) || !finite(b) || !finite(c)) continue;
    if (cross(b - a, c - a) == Vec3::zero()) continue;  // no area: no front, nothing to hit
    Aabb box;
    box.grow(a);
    box.grow(b);
    box.grow(c);
    boxes.push_back(box);
    kept.push_back(static_cast<int>(i));
  }
  if (outOfRange > 0)
    log::warn("CollisionMesh: {} triangles refer to vertices past the {} given; they are ignored", outOfRange,
              vertices_.size());

  bvh_.build(boxes, kLeafTriangles);
  const auto& order = bvh_.order();
  source_.resize(order.size());
  triangles_.resize(order.size());
  for (std::size_t slot = 0; slot < order.size(); ++slot) {
    const int i = kept[order[slot]];
    const Vec3& a = vertices_[indices_[3 * i]];
    const Vec3& b = vertices_[indices_[3 * i + 1]];
    const Vec3& c = vertices_[indices_[3 * i + 2]];
    triangles_[slot] = {a, b, c, cross(b - a, c - a)};
    source_[slot] = i;
  }
  if (!bvh_.empty()) {
    const BvhNode& root = bvh_.nodes().front();
    bounds_ = Bounds::fromMinMax(root.min, root.max);
  }
}

bool CollisionMesh::raycast(const Vec3& origin, const Vec3& direction, float tMax, RayHit& hit) const {
  if (bvh_.empty()) return false;
  const WatertightRay ray(origin, direction);
  bool found = false;
  float best = tMax;
  auto leaf = [&](std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t s = first; s < first + count; ++s) {
      const Triangle& tri = triangles_[s];
      if (!(dot(direction, tri.normal) < 0.0f)) continue;  // back face or edge-on
      float t = 0.0f;
      if (ray.intersect(tri.a, tri.b, tri.c, best, t)) {
        // Equal distances (a ray through a shared edge) keep the first triangle found.
        if (!found || t < best) {
          best = t;
          hit.t = t;
          hit.normal = tri.normal;
          hit.triangle = source_[s];
          found = true;
        }
      }
    }
  };
  bvh_.traverseRay(origin, direction, Vec3::zero(), best, leaf);
  return found;
}

}  // namespace eng
