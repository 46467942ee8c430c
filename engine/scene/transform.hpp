// Transform: an object's place in the hierarchy and its local and world pose.
//
// Local position, rotation and scale are stored; world values are derived through the parent
// chain and cached until something on the chain moves. `changeVersion()` rises on every change
// of the world pose, so collision and rendering can tell what moved since they last looked.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/mat4.hpp"
#include "engine/math/quat.hpp"
#include "engine/math/vec.hpp"

namespace eng {

class SceneObject;

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(SceneObject& owner) : object_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  [[nodiscard]] SceneObject& object() const { return *object_; }

  // ---- local pose (relative to the parent) ----
  [[nodiscard]] const Vec3& localPosition() const { return localPosition_; }
  [[nodiscard]] const Quat& localRotation() const { return localRotation_; }
  [[nodiscard]] const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  // Degrees, each in [0, 360).
  [[nodiscard]] Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(const Vec3& e) { setLocalRotation(Quat::euler(e)); }

  // ---- world pose ----
  [[nodiscard]] Vec3 position() const;
  [[nodiscard]] Quat rotation() const;
  // The object's own scale times all its ancestors' (exact for unrotated chains).
  [[nodiscard]] Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  [[nodiscard]] Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(const Vec3& e) { setRotation(Quat::euler(e)); }
  void setPositionAndRotation(const Vec3& p, const Quat& q);

  [[nodiscard]] Vec3 forward() const { return rotation() * Vec3::forward(); }
  [[nodiscard]] Vec3 right() const { return rotation() * Vec3::right(); }
  [[nodiscard]] Vec3 up() const { return rotation() * Vec3::up(); }
  // Turns the object so its forward axis is `f` (and up as close to `up` as possible).
  void setForward(const Vec3& f, const Vec3& up = Vec3::up());

  void translate(const Vec3& d, Space space = Space::Self);
  // Rotates by Euler angles (degrees) about the object's own axes or the world axes.
  void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  // Rotates the object about a world axis through a world point (position and rotation change).
  void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void lookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3::up());

  [[nodiscard]] const Mat4& localToWorldMatrix() const;
  [[nodiscard]] Mat4 worldToLocalMatrix() const;
  [[nodiscard]] Vec3 transformPoint(const Vec3& p) const;
  [[nodiscard]] Vec3 inverseTransformPoint(const Vec3& p) const;
  // Rotation only.
  [[nodiscard]] Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
  [[nodiscard]] Vec3 inverseTransformDirection(const Vec3& d) const;
  // Rotation and scale.
  [[nodiscard]] Vec3 transformVector(const Vec3& v) const;
  [[nodiscard]] Vec3 inverseTransformVector(const Vec3& v) const;

  // ---- hierarchy ----
  [[nodiscard]] Transform* parent() const { return parent_; }
  [[nodiscard]] Transform& root();
  // Makes this a child of `parent` (nullptr: a root). With worldPositionStays the world pose is
  // kept, else the local pose is kept. Refused (with an error) when it would make a cycle.
  void setParent(Transform* parent, bool worldPositionStays = true);
  [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
  [[nodiscard]] Transform* child(int index) const;
  [[nodiscard]] const std::vector<Transform*>& children() const { return children_; }
  [[nodiscard]] int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling();
  void detachChildren();
  // A descendant by name or by a "a/b/c" path of direct children; inactive objects included.
  [[nodiscard]] Transform* find(std::string_view path) const;
  // True when this is `other` or lies below it.
  [[nodiscard]] bool isChildOf(const Transform& other) const;

  // Rises whenever this transform's world pose may have changed.
  [[nodiscard]] std::uint64_t changeVersion() const;

 private:
  friend class World;
  friend class SceneObject;
  friend class Template;
  void markDirty();
  void updateWorld() const;

  SceneObject* object_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};

  mutable Mat4 world_ = Mat4::identity();
  mutable Quat worldRotation_{};
  mutable bool dirty_ = true;
  std::uint64_t version_ = 1;
};

}  // namespace eng
