/*
 * Builds one mesh for a row of joined houses, with a house between each two neighbouring markers
 * and a closing wall at both ends of the row. startSequence() waits a frame, may roll the look
 * with Randomize(), then calls Init(), which turns the markers, reads them into Points and fills
 * the shared vertex and index arrays that UpdateMesh() copies into a new mesh. Init() finishes its
 * refusal checks before it moves a marker. Shadows are stamped three frames later, and only if
 * Init() succeeded.
 */
#include "world/house_generator.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/quat.hpp"
#include "engine/math/random.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "missions/mission.hpp"
#include "world/lightmap.hpp"

// Init() uses alpha as the share of white mixed in at the ridge: the second colour, with alpha
// 0.5, goes from blue 0.5 at the eaves to 0.75 at the ridge.
const std::array<eng::Color, 7> HouseGen::colorsT{eng::Color{0.8f, 1, 1, 0.8f}, eng::Color{1, 1, 0.5f, 0.5f},
                                                  eng::Color{1, 0.8f, 0.5f, 1}, eng::Color{0.5f, 0.8f, 0.9f, 1},
                                                  eng::Color{1, 0.5f, 0.3f, 1}, eng::Color{1, 0.6f, 0.3f, 1},
                                                  eng::Color{1, 0.4f, 0.3f, 1}};

namespace {

constexpr eng::Vec3 kUp{0, 1, 0};
const eng::Color kWhite{1, 1, 1, 1};

// Yaw of a horizontal direction in degrees, 0..360, clockwise from +z seen from above.
float yawOf(eng::Vec3 d) {
  // With x as the first argument, +z is 0 and +x is 90; -x comes out as -90 and wraps to 270.
  float y = std::atan2(d.x, d.z) * eng::kRad2Deg;
  if (y < 0) y += 360;
  return y;
}

float flatDistance(eng::Vec3 a, eng::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// One picture repeat per full 5 m: 23 m gives 4, and 3 m still gives 1, so the picture never
// shrinks to zero width.
int wallRepeats(float length) { return std::max(1, eng::truncToInt(length / 5)); }

// One marker as the tables read it: position, axes and scales in the row's own frame.
struct Point {
  eng::Vec3 p, r, f;
  float s = 0, h = 0;
};

int clampedCell(int v, int hi, const char* field, const std::string& row) {
  if (v >= 0 && v <= hi) return v;
  eng::log::warnOnce(std::string("HouseGen.") + field, "HouseGen '{}': {} {} outside 0..{}, clamped", row, field, v,
                     hi);
  return std::clamp(v, 0, hi);
}

}  // namespace

void HouseGen::start() { startTask(startSequence(), "HouseGen"); }

eng::Task HouseGen::startSequence() {
  co_await eng::NextFrame{};
  if (randomizeOnStart) Randomize();
  built_ = Init();
  for (int i = 0; i < 3; ++i) co_await eng::NextFrame{};
  if (built_) GenerateShadows();
}

void HouseGen::Randomize() {
  eng::Random& rnd = eng::Random::global();
  H = rnd.rangeInclusive(8, 17);
  // H / 8 is a whole division, 1 up to height 15 and 2 for 16 and 17, so W is 9 to 12 or 10 to 13.
  W = rnd.rangeInclusive(0, 3) + H / 8 + 8;
  roofH = eng::truncToInt(rnd.uniform(2, 4));
  // 0 gives gable ends, 3 gives hipped ends with the ridge drawn in by 3 m.
  roofOffsetZ = 3.0f * static_cast<float>(rnd.rangeInclusive(0, 1));
  sideTex = rnd.rangeInclusive(0, 3);
  const std::size_t n = points.size();
  // One entry per marker, as the size check in Init() demands, though house k between markers k
  // and k + 1 reads entry k and the last entry goes unread.
  wallTex.resize(n);
  roofTex.resize(n);
  roofColor.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    wallTex[i] = rnd.rangeInclusive(0, 11);
    roofTex[i] = rnd.rangeInclusive(0, 4);
    roofColor[i] = colorsT[static_cast<std::size_t>(rnd.rangeExclusive(0, static_cast<int>(colorsT.size())))];
  }
}

void HouseGen::RandomizeLow() {
  Randomize();
  eng::Random& rnd = eng::Random::global();
  // W depends on H, so both are rolled again; here H / 8 is 1 and W is 9 to 12. Roof and pictures
  // stay as Randomize() chose them.
  H = rnd.rangeInclusive(8, 9);
  W = rnd.rangeInclusive(0, 3) + H / 8 + 8;
}

