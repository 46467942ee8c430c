// TreeCollision: the static grid that lets a low-flying plane hit billboard trees, which have no
// colliders of their own.
//
// Every tree candidate the forest accepts enters one point here. The grid covers x and z from
// -3000 to 3000 m in cells of `chunkSize` metres; a tree is a sphere of 10 m radius centred 10 m
// above its candidate position, so the stored point is the candidate raised by 10 m, kept in
// grid space (x + 3000, y, z + 3000). A query searches only the cell that holds the queried
// point: a tree whose centre lies in the neighbouring cell is not found even when it is closer
// than 10 m. That keeps a query to one height test and at most 128 distance tests.
//
// The grid is emptied by Reset (a new forest) and lives until the next reset. Cells and their
// point lists exist only where trees are.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/vec.hpp"

// One cell of the grid: up to kCapacity tree points in grid space.
class CollisionChunk {
 public:
  static constexpr int kCapacity = 128;

  std::vector<eng::Vec3> pos;  // room for kCapacity from the first insertion
  int num = 0;                 // points in use
  float maxH = 0;              // the highest y among the points, never below 0

  // Stores v unless the cell is full ("tree in chunk>127" is logged for each refused tree).
  void Add(eng::Vec3 v);
  // True when a stored point lies closer than 10 m to v; false at once when v is above maxH.
  [[nodiscard]] bool Check(eng::Vec3 v) const;
};

class TreeCollision {
 public:
  static constexpr float kHalfSize = 3000;  // the grid covers -3000 .. 3000 m on x and z
  static constexpr float kRadius = 10;      // a tree's sphere radius and its centre above the ground

  static inline int chunkSize = 50;  // cell edge in metres
  static inline int rowSize = 120;   // cells per row, 6000 / chunkSize when the grid is created
  // The cells, rowSize * rowSize of them once the first tree after a reset arrives.
  static inline std::vector<std::unique_ptr<CollisionChunk>> chunk;

  // Forgets every cell.
  static void Reset();
  // Enters a tree standing at pos; trees with |x| or |z| of 3000 m or more are ignored.
  static void Add(eng::Vec3 pos);
  // Whether pos lies inside a tree of its cell.
  [[nodiscard]] static bool Check(eng::Vec3 pos);
  // The cell index of a grid-space point, clamped to the cells.
  [[nodiscard]] static int Index(eng::Vec3 gridPos);

  // Back to the program-start state (tests).
  static void resetStatics();
};
