/*
 * Turns node markers into a curve, a terrain-following strip with bridges and trees, and answers
 * nearest-road queries. RoadPlaner lays the SplineCurve and messages Road, whose BuildRoadMesh
 * first settles the bridges, then samples the curve into vertex arrays that the mesh, the collider
 * and the trees all read. Road::start must run before that build, because it sets the widths and
 * the bridge template. Height queries share the static lastNormal, so their order matters. A road
 * registers in start, before it has a curve, and until then it reports a distance too large to be
 * chosen.
 */
#include "world/road.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/ai_pilot.hpp"
#include "missions/location.hpp"
#include "missions/mission_generator.hpp"
#include "world/bridge.hpp"
#include "world/forest_generator.hpp"

namespace {

constexpr eng::Vec3 kForward{0, 0, 1};
constexpr eng::Vec3 kUp{0, 1, 0};

eng::Vec3 flat(eng::Vec3 v) { return {v.x, 0, v.z}; }

float flatSqDistance(eng::Vec3 a, eng::Vec3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}

// A unit vector, or none (zero) when v has no direction.
eng::Vec3 unitOrZero(eng::Vec3 v) { return v.normalized(); }

bool isZero(eng::Vec3 v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// Ground hit straight down from 2000 m over (x, z).
bool groundHit(eng::Vec3 p, eng::RaycastHit* hit) {
  // The mask is filled on first need, so a height query does not depend on another system having
  // set it up.
  if (AIPilot::groundLayerMask.bits == 0) InitiateLayerMasks::Fill();
  if (!std::isfinite(p.x) || !std::isfinite(p.z)) return false;
  // The ray ends at y = 0, so ground below that is not hit and the GetH functions report 0 for it,
  // just as for missing ground.
  return eng::Physics::raycast({p.x, 2000, p.z}, {0, -1, 0}, 2000, AIPilot::groundLayerMask, hit);
}

}  // namespace

// ---- SplineCurve ----

bool SplineCurve::valid(int i) const {
  // Segment i needs node i + 1. The sizes are compared because the three arrays are reflected
  // separately and could be loaded with different lengths.
  return i >= 0 && static_cast<std::size_t>(i) + 1 < pos.size() && pos.size() == dir.size() && pos.size() == par.size();
}

// Does not check i: the caller must know that node i + 1 exists.
eng::Vec3 SplineCurve::chord(int i) const {
  const eng::Vec3 c = unitOrZero(pos[static_cast<std::size_t>(i) + 1] - pos[static_cast<std::size_t>(i)]);
  return isZero(c) ? kForward : c;
}

void SplineCurve::CalculateSpline(const std::vector<eng::Vec3>& markers) {
  pos.clear();
  dir.clear();
  par.clear();
  for (const eng::Vec3& m : markers) pos.push_back(flat(m));
  dir.resize(pos.size(), kForward);
  par.resize(pos.size(), eng::Vec2{});
  if (pos.size() < 2) return;
  // Needs all positions in place, since a node's direction depends on both neighbours.
  for (std::size_t k = 0; k < pos.size(); ++k) dir[k] = GetForwardControlPointDir(static_cast<int>(k));
  for (std::size_t k = 0; k + 1 < pos.size(); ++k) {
    const float ls = (pos[k] - pos[k + 1]).length();
    // A handle of a third of the length spaces the control points evenly on a straight segment, so
    // t then advances at constant speed. For 230 m this gives 230 / (10 + 57) = 3.43, read as 3
    // cross-sections, and a handle of 76.7 m.
    par[k] = {SectorsFor(ls), ls / 3};
  }
  // The last node starts no segment; the copy only keeps the arrays equally long, as valid()
  // demands.
  par.back() = par[par.size() - 2];
}

int SplineCurve::SegmentsNum() const { return pos.size() < 2 ? 0 : static_cast<int>(pos.size()) - 1; }

int SplineCurve::Sectors(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= par.size()) return 0;
  return std::max(0, eng::truncToInt(par[static_cast<std::size_t>(i)].x));
}

int SplineCurve::SectorsNum() const {
  int n = 0;
  for (int i = 0; i < SegmentsNum(); ++i) n = eng::saturatingAdd(n, Sectors(i));
  return n;
}