bool HouseGen::Init() {
  const std::size_t n = points.size();
  if (n < 2) return false;
  const std::string& rowName = object().name();
  std::vector<eng::Transform*> pts(n);
  for (std::size_t i = 0; i < n; ++i) {
    eng::SceneObject* o = points[i].get();
    if (!o) {
      eng::log::error("HouseGen '{}': point {} is missing; the row is not built", rowName, i);
      return false;
    }
    pts[i] = &o->transform();
  }
  if (wallTex.size() < n || roofTex.size() < n || roofColor.size() < n) {
    eng::log::error("HouseGen '{}': {} points but wallTex {}, roofTex {}, roofColor {} entries; the row is not built",
                    rowName, n, wallTex.size(), roofTex.size(), roofColor.size());
    return false;
  }
  // Orientation first, on the ground plane: a marker where the row turns straight back has no
  // mitre (the depth scale would divide by zero), so the row is refused before anything moves.
  std::vector<eng::Vec3> lp(n);
  for (std::size_t i = 0; i < n; ++i) lp[i] = {pts[i]->localPosition().x, 0, pts[i]->localPosition().z};
  std::vector<float> yaw(n), depthDiv(n, 1);
  yaw[0] = yawOf(lp[1] - lp[0]);
  // The heading back to the previous marker plus half a turn is the heading of the last house, so
  // both end markers face along the row.
  yaw[n - 1] = yawOf(lp[n - 2] - lp[n - 1]) + 180;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const float u = yawOf(lp[i + 1] - lp[i]);
    const float t = yawOf(lp[i - 1] - lp[i]);
    // The mean of the outgoing heading u and the incoming heading t + 180. Arriving along +z and
    // leaving along +x gives u = 90, t = 180, m = 225 and c = -0.707. That is half a turn off the
    // bisector at 45, but the negative c also flips the depth, so axis times depth comes out the
    // same.
    const float m = (u + t + 180) / 2;
    const float c = std::cos((u - m) * eng::kDeg2Rad);
    if (!(std::fabs(c) > 1e-4f)) {
      eng::log::error("HouseGen '{}': the row turns back at point {}; the row is not built", rowName, i);
      return false;
    }
    yaw[i] = m;
    // Dividing W by this stretches the mitre so that both houses keep their full depth: at a
    // right-angled corner, W = 10 becomes 14.1 in size.
    depthDiv[i] = c;
  }

  const int sTex = clampedCell(sideTex, 3, "sideTex", rowName);
  std::vector<Point> P(n);
  for (std::size_t i = 0; i < n; ++i) {
    eng::Transform& tf = *pts[i];
    tf.setLocalPosition(lp[i]);
    // The scale carries depth and height into P just below; once the arrays are filled it is set
    // to 3 on all axes.
    tf.setLocalScale({static_cast<float>(W) / depthDiv[i], static_cast<float>(H), 1});
    tf.setLocalRotation(eng::Quat::euler(0, yaw[i], 0));
    if (Mission::on) tf.object().setActive(false);
    const eng::Quat q = tf.localRotation();
    P[i] = Point{lp[i], q * eng::Vec3{1, 0, 0}, q * eng::Vec3{0, 0, 1}, tf.localScale().x, tf.localScale().y};
  }

  // Three markers give 16 * 2 + 14 = 46 vertices and 24 * 3 - 6 = 66 indices, 18 for the two ends
  // and 24 per house.
  const std::size_t nv = 16 * (n - 1) + 14;
  vertices.assign(nv, {});
  uv.assign(nv, {});
  colors.assign(nv, kWhite);
  triangles.assign(24 * n - 6, 0);
  const auto rH = static_cast<float>(roofH);
  const bool hipped = roofOffsetZ != 0;
  const float S = 0.25f * static_cast<float>(sTex);
  const auto R = [&](std::size_t j) {
    // Five roof strips fill v from 0.6875 to 1: roofTex 2 starts at 0.8125, and 4 ends exactly at
    // 1.
    return 0.6875f + 0.0625f * static_cast<float>(clampedCell(roofTex[j], 4, "roofTex", rowName));
  };
  const auto ridge = [&](std::size_t j) { return eng::Color::lerpUnclamped(roofColor[j], kWhite, roofColor[j].a); };

  // The two ends: seven vertices each (end wall, and the ridge end above it).
  const auto end = [&](std::size_t base, const Point& e, std::size_t j, float along) {
    vertices[base + 0] = e.p;
    vertices[base + 1] = e.p - e.r * e.s;
    vertices[base + 2] = e.p + kUp * e.h;
    vertices[base + 3] = e.p - e.r * e.s + kUp * e.h;
    vertices[base + 4] = e.p + kUp * (e.h + rH) - e.r * (0.5f * e.s) + e.f * along;
    // Same places as vertices 2 and 3, but separate ones, so the triangle above the wall can have
    // its own picture, colour and normal.
    vertices[base + 5] = vertices[base + 2];
    vertices[base + 6] = vertices[base + 3];
    uv[base + 0] = {S, 0.59375f};
    uv[base + 1] = {S + 0.25f, 0.59375f};
    uv[base + 2] = {S, 0.6875f};
    uv[base + 3] = {S + 0.25f, 0.6875f};
    if (hipped) {
      uv[base + 4] = {0.165f, R(j) + 0.0625f};
      uv[base + 5] = {0.33f, R(j)};
      uv[base + 6] = {0, R(j)};
      colors[base + 4] = ridge(j);
      colors[base + 5] = roofColor[j];
      colors[base + 6] = roofColor[j];
    } else {
      uv[base + 4] = {S + 0.125f, 0.671875f};
      uv[base + 5] = uv[base + 2];
      uv[base + 6] = uv[base + 3];
    }
  };
  end(0, P[0], 0, roofOffsetZ);
  // The far end takes the look of the last house, n - 2. Its offset is negative because f points
  // out of the row there and the ridge must move inwards.
  end(7, P[n - 1], n - 2, -roofOffsetZ);
  for (std::size_t i = 0; i < 9; ++i) {
    triangles[i] = sideTrianglesR[i];
    triangles[9 + i] = sideTrianglesL[i] + 7;
  }

  for (std::size_t k = 0; k + 1 < n; ++k) {
    const Point& A = P[k];
    const Point& B = P[k + 1];
    const std::size_t l = 14 + 16 * k;
    const int a = wallRepeats((A.p - B.p).length());
    const int w = clampedCell(wallTex[k], 11, "wallTex", rowName);
    const float wu = static_cast<float>(w % 2) * 0.5f;
    const int band = (w - 2) / 2;  // cells 2 to 11 stand in pairs above the first two
    // Cell 7 is in the right column, band 2: v runs from 0.3125 to 0.40625. Cell 11 ends at
    // 0.59375, where the end-wall pictures begin.
    const float wv = w < 2 ? 0 : 0.125f + static_cast<float>(band) * 0.09375f;
    const float c = w < 2 ? 0.125f : 0.09375f;
    // Only the outer ends of the row shift the ridge; inner ridge ends must meet the neighbouring
    // house on the mitre. With two markers both shifts fall on the same house.
    const eng::Vec3 oA = k == 0 ? A.f * roofOffsetZ : eng::Vec3{};
    const eng::Vec3 oB = k == n - 2 ? B.f * -roofOffsetZ : eng::Vec3{};
    const float Rk = R(k);
    const auto fa = static_cast<float>(a);

    // Four quads follow: front wall, front slope, back slope, back wall. Shared edges are stored
    // twice, which keeps the creases sharp when normals are recalculated.
    vertices[l + 0] = A.p;
    vertices[l + 1] = B.p;
    vertices[l + 2] = A.p + kUp * A.h;
    vertices[l + 3] = B.p + kUp * B.h;
    vertices[l + 4] = vertices[l + 2];
    vertices[l + 5] = vertices[l + 3];
    vertices[l + 6] = A.p + kUp * (A.h + rH) - A.r * (0.5f * A.s) + oA;
    vertices[l + 7] = B.p + kUp * (B.h + rH) - B.r * (0.5f * B.s) + oB;
    vertices[l + 8] = vertices[l + 6];
    vertices[l + 9] = vertices[l + 7];
    vertices[l + 10] = A.p - A.r * A.s + kUp * A.h;
    vertices[l + 11] = B.p - B.r * B.s + kUp * B.h;
    vertices[l + 12] = vertices[l + 10];
    vertices[l + 13] = vertices[l + 11];
    vertices[l + 14] = A.p - A.r * A.s;
    vertices[l + 15] = B.p - B.r * B.s;

    const eng::Vec3 d = RotateL(vertices[l + 5] - vertices[l + 4]).normalized();
    const float halfW = 0.5f * static_cast<float>(W);
    // m2 and m3 tell how far each ridge end lies from the point half a width along d from its
    // front eave corner. The roof picture takes 0.25 of u per 5 m, or 1/20 per metre, so 3 m
    // becomes 0.15.
    const float m2 = flatDistance(vertices[l + 6], vertices[l + 4] + d * halfW);
    const float m3 = flatDistance(vertices[l + 7], vertices[l + 5] + d * halfW);
    const int b = wallRepeats((vertices[l + 14] - vertices[l + 15]).length());

    uv[l + 0] = {wu, wv};
    uv[l + 1] = {wu + 0.125f * fa, wv};
    uv[l + 2] = {wu, wv + c};
    uv[l + 3] = {wu + 0.125f * fa, wv + c};
    uv[l + 4] = {0, Rk};
    uv[l + 5] = {0.25f * fa, Rk};
    uv[l + 6] = {m2 / 20, Rk + 0.0625f};
    uv[l + 7] = {0.25f * fa - m3 / 20, Rk + 0.0625f};
    uv[l + 8] = uv[l + 6];
    uv[l + 9] = uv[l + 7];
    // The back eave is twice as deep as the ridge, so a mitre shifts it by 2 * m2. At the end of
    // the row the edge is square and starts at 0.
    uv[l + 10] = {k == 0 ? 0 : 2 * m2 / 20, Rk};
    uv[l + 11] = {k == n - 2 ? 0.25f * fa : 0.25f * fa - 2 * m3 / 20, Rk};
    // The back wall has one fixed strip whatever wallTex says, and repeats by its own length,
    // which differs from the front at a mitred corner.
    uv[l + 12] = {0, 0.21875f};
    uv[l + 13] = {0.125f * static_cast<float>(b), 0.21875f};
    uv[l + 14] = {0, 0.125f};
    uv[l + 15] = {0.125f * static_cast<float>(b), 0.125f};
    for (std::size_t v = l + 4; v <= l + 5; ++v) colors[v] = roofColor[k];
    for (std::size_t v = l + 6; v <= l + 9; ++v) colors[v] = ridge(k);
    for (std::size_t v = l + 10; v <= l + 11; ++v) colors[v] = roofColor[k];

    const std::size_t t0 = 18 + 24 * k;
    for (std::size_t q = 0; q < 4; ++q)
      for (std::size_t e = 0; e < 6; ++e) triangles[t0 + 6 * q + e] = static_cast<int>(l + 4 * q) + sideTriangles[e];
  }
  for (eng::Transform* tf : pts) tf->setLocalScale({3, 3, 3});
  UpdateMesh();
  return true;
}

