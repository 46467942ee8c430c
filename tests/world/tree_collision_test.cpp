// The tree collision grid: which trees enter it, when a point counts as inside a tree, the one-cell
// search, full cells and the empty grid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/app/test_engine.hpp"
#include "engine/math/vec.hpp"
#include "world/tree_collision.hpp"

namespace {

class TreeCollisionTest : public ::testing::Test {
 protected:
  TreeCollisionTest() { TreeCollision::resetStatics(); }
  ~TreeCollisionTest() override { TreeCollision::resetStatics(); }
  eng::TestEngine e;
};

TEST_F(TreeCollisionTest, AQueryIsInsideOnlyCloserThanTenMetresToTheRaisedCentre) {
  // A tree at (100, 30, 200) is a sphere of 10 m around (100, 40, 200).
  TreeCollision::Add({100, 30, 200});
  const struct {
    eng::Vec3 p;
    bool hit;
    const char* what;
  } cases[] = {
      {{100, 40, 200}, true, "the centre"},
      {{100, 30.1f, 200}, true, "9.9 m below the centre"},
      {{100, 30, 200}, false, "exactly 10 m below: on the surface, not inside"},
      {{109.9f, 40, 200}, true, "9.9 m to the side"},
      {{110, 40, 200}, false, "exactly 10 m to the side"},
      {{100, 40, 190}, false, "exactly 10 m along z"},
      {{106, 40, 208}, false, "10 m off diagonally (6, 8)"},
      {{105.9f, 40, 207.9f}, true, "just under 10 m off diagonally"},
      {{100, 40.1f, 200}, false, "above the highest point of the cell"},
  };
  for (const auto& c : cases) EXPECT_EQ(TreeCollision::Check(c.p), c.hit) << c.what;
}

TEST_F(TreeCollisionTest, TreesOnOrBeyondTheGridEdgeAreNotEntered) {
  const struct {
    eng::Vec3 tree;
    bool entered;
  } cases[] = {
      {{3000, 0, 0}, false},   {{-3000, 0, 0}, false},          {{0, 0, 3000}, false},    {{0, 0, -3000}, false},
      {{2999.5f, 0, 0}, true}, {{-2999.5f, 0, -2999.5f}, true}, {{5000, 0, 5000}, false},
  };
  for (const auto& c : cases) {
    TreeCollision::Reset();
    TreeCollision::Add(c.tree);
    EXPECT_EQ(TreeCollision::Check(c.tree + eng::Vec3{0, 10, 0}), c.entered) << c.tree.x << ", " << c.tree.z;
  }
}

TEST_F(TreeCollisionTest, QueriesBeyondTheGridAnswerFalseEvenNextToAnEdgeTree) {
  TreeCollision::Add({2999.5f, 0, 0});
  TreeCollision::Add({0, 0, -2999.5f});
  EXPECT_TRUE(TreeCollision::Check({2999.9f, 10, 0}));
  EXPECT_FALSE(TreeCollision::Check({3000.5f, 10, 0})) << "beyond +x";
  EXPECT_FALSE(TreeCollision::Check({0, 10, -3000.5f})) << "beyond -z";
  EXPECT_FALSE(TreeCollision::Check({1e30f, 10, 0}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(TreeCollision::Check({nan, 10, 0}));
  EXPECT_FALSE(TreeCollision::Check({0, nan, -2999.5f}));
}

TEST_F(TreeCollisionTest, OnlyTheQueriedCellIsSearched) {
  // Cells are 50 m: grid x 3050 (world x 50) starts a new column. The tree sits just left of
  // that line; a point 2 m to its right lies in the next cell and does not find it.
  TreeCollision::Add({49, 0, 10});
  EXPECT_TRUE(TreeCollision::Check({49.5f, 10, 10}));
  EXPECT_FALSE(TreeCollision::Check({51, 10, 10}));
  EXPECT_NE(TreeCollision::Index({3049, 0, 3010}), TreeCollision::Index({3051, 0, 3010}));
  EXPECT_EQ(TreeCollision::Index({3051, 0, 3010}) - TreeCollision::Index({3049, 0, 3010}), 1);
  EXPECT_EQ(TreeCollision::Index({3010, 0, 3051}) - TreeCollision::Index({3010, 0, 3049}), TreeCollision::rowSize);
}

TEST_F(TreeCollisionTest, APlaneAboveEveryTreeOfItsCellNeverCollides) {
  // Two trees in one cell at different heights: the cell's top is the higher one's centre (60).
  TreeCollision::Add({10, 20, 10});
  TreeCollision::Add({30, 50, 30});
  EXPECT_TRUE(TreeCollision::Check({30, 59, 30}));
  EXPECT_FALSE(TreeCollision::Check({30, 60.01f, 30}));
  EXPECT_FALSE(TreeCollision::Check({10, 61, 10}));
  // A tree below sea level still keeps the cell's top at 0 or above.
  TreeCollision::Add({-500, -40, -500});
  EXPECT_TRUE(TreeCollision::Check({-500, -30, -500}));
  EXPECT_FALSE(TreeCollision::Check({-500, 0.5f, -500}));
}

TEST_F(TreeCollisionTest, The129thTreeOfACellIsDroppedWithTheLogLine) {
  // 128 trees in one 50 m cell, in a row 0.3 m apart along x.
  for (int i = 0; i < 128; ++i) TreeCollision::Add({1 + 0.3f * static_cast<float>(i), 0, 1});
  EXPECT_EQ(e.log().count("tree in chunk>127"), 0u);
  TreeCollision::Add({45, 0, 45});
  TreeCollision::Add({45, 0, 45});
  EXPECT_EQ(e.log().count("tree in chunk>127"), 2u) << "one line for every refused tree";
  EXPECT_FALSE(TreeCollision::Check({45, 10, 45})) << "the refused trees are not there";
  EXPECT_TRUE(TreeCollision::Check({39.1f, 10, 1})) << "the 128th tree is";
}

TEST_F(TreeCollisionTest, WithoutAnyTreeEveryQueryAnswersFalse) {
  for (const eng::Vec3 p : {eng::Vec3{0, 0, 0}, eng::Vec3{100, 10, 100}, eng::Vec3{-2999, 5, 2999}})
    EXPECT_FALSE(TreeCollision::Check(p));
  TreeCollision::Add({0, 0, 0});
  TreeCollision::Reset();
  EXPECT_FALSE(TreeCollision::Check({0, 10, 0})) << "a reset forgets the trees";
  EXPECT_TRUE(TreeCollision::chunk.empty());
}

}  // namespace
