/*
 * Copies the meshes below one object into a single mesh, grouping triangles by material.
 * MergeMeshNow runs the passes in a fixed order: AddTR collects objects and materials, CountData
 * totals vertices and indices, BuildMesh copies into buffers of exactly that size, and UpdateMesh
 * hands them to the root's renderer. The passes share the member counters, which hold totals first
 * and write positions later, so the helpers only work inside that sequence.
 */
#include "world/merge_mesh.hpp"

#include <cstddef>
#include <cstdint>

#include "engine/core/log.hpp"
#include "engine/math/mat4.hpp"
#include "engine/math/quat.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

namespace {

const std::string kSkipName = "x";
const std::string kFlipName = "-";

eng::Vec3 column3(const eng::Mat4& m, int c) {
  const eng::Vec4 v = m.getColumn(c);
  return {v.x, v.y, v.z};
}

}  // namespace

void MergeMesh::start() {
  if (mergeOnStart) MergeMeshNow();
}

void MergeMesh::MergeMeshNow() {
  // The lists get their full fixed size so that AddTR and AddMaterial can write by index.
  // Refilling them also drops whatever an earlier merge collected.
  tr.assign(kMaxObjects, nullptr);
  meshes.assign(kMaxObjects, nullptr);
  materials.assign(kMaxMaterials, nullptr);
  indexO = 0;
  indexM = 0;
  // The root's own mesh (the merged one, after a first merge) is never collected.
  for (eng::Transform* c : transform().children()) AddTR(*c);

  indexV = 0;
  // The number of materials is known only once the whole tree has been walked.
  indexT.assign(static_cast<std::size_t>(indexM), 0);
  for (int k = 0; k < indexO; ++k)
    CountData(*meshes[static_cast<std::size_t>(k)],
              tr[static_cast<std::size_t>(k)]->object().getComponent<eng::MeshRenderer>());

  const auto nv = static_cast<std::size_t>(indexV);
  vertices.assign(nv, {});
  normals.assign(nv, {});
  tangents.assign(nv, {});
  uv.assign(nv, {});
  uv2.assign(useUV2 ? nv : 0, {});
  colors.assign(vertexColors ? nv : 0, {});
  triangles.assign(static_cast<std::size_t>(indexM), {});
  for (int k = 0; k < indexM; ++k) {
    triangles[static_cast<std::size_t>(k)].assign(static_cast<std::size_t>(indexT[static_cast<std::size_t>(k)]), 0);
    // The total has just sized the list; from zero the same counter now serves as BuildMesh's
    // write position.
    indexT[static_cast<std::size_t>(k)] = 0;
  }
  indexV = 0;
  for (int k = 0; k < indexO; ++k) BuildMesh(*tr[static_cast<std::size_t>(k)], *meshes[static_cast<std::size_t>(k)]);
  UpdateMesh();
}

// Collection asks for an active object with a mesh, not for an enabled renderer, so a repeated
// merge finds the objects whose renderers the first one switched off. Past the object limit a mesh
// keeps its renderer enabled and is still drawn by itself, while its children are still visited.
void MergeMesh::AddTR(eng::Transform& t) {
  eng::SceneObject& o = t.object();
  if (!o.ownActive() || o.name() == kSkipName) return;
  const auto* filter = o.getComponent<eng::MeshFilter>();
  if (filter && filter->mesh) {
    if (indexO >= kMaxObjects) {
      eng::log::warnOnce("MergeMesh.objects", "MergeMesh: more than {} mesh objects below '{}'; the rest stay unmerged",
                         kMaxObjects, object().name());
    } else {
      tr[static_cast<std::size_t>(indexO)] = &t;
      meshes[static_cast<std::size_t>(indexO)] = filter->mesh;
      ++indexO;
      if (auto* r = o.getComponent<eng::MeshRenderer>()) {
        for (const auto& m : r->sharedMaterials()) AddMaterial(m);
        r->setEnabled(false);
      }
    }
  }
  for (eng::Transform* c : t.children()) AddTR(*c);
}

// Empty slots are ignored. The position a material gets here is also its sub-mesh number in the
// result.
void MergeMesh::AddMaterial(const std::shared_ptr<eng::Material>& m) {
  if (!m) return;
  for (int k = 0; k < indexM; ++k)
    if (materials[static_cast<std::size_t>(k)]->name == m->name) return;
  if (indexM >= kMaxMaterials) {
    eng::log::warnOnce("MergeMesh.materials", "MergeMesh: more than {} materials below '{}'", kMaxMaterials,
                       object().name());
    return;
  }
  materials[static_cast<std::size_t>(indexM++)] = m;
}

int MergeMesh::GetMaterialIndex(const eng::Material* m) const {
  if (m)
    for (int k = 0; k < indexM; ++k)
      if (materials[static_cast<std::size_t>(k)]->name == m->name) return k;
  eng::log::error("Material index not found");
  return 0;
}

