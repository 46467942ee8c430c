#include "engine/physics/bvh.hpp"

#include <algorithm>
#include <array>

#include "engine/math/mathf.hpp"

namespace eng {
namespace {

constexpr int kBins = 16;
// Surface-area splits are tried down to this depth; deeper lists are simply halved so a
// pathological input cannot make the tree deeper than the traversal stack.
constexpr int kSahDepth = Bvh::kMaxDepth / 2;
// Cost of visiting a node relative to testing one primitive, in the split heuristic.
constexpr float kTraversalCost = 1.0f;

float axisOf(const Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

}  // namespace

void Bvh::build(std::span<const Aabb> boxes, int maxLeafSize) {
  nodes_.clear();
  order_.clear();
  maxLeafSize_ = std::max(1, maxLeafSize);
  if (boxes.empty()) return;
  prims_.resize(boxes.size());
  Aabb bounds;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    prims_[i] = {boxes[i], boxes[i].center(), static_cast<std::uint32_t>(i)};
    bounds.grow(boxes[i]);
  }
  // A binary tree over n leaves of at least one box has at most 2n - 1 nodes.
  nodes_.reserve(boxes.size() * 2);
  nodes_.push_back({});
  buildNode(0, 0, static_cast<std::uint32_t>(boxes.size()), 0, bounds);
  order_.resize(prims_.size());
  for (std::size_t i = 0; i < prims_.size(); ++i) order_[i] = prims_[i].index;
  prims_.clear();
  prims_.shrink_to_fit();
}

void Bvh::buildNode(std::uint32_t node, std::uint32_t first, std::uint32_t count, int depth, const Aabb& bounds) {
  nodes_[node].min = bounds.min;
  nodes_[node].max = bounds.max;
  auto makeLeaf = [&] {
    nodes_[node].index = first;
    nodes_[node].count = count;
  };
  if (static_cast<int>(count) <= maxLeafSize_) return makeLeaf();

  // Bins span the node's box on its longest axis. (The centroids' own range would be a little
  // tighter, but gathering it costs another pass per level.)
  const Vec3 extent = bounds.max - bounds.min;
  int axis = 0;
  if (extent.y > extent.x) axis = 1;
  if (extent.z > axisOf(extent, axis)) axis = 2;
  const float lo = axisOf(bounds.min, axis);
  const float span = axisOf(extent, axis);
  BuildPrim* const begin = prims_.data() + first;
  BuildPrim* const end = begin + count;

  struct Bin {
    Aabb box;
    std::uint32_t count = 0;
  };
  std::array<Bin, kBins> bins{};
  int bestSplit = -1;
  const float scale = span > 0.0f ? kBins / span : 0.0f;
  auto binOf = [&](const BuildPrim& p) {
    // A mesh with NaN or huge coordinates still gets a bin (the first or last).
    const int b = truncToInt((axisOf(p.centroid, axis) - lo) * scale);
    return b < 0 ? 0 : (b >= kBins ? kBins - 1 : b);
  };
  if (span > 0.0f && depth < kSahDepth) {
    // Neighbouring boxes (neighbouring triangles of a mesh) mostly fall into the same bin:
    // gather a run of them in locals and write the bin once per run, so successive updates
    // do not wait on each other through memory.
    int runBin = binOf(*begin);
    Aabb run;
    std::uint32_t runCount = 0;
    for (const BuildPrim* p = begin; p != end; ++p) {
      const int b = binOf(*p);
      if (b != runBin) {
        bins[runBin].box.grow(run);
        bins[runBin].count += runCount;
        run = Aabb{};
        runCount = 0;
        runBin = b;
      }
      run.grow(p->box);
      ++runCount;
    }
    bins[runBin].box.grow(run);
    bins[runBin].count += runCount;
    // Sweep from the right to know each suffix's area, then from the left to price splits.
    std::array<float, kBins> rightArea{};
    std::array<std::uint32_t, kBins> rightCount{};
    Aabb acc;
    std::uint32_t n = 0;
    for (int i = kBins - 1; i > 0; --i) {
      acc.grow(bins[i].box);
      n += bins[i].count;
      rightArea[i] = acc.halfArea();
      rightCount[i] = n;
    }
    float bestCost = std::numeric_limits<float>::infinity();
    acc = Aabb{};
    n = 0;
    for (int i = 1; i < kBins; ++i) {
      acc.grow(bins[i - 1].box);
      n += bins[i - 1].count;
      if (n == 0 || rightCount[i] == 0) continue;
      const float cost = acc.halfArea() * n + rightArea[i] * rightCount[i];
      if (cost < bestCost) {
        bestCost = cost;
        bestSplit = i;
      }
    }
    // Keep small lists together when splitting would not pay for the extra node visit.
    const float parentArea = bounds.halfArea();
    if (bestSplit > 0 && static_cast<int>(count) <= 2 * maxLeafSize_ &&
        kTraversalCost * parentArea + bestCost >= parentArea * count)
      return makeLeaf();
  }

  BuildPrim* split = nullptr;
  Aabb leftBox, rightBox;
  if (bestSplit > 0) {
    for (int i = 0; i < kBins; ++i) (i < bestSplit ? leftBox : rightBox).grow(bins[i].box);
    BuildPrim* l = begin;
    BuildPrim* r = end;
    while (true) {
      while (l < r && binOf(*l) < bestSplit) ++l;
      while (l < r && binOf(*(r - 1)) >= bestSplit) --r;
      if (l >= r) break;
      std::swap(*l, *(r - 1));
      ++l;
      --r;
    }
    split = l;
  } else {
    // Centroids coincide on every axis (or the tree got deep): halve the list by position.
    split = begin + count / 2;
    std::nth_element(begin, split, end, [&](const BuildPrim& a, const BuildPrim& b) {
      return axisOf(a.centroid, axis) < axisOf(b.centroid, axis);
    });
    for (const BuildPrim* p = begin; p != split; ++p) leftBox.grow(p->box);
    for (const BuildPrim* p = split; p != end; ++p) rightBox.grow(p->box);
  }
  const auto mid = static_cast<std::uint32_t>(split - prims_.data());

  const auto left = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back({});
  nodes_.push_back({});
  nodes_[node].index = left;
  nodes_[node].count = 0;
  buildNode(left, first, mid - first, depth + 1, leftBox);
  buildNode(left + 1, mid, first + count - mid, depth + 1, rightBox);
}

void Bvh::refit(std::span<const Aabb> boxes) {
  for (std::size_t i = nodes_.size(); i-- > 0;) {
    BvhNode& n = nodes_[i];
    Aabb b;
    if (n.isLeaf()) {
      for (std::uint32_t s = n.index; s < n.index + n.count; ++s) b.grow(boxes[order_[s]]);
    } else {
      b.grow(Aabb{nodes_[n.index].min, nodes_[n.index].max});
      b.grow(Aabb{nodes_[n.index + 1].min, nodes_[n.index + 1].max});
    }
    n.min = b.min;
    n.max = b.max;
  }
}

}  // namespace eng
