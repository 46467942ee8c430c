/*
 * Builds two cloud meshes and gives a third layer a random heading. CloudArea fills an array of
 * segments, each tied to one quad of the mesh, and writes the vertices once per creation. Periodic
 * refreshes then sort the array by distance from the viewpoint, spread over frames, and rewrite
 * just the index list when elements moved. The triangle number links the two, as it travels with a
 * segment through the swaps. DistantClouds builds its ring of upright quads in one step, and
 * Cirrus only turns its object in awake.
 */
#include "world/clouds.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/graphic_quality.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/ai_pilot.hpp"
#include "world/sky.hpp"

ENG_REFLECT(CloudArea) { t.field("spread", &CloudArea::spread); }
ENG_REFLECT(DistantClouds) {}
ENG_REFLECT(Cirrus) {}
ENG_REFLECT(Cloud) {}
ENG_REFLECT(CloudSystem) {}

namespace {

constexpr int kCorners = 4;
constexpr float kPi = 3.14159265358979f;

// The mesh of a filter, taken off it for the rebuild (a new one when it has none).
std::shared_ptr<eng::Mesh> detachMesh(eng::MeshFilter* filter, std::shared_ptr<eng::Mesh> own, const char* name) {
  // The filter's mesh takes precedence over the caller's own, and clear() empties it for
  // refilling. The callers hand the mesh back to the filter only once its new data is complete.
  std::shared_ptr<eng::Mesh> m = filter && filter->mesh ? std::move(filter->mesh) : std::move(own);
  if (!m) m = std::make_shared<eng::Mesh>(name);
  if (filter) filter->mesh = nullptr;
  m->clear();
  return m;
}

}  // namespace

// ---- CloudSegment ----

void CloudSegment::Init(int t, eng::Vec3 position) {
  triangle = t;
  offset = position;
  // Column uvIndex / 4 (whole cells), row uvIndex mod 4.
  const int column = uvIndex / 4;
  // uvIndex is shared by all segments and moves on with each Init, so neighbours in creation order
  // get different cells: 6 gives column 1, row 2, and after 15 it wraps to 0.
  const int row = uvIndex % 4;
  uv = {static_cast<float>(column) * kCell, static_cast<float>(row) * kCell};
  uvIndex = (uvIndex + 1) % 16;
  CheckH();
}

void CloudSegment::CheckH() {
  eng::RaycastHit hit;
  const eng::Vec3 start = offset + eng::Vec3{0, kCastLift, 0};
  const eng::Vec3 down{0, -1, 0};
  bool found = eng::Physics::sphereCast(start, kCastRadius, down, kCastLength, AIPilot::groundLayerMask, &hit);
  // A sphere that starts in touch with the ground (ground less than 200 m below the cloud) skips
  // it; a ray from the same start, as far down as the sphere reaches, still finds it.
  if (!found) found = eng::Physics::raycast(start, down, kCastLength + kCastRadius, AIPilot::groundLayerMask, &hit);
  offset.y = LiftedHeight(offset.y, found ? std::optional<float>(hit.point.y) : std::nullopt);
}

float CloudSegment::LiftedHeight(float y, std::optional<float> groundY) {
  // Ground above the cloud makes the difference negative, so a cloud inside a hill is lifted as
  // well. No ground found leaves the height unchanged.
  if (groundY && y - *groundY < kMinAboveGround) return *groundY + kMinAboveGround;
  return y;
}

// ---- CloudArea ----

void CloudArea::awake() {
  instance = this;
  time = eng::Time::time() + kFirstRefreshSeconds;
}

void CloudArea::Create(int num) {
  CloudArea* area = instance.get();
  if (!area) return;
  if (num <= 0) {
    Hide();
    return;
  }
  // A positive request below kMinClouds is raised to it; only zero or less means no clouds.
  area->CreateInt(std::max(kMinClouds, num));
}

void CloudArea::Hide() {
  if (CloudArea* area = instance.get()) area->object().setActive(false);
}

// Clamping to the array's size keeps the loops within bounds even if the counter and the array
// disagree.
int CloudArea::count() const { return std::clamp(segmentsCount, 0, static_cast<int>(segments.size())); }

