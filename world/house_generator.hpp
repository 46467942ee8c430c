// HouseGen: one terraced row of houses, built as a single mesh from the marker objects that
// trace its street front.
//
// The markers (`points`, direct children of the row object, in street order) form a polyline
// on the ground. For every stretch between two markers the row gets a front wall, a back wall
// `W` metres behind it and a pitched roof of two slopes; inner markers carry mitred joints (the
// marker's right axis bisects the corner and its depth scale grows by 1 / cos of the half
// angle, so the row keeps its full depth square to each stretch), and both ends get a gable
// (`roofOffsetZ` 0) or a hipped end whose ridge stops `roofOffsetZ` metres inside the end
// marker. Textures come from one atlas through fixed coordinates (front walls in the lower
// part, end walls above them, five roof rows at the top); roofs are tinted by vertex colour.
//
// A row builds one frame after it starts and stamps its footprint into the ground shadow
// texture three frames later (ten samples per stretch; the last marker itself is not stamped).
// A row that cannot be built (per-marker lists shorter than the markers, a missing marker, or a
// marker where the row turns straight back) logs an error naming the row and builds nothing.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

namespace eng {
class Mesh;
}

class HouseGen : public eng::Component {
  ENG_COMPONENT(HouseGen, eng::Component)
 public:
  bool randomizeOnStart = true;       // draw proportions, textures and colours on start
  int W = 10;                         // row depth, front wall to back wall (metres)
  int H = 10;                         // wall height (metres)
  int roofH = 3;                      // ridge height above the wall top (metres)
  float roofOffsetZ = 0;              // 0: gable ends; else the ridge stops this far inside the ends
  int sideTex = 0;                    // end-wall cell, 0..3
  std::vector<int> wallTex;           // per marker: front-wall cell of the stretch it starts, 0..11
  std::vector<int> roofTex;           // per marker: roof row of the stretch it starts, 0..4
  std::vector<eng::Color> roofColor;  // per marker: roof tint of the stretch it starts
  bool createTangent = false;         // send "CreateTangent" with the built mesh
  std::vector<eng::Ref<eng::SceneObject>> points;

  // ---- the built mesh data ----
  std::vector<eng::Vec3> vertices;
  std::vector<eng::Vec2> uv;
  std::vector<eng::Color> colors;
  std::vector<int> triangles;
  std::shared_ptr<eng::Mesh> mesh;

  static const std::array<eng::Color, 7> colorsT;
  static constexpr std::array<int, 9> sideTrianglesR{0, 1, 2, 1, 3, 2, 5, 6, 4};
  static constexpr std::array<int, 9> sideTrianglesL{0, 2, 1, 1, 2, 3, 5, 4, 6};
  static constexpr std::array<int, 6> sideTriangles{0, 2, 1, 1, 2, 3};

  void start() override;

  void Randomize();
  void RandomizeLow();
  // Builds the mesh data (and hands it to the mesh). False, with an error, for a row that
  // cannot be built; nothing is changed then. Fewer than two markers build nothing silently.
  bool Init();
  void UpdateMesh();
  void GenerateShadows();
  // The points GenerateShadows stamps, in world space: ten per stretch from its first marker
  // towards the next one.
  [[nodiscard]] std::vector<eng::Vec3> ShadowPoints() const;

  [[nodiscard]] static eng::Vec3 RotateL(eng::Vec3 v) { return {-v.z, v.y, v.x}; }

 private:
  eng::Task startSequence();
  bool built_ = false;
};
