#include "engine/physics/collider.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/physics/geometry.hpp"
#include "engine/physics/physics_scene.hpp"
#include "engine/scene/world.hpp"

namespace eng {
namespace {

Vec3 absVec(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Row `row` of the upper-left 3x3 of m: (M^-1)^T applied to a local axis normal picks it out.
Vec3 row3(const Mat4& m, int row) { return {m.at(row, 0), m.at(row, 1), m.at(row, 2)}; }

// (m's 3x3)^T * v: carries a normal through the inverse transpose when m is the inverse.
Vec3 transposedTimes(const Mat4& m, const Vec3& v) {
  return {m.at(0, 0) * v.x + m.at(1, 0) * v.y + m.at(2, 0) * v.z,
          m.at(0, 1) * v.x + m.at(1, 1) * v.y + m.at(2, 1) * v.z,
          m.at(0, 2) * v.x + m.at(1, 2) * v.y + m.at(2, 2) * v.z};
}

// The twelve triangles of a box's faces over corners numbered by bits (x = 1, y = 2, z = 4).
// Winding does not matter: box sweeps test both sides.
constexpr int kBoxTriangles[12][3] = {{0, 2, 6}, {0, 6, 4}, {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4},
                                      {2, 3, 7}, {2, 7, 6}, {0, 1, 3}, {0, 3, 2}, {4, 5, 7}, {4, 7, 6}};

}  // namespace

// ---- Collider ----------------------------------------------------------------------------

ENG_REFLECT(Collider) { t.field("isTrigger", &Collider::isTrigger); }

Collider::~Collider() { PhysicsScene::delist(*this); }

void Collider::onEnable() {
  if (World* w = object().world()) PhysicsScene::enlist(*this, *w);
}

void Collider::onDisable() { PhysicsScene::delist(*this); }

Bounds Collider::bounds() const {
  refresh();
  return bounds_;
}

bool Collider::refresh() const {
  const Transform& t = transform();
  const std::uint64_t version = t.changeVersion();
  if (version == seenTransformVersion_ && shapeVersion_ == seenShapeVersion_) return false;
  toWorld_ = t.localToWorldMatrix();
  bool ok = false;
  toLocal_ = toWorld_.inverse(&ok);
  invertible_ = ok;
  bounds_ = updateWorldShape();
  seenTransformVersion_ = version;
  seenShapeVersion_ = shapeVersion_;
  ++stamp_;
  return true;
}

// ---- BoxCollider -------------------------------------------------------------------------

ENG_REFLECT(BoxCollider) {
  t.field("center", &BoxCollider::center_);
  t.field("size", &BoxCollider::size_);
}

void BoxCollider::setCenter(const Vec3& c) {
  center_ = c;
  shapeChanged();
}

void BoxCollider::setSize(const Vec3& s) {
  size_ = absVec(s);
  shapeChanged();
}

Bounds BoxCollider::updateWorldShape() const {
  const Vec3 h = absVec(size_) * 0.5f;
  for (int i = 0; i < 8; ++i) {
    const Vec3 local{center_.x + ((i & 1) ? h.x : -h.x), center_.y + ((i & 2) ? h.y : -h.y),
                     center_.z + ((i & 4) ? h.z : -h.z)};
    corners_[i] = toWorld().multiplyPoint3x4(local);
  }
  return Bounds{center_, h}.transformed(toWorld());
}

bool BoxCollider::containsLocal(const Vec3& worldPoint) const {
  const Vec3 p = toLocal().multiplyPoint3x4(worldPoint) - center_;
  const Vec3 h = absVec(size_) * 0.5f;
  return std::fabs(p.x) <= h.x && std::fabs(p.y) <= h.y && std::fabs(p.z) <= h.z;
}

bool BoxCollider::rayShape(const Vec3& origin, const Vec3& direction, float maxDistance, ShapeHit& hit) const {
  if (!invertible()) return false;
  // In object space the box is axis-aligned; the ray parameter is unchanged by the mapping,
  // so t stays a world distance.
  const Vec3 o = toLocal().multiplyPoint3x4(origin);
  const Vec3 d = toLocal().multiplyVector(direction);
  const Vec3 h = absVec(size_) * 0.5f;
  float tNear = -std::numeric_limits<float>::infinity();
  float tFar = std::numeric_limits<float>::infinity();
  int axis = -1;
  float side = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float lo = center_[i] - h[i], hi = center_[i] + h[i];
    if (d[i] == 0.0f) {
      if (o[i] < lo || o[i] > hi) return false;  // parallel to this slab and outside it
      continue;
    }
    float t0 = (lo - o[i]) / d[i], t1 = (hi - o[i]) / d[i];
    float s = -1.0f;  // entering through the low face: its normal points down the axis
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1.0f;
    }
    if (t0 > tNear) {
      tNear = t0;
      axis = i;
      side = s;
    }
    tFar = std::min(tFar, t1);
  }
  // axis < 0: the ray runs inside every slab, so it started inside. tNear < 0: it started
  // inside (or the box lies behind it).
  if (axis < 0 || tNear > tFar || tNear < 0.0f || tNear > maxDistance) return false;
  hit.distance = tNear;
  hit.point = origin + direction * tNear;
  Vec3 n = (row3(toLocal(), axis) * side).normalized();
  hit.normal = n == Vec3::zero() ? -direction : n;
  hit.triangle = -1;
  return true;
}

