// MergeMesh: draws everything below one object (a town) as a single mesh with one sub-mesh per
// material, so the draw count depends on the number of materials, not of objects.
//
// A merge collects, depth first in child order, every active object below the root that holds
// a mesh, hides its renderer and copies its geometry into the root's own mesh, expressed in the
// root's frame. The objects themselves stay: their colliders and damage models keep working.
// An object named "x" (every `NoMergeMesh` renames its object so) and an inactive object are
// skipped together with everything below them; an object named "-" is copied with reversed
// winding (mirrored models). Materials are matched by name: two materials of the same name count
// as one and the first collected is drawn.
//
// Normals and tangents are turned by the object's rotation relative to the root (the rotation
// that looks along the matrix's third column with its second as up); a tangent keeps its w.
// Counting before copying lets every result buffer be allocated once at its final size.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Material;
class Mesh;
class Renderer;
class Transform;
}  // namespace eng

class MergeMesh : public eng::Component {
  ENG_COMPONENT(MergeMesh, eng::Component)
 public:
  static constexpr int kMaxObjects = 1024;
  static constexpr int kMaxMaterials = 256;

  bool mergeOnStart = false;  // merge when the object starts (the town sends "MergeMeshNow")
  bool useUV2 = false;        // also carry the second texture coordinates
  bool vertexColors = true;   // also carry vertex colours (white for meshes without)

  // ---- collection (sized when a merge begins) ----
  std::vector<eng::Transform*> tr;
  std::vector<std::shared_ptr<eng::Mesh>> meshes;
  std::vector<std::shared_ptr<eng::Material>> materials;
  int indexO = 0;           // mesh objects collected
  int indexM = 0;           // distinct materials collected
  int indexV = 0;           // vertex count while counting, then the write position while copying
  std::vector<int> indexT;  // per material: index count, then the write position

  // ---- result ----
  std::vector<eng::Vec3> vertices;
  std::vector<eng::Vec3> normals;
  std::vector<eng::Vec4> tangents;
  std::vector<eng::Vec2> uv;
  std::vector<eng::Vec2> uv2;
  std::vector<eng::Color> colors;
  std::vector<std::vector<std::uint32_t>> triangles;  // one list per material
  std::shared_ptr<eng::Mesh> mesh;

  void start() override;

  // Merges everything below this object (also the message "MergeMeshNow").
  void MergeMeshNow();
  void AddTR(eng::Transform& t);
  void CountData(const eng::Mesh& m, const eng::Renderer* renderer);
  void BuildMesh(eng::Transform& t, const eng::Mesh& m);
  void UpdateMesh();
  void AddMaterial(const std::shared_ptr<eng::Material>& m);
  // The number of the first collected material with m's name; 0 with the error "Material
  // index not found" when there is none.
  [[nodiscard]] int GetMaterialIndex(const eng::Material* m) const;
};

// Keeps its object and everything below it out of a merge (targets, guns, anything that can be
// destroyed or moves). It renames its object to "x" when created.
class NoMergeMesh : public eng::Component {
  ENG_COMPONENT(NoMergeMesh, eng::Component)
 public:
  void awake() override;
};
