// Mesh: triangle geometry in an object's local space, with optional per-vertex attributes and
// several index lists (sub-meshes, one material each).
//
// Meshes are shared between objects through std::shared_ptr. Every change raises version(), so
// the graphics backend uploads a mesh again only when it changed. Winding: a triangle's front
// face is the side from which its corners run clockwise (our world is left-handed), and
// cross(b - a, c - a) points out of that side.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/bounds.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"

namespace eng {

class Mesh {
 public:
  Mesh();
  explicit Mesh(std::string meshName);
  ~Mesh();
  // A copy is a separate mesh (new id) with the same geometry.
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);

  std::string name;

  // Positions in local units. Setting them also recalculates bounds().
  void setVertices(std::vector<Vec3> v);
  [[nodiscard]] const std::vector<Vec3>& vertices() const { return vertices_; }
  [[nodiscard]] int vertexCount() const { return static_cast<int>(vertices_.size()); }
  // Optional attributes: empty, or one entry per vertex (a mismatching list is drawn without
  // that attribute and logged once by the backend).
  void setNormals(std::vector<Vec3> n);
  [[nodiscard]] const std::vector<Vec3>& normals() const { return normals_; }
  // xyz tangent direction, w = +1 or -1 (bitangent sign).
  void setTangents(std::vector<Vec4> t);
  [[nodiscard]] const std::vector<Vec4>& tangents() const { return tangents_; }
  void setUv(std::vector<Vec2> uv);
  [[nodiscard]] const std::vector<Vec2>& uv() const { return uv_; }
  void setUv2(std::vector<Vec2> uv);
  [[nodiscard]] const std::vector<Vec2>& uv2() const { return uv2_; }
  void setColors(std::vector<Color> c);
  [[nodiscard]] const std::vector<Color>& colors() const { return colors_; }

  // Number of index lists, at least 1. Shrinking drops the last lists; growing adds empty ones.
  void setSubMeshCount(int count);
  [[nodiscard]] int subMeshCount() const { return static_cast<int>(indices_.size()); }
  // Triangle list (three indices per triangle) of one sub-mesh. An out-of-range sub-mesh is
  // refused with an error; indices past the vertex list are dropped by the backend at upload.
  void setIndices(std::vector<std::uint32_t> indices, int subMesh = 0);
  // Empty for an out-of-range sub-mesh.
  [[nodiscard]] const std::vector<std::uint32_t>& indices(int subMesh = 0) const;
  // Triangles over all sub-meshes.
  [[nodiscard]] std::size_t triangleCount() const;

  // Removes every vertex, attribute and index (one empty sub-mesh remains). The name stays.
  void clear();
  // Per vertex: the sum of the (unnormalised, so area-weighted) face normals of the triangles
  // using it, normalised. Vertices used by no triangle get a zero normal.
  void recalculateNormals();
  // Bounds of the vertex positions (a zero box at the origin when there are none).
  void recalculateBounds();
  // Local-space box of the vertices as of the last recalculation.
  [[nodiscard]] const Bounds& bounds() const { return bounds_; }
  // Overrides the box (e.g. for shaders that move vertices).
  void setBounds(const Bounds& b);

  // Geometry rebuilt every frame (particles): `fill` resizes and writes the position, uv, uv2,
  // colour and first index lists in place, so their storage lasts from one rebuild to the next,
  // and returns the local box, which is taken as it is (no recalculation over the positions).
  struct Streams {
    std::vector<Vec3>& vertices;
    std::vector<Vec2>& uv;
    std::vector<Vec2>& uv2;
    std::vector<Color>& colors;
    std::vector<std::uint32_t>& indices;
  };
  template <class Fill>
  void rewrite(Fill&& fill) {
    bounds_ = fill(Streams{vertices_, uv_, uv2_, colors_, indices_.front()});
    touch();
  }

  // Rises on every change; starts at 1.
  [[nodiscard]] std::uint64_t version() const { return version_; }
  // Process-unique, never reused; the backend keys its buffers by it.
  [[nodiscard]] std::uint64_t id() const { return id_; }

  // ---- built-in shapes, unit size centred on the origin ----
  // 1 x 1 in the x-y plane, facing -z (toward a default camera at -z looking along +z);
  // uv (0,0) at the bottom-left corner.
  [[nodiscard]] static std::shared_ptr<Mesh> quad();
  // 1 x 1 x 1, 24 vertices (flat faces), each face with its own 0..1 uv square.
  [[nodiscard]] static std::shared_ptr<Mesh> box();
  // Diameter 1; `segments` around (at least 3), segments / 2 rings from pole to pole.
  [[nodiscard]] static std::shared_ptr<Mesh> sphere(int segments = 16);
  // Diameter 1 and height 1 along y, with caps; `segments` around (at least 3).
  [[nodiscard]] static std::shared_ptr<Mesh> cylinder(int segments = 16);
  // "builtin:quad", "builtin:box" (or "cube"), "builtin:sphere", "builtin:cylinder" (any case,
  // the "builtin:" prefix optional), or nullptr.
  // Each call makes a new mesh; content lookups through Resources are cached and shared.
  [[nodiscard]] static std::shared_ptr<Mesh> builtin(std::string_view name);

 private:
  void touch() { ++version_; }

  std::vector<Vec3> vertices_;
  std::vector<Vec3> normals_;
  std::vector<Vec4> tangents_;
  std::vector<Vec2> uv_;
  std::vector<Vec2> uv2_;
  std::vector<Color> colors_;
  std::vector<std::vector<std::uint32_t>> indices_{1};
  Bounds bounds_{};
  std::uint64_t version_ = 1;
  std::uint64_t id_;
};

}  // namespace eng