bool BoxCollider::overlapShape(const Vec3& center, float radius) const {
  if (!invertible()) return false;
  if (containsLocal(center)) return true;
  const float rr = radius * radius;
  for (const auto& tri : kBoxTriangles) {
    const Vec3 q = closestPointOnTriangle(center, corners_[tri[0]], corners_[tri[1]], corners_[tri[2]]);
    if ((q - center).sqrLength() <= rr) return true;
  }
  return false;
}

bool BoxCollider::sweepShape(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                             ShapeHit& hit) const {
  if (!invertible()) return false;
  if (overlapShape(origin, radius)) return false;  // already touching where it starts
  // The sphere starts outside, so the first face, edge or corner it touches is where it meets
  // the solid box.
  float best = maxDistance;
  bool found = false;
  for (const auto& tri : kBoxTriangles) {
    SweepContact c;
    if (sweepSphereTriangle(origin, direction, radius, corners_[tri[0]], corners_[tri[1]], corners_[tri[2]], best, c) &&
        (!found || c.t < best)) {
      best = c.t;
      hit.distance = c.t;
      hit.point = c.point;
      hit.normal = c.normal;
      hit.triangle = -1;
      found = true;
    }
  }
  return found;
}

// ---- SphereCollider ----------------------------------------------------------------------

ENG_REFLECT(SphereCollider) {
  t.field("center", &SphereCollider::center_);
  t.field("radius", &SphereCollider::radius_);
}

void SphereCollider::setCenter(const Vec3& c) {
  center_ = c;
  shapeChanged();
}

void SphereCollider::setRadius(float r) {
  radius_ = r > 0.0f ? r : 0.0f;
  shapeChanged();
}

Vec3 SphereCollider::worldCenter() const {
  (void)bounds();
  return worldCenter_;
}

float SphereCollider::worldRadius() const {
  (void)bounds();
  return worldRadius_;
}

Bounds SphereCollider::updateWorldShape() const {
  worldCenter_ = toWorld().multiplyPoint3x4(center_);
  const Vec3 s = absVec(transform().lossyScale());
  const float r = radius_ > 0.0f ? radius_ : 0.0f;
  worldRadius_ = r * std::max({s.x, s.y, s.z});
  return Bounds{worldCenter_, Vec3{worldRadius_, worldRadius_, worldRadius_}};
}

bool SphereCollider::rayShape(const Vec3& origin, const Vec3& direction, float maxDistance, ShapeHit& hit) const {
  float t = 0.0f;
  if (!raySphere(origin, direction, worldCenter_, worldRadius_, maxDistance, t)) return false;
  hit.distance = t;
  hit.point = origin + direction * t;
  const Vec3 n = (hit.point - worldCenter_).normalized();
  hit.normal = n == Vec3::zero() ? -direction : n;
  hit.triangle = -1;
  return true;
}

bool SphereCollider::sweepShape(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                                ShapeHit& hit) const {
  const float reach = worldRadius_ + radius;
  if ((origin - worldCenter_).sqrLength() <= reach * reach) return false;  // touching at start
  float t = 0.0f;
  if (!raySphere(origin, direction, worldCenter_, reach, maxDistance, t)) return false;
  const Vec3 centre = origin + direction * t;
  Vec3 n = (centre - worldCenter_).normalized();
  if (n == Vec3::zero()) n = -direction;
  hit.distance = t;
  hit.normal = n;
  hit.point = worldCenter_ + n * worldRadius_;
  hit.triangle = -1;
  return true;
}

