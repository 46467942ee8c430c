// The glTF model reader (".glb" and ".gltf" bytes, with their embedded images): any bytes give
// no model (with an error) or a model whose one root holds the file's nodes with finite
// transforms, and meshes of finite vertices whose triangles only name vertices the mesh has.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/app/test_engine.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/model.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

bool finite(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void checkNodes(const eng::Transform& t) {
  const eng::Quat& q = t.localRotation();
  fuzz::check(finite(t.localPosition()) && finite(t.localScale()) && std::isfinite(q.x) && std::isfinite(q.y) &&
                  std::isfinite(q.z) && std::isfinite(q.w),
              "a model node has a transform that is not finite");
  for (const eng::Transform* c : t.children()) checkNodes(*c);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto model = eng::loadModelFromMemory(bytes, "Models/Fuzz.glb");
  if (!model) {
    fuzz::check(fuzz::engine().log().countLevel(eng::LogLevel::Error) > 0,
                "a refused model was refused without an error");
    return 0;
  }
  fuzz::check(model->roots().size() == 1, "a model has not exactly one root");
  checkNodes(model->roots().front()->transform());
  for (const auto& mesh : model->meshes()) {
    if (!mesh) continue;
    const std::size_t vertices = mesh->vertices().size();
    for (const eng::Vec3& v : mesh->vertices()) fuzz::check(finite(v), "a model vertex is not finite");
    for (int s = 0; s < mesh->subMeshCount(); ++s)
      for (std::uint32_t i : mesh->indices(s)) fuzz::check(i < vertices, "a triangle names a vertex the mesh lacks");
  }
  (void)model->meshOf("Fuselage");
  return 0;
}