void CloudArea::CreateInt(int num) {
  if (!object().ownActive()) object().setActive(true);
  // Segment offsets serve both as mesh vertices and as world positions for the ground casts and
  // the distance sort. The two agree only while this object sits unturned at the origin.
  transform().setPosition({});
  transform().setRotation(eng::Quat::identity());

  segments.assign(static_cast<std::size_t>(std::max(num, 0)), {});
  segmentsCount = 0;
  eng::Random& random = eng::Random::global();
  for (int i = 0; i < num; ++i) {
    // The draw order matters to a seeded run: x, then the height, then z.
    const float x = random.uniform(-spread, spread);
    const auto y = static_cast<float>(random.rangeInclusive(0, kMaxHeight));
    const float z = random.uniform(-spread, spread);
    segments[static_cast<std::size_t>(i)].Init(i, {x, y, z});
    ++segmentsCount;
  }
  // A sort over the old array still runs: it picks the new one up and a refresh follows it at once.
  if (sorting)
    time = 0;
  else
    startTask(Sort(), "CloudSort");
  // Must run before any swap of the new array: quad i is filled from segments[i], while the
  // indices go by its triangle number, and these match only in creation order. Sort waits a frame
  // before its first swap.
  GenerateMesh();
  GraphicQuality::clouds = &object();
}

std::vector<std::uint32_t> CloudArea::triangleOrder() const {
  const int n = count();
  std::vector<std::uint32_t> indices;
  indices.reserve(static_cast<std::size_t>(n) * 6);
  for (int i = 0; i < n; ++i) {
    // A segment with triangle 5 owns vertices 20 to 23, wherever sorting has moved it, so its
    // place in the array decides only when it is drawn.
    const auto b = static_cast<std::uint32_t>(kCorners * segments[static_cast<std::size_t>(i)].triangle);
    for (const std::uint32_t corner : {0u, 3u, 2u, 1u, 2u, 3u}) indices.push_back(b + corner);
  }
  return indices;
}

void CloudArea::GenerateMesh() {
  const int n = count();
  const auto size = static_cast<std::size_t>(n) * kCorners;
  std::vector<eng::Vec3> vertices(size);
  std::vector<eng::Vec2> uv(size);
  std::vector<eng::Color> colors(size);
  constexpr float c = CloudSegment::kCell;
  for (int i = 0; i < n; ++i) {
    const CloudSegment& s = segments[static_cast<std::size_t>(i)];
    const auto q = static_cast<std::size_t>(i) * kCorners;
    for (std::size_t k = 0; k < kCorners; ++k) {
      // All four corners share the cloud's centre; the colour code tells them apart for the shader
      // that spreads them.
      vertices[q + k] = s.offset;
      colors[q + k] = kCloudCornerCodes[k];
    }
    uv[q] = s.uv + eng::Vec2{c, c};
    uv[q + 1] = s.uv;
    // Every second cloud shows its cell mirrored across the diagonal, so 16 cells look like more.
    const bool even = i % 2 == 0;
    uv[q + 2] = s.uv + (even ? eng::Vec2{0, c} : eng::Vec2{c, 0});
    uv[q + 3] = s.uv + (even ? eng::Vec2{c, 0} : eng::Vec2{0, c});
  }
  auto* filter = getComponent<eng::MeshFilter>();
  mesh = detachMesh(filter, mesh, "CloudArea");
  mesh->setVertices(std::move(vertices));
  mesh->setIndices(triangleOrder());
  mesh->setUv(std::move(uv));
  mesh->setColors(std::move(colors));
  mesh->recalculateBounds();
  // The shader spreads every cloud around its centre: the box must hold the spread quads.
  eng::Bounds b = mesh->bounds();
  b.expand(2 * kCloudSize);
  mesh->setBounds(b);
  if (filter) filter->mesh = mesh;
}

void CloudArea::UpdateMesh() {
  if (!mesh) return;
  mesh->setIndices(triangleOrder());
  if (auto* filter = getComponent<eng::MeshFilter>()) filter->mesh = mesh;
}

eng::Task CloudArea::Sort() {
  if (segmentsCount <= 0 || sorting) co_return;
  lastSortSuccesful = false;
  sorting = true;
  sortFrameComparisons = 0;
  eng::Vec3 view{};
  if (const eng::Transform* viewpoint = MoveSky::Viewpoint()) view = viewpoint->position();
  for (int i = 0; i < count(); ++i) {
    CloudSegment& s = segments[static_cast<std::size_t>(i)];
    // Squared distances order the same way as real ones and need no root; the division only scales
    // them. They are taken once, so the whole sort works from one viewpoint even if the viewer
    // moves meanwhile.
    s.dist = (s.offset - view).sqrLength() / 1000;
  }
  co_await eng::NextFrame{};

  // The array and its count are read again after every wait: an editor reload may have
  // replaced them in between.
  int k = 0;
  int thisFrame = 0;
  for (int j = 0; j < count() - 1; ++j) {
    for (int m = j + 1; m < count(); ++m) {
      ++k;
      ++thisFrame;
      CloudSegment& a = segments[static_cast<std::size_t>(j)];
      CloudSegment& b = segments[static_cast<std::size_t>(m)];
      // Swapping when the earlier one is nearer puts the farthest first, so nearer clouds are
      // drawn over it. After pass j, slot j holds the farthest of those remaining.
      if (a.dist < b.dist) {
        std::swap(a, b);
        lastSortSuccesful = true;
      }
    }
    // Tested only after a full pass over m, so a frame can exceed the budget by part of a pass;
    // 100 clouds make 99 comparisons in the first pass.
    if (k >= kSortComparisonsPerFrame) {
      k = 0;
      sortFrameComparisons = std::max(sortFrameComparisons, thisFrame);
      thisFrame = 0;
      co_await eng::NextFrame{};
    }
  }
  sortFrameComparisons = std::max(sortFrameComparisons, thisFrame);
  sorting = false;
}

