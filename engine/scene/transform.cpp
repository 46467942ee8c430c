/*
 * Keeps each object's local pose as the source of truth and derives the world pose from it on
 * demand. Setters write local values and call markDirty, which flags the whole subtree; the next
 * world read goes through updateWorld, which refreshes stale ancestors first and caches the
 * result. World-space setters convert into the parent's space and then use the local setters, so
 * invalidation has one path. Hierarchy edits go to the World when the object has one, and
 * otherwise relink the parent and child pointers here.
 */
#include "engine/scene/transform.hpp"

#include <algorithm>
#include <atomic>

#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace eng {
namespace {
// Shared by all transforms, so a later change gets a higher number than any earlier one, whichever
// object it hits. Plain and unsynchronized: changes must not run concurrently.
std::uint64_t gVersion = 1;
}

void Transform::markDirty() {
  version_ = ++gVersion;
  if (dirty_) {
    // Descendants are already dirty, but their versions must still move on.
    for (Transform* c : children_) c->markDirty();
    return;
  }
  dirty_ = true;
  for (Transform* c : children_) c->markDirty();
}

// Const because it only fills the mutable cache. Reading the parent's matrix cleans the parent
// first, so a clean transform has clean ancestors; markDirty must therefore reach all descendants.
void Transform::updateWorld() const {
  if (!dirty_) return;
  const Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
  if (parent_) {
    world_ = parent_->localToWorldMatrix() * local;
    // Normalizing at each level keeps rounding error from building up down a deep chain.
    worldRotation_ = (parent_->rotation() * localRotation_).normalized();
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
}

std::uint64_t Transform::changeVersion() const { return version_; }

void Transform::setLocalPosition(const Vec3& p) {
  localPosition_ = p;
  markDirty();
}
void Transform::setLocalRotation(const Quat& q) {
  localRotation_ = q.normalized();
  markDirty();
}
void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  markDirty();
}

const Mat4& Transform::localToWorldMatrix() const {
  updateWorld();
  return world_;
}
Mat4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

Vec3 Transform::position() const { return localToWorldMatrix().getPosition(); }
Quat Transform::rotation() const {
  updateWorld();
  return worldRotation_;
}
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  // Multiplies scales per axis and ignores rotation: a local x scale of 2 under parents of 3 and
  // 0.5 gives 3.
  for (const Transform* p = parent_; p; p = p->parent_)
    s = Vec3{s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
  return s;
}

void Transform::setPosition(const Vec3& p) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p); }
void Transform::setRotation(const Quat& q) { setLocalRotation(parent_ ? parent_->rotation().inverse() * q : q); }
void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  setPosition(p);
  setRotation(q);
}
void Transform::setForward(const Vec3& f, const Vec3& up) { setRotation(Quat::lookRotation(f, up)); }

void Transform::translate(const Vec3& d, Space space) {
  // Self uses rotation without scale, so moving by (0, 0, 2) covers 2 world units even on an
  // object scaled by 5.
  setPosition(position() + (space == Space::Self ? transformDirection(d) : d));
}

void Transform::rotate(const Vec3& e, Space space) {
  const Quat q = Quat::euler(e);
  if (space == Space::Self)
    setLocalRotation(localRotation_ * q);
  else
    setRotation(q * rotation());
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
  if (space == Space::Self)
    setLocalRotation(localRotation_ * Quat::angleAxis(degrees, axis));
  else
    setRotation(Quat::angleAxis(degrees, axis) * rotation());
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  const Quat q = Quat::angleAxis(degrees, axis);
  // Turns the offset from the point, then adds the point back. With the point at (1, 0, 0), the
  // object at (3, 0, 0) and 180 degrees about y, the offset (2, 0, 0) becomes (-2, 0, 0) and the
  // object lands at (-1, 0, 0).
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  const Vec3 d = target - position();
  // A target within about 1e-6 units gives no usable direction, so the rotation is left alone.
  if (d.sqrLength() < 1e-12f) return;
  setRotation(Quat::lookRotation(d, worldUp));
}

Vec3 Transform::transformPoint(const Vec3& p) const { return localToWorldMatrix().multiplyPoint3x4(p); }
Vec3 Transform::inverseTransformPoint(const Vec3& p) const { return worldToLocalMatrix().multiplyPoint3x4(p); }
Vec3 Transform::inverseTransformDirection(const Vec3& d) const { return rotation().inverse() * d; }
Vec3 Transform::transformVector(const Vec3& v) const { return localToWorldMatrix().multiplyVector(v); }
Vec3 Transform::inverseTransformVector(const Vec3& v) const { return worldToLocalMatrix().multiplyVector(v); }

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  SceneObject& o = *object_;
  if (o.world()) {
    o.world()->setParent(o, parent ? &parent->object() : nullptr, worldPositionStays);
    return;
  }
  // Inert template trees: plain relinking, no callbacks.
  if (parent && parent->isChildOf(*this)) return;
  // The cycle test above comes first, so a refused call leaves both child lists untouched.
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
  }
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  // The local pose is unchanged, but the cached world pose was derived from the old parent.
  markDirty();
}

Transform* Transform::child(int index) const {
  return index >= 0 && index < childCount() ? children_[static_cast<std::size_t>(index)] : nullptr;
}

int Transform::siblingIndex() const {
  if (!parent_) {
    if (World* w = object_->world()) {
      const auto& r = w->roots();
      auto it = std::find(r.begin(), r.end(), object_);
      return it == r.end() ? 0 : static_cast<int>(it - r.begin());
    }
    return 0;
  }
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;  // root order carries no meaning for the game
  auto& s = parent_->children_;
  s.erase(std::find(s.begin(), s.end(), this));
  // Clamped after the erase, so the index counts positions among the remaining siblings. With 3
  // children, setAsLastSibling passes 3, which becomes 2, the end of the shortened list.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

void Transform::setAsLastSibling() { setSiblingIndex(parent_ ? parent_->childCount() : 0); }

void Transform::detachChildren() {
  // Iterates over a copy because setParent removes entries from children_ during the loop.
  for (Transform* c : std::vector<Transform*>(children_)) c->setParent(nullptr, true);
}

// Takes the first child matching each part and never backtracks: if two children are named "a" and
// only the second has "b", "a/b" finds nothing. An empty path gives nullptr, while a trailing
// slash is ignored.
Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->object().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return t == this ? nullptr : const_cast<Transform*>(t);
}

bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

}  // namespace eng
