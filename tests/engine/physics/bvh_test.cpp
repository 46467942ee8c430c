// The box hierarchy on its own: traversals must visit every box a brute-force check finds,
// before and after a refit, and awkward inputs (coincident or exponentially packed boxes)
// must still build a tree the traversal stack can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "engine/math/bounds.hpp"
#include "engine/physics/bvh.hpp"

using namespace eng;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

std::set<std::uint32_t> visitedByRay(const Bvh& bvh, const Vec3& o, const Vec3& d, float tMax) {
  std::set<std::uint32_t> seen;
  bvh.traverseRay(o, d, Vec3::zero(), tMax, [&](std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t s = first; s < first + count; ++s) seen.insert(bvh.order()[s]);
  });
  return seen;
}

std::set<std::uint32_t> visitedByBox(const Bvh& bvh, const Aabb& q) {
  std::set<std::uint32_t> seen;
  bvh.traverseBox(q, [&](std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t s = first; s < first + count; ++s) seen.insert(bvh.order()[s]);
    return true;
  });
  return seen;
}

int depthOf(const Bvh& bvh, std::uint32_t node = 0) {
  const BvhNode& n = bvh.nodes()[node];
  if (n.isLeaf()) return 1;
  return 1 + std::max(depthOf(bvh, n.index), depthOf(bvh, n.index + 1));
}

// Every box appears in exactly one leaf, and every node's box holds its children's.
void expectWellFormed(const Bvh& bvh, std::size_t boxCount) {
  std::vector<int> uses(boxCount, 0);
  for (const BvhNode& n : bvh.nodes()) {
    if (n.isLeaf()) {
      for (std::uint32_t s = n.index; s < n.index + n.count; ++s) ++uses[bvh.order()[s]];
      continue;
    }
    for (std::uint32_t c : {n.index, n.index + 1}) {
      const BvhNode& k = bvh.nodes()[c];
      EXPECT_TRUE(k.min.x >= n.min.x && k.min.y >= n.min.y && k.min.z >= n.min.z && k.max.x <= n.max.x &&
                  k.max.y <= n.max.y && k.max.z <= n.max.z);
    }
  }
  for (std::size_t i = 0; i < boxCount; ++i) EXPECT_EQ(uses[i], 1) << "box " << i;
}

TEST(Bvh, TraversalsFindEveryBoxBeforeAndAfterARefit) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> pos(-50, 50), ext(0.1f, 4), dir(-1, 1);
  std::vector<Aabb> boxes(400);
  auto scatter = [&] {
    for (Aabb& b : boxes) {
      const Vec3 c{pos(rng), pos(rng), pos(rng)}, e{ext(rng), ext(rng), ext(rng)};
      b = Aabb{c - e, c + e};
    }
  };
  scatter();
  Bvh bvh;
  bvh.build(boxes, 2);
  expectWellFormed(bvh, boxes.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k < 300; ++k) {
      const Vec3 o{pos(rng), pos(rng), pos(rng)};
      // Every third ray runs along an axis, where the slab test meets zero components.
      // Unit length, so t means the same to the tree and to the reference test.
      Vec3 d = Vec3{dir(rng), dir(rng), dir(rng)}.normalized();
      if (k % 3 == 0) d = Vec3{0, k % 2 ? 1.0f : -1.0f, 0};
      const float tMax = k % 2 ? 30.0f : kInf;
      const auto seen = visitedByRay(bvh, o, d, tMax);
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        float t = 0;
        const Bounds b = Bounds::fromMinMax(boxes[i].min, boxes[i].max);
        if (b.intersectRay(Ray(o, d), &t) && t <= tMax) {
          EXPECT_TRUE(seen.count(static_cast<std::uint32_t>(i))) << "pass " << pass << " ray " << k << " box " << i;
        }
      }
      const Vec3 c{pos(rng), pos(rng), pos(rng)}, e{ext(rng) * 3, ext(rng) * 3, ext(rng) * 3};
      const Aabb q{c - e, c + e};
      const auto inBox = visitedByBox(bvh, q);
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].overlaps(q)) {
          EXPECT_TRUE(inBox.count(static_cast<std::uint32_t>(i)));
        }
      }
    }
    scatter();  // everything moves; the refitted tree must still find it all
    bvh.refit(boxes);
    expectWellFormed(bvh, boxes.size());
  }
}

TEST(Bvh, AwkwardInputsStayShallowAndComplete) {
  std::vector<Aabb> same(5000, Aabb{{1, 1, 1}, {2, 2, 2}});
  std::vector<Aabb> packed;
  for (int i = 0; i < 120; ++i) {
    const float x = std::ldexp(1.0f, -i);  // 1, 1/2, 1/4, ... : halving splits go deep
    packed.push_back(Aabb{{x, 0, 0}, {x, 0, 0}});
  }
  for (const auto* boxes : {&same, &packed}) {
    Bvh bvh;
    bvh.build(*boxes, 4);
    expectWellFormed(bvh, boxes->size());
    EXPECT_LE(depthOf(bvh), Bvh::kMaxDepth);
    const auto seen = visitedByBox(bvh, Aabb{{-1, -1, -1}, {3, 3, 3}});
    EXPECT_EQ(seen.size(), boxes->size());
  }

  Bvh empty;
  empty.build({}, 4);
  EXPECT_TRUE(empty.empty());
  float tMax = kInf;
  int calls = 0;
  empty.traverseRay({0, 0, 0}, {0, 0, 1}, Vec3::zero(), tMax, [&](std::uint32_t, std::uint32_t) { ++calls; });
  empty.traverseBox(Aabb{{-1, -1, -1}, {1, 1, 1}}, [&](std::uint32_t, std::uint32_t) { return ++calls, true; });
  EXPECT_EQ(calls, 0);
}

// Nearest-first order: lowering tMax at the first hit prunes everything farther away.
TEST(Bvh, LoweringTheLimitPrunesFartherLeaves) {
  std::vector<Aabb> row;
  for (int i = 0; i < 64; ++i) row.push_back(Aabb{{-0.5f, -0.5f, i * 2.0f}, {0.5f, 0.5f, i * 2.0f + 1}});
  Bvh bvh;
  bvh.build(row, 1);
  float tMax = kInf;
  std::vector<std::uint32_t> visited;
  bvh.traverseRay({0, 0, -10}, {0, 0, 1}, Vec3::zero(), tMax, [&](std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t s = first; s < first + count; ++s) visited.push_back(bvh.order()[s]);
    tMax = 10.0f;  // the first box is entered at 10
  });
  EXPECT_NE(std::find(visited.begin(), visited.end(), 0u), visited.end()) << "the nearest box";
  EXPECT_LE(visited.size(), 2u) << "past t = 10 only a leaf-mate of the first box may be seen";
}

}  // namespace
