// Bounding volume hierarchy over axis-aligned boxes: the acceleration structure the collision
// code shares between the triangles of one mesh (object space) and the colliders of a world.
//
// The tree is built top-down with a binned surface-area split. Nodes are stored so that a
// parent always comes before its children and the two children of a node sit next to each
// other; refit() can therefore walk the array backwards. Leaves reference a run of slots in
// order(), and each slot holds the index of one input box.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "engine/math/vec.hpp"

namespace eng {

// A min/max box; the default one is empty (grows from the first point or box).
struct Aabb {
  Vec3 min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
           std::numeric_limits<float>::infinity()};
  Vec3 max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
           -std::numeric_limits<float>::infinity()};

  void grow(const Vec3& p) {
    min = Vec3::min(min, p);
    max = Vec3::max(max, p);
  }
  void grow(const Aabb& b) {
    min = Vec3::min(min, b.min);
    max = Vec3::max(max, b.max);
  }
  [[nodiscard]] Vec3 center() const { return (min + max) * 0.5f; }
  // Half the surface area (the split heuristic only compares areas); 0 for an empty box.
  [[nodiscard]] float halfArea() const {
    const Vec3 d = max - min;
    if (d.x < 0.0f || d.y < 0.0f || d.z < 0.0f) return 0.0f;
    return d.x * d.y + d.y * d.z + d.z * d.x;
  }
  // Touching counts as overlapping.
  [[nodiscard]] bool overlaps(const Aabb& b) const {
    return min.x <= b.max.x && max.x >= b.min.x && min.y <= b.max.y && max.y >= b.min.y && min.z <= b.max.z &&
           max.z >= b.min.z;
  }
};

// 32 bytes, so two nodes share a cache line.
struct BvhNode {
  Vec3 min;
  std::uint32_t index = 0;  // leaf: first slot in order(); inner node: left child (right = +1)
  Vec3 max;
  std::uint32_t count = 0;  // slots in a leaf; 0 for an inner node
  [[nodiscard]] bool isLeaf() const { return count != 0; }
};

// 1/d per axis with zero components replaced by a tiny signed value, so the slab test never
// computes 0 * infinity for a ray lying exactly on a box face.
[[nodiscard]] inline Vec3 safeInverse(const Vec3& d) {
  auto inv = [](float v) { return 1.0f / (v != 0.0f ? v : std::copysign(1e-30f, v)); };
  return {inv(d.x), inv(d.y), inv(d.z)};
}

class Bvh {
 public:
  // The deepest a built tree gets (surface-area splits stop at half of it, then lists are
  // halved, which needs fewer than 64 further levels).
  static constexpr int kMaxDepth = 128;

  // Builds the tree over `boxes` (any number, none gives an empty tree); leaves hold at most
  // maxLeafSize boxes unless boxes cannot be told apart.
  void build(std::span<const Aabb> boxes, int maxLeafSize);
  // Recomputes every node box from the (moved) input boxes, keeping the tree's shape. The
  // span must hold as many boxes as the last build.
  void refit(std::span<const Aabb> boxes);
  void clear() {
    nodes_.clear();
    order_.clear();
  }
  [[nodiscard]] bool empty() const { return nodes_.empty(); }
  [[nodiscard]] const std::vector<BvhNode>& nodes() const { return nodes_; }
  // Slot -> input box index; leaves cover contiguous slot ranges.
  [[nodiscard]] const std::vector<std::uint32_t>& order() const { return order_; }

  // Visits the leaves whose boxes, each grown by `grow` on every side, the segment
  // origin + t * direction, t in [0, tMax], passes through, nearest entry first. `leaf(first,
  // count)` receives a slot range and may lower tMax (the caller's variable, passed by
  // reference) to prune what lies behind a hit. `direction` may have any non-zero length; t is
  // measured in units of it.
  template <class LeafFn>
  void traverseRay(const Vec3& origin, const Vec3& direction, const Vec3& grow, float& tMax, LeafFn&& leaf) const;

  // Visits the leaves whose boxes overlap `box`; `leaf(first, count)` returns false to stop.
  template <class LeafFn>
  void traverseBox(const Aabb& box, LeafFn&& leaf) const;

