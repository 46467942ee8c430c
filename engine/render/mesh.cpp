/*
 * Stores triangle geometry on the CPU, derives normals and bounds from it, and generates the
 * built-in quad, box, sphere and cylinder. Each mesh holds an id from the gpu layer, released by
 * the destructor, and a version that the mutators raise through touch(), which is how the backend
 * learns that its uploaded copy is stale. The shape builders fill plain position, normal, tangent,
 * uv and index arrays, then hand them to finish(), which goes through the ordinary setters so that
 * bounds and version stay consistent. Index lists are never checked against the vertex count when
 * set, so code that reads vertices through them has to check.
 */
#include "engine/render/mesh.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/render/gpu_release.hpp"

namespace eng {

Mesh::Mesh() : id_(gpu::nextId()) {}
Mesh::Mesh(std::string meshName) : name(std::move(meshName)), id_(gpu::nextId()) {}
// Releases by id, which works because no two meshes share one. The declared copy operations also
// suppress implicit moves, so std::move on a Mesh copies it and the source keeps its own id.
Mesh::~Mesh() { gpu::release(gpu::Kind::Mesh, id_); }

// version_ is left out of the list and starts again at 1, which is enough because the fresh id has
// no earlier upload to be compared with. A new geometry field has to be added here and in
// operator=.
Mesh::Mesh(const Mesh& o)
    : name(o.name),
      vertices_(o.vertices_),
      normals_(o.normals_),
      tangents_(o.tangents_),
      uv_(o.uv_),
      uv2_(o.uv2_),
      colors_(o.colors_),
      indices_(o.indices_),
      bounds_(o.bounds_),
      id_(gpu::nextId()) {}

// Keeps this mesh's id and raises its own version instead of copying the other's. A copied number
// could equal the one already uploaded under this id, and the change would go unnoticed.
Mesh& Mesh::operator=(const Mesh& o) {
  if (this == &o) return *this;
  name = o.name;
  vertices_ = o.vertices_;
  normals_ = o.normals_;
  tangents_ = o.tangents_;
  uv_ = o.uv_;
  uv2_ = o.uv2_;
  colors_ = o.colors_;
  indices_ = o.indices_;
  bounds_ = o.bounds_;
  touch();
  return *this;
}

// Normals and tangents are not refreshed here; after moving vertices, call recalculateNormals() or
// set them again. The version is raised inside recalculateBounds().
void Mesh::setVertices(std::vector<Vec3> v) {
  vertices_ = std::move(v);
  recalculateBounds();
}
void Mesh::setNormals(std::vector<Vec3> n) {
  normals_ = std::move(n);
  touch();
}
void Mesh::setTangents(std::vector<Vec4> t) {
  tangents_ = std::move(t);
  touch();
}
void Mesh::setUv(std::vector<Vec2> uv) {
  uv_ = std::move(uv);
  touch();
}
void Mesh::setUv2(std::vector<Vec2> uv) {
  uv2_ = std::move(uv);
  touch();
}
void Mesh::setColors(std::vector<Color> c) {
  colors_ = std::move(c);
  touch();
}

// The floor of 1 keeps indices_.front() valid, which rewrite() in the header relies on; a count of
// 0 or less leaves one list.
void Mesh::setSubMeshCount(int count) {
  indices_.resize(static_cast<std::size_t>(std::max(1, count)));
  touch();
}

void Mesh::setIndices(std::vector<std::uint32_t> indices, int subMesh) {
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    log::error("Mesh \"{}\": sub-mesh {} does not exist (it has {})", name, subMesh, subMeshCount());
    return;
  }
  indices_[static_cast<std::size_t>(subMesh)] = std::move(indices);
  touch();
}

// Returns a reference, so the out-of-range case needs an empty list with static lifetime.
const std::vector<std::uint32_t>& Mesh::indices(int subMesh) const {
  static const std::vector<std::uint32_t> kNone;
  if (subMesh < 0 || subMesh >= subMeshCount()) return kNone;
  return indices_[static_cast<std::size_t>(subMesh)];
}

// Integer division ignores leftover indices per list: 7 indices count as 2 triangles. Triangles
// with out-of-range indices are still counted.
std::size_t Mesh::triangleCount() const {
  std::size_t n = 0;
  for (auto& list : indices_) n += list.size() / 3;
  return n;
}

void Mesh::clear() {
  vertices_.clear();
  normals_.clear();
  tangents_.clear();
  uv_.clear();
  uv2_.clear();
  colors_.clear();
  // Leaves one empty list instead of none, to keep the minimum of one sub-mesh.
  indices_.assign(1, {});
  bounds_ = {};
  touch();
}

void Mesh::recalculateNormals() {
  std::vector<Vec3> n(vertices_.size(), Vec3::zero());
  const auto count = static_cast<std::uint32_t>(vertices_.size());
  for (auto& list : indices_) {
    // Testing t + 2 skips an incomplete last triangle and, unlike size() - 2, cannot wrap around
    // on an empty list.
    for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
      const std::uint32_t a = list[t], b = list[t + 1], c = list[t + 2];
      if (a >= count || b >= count || c >= count) continue;
      // The cross product's length is twice the triangle's area, so big faces weigh more.
      const Vec3 face = Vec3::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      n[a] += face;
      n[b] += face;
      n[c] += face;
    }
  }
  for (Vec3& v : n) v = v.normalized();
  normals_ = std::move(n);
  touch();
}

