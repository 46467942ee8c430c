// Colliders: the shapes collision queries see. Nothing here moves or reacts; every motion in
// the game is scripted, and colliders only answer rays, sphere casts and overlaps.
//
// A collider takes part while its component is enabled and its object is active in the
// hierarchy; its layer is its object's layer. It follows the object's full world transform:
// position, rotation and scale, non-uniform scale included for boxes and meshes (a sphere
// stays round and uses the largest absolute axis of the world scale). Moving, rescaling or
// reshaping a collider needs no call: queries pick up every change before they run.
//
// A destroyed collider takes part until the end-of-frame removal, like any component.
//
// Content fields: Collider "isTrigger"; BoxCollider "center", "size"; SphereCollider
// "center", "radius". Triggers are hit by queries like any other collider.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/bounds.hpp"
#include "engine/math/mat4.hpp"
#include "engine/math/vec.hpp"
#include "engine/physics/collision_mesh.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {

class PhysicsScene;

// A query result from one shape, in world space.
struct ShapeHit {
  Vec3 point;
  Vec3 normal;  // unit, pointing out of the shape toward the query
  float distance = 0;
  int triangle = -1;  // mesh colliders: the triangle's index in the mesh's index list
};

class Collider : public Component {
  ENG_COMPONENT(Collider, Component)

 public:
  // Marks an area of interest rather than a solid; queries hit it all the same.
  bool isTrigger = false;

  ~Collider() override;

  // The world-space box around the shape as it is now (valid on live objects).
  [[nodiscard]] Bounds bounds() const;

  // Registration with the world's query index; not meant to be overridden.
  void onEnable() final;
  void onDisable() final;

 protected:
  // Derived classes call this whenever a shape parameter changes.
  void shapeChanged() { ++shapeVersion_; }
  // The object's world matrix and its inverse as of the last refresh.
  [[nodiscard]] const Mat4& toWorld() const { return toWorld_; }
  [[nodiscard]] const Mat4& toLocal() const { return toLocal_; }
  // False while a zero scale flattens the transform (no inverse): such a shape is skipped.
  [[nodiscard]] bool invertible() const { return invertible_; }

 private:
  friend class PhysicsScene;

  // Brings the cached world-space shape up to date; true when it changed.
  bool refresh() const;
  // Recomputes derived world-space data from toWorld()/toLocal(); returns the world box.
  [[nodiscard]] virtual Bounds updateWorldShape() const = 0;
  // Nearest entry of the ray origin + t * direction (unit direction), t in [0, maxDistance].
  [[nodiscard]] virtual bool rayShape(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      ShapeHit& hit) const = 0;
  // First contact of a sphere of `radius` moving its centre along the ray.
  [[nodiscard]] virtual bool sweepShape(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                                        ShapeHit& hit) const = 0;
  // True when the sphere touches the shape.
  [[nodiscard]] virtual bool overlapShape(const Vec3& center, float radius) const = 0;

  // World cache, refreshed lazily (bounds() is const and so are the queries).
  mutable Mat4 toWorld_;
  mutable Mat4 toLocal_;
  mutable Bounds bounds_;
  mutable bool invertible_ = false;
  mutable std::uint64_t seenTransformVersion_ = 0;
  mutable std::uint64_t seenShapeVersion_ = 0;
  mutable std::uint64_t stamp_ = 0;  // rises on every refresh that changed something
  std::uint64_t shapeVersion_ = 1;

  // Registration.
  PhysicsScene* scene_ = nullptr;
  std::uint32_t slot_ = 0;
};

// A box, `size` across (each axis at least 0), centred on `center` in object space.
class BoxCollider final : public Collider {
  ENG_COMPONENT(BoxCollider, Collider)

 public:
  [[nodiscard]] const Vec3& center() const { return center_; }
  [[nodiscard]] const Vec3& size() const { return size_; }
  void setCenter(const Vec3& c);
  // Negative components count as their magnitude.
  void setSize(const Vec3& s);

 private:
  Bounds updateWorldShape() const override;
  bool rayShape(const Vec3& origin, const Vec3& direction, float maxDistance, ShapeHit& hit) const override;
  bool sweepShape(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                  ShapeHit& hit) const override;
  bool overlapShape(const Vec3& center, float radius) const override;
  [[nodiscard]] bool containsLocal(const Vec3& worldPoint) const;

  Vec3 center_{};
  Vec3 size_{1, 1, 1};
  mutable Vec3 corners_[8];  // world space
};

// A sphere of `radius` (at least 0) around `center` in object space; its world radius is
// radius times the largest absolute axis of the object's world scale.
class SphereCollider final : public Collider {
  ENG_COMPONENT(SphereCollider, Collider)

 public:
  [[nodiscard]] const Vec3& center() const { return center_; }
  [[nodiscard]] float radius() const { return radius_; }
  void setCenter(const Vec3& c);
  void setRadius(float r);
  // World centre and radius as of now.
  [[nodiscard]] Vec3 worldCenter() const;
  [[nodiscard]] float worldRadius() const;

 private:
  Bounds updateWorldShape() const override;
  bool rayShape(const Vec3& origin, const Vec3& direction, float maxDistance, ShapeHit& hit) const override;
  bool sweepShape(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                  ShapeHit& hit) const override;
  bool overlapShape(const Vec3& center, float radius) const override;

  Vec3 center_{};
  float radius_ = 0.5f;
  mutable Vec3 worldCenter_;
  mutable float worldRadius_ = 0;
};

// A triangle mesh (front faces only, see CollisionMesh). Without a mesh it hits nothing.
// Sphere casts skip triangles the sphere already touches where it starts; overlaps test the
// surface, so a sphere wholly inside a closed mesh does not overlap it.
class MeshCollider final : public Collider {
  ENG_COMPONENT(MeshCollider, Collider)

 public:
  // Builds a new mesh (and its hierarchy) from object-space positions and a triangle list.
  void setMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);
  // Uses a shared, already built mesh; nullptr removes the shape.
  void setMesh(std::shared_ptr<const CollisionMesh> mesh);
  [[nodiscard]] const std::shared_ptr<const CollisionMesh>& mesh() const { return mesh_; }

 private:
  Bounds updateWorldShape() const override;
  bool rayShape(const Vec3& origin, const Vec3& direction, float maxDistance, ShapeHit& hit) const override;
  bool sweepShape(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                  ShapeHit& hit) const override;
  bool overlapShape(const Vec3& center, float radius) const override;
  // Half extents, in object space, of the box around a world sphere of radius 1.
  [[nodiscard]] Vec3 unitSphereReach() const;

  std::shared_ptr<const CollisionMesh> mesh_;
  mutable bool mirrored_ = false;  // negative determinant: world winding is reversed
};

}  // namespace eng
