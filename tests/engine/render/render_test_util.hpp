// Helpers for the render tests: scene objects with cameras and mesh renderers, the null
// backend's draw records, and colour comparison with a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/camera.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/renderer.hpp"

namespace eng::render_test {

inline NullRenderBackend& nullBackend() {
  auto* b = dynamic_cast<NullRenderBackend*>(&Graphics::backend());
  EXPECT_NE(b, nullptr) << "tests run on the null backend";
  static NullRenderBackend none;
  return b ? *b : none;
}

inline Camera* makeCamera(const std::string& name, Vec3 position = {}, Vec3 euler = {}) {
  SceneObject* o = SceneObject::create(name);
  o->transform().setPosition(position);
  o->transform().setEulerAngles(euler);
  return o->addComponent<Camera>();
}

inline std::shared_ptr<Material> makeMaterial(const std::string& shader, const std::string& name) {
  auto m = std::make_shared<Material>(shader);
  m->name = name;
  return m;
}

// The material is taken by value, so a test can pass one pointer to several calls and have the
// renderers share it. The default quad is requested anew at each call.
inline MeshRenderer* makeRenderer(const std::string& name, std::shared_ptr<Material> material, Vec3 position = {},
                                  std::shared_ptr<Mesh> mesh = Mesh::quad(), int layer = 0) {
  SceneObject* o = SceneObject::create(name);
  o->setLayer(layer);
  o->transform().setPosition(position);
  o->addComponent<MeshFilter>()->mesh = std::move(mesh);
  auto* r = o->addComponent<MeshRenderer>();
  r->setSharedMaterial(std::move(material));
  return r;
}

// The object names of the draws of one camera, in draw order.
inline std::vector<std::string> drawnBy(const std::string& camera) {
  // Stays empty until a frame has been drawn, or if no camera has that name.
  std::vector<std::string> out;
  for (const DrawRecord& r : nullBackend().records())
    if (r.camera == camera) out.push_back(r.object);
  return out;
}

// The tolerance applies per component and includes its limit. A NaN fails, and the message prints
// both vectors.
inline ::testing::AssertionResult near(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

// Alpha counts like the colour channels. The tolerance has no default, so each caller states its
// own.
inline ::testing::AssertionResult near(const Color& a, const Color& b, float tol) {
  if (std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol &&
      std::fabs(a.a - b.a) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") vs (" << b.r
                                       << ", " << b.g << ", " << b.b << ", " << b.a << ")";
}

}  // namespace eng::render_test