void Mesh::recalculateBounds() {
  bounds_ = Bounds::fromPoints(vertices_);
  touch();
}

// Lasts until the next setVertices() or recalculateBounds(), so set a custom box after the
// positions.
void Mesh::setBounds(const Bounds& b) {
  bounds_ = b;
  touch();
}

// ---- built-in shapes ----

namespace {

// One flat face of a box: outward normal n, `up` along the face. Corners run clockwise as
// seen from outside, which makes cross(b - a, c - a) point along n.
void addFace(std::vector<Vec3>& pos, std::vector<Vec3>& nrm, std::vector<Vec4>& tan, std::vector<Vec2>& uv,
             std::vector<std::uint32_t>& idx, const Vec3& n, const Vec3& up) {
  // Needs `up` perpendicular to n, both of unit length, or the face is skewed or collapses. For n
  // = (0,0,-1) and up = (0,1,0) this gives (1,0,0), so the first corner is bottom-left and matches
  // uv (0,0).
  const Vec3 right = Vec3::cross(n, up);
  const Vec3 c = n * 0.5f;
  // Read before the corners are appended: the second face of a box starts at 4 and gets indices
  // 4,5,6 and 4,6,7.
  const auto base = static_cast<std::uint32_t>(pos.size());
  const Vec3 corners[4] = {c - right * 0.5f - up * 0.5f, c - right * 0.5f + up * 0.5f, c + right * 0.5f + up * 0.5f,
                           c + right * 0.5f - up * 0.5f};
  const Vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    pos.push_back(corners[i]);
    nrm.push_back(n);
    tan.push_back(Vec4(right, 1.0f));
    uv.push_back(uvs[i]);
  }
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + i);
}

std::shared_ptr<Mesh> finish(std::string name, std::vector<Vec3> pos, std::vector<Vec3> nrm, std::vector<Vec4> tan,
                             std::vector<Vec2> uv, std::vector<std::uint32_t> idx) {
  auto m = std::make_shared<Mesh>(std::move(name));
  m->setVertices(std::move(pos));
  m->setNormals(std::move(nrm));
  m->setTangents(std::move(tan));
  m->setUv(std::move(uv));
  m->setIndices(std::move(idx));
  return m;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::quad() {
  std::vector<Vec3> pos, nrm;
  std::vector<Vec4> tan;
  std::vector<Vec2> uv;
  std::vector<std::uint32_t> idx;
  addFace(pos, nrm, tan, uv, idx, Vec3::back(), Vec3::up());
  // The face helper puts the quad half a unit out along its normal; the quad sits at z = 0.
  for (Vec3& p : pos) p.z = 0.0f;
  // The flattening above has to come first, since finish() computes the bounds from these
  // positions.
  return finish("Quad", pos, nrm, tan, uv, idx);
}

std::shared_ptr<Mesh> Mesh::box() {
  std::vector<Vec3> pos, nrm;
  std::vector<Vec4> tan;
  std::vector<Vec2> uv;
  std::vector<std::uint32_t> idx;
  addFace(pos, nrm, tan, uv, idx, Vec3::back(), Vec3::up());
  addFace(pos, nrm, tan, uv, idx, Vec3::forward(), Vec3::up());
  addFace(pos, nrm, tan, uv, idx, Vec3::left(), Vec3::up());
  addFace(pos, nrm, tan, uv, idx, Vec3::right(), Vec3::up());
  // The top and bottom faces need another `up`, because the y axis is parallel to their normals
  // and the cross product in addFace would be zero.
  addFace(pos, nrm, tan, uv, idx, Vec3::up(), Vec3::forward());
  addFace(pos, nrm, tan, uv, idx, Vec3::down(), Vec3::back());
  return finish("Cube", pos, nrm, tan, uv, idx);
}

// With 16 segments there are 8 rings, so 9 rows of 17 vertices (153) and 224 triangles.
std::shared_ptr<Mesh> Mesh::sphere(int segments) {
  segments = std::max(3, segments);
  const int rings = std::max(2, segments / 2);
  std::vector<Vec3> pos, nrm;
  std::vector<Vec4> tan;
  std::vector<Vec2> uv;
  std::vector<std::uint32_t> idx;
  // A latitude-longitude grid with a doubled seam column so the uv can run 0..1 around.
  for (int i = 0; i <= rings; ++i) {
    const float lat = -90.0f + 180.0f * static_cast<float>(i) / static_cast<float>(rings);
    for (int j = 0; j <= segments; ++j) {
      const float lon = 360.0f * static_cast<float>(j) / static_cast<float>(segments);
      const float cl = std::cos(lat * kDeg2Rad), sl = std::sin(lat * kDeg2Rad);
      const Vec3 n{cl * std::sin(lon * kDeg2Rad), sl, cl * std::cos(lon * kDeg2Rad)};
      pos.push_back(n * 0.5f);
      nrm.push_back(n);
      // The direction of growing longitude, and so of growing u. It leaves out the latitude
      // factor, so it keeps unit length at the poles.
      tan.push_back(Vec4(Vec3{std::cos(lon * kDeg2Rad), 0.0f, -std::sin(lon * kDeg2Rad)}, 1.0f));
      uv.push_back(
          {static_cast<float>(j) / static_cast<float>(segments), static_cast<float>(i) / static_cast<float>(rings)});
    }
  }
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      // a and d lie on the lower row, b and c directly above them. With a stride of 17, i = 1 and
      // j = 2 give a = 19, b = 36, c = 37, d = 20.
      const std::uint32_t a = static_cast<std::uint32_t>(i) * stride + static_cast<std::uint32_t>(j);
      const std::uint32_t b = a + stride, c = b + 1, d = a + 1;
      // Longitude grows toward +x seen from +z, so (a, c, b) runs clockwise from outside.
      // Next to a pole one of the two triangles has both pole corners and is left out.
      if (i < rings - 1) idx.insert(idx.end(), {a, c, b});
      // Row 0 is the south pole, where a and d coincide; in the last row it is b and c, which the
      // test above handles.
      if (i > 0) idx.insert(idx.end(), {a, d, c});
    }
  }
  return finish("Sphere", pos, nrm, tan, uv, idx);
}

