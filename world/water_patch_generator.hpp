// WaterPatchGenerator: small textured triangles scattered over a water surface, copied from a
// regular terrain mesh onto the generator's own object.
//
// Nothing calls it on its own: content invokes "GenerateOnMesh" with the source mesh (or with
// an object whose mesh filter holds it). The source is read as a square grid of c x c squares,
// two triangles each, with c = whole part of sqrt(index count / 6); grids smaller than 15 per
// side give nothing. Each attempt picks a column and a row (each 4 to c - 8) and copies source
// triangle number row * c + column, keeping it only where all three corners lie above 1 m and
// no corner is forest (colour blue above 0.5). A kept patch gets one of eight texture
// triangles of a two-row atlas; every second and third patch of each run of three has two
// corners' texture coordinates traded, so neighbouring patches do not repeat one picture.
//
// The source must carry vertex colours (they tell forest from open ground); a mesh without them
// is reported as an error and nothing is built. The mesh shows in the object's mesh filter, with
// normals, tangents (from the first texture coordinates, see Tangent) and bounds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Mesh;
}

class WaterPatchGenerator : public eng::Component {
  ENG_COMPONENT(WaterPatchGenerator, eng::Component)
 public:
  static constexpr int kMinGridSide = 15;   // smaller source grids give no patches
  static constexpr int kGridMargin = 4;     // squares this close to the first row/column are never picked ...
  static constexpr int kGridFarMargin = 8;  // ... nor those this close to the last ones
  static constexpr float kMinHeight = 1;    // every corner of a patch lies higher than this
  static constexpr float kMaxBlue = 0.5f;   // a corner with more blue is forest
  // Attempts beyond this are not made (a content slip of 10^9 would allocate gigabytes).
  static constexpr int kMaxAttempts = 100000;

  // Eight texture triangles, three corners each: two rows of the patch atlas.
  static constexpr std::array<eng::Vec2, 24> kUvArray = {{
      {0, 0.5f},    {0.5f, 0.5f},  {0.25f, 1},      // 0
      {0.5f, 0.5f}, {0.75f, 1},    {0.25f, 1},      // 1
      {0.5f, 0.5f}, {1, 0.5f},     {0.75f, 1},      // 2
      {0, 0.5f},    {0.25f, 1},    {-0.25f, 1},     // 3
      {0, 0},       {0.5f, 0},     {0.25f, 0.5f},   // 4
      {0.5f, 0},    {0.75f, 0.5f}, {0.25f, 0.5f},   // 5
      {0.5f, 0},    {1, 0},        {0.75f, 0.5f},   // 6
      {0, 0},       {0.25f, 0.5f}, {-0.25f, 0.5f},  // 7
  }};

  int num = 800;  // attempts
  std::array<eng::Vec2, 24> uvArray = kUvArray;

  // The last result: three entries per kept patch.
  std::vector<eng::Vec3> vertices;
  std::vector<eng::Color> colors;
  std::vector<eng::Vec2> uv;
  std::vector<std::uint32_t> triangles;
  std::shared_ptr<eng::Mesh> mesh;

  // Builds patches from m (see above). Logs "Mesh Size:<c>" and, for a grid of at least 15 per
  // side, "patches:<kept>"; with at least one patch the result goes to the mesh filter.
  void GenerateOnMesh(const std::shared_ptr<eng::Mesh>& m);
  // Puts the result arrays into a new mesh on the object's mesh filter ("MeshFilter not found!"
  // without one).
  void UpdateMesh();
  // Sets the tangents of theMesh from its positions, normals and first texture coordinates.
  void CreateTangent(const std::shared_ptr<eng::Mesh>& theMesh);

  // "GenerateOnMesh" as a message: the argument is the source mesh (in std::any) or a scene
  // object whose mesh filter holds it.
  void GenerateOnMeshMessage(const eng::MsgArg& arg);
};