void HouseGen::UpdateMesh() {
  auto* filter = getComponent<eng::MeshFilter>();
  if (!filter) {
    eng::log::error("MeshFilter not found!");
    return;
  }
  mesh = std::make_shared<eng::Mesh>(object().name());
  filter->mesh = mesh;
  mesh->setVertices(vertices);
  mesh->setUv(uv);
  mesh->setColors(colors);
  std::vector<std::uint32_t> idx(triangles.size());
  std::transform(triangles.begin(), triangles.end(), idx.begin(), [](int i) { return static_cast<std::uint32_t>(i); });
  mesh->setIndices(std::move(idx));
  // Normals need vertices and indices in place, and the CreateTangent message comes last so that
  // it passes on a filled mesh.
  mesh->recalculateNormals();
  mesh->recalculateBounds();
  if (createTangent) eng::sendMessage(object(), "CreateTangent", std::any(mesh));
}

std::vector<eng::Vec3> HouseGen::ShadowPoints() const {
  std::vector<eng::Vec3> out;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const eng::SceneObject* a = points[i].get();
    const eng::SceneObject* b = points[i + 1].get();
    // A missing marker drops the one or two stretches that touch it; the others are still sampled.
    if (!a || !b) continue;
    const eng::Vec3 pa = a->transform().position(), pb = b->transform().position();
    // The fraction is accumulated in float while below 1, which gives exactly ten samples
    // (0.1f summed ten times lands just above 1).
    float t = 0;
    while (t < 1) {
      // t stops near 0.9, so b is left to the next stretch, where it is the sample at t = 0. Three
      // markers give 20 points, none on the last marker.
      out.push_back(pa * (1 - t) + pb * t);
      t += 0.1f;
    }
  }
  return out;
}

void HouseGen::GenerateShadows() {
  for (const eng::Vec3& p : ShadowPoints()) Lightmap::AddShadowHouse(p);
}

ENG_REFLECT(HouseGen) {
  t.field("randomizeOnStart", &HouseGen::randomizeOnStart);
  t.field("W", &HouseGen::W);
  t.field("H", &HouseGen::H);
  t.field("roofH", &HouseGen::roofH);
  t.field("roofOffsetZ", &HouseGen::roofOffsetZ);
  t.field("sideTex", &HouseGen::sideTex);
  t.field("wallTex", &HouseGen::wallTex);
  t.field("roofTex", &HouseGen::roofTex);
  t.field("roofColor", &HouseGen::roofColor);
  t.field("createTangent", &HouseGen::createTangent);
  t.field("points", &HouseGen::points);
}
