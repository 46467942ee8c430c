// Renderers: the components that put something on screen, and the registry the frame's
// render step reads instead of walking the scene.
//
// A Renderer draws one mesh with one material per sub-mesh (the last material repeats when
// there are fewer). MeshRenderer draws the mesh of the MeshFilter on its object; other kinds
// (particles, text) derive from Renderer and supply their own mesh. Only enabled renderers on
// active objects are in the registry; bounds() works on any renderer at any time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/bounds.hpp"
#include "engine/math/mat4.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {

class Renderer : public Component {
  ENG_COMPONENT(Renderer, Component)
 public:
  ~Renderer() override;

  // Content field "materials": a list of material resources ("Materials/Hull").
  [[nodiscard]] const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  // The first material, or none.
  [[nodiscard]] std::shared_ptr<Material> sharedMaterial() const;
  // Replaces the first material (adds one when the list is empty).
  void setSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own copy of its first material, made on first access from the shared one
  // and named "<name> (Instance)"; later calls return the same copy. The shared material is
  // never changed. None when the renderer has no material.
  [[nodiscard]] std::shared_ptr<Material> material();
  // Own copies of every material, made like material().
  [[nodiscard]] const std::vector<std::shared_ptr<Material>>& materials();
  // The material drawn for a sub-mesh: materials are matched by index, the last one repeats.
  [[nodiscard]] Material* materialFor(int subMesh) const;

  // Draw order among renderers of the same queue and distance (higher draws later).
  int sortingOrder = 0;

  // The world-space box of what this renderer draws, also while disabled or inactive.
  [[nodiscard]] virtual Bounds bounds() const = 0;
  // The mesh to draw (local to drawMatrix()), or nullptr for nothing.
  [[nodiscard]] virtual const Mesh* drawMesh() const = 0;
  // Local-to-world matrix of drawMesh(): the object's transform unless a kind says otherwise.
  [[nodiscard]] virtual Mat4 drawMatrix() const { return transform().localToWorldMatrix(); }
  // Called by the render step once per frame before culling, so generated meshes can update.
  virtual void prepareFrame() {}
  // Called once per frame after culling, before the first camera draws this renderer, so a
  // mesh only a drawn renderer needs (particle quads) is built for those alone.
  virtual void prepareDraw() {}
  // True when a camera drew this renderer in the most recent render step.
  [[nodiscard]] bool isVisible() const;

  // Derived classes that override these must call Renderer's.
  void onEnable() override;
  void onDisable() override;

 private:
  friend class RendererRegistry;
  friend class RenderPipeline;
  std::vector<std::shared_ptr<Material>> materials_;
  bool instanced_ = false;
  int registryIndex_ = -1;
  std::int64_t visibleFrame_ = -1;
  std::int64_t drawPreparedFrame_ = -1;
};

// The list of renderers that may draw this frame (enabled, on active objects).
class RendererRegistry {
 public:
  // In no particular order; the render step sorts what it draws.
  [[nodiscard]] static const std::vector<Renderer*>& all();

 private:
  friend class Renderer;
  static void add(Renderer& r);
  static void remove(Renderer& r);
};

// Holds the mesh a MeshRenderer on the same object draws. Content field "mesh": a mesh
// resource, e.g. "builtin:box" or a model's mesh path.
class MeshFilter : public Component {
  ENG_COMPONENT(MeshFilter, Component)
 public:
  std::shared_ptr<Mesh> mesh;
};

class MeshRenderer : public Renderer {
  ENG_COMPONENT(MeshRenderer, Renderer)
 public:
  // The MeshFilter's mesh bounds in world space; the object's position as a point box when
  // there is no mesh.
  [[nodiscard]] Bounds bounds() const override;
  [[nodiscard]] const Mesh* drawMesh() const override;

 private:
  // Bounds are cached until the transform or the mesh changes.
  mutable std::uint64_t boundsTransformVersion_ = 0;
  mutable std::uint64_t boundsMeshId_ = 0;
  mutable std::uint64_t boundsMeshVersion_ = 0;
  mutable Bounds bounds_{};
  mutable Ref<MeshFilter> filter_;
};

}  // namespace eng
