/*
 * Builds a leaf list by random trial, orders it and turns it into one mesh with two triangles per
 * leaf. Init runs the steps in their required order: CreateLeaf appends to leaves, Sort reorders
 * that list, and GenerateMesh writes the triangles in list order. A change to leaves or their
 * order therefore shows only after GenerateMesh runs again.
 */
#include "world/tree_generator.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/math/color.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_object.hpp"

ENG_REFLECT(TreeGenerator) {
  t.field("height", &TreeGenerator::height);
  t.field("radius", &TreeGenerator::radius);
  t.field("maxLeaves", &TreeGenerator::maxLeaves);
  t.field("sprites", &TreeGenerator::sprites);
  t.field("spriteAspectRatio", &TreeGenerator::spriteAspectRatio);
  t.field("minLeavesDistance", &TreeGenerator::minLeavesDistance);
  t.field("leafScale", &TreeGenerator::leafScale);
  t.field("shadowValue", &TreeGenerator::shadowValue);
  t.field("cameraPosRelatedToTree", &TreeGenerator::cameraPosRelatedToTree);
  t.field("saveName", &TreeGenerator::saveName);
  t.field("shape", &TreeGenerator::shape);
  t.field("fullLight", &TreeGenerator::fullLight);
  t.field("fullShadow", &TreeGenerator::fullShadow);
  t.message("Init", &TreeGenerator::Init);
}

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

void TreeGenerator::Init() {
  int wanted = maxLeaves;
  if (wanted < 0 || wanted > kMaxLeaves) {
    wanted = std::clamp(wanted, 0, kMaxLeaves);
    eng::log::warn("TreeGenerator on \"{}\": maxLeaves {} is out of range, placing up to {}", object().name(),
                   maxLeaves, wanted);
  }
  leaves.clear();
  leaves.reserve(at(wanted));
  // The attempt limit ends the loop when the crown is too crowded: 300 wanted leaves get at most
  // 1500 attempts, and the tree may end up with fewer.
  for (int k = 0; k < kAttemptsPerLeaf * wanted && static_cast<int>(leaves.size()) < wanted; ++k) CreateLeaf();
  leavesCount = static_cast<int>(leaves.size());
  eng::log::info("Leaves generated: {}", leavesCount);
  Sort();
  GenerateMesh();
}

// For example, with shadowValue 0.5, s = 0.4 and l = 0.8, a leaf at d = 0.6 lies halfway, so f =
// 0.5 and the light is 0.75.
float TreeGenerator::LeafLight(float d, float l, float s) const {
  // Equal radii leave no span to blend over: the leaf is either out in the light or in the shade.
  if (l == s) return d >= s ? 1.0f : shadowValue;
  const float f = (d - s) / (l - s);
  // A NaN or infinite radius can make f non-finite; falling back to the step keeps that value out
  // of the blend. A NaN s fails the comparison and gives shadowValue.
  if (!std::isfinite(f)) return d >= s ? 1.0f : shadowValue;
  return eng::lerp(shadowValue, 1.0f, f);
}

// Draws from the shared global generator, and a rejected attempt stops before the column and size
// draws. Reordering the draws or the tests changes which tree a given generator state produces.
bool TreeGenerator::CreateLeaf() {
  eng::Random& rnd = eng::Random::global();
  // Only x and z of this point are used; the height comes from the separate draw t, so the crown
  // shape can be looked up by height.
  const eng::Vec3 p = rnd.insideUnitSphere();
  const float d = eng::Vec3{p.x, 0, p.z}.length();
  const float t = rnd.value();
  // Written so that a NaN crown radius rejects the leaf too.
  if (!(shape.evaluate(t) >= d)) return false;
  const eng::Vec3 pos{p.x * static_cast<float>(radius), t * static_cast<float>(height),
                      p.z * static_cast<float>(radius)};
  // Compared squared, which avoids a square root per leaf. A distance of 0 rejects nothing, and a
  // negative one acts like its positive value.
  const float minSqr = minLeavesDistance * minLeavesDistance;
  for (const TreeLeaf& leaf : leaves)
    if ((leaf.pos - pos).sqrLength() < minSqr) return false;
  TreeLeaf leaf;
  leaf.pos = pos;
  const int column = rnd.rangeInclusive(0, 3);
  // The content scale is in tenths: a leafScale of 2 to 3 gives sizes from 0.2 to 0.3.
  const float size = rnd.uniform(leafScale.x, leafScale.y) * 0.1f;
  leaf.ISL = {static_cast<float>(column), size, LeafLight(d, fullLight.evaluate(t), fullShadow.evaluate(t))};
  leaves.push_back(leaf);
  return true;
}

