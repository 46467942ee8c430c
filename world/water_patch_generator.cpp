/*
 * Copies randomly picked triangles of a source grid into a mesh of separate triangles. The message
 * handler resolves its argument to a mesh and passes it to GenerateOnMesh, which fills four
 * parallel arrays, and UpdateMesh builds the shown mesh from them. A call that returns before the
 * arrays are assigned leaves the earlier result in place.
 */
#include "world/water_patch_generator.hpp"

#include <algorithm>
#include <any>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/math/random.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "world/tangent.hpp"

ENG_REFLECT(WaterPatchGenerator) {
  t.field("num", &WaterPatchGenerator::num);
  t.message("GenerateOnMesh", &WaterPatchGenerator::GenerateOnMeshMessage);
}

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

void WaterPatchGenerator::GenerateOnMeshMessage(const eng::MsgArg& arg) {
  std::shared_ptr<eng::Mesh> source;
  if (const auto* a = std::get_if<std::any>(&arg)) {
    // The cast matches the exact type only: a raw mesh pointer or a pointer to const inside the
    // std::any leaves source empty and ends in the warning below.
    if (const auto* m = std::any_cast<std::shared_ptr<eng::Mesh>>(a)) source = *m;
  } else if (const auto* r = std::get_if<eng::Ref<eng::SceneObject>>(&arg)) {
    if (eng::SceneObject* o = r->get())
      if (const auto* filter = o->getComponent<eng::MeshFilter>()) source = filter->mesh;
  }
  if (!source) {
    eng::log::warn("WaterPatchGenerator on \"{}\": \"GenerateOnMesh\" came without a source mesh", object().name());
    return;
  }
  GenerateOnMesh(source);
}

void WaterPatchGenerator::GenerateOnMesh(const std::shared_ptr<eng::Mesh>& m) {
  if (!m) return;
  const std::vector<eng::Vec3>& srcPos = m->vertices();
  const std::vector<eng::Color>& srcCol = m->colors();
  if (srcCol.size() != srcPos.size() || srcPos.empty()) {
    // Without colours forest cannot be told from open water; better nothing than patches in trees.
    eng::log::error("WaterPatchGenerator on \"{}\": the source mesh \"{}\" has no vertex colours", object().name(),
                    m->name);
    return;
  }
  // Triangles are picked by their number in the whole list, so the submeshes are joined in order
  // into one list.
  std::vector<std::uint32_t> srcTri;
  for (int s = 0; s < m->subMeshCount(); ++s) {
    const std::vector<std::uint32_t>& idx = m->indices(s);
    srcTri.insert(srcTri.end(), idx.begin(), idx.end());
  }
  // Whole squares only: a half square left over does not make the grid larger.
  const std::size_t squares = srcTri.size() / 6;
  // 60000 indices make 10000 squares and c = 100; with 10100 squares c is still 100.
  const int c = static_cast<int>(std::sqrt(static_cast<double>(squares)));
  eng::log::info("Mesh Size:{}", c);
  if (c < kMinGridSide) return;

  int attempts = num;
  // Clamped before the arrays are sized, so 3 * attempts stays within an int and a negative num
  // becomes no attempts.
  if (attempts < 0 || attempts > kMaxAttempts) {
    attempts = std::clamp(attempts, 0, kMaxAttempts);
    eng::log::warn("WaterPatchGenerator on \"{}\": num {} is out of range, making {} attempts", object().name(), num,
                   attempts);
  }
  vertices.assign(at(3 * attempts), eng::Vec3{});
  colors.assign(at(3 * attempts), eng::Color{});
  uv.assign(at(3 * attempts), eng::Vec2{});
  triangles.assign(at(3 * attempts), 0);

  eng::Random& rnd = eng::Random::global();
  int count = 0;
  for (int k = 0; k < attempts; ++k) {
    // At the smallest accepted grid, c = 15, this draws from 4 to 7, so the range is never empty.
    const int col = rnd.rangeInclusive(kGridMargin, c - kGridFarMargin);
    const int row = rnd.rangeInclusive(kGridMargin, c - kGridFarMargin);
    const std::size_t first = 3 * (static_cast<std::size_t>(row) * at(c) + at(col));
    if (first + 2 >= srcTri.size()) continue;
    // count advances only for a kept patch, so what a rejected attempt wrote here is overwritten
    // by the next one or cut off by the final resize.
    const std::size_t slot = at(3 * count);
    bool keep = true;
    for (std::size_t j = 0; j < 3; ++j) {
      const std::uint32_t v = srcTri[first + j];
      // A source index beyond the vertices drops the patch before it is used to read the arrays.
      if (v >= srcPos.size()) {
        keep = false;
        break;
      }
      vertices[slot + j] = srcPos[v];
      colors[slot + j] = srcCol[v];
      // Written so that a NaN height or colour counts as a miss as well.
      if (!(srcPos[v].y > kMinHeight) || !(srcCol[v].b <= kMaxBlue)) keep = false;
    }
    if (!keep) continue;
    const int pick = rnd.rangeInclusive(0, 7);
    for (std::size_t j = 0; j < 3; ++j) {
      // Each patch has its own three vertices, even if a source triangle is picked twice, so every
      // patch can carry its own texture corners.
      triangles[slot + j] = static_cast<std::uint32_t>(slot + j);
      uv[slot + j] = uvArray[at(3 * pick) + j];
    }
    // Patch 1 with pick 0 changes from (0, 0.5), (0.5, 0.5), (0.25, 1) to (0.5, 0.5), (0, 0.5),
    // (0.25, 1); only the picture turns, as the positions stay.
    if (count % 3 == 1) std::swap(uv[slot], uv[slot + 1]);
    if (count % 3 == 2) std::swap(uv[slot + 2], uv[slot + 1]);
    ++count;
  }
  eng::log::info("patches:{}", count);
  vertices.resize(at(3 * count));
  colors.resize(at(3 * count));
  uv.resize(at(3 * count));
  triangles.resize(at(3 * count));
  // With no patch kept the result arrays are empty, but the filter keeps the mesh it had.
  if (count > 0) UpdateMesh();
}

void WaterPatchGenerator::UpdateMesh() {
  auto* filter = getComponent<eng::MeshFilter>();
  if (!filter) {
    eng::log::error("MeshFilter not found!");
    return;
  }
  auto built = std::make_shared<eng::Mesh>("Water Patches");
  built->setVertices(vertices);
  built->setUv(uv);
  built->setColors(colors);
  built->setIndices(triangles);
  // Normals must come before the tangents, which are computed from them.
  built->recalculateNormals();
  CreateTangent(built);
  built->recalculateBounds();
  mesh = built;
  filter->mesh = std::move(built);
}

void WaterPatchGenerator::CreateTangent(const std::shared_ptr<eng::Mesh>& theMesh) {
  if (theMesh) Tangent::Compute(*theMesh);
}