std::shared_ptr<Mesh> Mesh::cylinder(int segments) {
  segments = std::max(3, segments);
  std::vector<Vec3> pos, nrm;
  std::vector<Vec4> tan;
  std::vector<Vec2> uv;
  std::vector<std::uint32_t> idx;
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  for (int ring = 0; ring < 2; ++ring) {
    const float y = ring == 0 ? -0.5f : 0.5f;
    for (int j = 0; j <= segments; ++j) {
      // Already in radians here, unlike the degrees held by `lon` in sphere().
      const float lon = 360.0f * static_cast<float>(j) / static_cast<float>(segments) * kDeg2Rad;
      const Vec3 n{std::sin(lon), 0.0f, std::cos(lon)};
      pos.push_back(Vec3{n.x * 0.5f, y, n.z * 0.5f});
      nrm.push_back(n);
      tan.push_back(Vec4(Vec3{std::cos(lon), 0.0f, -std::sin(lon)}, 1.0f));
      uv.push_back({static_cast<float>(j) / static_cast<float>(segments), static_cast<float>(ring)});
    }
  }
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
    // The side is built first, so its indices start at 0 without a base offset. The duplicated
    // seam column means d and c never have to wrap around.
    const std::uint32_t a = j, b = j + stride, c = b + 1, d = a + 1;
    idx.insert(idx.end(), {a, c, b, a, d, c});
  }
  // Caps: a centre vertex and their own ring, so the edge stays sharp.
  for (int cap = 0; cap < 2; ++cap) {
    const float y = cap == 0 ? -0.5f : 0.5f;
    const Vec3 n{0.0f, cap == 0 ? -1.0f : 1.0f, 0.0f};
    const auto centre = static_cast<std::uint32_t>(pos.size());
    pos.push_back({0.0f, y, 0.0f});
    nrm.push_back(n);
    tan.push_back({1, 0, 0, 1});
    uv.push_back({0.5f, 0.5f});
    for (int j = 0; j <= segments; ++j) {
      const float lon = 360.0f * static_cast<float>(j) / static_cast<float>(segments) * kDeg2Rad;
      pos.push_back({std::sin(lon) * 0.5f, y, std::cos(lon) * 0.5f});
      nrm.push_back(n);
      tan.push_back({1, 0, 0, 1});
      // Maps the disc into the unit uv square with u along +x, matching the cap's tangent; the rim
      // point at +x gets (1, 0.5).
      uv.push_back({0.5f + std::sin(lon) * 0.5f, 0.5f + std::cos(lon) * 0.5f});
    }
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
      const std::uint32_t p = centre + 1 + j, q = p + 1;
      // Seen from above, growing longitude turns clockwise (from +z toward +x).
      if (cap == 1)
        idx.insert(idx.end(), {centre, p, q});
      else
        idx.insert(idx.end(), {centre, q, p});
    }
  }
  return finish("Cylinder", pos, nrm, tan, uv, idx);
}

// Lowercasing comes before the prefix test, so "Builtin:Cube" becomes "builtin:cube" and then
// "cube". The lambda takes unsigned char because std::tolower is undefined for negative values
// other than EOF.
std::shared_ptr<Mesh> Mesh::builtin(std::string_view name) {
  std::string n(name);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (n.starts_with("builtin:")) n = n.substr(8);
  if (n == "quad") return quad();
  if (n == "box" || n == "cube") return box();
  if (n == "sphere") return sphere();
  if (n == "cylinder") return cylinder();
  return nullptr;
}

}  // namespace eng
