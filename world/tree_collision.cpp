/*
 * Keeps tree points in a flat array of cells created on demand and tests a point against one cell.
 * Add and Check both shift x and z by 3000 and rely on Index, so they agree on a cell only while
 * chunkSize and rowSize stay unchanged between them.
 */
#include "world/tree_collision.hpp"

#include <cmath>
#include <cstddef>

#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"

void CollisionChunk::Add(eng::Vec3 v) {
  // The list gets its full length at once, so num, not pos.size(), tells how many points are
  // valid.
  if (pos.empty()) pos.resize(kCapacity);
  if (num >= kCapacity) {
    eng::log::info("tree in chunk>127");
    return;
  }
  pos[static_cast<std::size_t>(num)] = v;
  if (v.y > maxH) maxH = v.y;
  ++num;
}

bool CollisionChunk::Check(eng::Vec3 v) const {
  if (v.y > maxH) return false;
  constexpr float kRadiusSq = TreeCollision::kRadius * TreeCollision::kRadius;
  // Newest first: the points of one forest block arrive together, so a plane crossing a block
  // usually meets one of the last trees entered.
  for (int i = num - 1; i >= 0; --i)
    if ((pos[static_cast<std::size_t>(i)] - v).sqrLength() < kRadiusSq) return true;
  return false;
}

void TreeCollision::Reset() { chunk.clear(); }

void TreeCollision::resetStatics() {
  chunk.clear();
  chunkSize = 50;
  rowSize = 120;
}

int TreeCollision::Index(eng::Vec3 gridPos) {
  const int cells = rowSize * rowSize;
  if (cells <= 0 || chunkSize <= 0) return 0;
  const float size = static_cast<float>(chunkSize);
  // truncToInt saturates, so far-away or non-finite points land in a border cell.
  const int column = eng::truncToInt(gridPos.x / size);
  const int row = eng::truncToInt(gridPos.z / size);
  // With 50 m cells, grid point (125, y, 260) has column 2 and row 5, giving 5 * 120 + 2 = 602.
  // The sum is 64 bits wide because a saturated row times rowSize would overflow an int.
  const long long index = static_cast<long long>(column) + static_cast<long long>(rowSize) * row;
  if (index < 0) return 0;
  if (index >= cells) return cells - 1;
  return static_cast<int>(index);
}

void TreeCollision::Add(eng::Vec3 pos) {
  // Written so that NaN fails the test as well.
  if (!(std::fabs(pos.x) < kHalfSize) || !(std::fabs(pos.z) < kHalfSize) || !std::isfinite(pos.y)) return;
  if (chunk.empty()) {
    if (chunkSize <= 0) chunkSize = 50;
    rowSize = static_cast<int>(2 * kHalfSize) / chunkSize;
    chunk.resize(static_cast<std::size_t>(rowSize) * static_cast<std::size_t>(rowSize));
  }
  const eng::Vec3 g{pos.x + kHalfSize, pos.y + kRadius, pos.z + kHalfSize};
  std::unique_ptr<CollisionChunk>& cell = chunk[static_cast<std::size_t>(Index(g))];
  if (!cell) cell = std::make_unique<CollisionChunk>();
  cell->Add(g);
}

bool TreeCollision::Check(eng::Vec3 pos) {
  if (!(std::fabs(pos.x) <= kHalfSize) || !(std::fabs(pos.z) <= kHalfSize) || std::isnan(pos.y)) return false;
  if (chunk.empty()) return false;
  const eng::Vec3 g{pos.x + kHalfSize, pos.y, pos.z + kHalfSize};
  const std::size_t i = static_cast<std::size_t>(Index(g));
  // Index clamps to the current rowSize squared, which can exceed the array if rowSize was raised
  // after the grid was made; the size test keeps the access in bounds.
  if (i >= chunk.size() || !chunk[i] || chunk[i]->num == 0) return false;
  return chunk[i]->Check(g);
}