// Slot s of the renderer is paired with sub-mesh s of the mesh, exactly as in BuildMesh. The two
// must stay in step, because the counts made here are the only bound on the writes made there.
// Without materials indexT is empty, and the fallback index 0 would lie outside it.
void MergeMesh::CountData(const eng::Mesh& m, const eng::Renderer* renderer) {
  indexV += m.vertexCount();
  if (!renderer || indexM == 0) return;
  const auto& slots = renderer->sharedMaterials();
  for (std::size_t s = 0; s < slots.size(); ++s)
    indexT[static_cast<std::size_t>(GetMaterialIndex(slots[s].get()))] +=
        static_cast<int>(m.indices(static_cast<int>(s)).size());
}

void MergeMesh::BuildMesh(eng::Transform& t, const eng::Mesh& m) {
  // Goes from the object's frame to world space and from there into the root's frame.
  const eng::Mat4 M = transform().worldToLocalMatrix() * t.localToWorldMatrix();
  // Taking only a rotation from the matrix leaves scale out, so normals keep their length.
  const eng::Quat Q = eng::Quat::lookRotation(column3(M, 2), column3(M, 1));
  const bool flip = t.object().name() == kFlipName;
  const auto base = static_cast<std::size_t>(indexV);
  const auto n = static_cast<std::size_t>(m.vertexCount());
  const auto& mv = m.vertices();
  const auto& mn = m.normals();
  const auto& mt = m.tangents();
  const auto& muv = m.uv();
  const auto& muv2 = m.uv2();
  const auto& mc = m.colors();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = base + i;
    vertices[j] = M.multiplyPoint3x4(mv[i]);
    uv[j] = i < muv.size() ? muv[i] : eng::Vec2{};
    // Vertices without a second coordinate keep the zero that MergeMeshNow filled in.
    if (useUV2 && i < muv2.size()) uv2[j] = muv2[i];
    if (vertexColors) colors[j] = i < mc.size() ? mc[i] : eng::Color{1, 1, 1, 1};
    normals[j] = Q * (i < mn.size() ? mn[i] : eng::Vec3{0, 1, 0});
    if (i < mt.size()) {
      const eng::Vec3 d = Q * eng::Vec3{mt[i].x, mt[i].y, mt[i].z};
      tangents[j] = {d.x, d.y, d.z, mt[i].w};
    } else {
      tangents[j] = {1, 0, 0, 0};
    }
  }
  auto* renderer = t.object().getComponent<eng::MeshRenderer>();
  if (renderer && indexM > 0) {
    const auto& slots = renderer->sharedMaterials();
    for (std::size_t s = 0; s < slots.size(); ++s) {
      const auto k = static_cast<std::size_t>(GetMaterialIndex(slots[s].get()));
      const std::vector<std::uint32_t>& src = m.indices(static_cast<int>(s));
      std::vector<std::uint32_t>& dst = triangles[k];
      const auto at = static_cast<std::size_t>(indexT[k]);
      // Source indices count from the object's own first vertex. If 24 vertices were copied
      // before, base is 24 and index 3 becomes 27.
      for (std::size_t p = 0; p < src.size(); ++p) dst[at + p] = static_cast<std::uint32_t>(base) + src[p];
      // Swapping the last two corners turns triangle 0, 1, 2 into 0, 2, 1, which faces the other
      // way.
      if (flip)
        for (std::size_t p = 0; p + 2 < src.size(); p += 3) std::swap(dst[at + p + 1], dst[at + p + 2]);
      indexT[k] += static_cast<int>(src.size());
    }
    renderer->setEnabled(false);
  }
  // Moves on only after the indices are written; the next object's base starts here.
  indexV += static_cast<int>(n);
}

void MergeMesh::UpdateMesh() {
  eng::SceneObject& o = object();
  auto* renderer = o.getComponent<eng::MeshRenderer>();
  if (!renderer) renderer = o.addComponent<eng::MeshRenderer>();
  auto* filter = o.getComponent<eng::MeshFilter>();
  if (!filter) filter = o.addComponent<eng::MeshFilter>();
  // Materials go in collection order, matching the sub-mesh numbers set below.
  renderer->setSharedMaterials({materials.begin(), materials.begin() + indexM});
  if (!filter->mesh) filter->mesh = std::make_shared<eng::Mesh>(o.name() + " (Merged)");
  mesh = filter->mesh;
  // A mesh already on the root is rewritten in place, so its former geometry is replaced, not
  // added to.
  mesh->clear();
  mesh->setVertices(vertices);
  mesh->setNormals(normals);
  mesh->setUv(uv);
  if (useUV2) mesh->setUv2(uv2);
  if (vertexColors) mesh->setColors(colors);
  mesh->setSubMeshCount(indexM > 0 ? indexM : 1);
  for (int k = 0; k < indexM; ++k) mesh->setIndices(triangles[static_cast<std::size_t>(k)], k);
  mesh->setTangents(tangents);
  mesh->recalculateBounds();
}

// The name must equal kSkipName, since AddTR compares names and does not look for this component.
void NoMergeMesh::awake() { object().setName("x"); }

ENG_REFLECT(MergeMesh) {
  t.field("mergeOnStart", &MergeMesh::mergeOnStart);
  t.field("useUV2", &MergeMesh::useUV2);
  t.field("vertexColors", &MergeMesh::vertexColors);
  t.message("MergeMeshNow", &MergeMesh::MergeMeshNow);
}

ENG_REFLECT(NoMergeMesh) {}