eng::Task CloudArea::UpdateClouds() {
  const eng::TaskHandle sort = startTask(Sort(), "CloudSort");
  co_await sort;
  // Without a swap the order is unchanged, and the index rewrite is skipped.
  if (lastSortSuccesful) UpdateMesh();
}

void CloudArea::update() {
  const double now = eng::Time::time();
  if (time > now || sorting) return;
  // Set before the task starts, so the interval counts from the start of a refresh, not from its
  // end.
  time = now + kRefreshSeconds;
  startTask(UpdateClouds(), "CloudRefresh");
}

void CloudArea::resetStatics() {
  instance = nullptr;
  sun = nullptr;
  CloudSegment::uvIndex = 0;
}

// ---- DistantClouds ----

void DistantClouds::Create(int n) {
  if (DistantClouds* d = instance.get()) d->GenerateMesh(n);
}

void DistantClouds::GenerateMesh(int num) {
  const int n = std::clamp(num, 0, kDirections);
  // Zero or less keeps whatever mesh is there; it does not clear it.
  if (n == 0) return;
  eng::Random& random = eng::Random::global();
  const int a = random.rangeInclusive(0, kDirections - 1);
  const auto size = static_cast<std::size_t>(n) * kCorners;
  std::vector<eng::Vec3> vertices(size);
  std::vector<eng::Vec2> uv(size);
  std::vector<eng::Color> colors(size);
  std::vector<std::uint32_t> indices;
  indices.reserve(static_cast<std::size_t>(n) * 6);
  for (int i = 0; i < n; ++i) {
    const float theta =
        static_cast<float>(rnd[static_cast<std::size_t>((i + a) % kDirections)]) * kPi / (kDirections * 0.5f);
    const float s = std::sin(theta);
    const float c = std::cos(theta);
    const eng::Vec3 centre{kDistance * s, 0, kDistance * c};
    // Horizontal and at right angles to the direction of the centre, so each quad stands square to
    // the origin.
    const eng::Vec3 h = eng::Vec3{c, 0, -s} * kHalfWidth;
    const auto p = static_cast<std::size_t>(i) * kCorners;
    vertices[p] = centre - h;
    vertices[p + 1] = centre + h;
    vertices[p + 2] = vertices[p] + eng::Vec3{0, kHeight, 0};
    vertices[p + 3] = vertices[p + 1] + eng::Vec3{0, kHeight, 0};
    // One cell of the 2 x 4 atlas: a half-width column and a quarter-height row.
    const float cu = static_cast<float>(random.rangeInclusive(0, 1)) * 0.5f;
    const float cv = static_cast<float>(random.rangeInclusive(0, 3)) * 0.25f;
    uv[p] = {cu, cv};
    uv[p + 1] = {cu + 0.5f, cv};
    uv[p + 2] = {cu, cv + 0.25f};
    uv[p + 3] = {cu + 0.5f, cv + 0.25f};
    for (std::size_t k = 0; k < kCorners; ++k) colors[p + k] = kCloudCornerCodes[k];
    const auto b = static_cast<std::uint32_t>(p);
    // Both triangles share the diagonal from corner 0 to corner 3.
    for (const std::uint32_t corner : {0u, 3u, 1u, 0u, 2u, 3u}) indices.push_back(b + corner);
  }
  auto* filter = getComponent<eng::MeshFilter>();
  mesh = detachMesh(filter, mesh, "DistantClouds");
  mesh->setVertices(std::move(vertices));
  mesh->setIndices(std::move(indices));
  mesh->setUv(std::move(uv));
  mesh->setColors(std::move(colors));
  mesh->recalculateBounds();
  mesh->recalculateNormals();
  if (filter) filter->mesh = mesh;
}

// ---- Cirrus ----

void Cirrus::awake() {
  eng::Vec3 e = transform().localEulerAngles();
  // Only the heading is random; the tilt set on the object is kept.
  e.y = eng::Random::global().uniform(0, 360);
  transform().setLocalEulerAngles(e);
  GraphicQuality::cirrus = &object();
}
