/*
 * Derives tangents in two passes: triangles add their texture directions to per-vertex sums, then
 * each sum is fitted to its vertex normal. Vertices shared by several triangles thus get a blended
 * direction, and unusable input falls back to defaults instead of stopping the build.
 */
#include "world/tangent.hpp"

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/render/mesh.hpp"

namespace {

bool finite(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A unit vector square to n: the cross product with the world axis least parallel to it.
eng::Vec3 anyOrthogonal(const eng::Vec3& n) {
  // For a unit n the 0.9 limit keeps the cross product at least about 0.44 long, so dividing by
  // its length is stable.
  const eng::Vec3 axis = std::fabs(n.x) < 0.9f ? eng::Vec3{1, 0, 0} : eng::Vec3{0, 1, 0};
  const eng::Vec3 t = eng::Vec3::cross(n, axis);
  const float len = t.length();
  return len > 1e-6f ? t / len : eng::Vec3{1, 0, 0};
}

}  // namespace

void Tangent::CreateTangent(const std::shared_ptr<eng::Mesh>& mesh) {
  if (mesh) Compute(*mesh);
}

void Tangent::Compute(eng::Mesh& mesh) {
  const std::vector<eng::Vec3>& pos = mesh.vertices();
  const std::vector<eng::Vec2>& uv = mesh.uv();
  const std::vector<eng::Vec3>& normals = mesh.normals();
  const std::size_t n = pos.size();
  std::vector<eng::Vec3> sSum(n), tSum(n);
  // When the counts differ the sums stay zero, and each vertex takes its tangent from
  // anyOrthogonal.
  const bool hasUv = uv.size() == n;
  for (int s = 0; hasUv && s < mesh.subMeshCount(); ++s) {
    const std::vector<std::uint32_t>& idx = mesh.indices(s);
    if (idx.size() <= 2) continue;
    for (std::size_t k = 0; k + 2 < idx.size(); k += 3) {
      const std::uint32_t i1 = idx[k], i2 = idx[k + 1], i3 = idx[k + 2];
      if (i1 >= n || i2 >= n || i3 >= n) continue;
      const eng::Vec3 e1 = pos[i2] - pos[i1], e2 = pos[i3] - pos[i1];
      const float s1 = uv[i2].x - uv[i1].x, s2 = uv[i3].x - uv[i1].x;
      const float t1 = uv[i2].y - uv[i1].y, t2 = uv[i3].y - uv[i1].y;
      const float area = s1 * t2 - s2 * t1;
      // No texture area: the directions of u and v are undefined here, so the triangle says
      // nothing about them.
      if (!std::isfinite(area) || std::fabs(area) < 1e-12f) continue;
      const float r = 1.0f / area;
      // Solves the two edge equations for metres per unit of u. With e1 = (1, 0, 0), s1 = 2, t1 =
      // 0, s2 = 0 and t2 = 1, area is 2 and sdir is (0.5, 0, 0).
      const eng::Vec3 sdir = (e1 * t2 - e2 * t1) * r;
      const eng::Vec3 tdir = (e2 * s1 - e1 * s2) * r;
      // One infinite term would spoil the sums of all three corners.
      if (!finite(sdir) || !finite(tdir)) continue;
      for (const std::uint32_t i : {i1, i2, i3}) {
        sSum[i] += sdir;
        tSum[i] += tdir;
      }
    }
  }
  std::vector<eng::Vec4> tangents(n);
  for (std::size_t i = 0; i < n; ++i) {
    eng::Vec3 nrm = normals.size() == n ? normals[i] : eng::Vec3{0, 1, 0};
    const float nl = nrm.length();
    nrm = nl > 1e-6f && std::isfinite(nl) ? nrm / nl : eng::Vec3{0, 1, 0};
    // Removes the part along the normal: normal (0, 1, 0) and sum (3, 4, 0) leave (3, 0, 0), then
    // (1, 0, 0).
    eng::Vec3 t = sSum[i] - nrm * eng::Vec3::dot(nrm, sSum[i]);
    const float tl = t.length();
    t = tl > 1e-6f && std::isfinite(tl) ? t / tl : anyOrthogonal(nrm);
    const float w = eng::Vec3::dot(eng::Vec3::cross(nrm, t), tSum[i]) < 0 ? -1.0f : 1.0f;
    tangents[i] = {t.x, t.y, t.z, w};
  }
  mesh.setTangents(std::move(tangents));
}

ENG_REFLECT(Tangent) { t.message("CreateTangent", &Tangent::CreateTangent); }
