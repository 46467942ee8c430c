/*
 * Moves the sky to the viewpoint, swaps the sun and moon materials, and builds and aims the lens
 * flare. The late pass has a fixed order: MoveSky places the parent first, and LensFlare2 then
 * offsets itself from that parent's new position. MissionGenerator::nightMission is the shared
 * input: SunMoonTexture compares it on each update, while LensFlare2 reads it once at start.
 */
#include "world/sky.hpp"

#include "editor/editor_camera.hpp"
#include "engine/core/log.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/transform.hpp"
#include "flight/plane_camera.hpp"
#include "missions/mission_generator.hpp"
#include "world/weather.hpp"

ENG_REFLECT(MoveSky) {}
ENG_REFLECT(SunFlare) {}
ENG_REFLECT(SunMoonTexture) {
  t.field("moonMaterial", &SunMoonTexture::moonMaterial);
  t.field("sunMaterial", &SunMoonTexture::sunMaterial);
  t.field("night", &SunMoonTexture::night);
}
ENG_REFLECT(LensFlare2) {}
ENG_REFLECT(SetAmbientLight) { t.field("color", &SetAmbientLight::color); }

eng::Transform* MoveSky::Viewpoint() {
  if (eng::Transform* camera = PlaneCamera::t()) return camera;
  if (EditorCamera* editor = EditorCamera::instance.get()) return &editor->transform();
  return nullptr;
}

void MoveSky::lateUpdate() {
  // Only the position is followed, so the sky doesn't turn with the camera. Without a viewpoint it
  // stays where it was.
  if (const eng::Transform* view = Viewpoint()) transform().setPosition(view->position());
}

void SunMoonTexture::start() {
  auto* r = getComponent<eng::Renderer>();
  // The sun material must be saved before show(true) replaces it, or there would be nothing to
  // return to by day.
  if (r) sunMaterial = r->sharedMaterial();
  night = MissionGenerator::nightMission;
  if (night) show(true);
}

void SunMoonTexture::update() {
  if (MissionGenerator::nightMission == night) return;
  night = MissionGenerator::nightMission;
  show(night);
}

void SunMoonTexture::show(bool atNight) {
  auto* r = getComponent<eng::Renderer>();
  if (!r) return;
  const auto& m = atNight ? moonMaterial : sunMaterial;
  // A null material leaves the current picture in place.
  if (m) r->setSharedMaterial(m);
}

void LensFlare2::BuildMesh(bool nightMission) {
  constexpr int kCorners = 4;
  constexpr int kVertices = kElements * kCorners;
  vertices.assign(kVertices, {});
  colors.assign(kVertices, {});
  uv.assign(kVertices, {});
  for (int i = 0; i < kVertices; ++i) {
    // Elements share no corners, as each has its own colour and atlas cell. For i = 6, element 1
    // and corner 2 give position (0.2, 0.2, 0) and, from cell 3, uv (1, 1).
    const auto e = static_cast<std::size_t>(i / kCorners);
    const auto c = static_cast<std::size_t>(i % kCorners);
    const auto at = static_cast<std::size_t>(i);
    vertices[at] = vert[c] * scale[e];
    // Cell uvIndex of the 2 x 2 atlas: bit 0 picks the column, bit 1 the row.
    const int column = uvIndex[e] % 2, row = uvIndex[e] / 2;
    uv[at] = eng::Vec2(uvs[c].x + static_cast<float>(column), uvs[c].y + static_cast<float>(row)) * 0.5f;
    eng::Color k = color[e];
    if (nightMission) {
      k.r *= 0.1f;
      k.g *= 0.1f;
      k.b *= 0.3f;
    }
    colors[at] = k;
  }
  // Each element repeats the six-index pattern, shifted by its four corners: j = 8 gives
  // triangle[2] + 1 * 4 = 6.
  triangles.assign(static_cast<std::size_t>(kElements) * triangle.size(), 0);
  for (std::size_t j = 0; j < triangles.size(); ++j)
    triangles[j] = static_cast<std::uint32_t>(triangle[j % triangle.size()]) +
                   static_cast<std::uint32_t>(j / triangle.size()) * kCorners;

  if (!mesh) mesh = std::make_shared<eng::Mesh>("LensFlare");
  mesh->clear();
  mesh->setVertices(vertices);
  mesh->setUv(uv);
  mesh->setColors(colors);
  mesh->setIndices(triangles);
  mesh->recalculateNormals();
  mesh->recalculateBounds();
}

void LensFlare2::start() {
  BuildMesh(MissionGenerator::nightMission);
  auto* filter = getComponent<eng::MeshFilter>();
  if (!filter) {
    eng::log::error("MeshFilter not found!");
    return;
  }
  filter->mesh = mesh;
}

void LensFlare2::lateUpdate() {
  const eng::Transform* camera = PlaneCamera::t();
  const eng::SceneObject* sun = Weather::sun.get();
  if (!camera || !sun) return;
  const eng::Vec3 f = sun->transform().forward();
  // f points away from the sun, which is why the position below subtracts it.
  eng::Shader::setGlobalVector("_FlareDir", {dot(camera->right(), f), dot(camera->up(), f), 0, 0});
  const float facing = dot(camera->forward(), f);
  // Squaring drops the sign: at 60 degrees off the axis 0.5 becomes 0.25, and at a right angle the
  // result is 0.
  eng::Shader::setGlobalFloat("_FlareMul", facing * facing);
  const eng::Transform* parent = transform().parent();
  const eng::Vec3 base = parent ? parent->position() : eng::Vec3{};
  transform().setPosition(base - f * kDistance);
}

void SetAmbientLight::onEnable() { eng::RenderSettings::setAmbientLight(color); }