bool SphereCollider::overlapShape(const Vec3& center, float radius) const {
  const float reach = worldRadius_ + radius;
  return (center - worldCenter_).sqrLength() <= reach * reach;
}

// ---- MeshCollider ------------------------------------------------------------------------

ENG_REFLECT(MeshCollider) {}

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
  setMesh(std::make_shared<const CollisionMesh>(std::move(vertices), std::move(indices)));
}

void MeshCollider::setMesh(std::shared_ptr<const CollisionMesh> mesh) {
  mesh_ = std::move(mesh);
  shapeChanged();
}

Bounds MeshCollider::updateWorldShape() const {
  // A mirroring transform turns the world-space winding around; the front stays the side
  // the object-space normal points to.
  mirrored_ = toWorld().determinant() < 0.0f;
  if (!mesh_) return Bounds{toWorld().getPosition(), Vec3::zero()};
  return mesh_->bounds().transformed(toWorld());
}

Vec3 MeshCollider::unitSphereReach() const {
  // A world sphere maps to an ellipsoid in object space; row i of the inverse's 3x3 gives
  // its half extent along local axis i.
  return {row3(toLocal(), 0).length(), row3(toLocal(), 1).length(), row3(toLocal(), 2).length()};
}

bool MeshCollider::rayShape(const Vec3& origin, const Vec3& direction, float maxDistance, ShapeHit& hit) const {
  if (!mesh_ || !invertible()) return false;
  const Vec3 o = toLocal().multiplyPoint3x4(origin);
  const Vec3 d = toLocal().multiplyVector(direction);
  CollisionMesh::RayHit mh;
  if (!mesh_->raycast(o, d, maxDistance, mh)) return false;
  hit.distance = mh.t;
  hit.point = origin + direction * mh.t;
  // Normals go through the inverse transpose, which keeps them on the front side.
  const Vec3 n = transposedTimes(toLocal(), mh.normal).normalized();
  hit.normal = n == Vec3::zero() ? -direction : n;
  hit.triangle = mh.triangle;
  return true;
}

bool MeshCollider::sweepShape(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              ShapeHit& hit) const {
  if (!mesh_ || !invertible()) return false;
  // The tree lives in object space: walk it with the ray carried there and every node grown
  // by the sphere's reach, then run the exact test on world-space triangles.
  const Vec3 o = toLocal().multiplyPoint3x4(origin);
  const Vec3 d = toLocal().multiplyVector(direction);
  const Vec3 grow = unitSphereReach() * radius;
  const Mat4& m = toWorld();
  const float facing = mirrored_ ? -1.0f : 1.0f;
  float best = maxDistance;
  bool found = false;
  mesh_->bvh().traverseRay(o, d, grow, best, [&](std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t s = first; s < first + count; ++s) {
      const CollisionMesh::Triangle& tri = mesh_->slotTriangle(s);
      const Vec3 a = m.multiplyPoint3x4(tri.a), b = m.multiplyPoint3x4(tri.b), c = m.multiplyPoint3x4(tri.c);
      if (!(facing * dot(direction, cross(b - a, c - a)) < 0.0f)) continue;  // front faces only
      SweepContact sc;
      if (sweepSphereTriangle(origin, direction, radius, a, b, c, best, sc) && (!found || sc.t < best)) {
        best = sc.t;
        hit.distance = sc.t;
        hit.point = sc.point;
        hit.normal = sc.normal;
        hit.triangle = mesh_->slotSourceIndex(s);
        found = true;
      }
    }
  });
  return found;
}

bool MeshCollider::overlapShape(const Vec3& center, float radius) const {
  if (!mesh_ || !invertible()) return false;
  const Vec3 c = toLocal().multiplyPoint3x4(center);
  const Vec3 grow = unitSphereReach() * radius;
  const Mat4& m = toWorld();
  const float rr = radius * radius;
  bool touching = false;
  mesh_->bvh().traverseBox(Aabb{c - grow, c + grow}, [&](std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t s = first; s < first + count; ++s) {
      const CollisionMesh::Triangle& tri = mesh_->slotTriangle(s);
      const Vec3 a = m.multiplyPoint3x4(tri.a), b = m.multiplyPoint3x4(tri.b), e = m.multiplyPoint3x4(tri.c);
      if ((closestPointOnTriangle(center, a, b, e) - center).sqrLength() <= rr) {
        touching = true;
        return false;
      }
    }
    return true;
  });
  return touching;
}

}  // namespace eng
