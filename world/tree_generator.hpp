// TreeGenerator: one tree built as a cloud of leaf billboards with its lighting baked in.
//
// Nothing calls it on its own: content invokes "Init". Leaves are drawn inside the crown: a
// random horizontal offset d (0..1, from a point in the unit ball) at a random relative height t
// is kept when the crown `shape`(t) reaches at least d and no other leaf lies closer than
// `minLeavesDistance`. Its light runs from `shadowValue` at the radius of full shade
// `fullShadow`(t) to 1 at the radius of full light `fullLight`(t) (clamped); where the two radii
// meet, the light steps from `shadowValue` to 1 at that radius. Leaves are ordered far to near
// as seen from `cameraPosRelatedToTree` so that blending draws them back to front from there.
//
// Like the forest, the mesh has no width: each leaf is four vertices at its centre, and the leaf
// shader spreads them apart. Per corner, colour red and green say where the corner goes (0 or 1
// across, 0 or 1 / `spriteAspectRatio` up), blue is the leaf size and alpha its light; texture
// coordinates pick the leaf's atlas column, mirrored on every odd leaf.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/curve.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Mesh;
}

struct TreeLeaf {
  eng::Vec3 pos{};  // relative to the tree
  eng::Vec3 ISL{};  // x = atlas column 0..3, y = size, z = light 0..1
  float dist = 0;   // squared distance to the reference camera point / 1000
};

class TreeGenerator : public eng::Component {
  ENG_COMPONENT(TreeGenerator, eng::Component)
 public:
  // More leaves are not placed: each placement tests every leaf so far, and the far-first order
  // compares every pair.
  static constexpr int kMaxLeaves = 10000;
  static constexpr int kAttemptsPerLeaf = 5;

  int height = 15;  // metres
  int radius = 6;   // metres
  int maxLeaves = 300;
  int sprites = 3;  // atlas columns
  float spriteAspectRatio = 2;
  float minLeavesDistance = 1;
  eng::Vec2 leafScale{2, 3};
  float shadowValue = 0.5f;
  eng::Vec3 cameraPosRelatedToTree{100, 100, 100};
  // Where a built tree would be kept; nothing reads or writes it.
  std::string saveName = "TREE_GENERATOR/Tree_1";
  eng::Curve shape;       // crown radius (0..1) by relative height
  eng::Curve fullLight;   // radius of full light by relative height
  eng::Curve fullShadow;  // radius of full shade by relative height

  std::vector<TreeLeaf> leaves;
  int leavesCount = 0;
  std::shared_ptr<eng::Mesh> mesh;

  // Builds the tree: leaves (logging "Leaves generated: <n>"), far-first order, mesh.
  void Init();
  // One attempt at a leaf; true when one was added.
  bool CreateLeaf();
  // Sets every leaf's dist and orders the leaves by it, largest first.
  void Sort();
  void Swap(int a, int b);
  // Fills the mesh (the generator's own, or a new one) and hands it to the mesh filter.
  void GenerateMesh();

  // The light of a leaf at horizontal offset d where the radii of full light and full shade are
  // l and s: from shadowValue at s to 1 at l, straight between and held beyond either end; where
  // l = s, 1 at or beyond that radius and shadowValue inside it.
  [[nodiscard]] float LeafLight(float d, float l, float s) const;
};