eng::Vec3 SplineCurve::GetForwardControlPointDir(int k) const {
  const int n = static_cast<int>(pos.size());
  if (n < 2 || k < 0 || k >= n) return kForward;
  const auto at = [this](int i) { return pos[static_cast<std::size_t>(i)]; };
  if (k == 0) return chord(0);
  if (k == n - 1) return chord(n - 2);
  // Both chords are made unit length first, so a long neighbour does not outweigh a short one.
  // Arriving along +x and leaving along +z gives (0.71, 0, 0.71).
  const eng::Vec3 sum = unitOrZero(at(k + 1) - at(k)) + unitOrZero(at(k) - at(k - 1));
  const eng::Vec3 d = unitOrZero(sum);
  // Where the road turns straight back the two halves cancel: the node takes the chord of the
  // segment it starts instead.
  return isZero(d) ? chord(k) : d;
}

eng::Vec3 SplineCurve::GetPoint(int i, float t) const {
  if (!valid(i)) return {};
  const auto k = static_cast<std::size_t>(i);
  t = eng::clamp01(t);
  const float h = par[k].y;
  // Cubic Bezier control points. The curve passes through both nodes, and adjacent segments share
  // the direction at their common node, so the road has no kink there.
  const eng::Vec3 p0 = pos[k], p1 = pos[k] + dir[k] * h, p2 = pos[k + 1] - dir[k + 1] * h, p3 = pos[k + 1];
  const float u = 1 - t;
  return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

eng::Vec3 SplineCurve::GetVelocity(int i, float t) const {
  if (!valid(i)) return {};
  const auto k = static_cast<std::size_t>(i);
  t = eng::clamp01(t);
  const float h = par[k].y;
  const eng::Vec3 p0 = pos[k], p1 = pos[k] + dir[k] * h, p2 = pos[k + 1] - dir[k + 1] * h, p3 = pos[k + 1];
  const float u = 1 - t;
  // The derivative of GetPoint by t, not a unit vector: at t = 0 it is three handle lengths along
  // the node's direction.
  return (p1 - p0) * (3 * u * u) + (p2 - p1) * (6 * u * t) + (p3 - p2) * (3 * t * t);
}

eng::Vec3 SplineCurve::GetDirection(int i, float t) const {
  if (!valid(i)) return kForward;
  const eng::Vec3 d = unitOrZero(GetVelocity(i, t));
  return isZero(d) ? chord(i) : d;
}

// The nodes stay where they are, but their directions also belong to the neighbouring segments,
// which now bend to meet this one. It must therefore run before any point of those segments is
// sampled.
void SplineCurve::MakeBridge(int i) {
  if (!valid(i)) return;
  const eng::Vec3 c = chord(i);
  dir[static_cast<std::size_t>(i)] = c;
  dir[static_cast<std::size_t>(i) + 1] = c;
}

ENG_REFLECT(SplineCurve) {
  t.field("pos", &SplineCurve::pos);
  t.field("dir", &SplineCurve::dir);
  t.field("par", &SplineCurve::par);
}

// ---- RoadPlaner ----

void RoadPlaner::start() { startTask(startSequence(), "RoadPlaner"); }

float RoadPlaner::GetH(eng::Vec3 p) {
  eng::RaycastHit hit;
  return groundHit(p, &hit) ? hit.point.y : 0.0f;
}

eng::Task RoadPlaner::startSequence() {
  if (!spline) spline = getComponent<SplineCurve>();
  co_await eng::NextFrame{};
  co_await eng::NextFrame{};
  std::vector<eng::Vec3> markers;
  // Markers that no longer exist are skipped, so the road joins the remaining ones directly.
  for (const eng::Ref<eng::SceneObject>& m : point)
    if (eng::SceneObject* o = m.get()) {
      eng::Vec3 p = o->transform().position();
      p.y = GetH(p);
      o->transform().setPosition(p);
      markers.push_back(p);
    }
  if (markers.size() < 2 || !spline) {
    eng::log::error("RoadPlaner '{}': a road needs a curve and at least two markers ({} found)", object().name(),
                    markers.size());
  } else {
    spline->CalculateSpline(markers);
    eng::sendMessage(object(), "BuildRoadMesh");
  }
  // Runs after a failure too. The curve holds its own copies of the positions, so the markers are
  // no longer needed.
  for (const eng::Ref<eng::SceneObject>& m : point)
    if (eng::SceneObject* o = m.get()) eng::destroy(o);
  point.clear();
}

ENG_REFLECT(RoadPlaner) {
  t.field("point", &RoadPlaner::point);
  t.field("spline", &RoadPlaner::spline);
}

// ---- Road ----

void Road::awake() { r = getComponent<eng::Renderer>(); }

void Road::start() {
  if (eng::Renderer* rr = r.get()) {
    // Without a generator material the renderer keeps the one it has; either way myMaterial
    // remembers the normal look for SwitchMaterial.
    if (auto m = MissionGenerator::GetRoadMaterial()) rr->setSharedMaterial(std::move(m));
    myMaterial = rr->sharedMaterial();
  }
  bridgeTemplate = MissionGenerator::GetBridgeTemplate();
  // These replace any widths loaded from content. The whole strip is 20 m across for a road and 16
  // m for a railway.
  sideWidth = 5;
  width = MissionGenerator::train ? 6.0f : 10.0f;
  RoadManager::Add(this);
}

float Road::GetH(eng::Vec3 p) {
  eng::RaycastHit hit;
  if (!groundHit(p, &hit)) return 0;
  // A miss returns earlier and leaves the previous normal standing.
  lastNormal = hit.normal;
  return hit.point.y;
}

// The last segment is never a bridge: five nodes make four segments, of which 0 to 2 qualify. The
// probes lie at 35, 50 and 65 percent of the straight chord, and one below 0.6 is enough. Missing
// ground reads as 0 and so counts as water. RoadPlaner::GetH is used, which leaves lastNormal
// alone.
bool Road::IsBridge(int k) const {
  const SplineCurve* s = spline.get();
  if (!s || k < 0 || k > s->SegmentsNum() - 2) return false;
  const eng::Vec3 a = s->pos[static_cast<std::size_t>(k)], b = s->pos[static_cast<std::size_t>(k) + 1];
  const eng::Vec3 probes[] = {a + (b - a) * 0.5f, a * 0.35f + b * 0.65f, a * 0.65f + b * 0.35f};
  return std::any_of(std::begin(probes), std::end(probes), [](eng::Vec3 p) { return RoadPlaner::GetH(p) < 0.6f; });
}

void Road::BuildBridge(int k) {
  const SplineCurve* s = spline.get();
  // Without a template no bridge object appears, yet BuildRoadMesh still leaves the gap in the
  // strip.
  if (!s || k < 0 || k >= s->SegmentsNum() || !bridgeTemplate) return;
  eng::World* world = object().world();
  if (!world) return;
  const eng::Vec3 a = s->pos[static_cast<std::size_t>(k)], b = s->pos[static_cast<std::size_t>(k) + 1];
  const eng::Vec3 at{a.x, 25, a.z};
  const eng::Quat none = eng::Quat::identity();
  eng::SceneObject* o = world->instantiate(*bridgeTemplate, &at, &none);
  if (!o) return;
  if (Location* l = Location::instance.get()) o->transform().setParent(&l->transform());
  if (auto* br = o->getComponent<Bridge>()) br->Generate(a, b);
}

void Road::BuildRoadMesh() {
  if (!spline) spline = getComponent<SplineCurve>();
  SplineCurve* s = spline.get();
  if (!s || s->SegmentsNum() < 1) {
    eng::log::error("Road '{}': no curve to build", object().name());
    return;
  }
  const int segments = s->SegmentsNum();
  // Cross-sections per segment: one on a bridge, and at least the one at its start elsewhere.
  std::vector<int> m(static_cast<std::size_t>(segments));
  bridgeSegment.assign(static_cast<std::size_t>(segments), false);
  int sections = 0;
  // All bridges are settled before any sampling, because straightening segment k also changes the
  // end of segment k - 1. The counts gathered here size every vertex array.
  for (int k = 0; k < segments; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    if (IsBridge(k)) {
      s->MakeBridge(k);
      bridgeSegment[kk] = true;
      BuildBridge(k);
      m[kk] = 1;
    } else {
      m[kk] = std::max(1, s->Sectors(k));
    }
    sections = eng::saturatingAdd(sections, m[kk]);
  }
  // Segments with 3, 1 and 2 cross-sections give 6 in total and 24 vertices.
  vert = 4 * sections;
  const auto n = static_cast<std::size_t>(vert);
  vertices.assign(n, {});
  norm.assign(n, kUp);
  uv.assign(n, {});
  colors.assign(n, eng::Color{1, 1, 1, 0});
  bridge.assign(n, false);

  // D and J are the distances from the centre line to the outer edge and the lane edge. U is the
  // full width, so the texture advances by 1 per strip width: 50 m of a 20 m strip adds 2.5.
  const float D = sideWidth + width / 2, J = width / 2, U = 2 * D;
  float g = 0;
  eng::Vec3 prevP{};
  std::size_t i = 0;
  for (int k = 0; k < segments && i < n; ++k) {
    const int mk = m[static_cast<std::size_t>(k)];
    // Just under half the spacing between cross-sections, so the probes ahead and behind look for
    // crests that the cross-sections themselves would miss.
    const float o = 0.45f / static_cast<float>(mk);
    const bool onBridge = bridgeSegment[static_cast<std::size_t>(k)];
    for (int j = 0; j < mk && i < n; ++j, i += 4) {
      // t stays below 1, so a node shared by two segments gets one cross-section, from the segment
      // it starts.
      const float t = static_cast<float>(j) / static_cast<float>(mk);
      for (std::size_t e = 0; e < 4; ++e) bridge[i + e] = onBridge;
      const eng::Vec3 P = s->GetPoint(k, t);
      const eng::Vec3 ahead = t < 1 - o ? s->GetPoint(k, t + o) : P;
      const eng::Vec3 behind = t > o ? s->GetPoint(k, t - o) : P;
      const eng::Vec3 lft = SplineCurve::Rotate90L(s->GetDirection(k, t));
      // The query order matters: lastNormal is read right after each outer edge's query, so
      // another GetH in between would store the wrong normal.
      const float hR = GetH(P - lft * D);
      norm[i] = lastNormal;
      const float hIR = GetH(P - lft * J);
      const float hIL = GetH(P + lft * J);
      const float hL = GetH(P + lft * D);
      norm[i + 3] = lastNormal;
      norm[i + 1] = kUp;
      norm[i + 2] = kUp;
      float y = 0;
      if (i >= 4 && bridge[i - 4]) {
        // Index i - 3 is the previous right lane edge. Taking its height keeps the first
        // cross-section after a bridge level with the deck.
        y = vertices[i - 3].y;
      } else if (onBridge) {
        y = kDeckHeight;
      } else {
        y = std::max(hIR, hIL) + 0.5f;
        const float c = std::max(GetH(ahead), GetH(behind)) + 0.5f;
        // Lifts the lane over a crest between cross-sections. Lane edges at 12 and 11.5 give 12.5;
        // ground of 13 ahead gives c = 13.5, so y becomes 15.5.
        if (y < c) y = c + 2;
      }
      // The lane edges grow more opaque with their height difference to the right outer edge: 6 m
      // gives 0.5, 2.4 m or less 0.2, and 12 m or more 1.
      const float a = std::clamp(std::fabs(hR - y) / 12, 0.2f, 1.0f);
      vertices[i] = P - lft * D;
      vertices[i].y = hR;
      vertices[i + 1] = P - lft * J;
      vertices[i + 1].y = y;
      vertices[i + 2] = P + lft * J;
      vertices[i + 2].y = y;
      vertices[i + 3] = P + lft * D;
      vertices[i + 3].y = hL;
      if (i > 0) g += (P - prevP).length() / U;
      prevP = P;
      uv[i] = {g, 1};
      uv[i + 1] = {g, 0.75f};
      uv[i + 2] = {g, 0.25f};
      uv[i + 3] = {g, 0};
      colors[i] = {1, 1, 1, 0};
      colors[i + 1] = {1, 1, 1, a};
      colors[i + 2] = {1, 1, 1, a};
      colors[i + 3] = {1, 1, 1, 0};
    }
  }
  // The lane fades in at the first cross-section and out at the last.
  if (n >= 4) {
    colors[1].a = colors[2].a = 0;
    colors[n - 3].a = colors[n - 2].a = 0;
  }

  // Offsets 0 to 3 are this cross-section and 4 to 7 the next; the six triangles form the right
  // shoulder, the lane and the left shoulder.
  static constexpr std::array<int, 18> kJoin{0, 1, 4, 1, 5, 4, 1, 2, 5, 2, 6, 5, 2, 3, 6, 3, 7, 6};
  triangles.clear();
  for (std::size_t k = 0; k + 4 < n; k += 4) {
    // Only the join that starts on a bridge is dropped; the one leading up to it stays, so the
    // strip climbs to the deck.
    if (bridge[k]) continue;
    for (int off : kJoin) triangles.push_back(static_cast<int>(k) + off);
  }
  trianglesCount = static_cast<int>(triangles.size());

  UpdateMesh();
  UpdateMeshCollider();
  PlantTrees();
}

std::vector<eng::Vec3> Road::TreePositions() const {
  std::vector<eng::Vec3> out;
  const auto n = std::min(static_cast<std::size_t>(std::max(vert, 0)), vertices.size());
  eng::Random& rnd = eng::Random::global();
  for (std::size_t k = 0; k + 4 < n; k += 4) {
    // Picks k or k + 3, the right or left outer edge. Each call draws afresh from the global
    // generator, so repeated calls give different places and shift later draws elsewhere.
    const std::size_t e = k + 3 * static_cast<std::size_t>(rnd.rangeInclusive(0, 1));
    const float f = rnd.uniform(0, 0.8f);
    out.push_back(vertices[e] + (vertices[e + 4] - vertices[e]) * f);
  }
  return out;
}

void Road::PlantTrees() {
  for (const eng::Vec3& p : TreePositions()) ForestGenerator::AddTree(p);
}

void Road::UpdateMesh() {
  auto* filter = getComponent<eng::MeshFilter>();
  if (!filter) {
    eng::log::error("MeshFilter not found!");
    return;
  }
  // Each build makes a new mesh, so other holders of the old one keep it unchanged.
  mesh = std::make_shared<eng::Mesh>(object().name());
  filter->mesh = mesh;
  mesh->setVertices(vertices);
  mesh->setUv(uv);
  mesh->setNormals(norm);
  mesh->setColors(colors);
  std::vector<std::uint32_t> idx(triangles.size());
  std::transform(triangles.begin(), triangles.end(), idx.begin(), [](int v) { return static_cast<std::uint32_t>(v); });
  mesh->setIndices(std::move(idx));
  mesh->recalculateBounds();
  if (createTangent) eng::sendMessage(object(), "CreateTangent", std::any(mesh));
}

void Road::UpdateMeshCollider() {
  if (!createPhysics) return;
  auto* collider = getComponent<eng::MeshCollider>();
  if (!collider) {
    eng::log::error("MeshCollider not found!");
    return;
  }
  std::vector<std::uint32_t> idx(triangles.size());
  std::transform(triangles.begin(), triangles.end(), idx.begin(), [](int v) { return static_cast<std::uint32_t>(v); });
  collider->setMesh(vertices, std::move(idx));
}

float Road::DistanceToRoad(eng::Vec3 p) const {
  // The running minimum is kept in whole square metres, as the vehicles' road choice expects.
  double best = 81000000.0;
  if (const SplineCurve* s = spline.get())
    for (int k = 0; k < s->SegmentsNum(); ++k)
      for (const float t : {0.0f, 0.25f, 0.5f, 0.75f}) {
        // Measures to sample points, not to the curve itself: on a straight 200 m segment they lie
        // 50 m apart, so a point on the road can read up to 25 m. Without a curve the result is
        // 9000, beyond FindRoad's limit of 6000.
        const double d = flatSqDistance(p, s->GetPoint(k, t));
        if (d < best) best = std::floor(d);
      }
  return static_cast<float>(std::sqrt(best));
}

void Road::SwitchMaterial() {
  eng::log::info("Road SwitchMaterial");
  eng::Renderer* rr = r.get();
  if (!rr) return;
  // Any material other than myMaterial switches back to myMaterial.
  rr->setSharedMaterial(rr->sharedMaterial() == myMaterial ? mapMaterial : myMaterial);
}

ENG_REFLECT(Road) {
  t.field("width", &Road::width);
  t.field("sideWidth", &Road::sideWidth);
  t.field("createTangent", &Road::createTangent);
  t.field("createPhysics", &Road::createPhysics);
  t.field("mapMaterial", &Road::mapMaterial);
  t.message("BuildRoadMesh", &Road::BuildRoadMesh);
}

// ---- RoadManager ----

void RoadManager::Add(Road* road) {
  if (!road) return;
  // The slots are made once and never grow, so a road that is removed frees its place for a later
  // one.
  if (roads.empty()) roads.resize(kSlots);
  for (eng::Ref<Road>& slot : roads)
    if (!slot.get()) {
      slot = road;
      return;
    }
  eng::log::warn("RoadManager: all {} road slots taken, road '{}' is not registered", kSlots, road->object().name());
}

Road* RoadManager::FindRoad(eng::Vec3 p) {
  Road* found = nullptr;
  int best = 6000;
  for (const eng::Ref<Road>& slot : roads) {
    Road* road = slot.get();
    if (!road) continue;
    const float d = road->DistanceToRoad(p);
    if (d < static_cast<float>(best)) {
      best = eng::truncToInt(d);
      found = road;
    }
  }
  return found;
}

// Each road flips from its own current state, and only registered roads respond.
void RoadManager::MapOnOff() {
  for (const eng::Ref<Road>& slot : roads)
    if (Road* road = slot.get()) road->SwitchMaterial();
}
