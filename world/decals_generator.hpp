// DecalsGenerator: decal triangles scattered over a mesh, built on the generator's own object.
//
// Content invokes "GenerateOnMesh" with the source mesh (or with an object whose mesh filter
// holds it). Each attempt copies one source triangle picked at random and keeps it only where all
// three corners lie above 1 m and none is forest (colour blue above 0.5); a kept triangle gets
// one of eight texture triangles of a two-row decal atlas, with two corners traded on every
// second and third decal of each run of three. The source must carry vertex colours; a mesh
// without them is reported as an error and nothing is built.
//
// Being named "CreateTangent", its tangent operation also answers the message that mesh builders
// (terrain, house rows, roads) send to their own object, so a builder with a DecalsGenerator
// beside it gets its tangents from here.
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

class DecalsGenerator : public eng::Component {
  ENG_COMPONENT(DecalsGenerator, eng::Component)
 public:
  static constexpr float kMinHeight = 1;   // every corner of a decal lies higher than this
  static constexpr float kMaxBlue = 0.5f;  // a corner with more blue is forest
  // Attempts beyond this are not made (a content slip of 10^9 would allocate gigabytes).
  static constexpr int kMaxAttempts = 100000;

  // Eight decal triangles, three corners each: two rows of the decal texture.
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

  std::array<eng::Vec2, 24> uvArray = kUvArray;
  int num = 800;  // attempts

  // The last result: three entries per accepted decal.
  std::vector<eng::Vec3> vertices;
  std::vector<eng::Color> colors;
  std::vector<eng::Vec2> uv;
  std::vector<std::uint32_t> triangles;
  std::shared_ptr<eng::Mesh> mesh;

  // Scatters decals over m (see above); with none accepted no mesh is built.
  void GenerateOnMesh(const std::shared_ptr<eng::Mesh>& m);
  // Puts the result arrays into a new mesh on the object's mesh filter ("MeshFilter not found!"
  // without one).
  void UpdateMesh();
  // Sets the tangents of theMesh from its positions, normals and first texture coordinates.
  // Nothing happens without a mesh.
  void CreateTangent(const std::shared_ptr<eng::Mesh>& theMesh);

  // "GenerateOnMesh" as a message: the argument is the source mesh (in std::any) or a scene
  // object whose mesh filter holds it.
  void GenerateOnMeshMessage(const eng::MsgArg& arg);
};