 private:
  // One input box while building: the boxes themselves are partitioned (not indices into
  // them), so every pass over a node's range reads memory in order.
  struct BuildPrim {
    Aabb box;
    Vec3 centroid;
    std::uint32_t index;
  };
  void buildNode(std::uint32_t node, std::uint32_t first, std::uint32_t count, int depth, const Aabb& bounds);

  std::vector<BvhNode> nodes_;
  std::vector<std::uint32_t> order_;
  std::vector<BuildPrim> prims_;  // scratch of the running build
  int maxLeafSize_ = 4;
};

namespace detail {
// Slab test of a ray against a grown node box. The far distance is widened by a few ulps so
// rounding never drops a box whose face the ray only touches (a ray along a shared edge).
inline bool slabHit(const BvhNode& n, const Vec3& o, const Vec3& inv, const Vec3& g, float tMax, float& tEnter) {
  constexpr float kWiden = 1.0f + 4.0f * std::numeric_limits<float>::epsilon();
  const float x0 = (n.min.x - g.x - o.x) * inv.x, x1 = (n.max.x + g.x - o.x) * inv.x;
  const float y0 = (n.min.y - g.y - o.y) * inv.y, y1 = (n.max.y + g.y - o.y) * inv.y;
  const float z0 = (n.min.z - g.z - o.z) * inv.z, z1 = (n.max.z + g.z - o.z) * inv.z;
  // Plain comparisons compile to single min/max instructions (no NaN can occur: see
  // safeInverse), where std::fmin would be a library call.
  auto mn = [](float a, float b) { return a < b ? a : b; };
  auto mx = [](float a, float b) { return a > b ? a : b; };
  float lo = mx(mx(mn(x0, x1), mn(y0, y1)), mn(z0, z1));
  float hi = mn(mn(mx(x0, x1), mx(y0, y1)), mx(z0, z1));
  hi *= kWiden;
  if (lo < 0.0f) lo = 0.0f;
  tEnter = lo;
  return lo <= hi && lo <= tMax;
}
}  // namespace detail

template <class LeafFn>
void Bvh::traverseRay(const Vec3& origin, const Vec3& direction, const Vec3& grow, float& tMax, LeafFn&& leaf) const {
  if (nodes_.empty()) return;
  const Vec3 inv = safeInverse(direction);
  struct Pending {
    std::uint32_t node;
    float tEnter;
  };
  // The stack never holds more than depth + 1 entries; the build keeps depth below 128.
  Pending stack[kMaxDepth + 1];
  int top = 0;
  float t0 = 0.0f;
  if (!detail::slabHit(nodes_[0], origin, inv, grow, tMax, t0)) return;
  stack[top++] = {0, t0};
  while (top > 0) {
    const Pending p = stack[--top];
    if (p.tEnter > tMax) continue;
    const BvhNode& n = nodes_[p.node];
    if (n.isLeaf()) {
      leaf(n.index, n.count);
      continue;
    }
    float tl = 0.0f, tr = 0.0f;
    const bool hl = detail::slabHit(nodes_[n.index], origin, inv, grow, tMax, tl);
    const bool hr = detail::slabHit(nodes_[n.index + 1], origin, inv, grow, tMax, tr);
    if (hl && hr) {
      // Push the farther child first so the nearer one is taken next.
      if (tl <= tr) {
        stack[top++] = {n.index + 1, tr};
        stack[top++] = {n.index, tl};
      } else {
        stack[top++] = {n.index, tl};
        stack[top++] = {n.index + 1, tr};
      }
    } else if (hl) {
      stack[top++] = {n.index, tl};
    } else if (hr) {
      stack[top++] = {n.index + 1, tr};
    }
  }
}

template <class LeafFn>
void Bvh::traverseBox(const Aabb& box, LeafFn&& leaf) const {
  if (nodes_.empty()) return;
  std::uint32_t stack[kMaxDepth + 1];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const BvhNode& n = nodes_[stack[--top]];
    const Aabb nb{n.min, n.max};
    if (!nb.overlaps(box)) continue;
    if (n.isLeaf()) {
      if (!leaf(n.index, n.count)) return;
      continue;
    }
    stack[top++] = n.index + 1;
    stack[top++] = n.index;
  }
}

}  // namespace eng