void TreeGenerator::Sort() {
  // Dividing by 1000 does not affect the order. A leaf at the tree's origin seen from (100, 100,
  // 100) gets 30000 / 1000 = 30.
  for (TreeLeaf& leaf : leaves) leaf.dist = (leaf.pos - cameraPosRelatedToTree).sqrLength() / 1000;
  const int n = static_cast<int>(leaves.size());
  // After pass i, slot i holds the farthest of the leaves not yet placed. The cost is n(n - 1) / 2
  // comparisons, 44850 for 300 leaves.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (leaves[at(j)].dist > leaves[at(i)].dist) Swap(i, j);
}

void TreeGenerator::Swap(int a, int b) {
  const int n = static_cast<int>(leaves.size());
  if (a < 0 || b < 0 || a >= n || b >= n) return;
  std::swap(leaves[at(a)], leaves[at(b)]);
}

void TreeGenerator::GenerateMesh() {
  float aspect = spriteAspectRatio;
  // Written so that NaN fails too; a zero would make the division below infinite.
  if (!(aspect > 0) || !std::isfinite(aspect)) {
    eng::log::warn("TreeGenerator on \"{}\": spriteAspectRatio {} is not above 0, using 1", object().name(),
                   spriteAspectRatio);
    aspect = 1;
  }
  int columns = sprites;
  if (columns < 1) {
    eng::log::warn("TreeGenerator on \"{}\": sprites {} is below 1, using 1", object().name(), sprites);
    columns = 1;
  }
  const float up = 1 / aspect;
  const float width = 1 / static_cast<float>(columns);
  const std::size_t n = leaves.size();
  std::vector<eng::Vec3> v;
  std::vector<eng::Color> col;
  std::vector<eng::Vec2> uv;
  std::vector<std::uint32_t> tri;
  v.reserve(4 * n);
  col.reserve(4 * n);
  uv.reserve(4 * n);
  tri.reserve(6 * n);
  for (std::size_t k = 0; k < n; ++k) {
    const TreeLeaf& leaf = leaves[k];
    const float size = leaf.ISL.y, light = leaf.ISL.z;
    v.insert(v.end(), {leaf.pos, leaf.pos, leaf.pos, leaf.pos});
    col.insert(col.end(), {eng::Color{0, 0, size, light}, eng::Color{0, up, size, light},
                           eng::Color{1, up, size, light}, eng::Color{1, 0, size, light}});
    const float w = leaf.ISL.x / static_cast<float>(columns);
    // Every odd leaf shows its picture mirrored, so the few atlas pictures repeat less visibly.
    if (k % 2 == 0)
      uv.insert(uv.end(), {{w + width, 0}, {w + width, 1}, {w, 1}, {w, 0}});
    else
      uv.insert(uv.end(), {{w, 0}, {w, 1}, {w + width, 1}, {w + width, 0}});
    // Leaf k owns vertices 4k to 4k + 3, so leaf 2 gives the triangles 8, 9, 10 and 8, 10, 11.
    const auto first = static_cast<std::uint32_t>(4 * k);
    tri.insert(tri.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
  }
  // The same mesh object is refilled on a later run, so the previous tree's data is cleared before
  // the new arrays go in.
  if (!mesh) mesh = std::make_shared<eng::Mesh>("Tree");
  mesh->clear();
  mesh->setVertices(std::move(v));
  mesh->setColors(std::move(col));
  mesh->setUv(std::move(uv));
  mesh->setIndices(std::move(tri));
  mesh->recalculateBounds();
  if (auto* filter = getComponent<eng::MeshFilter>())
    filter->mesh = mesh;
  else
    eng::log::error("MeshFilter not found!");
}
