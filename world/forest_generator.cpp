/*
 * Collects candidate tree positions while the world is built, then turns them into presorted chunk
 * meshes and lights them every frame. The static entry points of ForestGenerator go through
 * `instance` to the chunk under the point, whose append() stores the candidate and writes to the
 * shared Lightmap and TreeCollision at once. So awake() has to run before the first candidate, and
 * candidates must arrive before timedStart() calls Generate(), as later ones are stored but not
 * drawn. From then on chunks swap meshes by one shared heading choice, while ForestLightEvaluation
 * sets the global shader vectors and colours.
 */
#include "world/forest_generator.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

#include "core/graphic_quality.hpp"
#include "editor/editor_camera.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_camera.hpp"
#include "flight/plane_steering.hpp"
#include "missions/mission_generator.hpp"
#include "world/lightmap.hpp"
#include "world/town_generator.hpp"
#include "world/tree_collision.hpp"
#include "world/weather.hpp"

ENG_REFLECT(ForestChunk) {
  t.field("maxTrees", &ForestChunk::maxTrees);
  t.field("scaleMin", &ForestChunk::scaleMin);
  t.field("scaleMax", &ForestChunk::scaleMax);
  t.field("spriteNum", &ForestChunk::spriteNum);
}

ENG_REFLECT(ForestGenerator) {
  t.field("denseForest", &ForestGenerator::denseForest);
  t.field("spriteNum", &ForestGenerator::spriteNum);
  t.field("generateOnStart", &ForestGenerator::generateOnStart);
}

ENG_REFLECT(ForestLightEvaluation) {
  t.field("direct", &ForestLightEvaluation::direct);
  t.field("directS", &ForestLightEvaluation::directS);
  t.field("ambient", &ForestLightEvaluation::ambient);
}

ENG_REFLECT(TreeCameraUpdate) {}

namespace {

constexpr float kHalfSize = 3000;  // the forest's chunks start at -3000 m (their centres)
// The spacing grid reaches this far past a chunk's 2000 m square; points beyond it share the
// border cells.
constexpr float kGridMargin = 60;
// 2120 / 17 is 124.7, cut to 124, plus one for the last, partly used cell: 125 cells per axis.
constexpr int kGridCells =
    static_cast<int>((ForestGenerator::kChunkSize + 2 * kGridMargin) / ForestChunk::kMinSpacing) + 1;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

bool finite(eng::Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

int gridCell(float v) {
  // Clamped as a float first, so far-away points do not overflow the conversion.
  const float c = std::floor(v / ForestChunk::kMinSpacing);
  // An offset of -5 lands in cell 0 and 5000 in cell 124. The clamp passes NaN through, so the
  // callers filter their points with finite() first.
  return static_cast<int>(std::clamp(c, 0.0f, static_cast<float>(kGridCells - 1)));
}

eng::Vec4 direction(eng::Vec3 v) { return {v.x, v.y, v.z, 0}; }

eng::Vec3 flat(eng::Vec3 v) { return eng::Vec3{v.x, 0, v.z}.normalized(); }

}  // namespace

// ---- ForestChunk ----

void ForestChunk::Init(int sn) {
  // At least one column, because GenerateOneMesh() divides by spriteNum.
  spriteNum = std::max(sn, 1);
  r = getComponent<eng::MeshRenderer>();
}

void ForestChunk::index(int i) {
  const eng::Vec3 p = posArr[at(i)];
  const int cell = gridCell(p.x - gridOrigin_.x) + kGridCells * gridCell(p.z - gridOrigin_.y);
  // Puts the candidate at the head of its cell's list. After 4 and then 9 enter an empty cell,
  // head_ is 9, next_[9] is 4 and next_[4] is -1, which ends the walk in tooClose().
  next_[at(i)] = head_[at(cell)];
  head_[at(cell)] = i;
}

// The distance counts height too, so two points with the same x and z but 20 m apart in y do not
// block each other; exactly 17 m passes. Town trees sit in the same lists, so ordinary candidates
// keep clear of those already stored.
bool ForestChunk::tooClose(eng::Vec3 pos) const {
  constexpr float kMinSq = kMinSpacing * kMinSpacing;
  if (head_.empty()) return false;
  const int cx = gridCell(pos.x - gridOrigin_.x);
  const int cz = gridCell(pos.z - gridOrigin_.y);
  for (int z = std::max(cz - 1, 0); z <= std::min(cz + 1, kGridCells - 1); ++z)
    for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, kGridCells - 1); ++x)
      for (int i = head_[at(x + kGridCells * z)]; i >= 0; i = next_[at(i)])
        if ((posArr[at(i)] - pos).sqrLength() < kMinSq) return true;
  return false;
}

void ForestChunk::append(eng::Vec3 pos) {
  // Zero capacity marks the first candidate. Both callers return early when maxTrees is 0 or less,
  // so the reserve always gives capacity and the grid is set up once, around the chunk's position
  // at that moment.
  if (posArr.capacity() == 0) {
    posArr.reserve(at(std::max(maxTrees, 0)));
    next_.reserve(at(std::max(maxTrees, 0)));
    head_.assign(at(kGridCells * kGridCells), -1);
    const eng::Vec3 c = transform().position();
    gridOrigin_ = {c.x - ForestGenerator::kChunkSize * 0.5f - kGridMargin,
                   c.z - ForestGenerator::kChunkSize * 0.5f - kGridMargin};
  }
  posArr.push_back(pos);
  next_.push_back(-1);
  // index() reads posArr and writes next_, so both need the new entry first, while posNum is still
  // its index.
  index(posNum);
  ++posNum;
  Lightmap::AddShadow(pos);
  TreeCollision::Add(pos);
}

void ForestChunk::AddTreePos(eng::Vec3 pos) {
  if (!finite(pos)) return;
  // posNum counts town trees as well: with maxTrees 1600, 40 town trees stored early leave 1460
  // places for ordinary ones.
  if (posNum >= maxTrees - kTownReserve || tooClose(pos)) return;
  append(pos);
}

void ForestChunk::AddTreeTown(eng::Vec3 pos) {
  if (!finite(pos)) return;
  if (posNum >= maxTrees) return;
  append(pos);
}

void ForestChunk::CreateTree(eng::Vec3 pos) {
  if (AIPilot::groundLayerMask.bits == 0) InitiateLayerMasks::Fill();
  eng::RaycastHit hit;
  // The candidate's own height is ignored. The ray runs from y 1010 to y 10, so lower ground
  // counts as a miss.
  if (!eng::Physics::raycast(eng::Vec3{pos.x, kRayTop, pos.z}, eng::Vec3{0, -1, 0}, kRayLength,
                             AIPilot::groundLayerMask, &hit))
    return;
  // 0.82 is the cosine of about 35 degrees: a 30 degree slope has a normal y of 0.87 and passes, a
  // 40 degree one has 0.77 and is refused.
  if (hit.tag() == "Road" || hit.normal.y <= kMinGroundNormalY) return;
  eng::Random& rnd = eng::Random::global();
  const float s = rnd.uniform(scaleMin, scaleMax);
  const int k = rnd.rangeExclusive(0, 2 * spriteNum);
  // A plain difference, right only while the chunk is neither rotated nor scaled;
  // ForestGenerator::Generate() levels the parent for this.
  palmPos.push_back(hit.point - transform().position());
  palmSI.push_back(eng::Vec2{s, static_cast<float>(k)});
}

int ForestChunk::Generate() {
  // Emptied first, so a second call rebuilds the trees from posArr instead of doubling them.
  palmPos.clear();
  palmSI.clear();
  if (posNum > 0) center = posArr[at(posNum / 2)];
  for (int i = 0; i < posNum; ++i) CreateTree(posArr[at(i)]);
  treesCount = static_cast<int>(palmPos.size());
  GenerateMesh();
  return treesCount;
}

void ForestChunk::GenerateMesh() {
  for (int d = 0; d < 4; ++d) {
    // sortDirection acts as the argument of Sort() and GenerateOneMesh() and picks the slot in
    // `meshes`. It goes back to 0 afterwards, so UpdateMesh() shows a valid mesh before update()
    // has chosen one.
    sortDirection = d;
    Sort();
    GenerateOneMesh();
  }
  sortDirection = 0;
  UpdateMesh();
}

void ForestChunk::Sort() {
  // Ascending keys put the farthest trees first. Direction 0 looks along +z: trees at z 900 and z
  // 100 get keys -900 and -100, so the one at 900 is drawn first and the nearer one over it.
  const auto key = [this](int i) {
    const eng::Vec3 p = palmPos[at(i)];
    switch (sortDirection) {
      case 0: return -p.z;
      case 1: return -p.x;
      case 2: return p.z;
      default: return p.x;
    }
  };
  palmSortedIdx.resize(palmPos.size());
  std::iota(palmSortedIdx.begin(), palmSortedIdx.end(), 0);
  std::sort(palmSortedIdx.begin(), palmSortedIdx.end(), [&](int a, int b) { return key(a) < key(b); });
}

void ForestChunk::GenerateOneMesh() {
  const std::size_t n = palmSortedIdx.size();
  std::vector<eng::Vec3> v;
  std::vector<eng::Vec2> uv;
  std::vector<eng::Color> col;
  std::vector<std::uint32_t> tri;
  v.reserve(n * 4);
  uv.reserve(n * 4);
  col.reserve(n * 4);
  tri.reserve(n * 6);
  const float cols = static_cast<float>(spriteNum);
  float tallest = 0;
  for (const int i : palmSortedIdx) {
    const eng::Vec3 base = palmPos[at(i)];
    const float s = palmSI[at(i)].x;
    const int k = static_cast<int>(palmSI[at(i)].y);
    tallest = std::max(tallest, s);
    const eng::Vec3 top = base + eng::Vec3{0, s, 0};
    const auto first = static_cast<std::uint32_t>(v.size());
    v.insert(v.end(), {base, base, top, top});
    // With three columns, k = 4 is column 1 of row 1: u runs from 0.333 to 0.667 and v from 0.5 to
    // 1.
    const float a = static_cast<float>(k % spriteNum) / cols;
    const int row = k / spriteNum;  // whole rows: 0 or 1
    const float b = static_cast<float>(row) * 0.5f;
    uv.insert(uv.end(), {{a, b}, {a + 1 / cols, b}, {a, b + 0.5f}, {a + 1 / cols, b + 0.5f}});
    const float red = s / (5 * cols);
    eng::Color right = colRight, left = colLeft;
    right.r = left.r = red;
    col.insert(col.end(), {right, left, right, left});
    // Both triangles share the diagonal from first to first + 3. Their place in this list is the
    // draw order, so it must follow palmSortedIdx.
    tri.insert(tri.end(), {first, first + 3, first + 1, first, first + 2, first + 3});
  }
  auto mesh = std::make_shared<eng::Mesh>("Forest Chunk " + std::to_string(sortDirection));
  mesh->setVertices(std::move(v));
  mesh->setUv(std::move(uv));
  mesh->setColors(std::move(col));
  mesh->setIndices(std::move(tri));
  mesh->recalculateNormals();
  // The shader spreads every tree sideways along the camera's right vector, which may point up
  // or down when the camera banks; no tree is drawn wider than it is tall, so growing the box
  // by the tallest tree on every side keeps every drawn quad inside it.
  eng::Bounds box = mesh->bounds();
  box.expand(2 * tallest);
  mesh->setBounds(box);
  meshes[at(sortDirection)] = std::move(mesh);
}

void ForestChunk::UpdateMesh() {
  const std::shared_ptr<eng::Mesh>& m = meshes[at(std::clamp(sortDirection, 0, 3))];
  if (auto* filter = getComponent<eng::MeshFilter>()) filter->mesh = m;
  if (eng::MeshRenderer* renderer = r.get()) renderer->setEnabled(true);
}

int ForestChunk::SortDirectionFor(float h) {
  // The shift by 45 turns the quadrants into plain 90 degree ranges: heading 100 becomes 55 and
  // gives 1, heading 10 becomes -35, wraps to 325 and gives 0.
  float a = eng::repeat(h, 360.0f) - 45;
  if (a < 0) a += 360;
  if (a < 90) return 1;
  if (a < 180) return 2;
  if (a < 270) return 3;
  return 0;
}

void ForestChunk::update() {
  eng::Transform* cam = PlaneCamera::t();
  if (!cam || !meshes[0]) return;
  if (PlaneBody* plane = PlaneSteering::GetPlane()) {
    if (eng::MeshRenderer* renderer = r.get()) {
      // The chunk's own material copy: every chunk decides for itself.
      if (const std::shared_ptr<eng::Material> m = renderer->material()) {
        const int q = m->renderQueue();
        const bool near =
            (cam->position() - center).sqrLength() < kNearCamera * kNearCamera && plane->GetH() < kLowFlight;
        if (near) {
          // Written only on a change: a chunk at 3000 goes to 3002 when near, stays there, and
          // drops back to 3000 once either condition fails. Without a flown plane the queue is
          // left as it is.
          if (q <= 3001) m->setRenderQueue(3002);
        } else if (q >= 3001) {
          m->setRenderQueue(3000);
        }
      }
    }
  }
  // The first chunk updated in a frame works this out and the others reuse it, until lateUpdate()
  // clears it for the next frame.
  if (newSortDirection < 0) newSortDirection = SortDirectionFor(cam->eulerAngles().y);
  if (sortDirection != newSortDirection) {
    sortDirection = newSortDirection;
    UpdateMesh();
  }
}

void ForestChunk::lateUpdate() { newSortDirection = -1; }

// ---- ForestGenerator ----

void ForestGenerator::awake() {
  instance = this;
  // append() fills both stores as candidates arrive, so they are emptied here, before any chunk
  // exists; clearing them later would lose the marks of trees already handed in.
  TreeCollision::Reset();
  Lightmap::Clear();
  const auto* own = getComponent<eng::Renderer>();
  const std::shared_ptr<eng::Material> material = own ? own->sharedMaterial() : nullptr;
  eng::World& world = eng::World::current();
  for (int i = 0; i < kChunks; ++i) {
    eng::SceneObject* o = world.createObject("Forest Chunk");
    const int column = i % 4, row = i / 4;
    // i = 6 is column 2, row 1, centred at x 1000, z -1000. FindChunk() must use the same layout:
    // it returns 6 for x 500, z -1500.
    o->transform().setPosition(eng::Vec3{static_cast<float>(column) * kChunkSize - kHalfSize, 0,
                                         static_cast<float>(row) * kChunkSize - kHalfSize});
    auto* renderer = o->addComponent<eng::MeshRenderer>();
    o->addComponent<eng::MeshFilter>();
    if (material) renderer->setSharedMaterial(material);
    auto* c = o->addComponent<ForestChunk>();
    c->Init(spriteNum);
    o->transform().setParent(&transform(), true);
    chunk[at(i)] = c;
  }
}

void ForestGenerator::onDestroy() {
  // Another forest may have taken over `instance` by now; its reference must stay.
  if (instance.get() == this) instance = nullptr;
}

void ForestGenerator::resetStatics() {
  instance = nullptr;
  ForestChunk::resetStatics();
}

void ForestGenerator::start() { startTask(timedStart(), "ForestStart"); }

eng::Task ForestGenerator::timedStart() {
  co_await eng::TaskFrame{kBuildFrame};
  if (generateOnStart) Generate();
  // Needed even with generateOnStart off, since the shadows were stamped when the candidates came
  // in, not by Generate().
  Lightmap::Apply();
  GraphicQuality::forest = &object();
}

int ForestGenerator::FindChunk(eng::Vec3 pos) {
  const auto axis = [](float v) { return eng::truncToInt(std::clamp(v / kChunkSize + 2, 0.0f, 3.0f)); };
  return axis(pos.x) + 4 * axis(pos.z);
}

void ForestGenerator::AddTreePos(eng::Vec3 pos) {
  // Tested before the chunk is asked, so a refused candidate leaves no shadow or collision point.
  if (!finite(pos) || TownGenerator::InsideTown(pos, 100)) return;
  if (ForestChunk* c = chunk[at(FindChunk(pos))].get()) c->AddTreePos(pos);
}

void ForestGenerator::AddTree(eng::Vec3 pos) {
  if (ForestGenerator* f = instance.get()) f->AddTreePos(pos);
}

void ForestGenerator::AddTreeTown(eng::Vec3 pos) {
  ForestGenerator* f = instance.get();
  if (!f || !finite(pos)) return;
  if (ForestChunk* c = f->chunk[at(FindChunk(pos))].get()) c->AddTreeTown(pos);
}

void ForestGenerator::AddTreesAroundPos(eng::Vec3 pos, bool dense) {
  ForestGenerator* f = instance.get();
  // Written so that NaN is outside as well.
  if (!f || !(std::fabs(pos.z) <= kForestHalfSize) || !(std::fabs(pos.x) <= kForestHalfSize)) return;
  const bool denseBlock = dense && f->denseForest;
  // Dense blocks give 25 candidates, each shifted by up to 13.2 m per axis, sparse ones 9 with up
  // to 19.8 m. Neighbours can thus come closer than 17 m, and the chunk's spacing test then drops
  // the later one.
  const float s = denseBlock ? 22.0f : 33.0f;
  const int n = denseBlock ? 2 : 1;
  eng::Random& rnd = eng::Random::global();
  for (int i = -n; i <= n; ++i) {
    for (int j = -n; j <= n; ++j) {
      const float a = rnd.uniform(-0.6f, 0.6f);
      const float b = rnd.uniform(-0.6f, 0.6f);
      f->AddTreePos(eng::Vec3{pos.x + s * (a + static_cast<float>(i)), pos.y, pos.z + s * (b + static_cast<float>(j))});
    }
  }
}

void ForestGenerator::AddTreesOnLine(eng::Vec3 a, eng::Vec3 b) {
  ForestGenerator* f = instance.get();
  if (!f || !(std::fabs(a.z) <= kForestHalfSize) || !(std::fabs(a.x) <= kForestHalfSize)) return;
  constexpr float kStep = 30;
  const eng::Vec3 line = b - a;
  const float length = line.length();
  if (!(length >= kStep) || !std::isfinite(length)) return;
  const eng::Vec3 d = line / length;
  eng::Random& rnd = eng::Random::global();
  // A 100 m line gets k = 0 to 3, at 0, 30, 60 and 90 m. One of exactly 90 m stops at 60, so no
  // candidate is aimed at b itself.
  for (int k = 0; static_cast<float>(k) < length / kStep; ++k) {
    const int jx = rnd.rangeInclusive(-20, 19);
    const int jz = rnd.rangeInclusive(-20, 19);
    f->AddTreePos(a + d * (kStep * static_cast<float>(k)) +
                  eng::Vec3{static_cast<float>(jx), 0, static_cast<float>(jz)});
  }
}

void ForestGenerator::Generate() {
  eng::Transform& tf = transform();
  eng::Transform* parent = tf.parent();
  // The chunks store tree bases as unrotated world offsets, so the generator is detached and given
  // no rotation and unit scale before they build. The parent is put back at the end.
  tf.setParent(nullptr, true);
  tf.setRotation(eng::Quat::identity());
  tf.setLocalScale(eng::Vec3{1, 1, 1});
  treesCount = 0;
  for (auto& c : chunk)
    if (ForestChunk* fc = c.get()) treesCount = eng::saturatingAdd(treesCount, fc->Generate());
  tf.setParent(parent, true);
}

// ---- ForestLightEvaluation ----

void ForestLightEvaluation::start() { startTask(timedStart(), "ForestLight"); }

eng::Task ForestLightEvaluation::timedStart() {
  co_await eng::TaskFrame{kSunFrame};
  TakeSunDir();
}

void ForestLightEvaluation::TakeSunDir() {
  const eng::Vec3 fallback = eng::Vec3{1, 0, 1}.normalized();
  eng::SceneObject* sun = Weather::sun.get();
  if (!sun) {
    sunDir = fallback;
    return;
  }
  const eng::Vec3 f = flat(sun->transform().forward());
  // A normalised direction has squared length 1, so 0.5 tells it clearly from a sun with no
  // horizontal part, which takes the fallback.
  sunDir = f.sqrLength() > 0.5f ? f : fallback;
}

void ForestLightEvaluation::update() {
  const eng::Transform* cam = nullptr;
  // The editor camera wins whenever there is one. With neither camera, the last published values
  // stay in force.
  if (EditorCamera* editor = EditorCamera::instance.get())
    cam = &editor->transform();
  else
    cam = PlaneCamera::t();
  if (cam) Evaluate(*cam);
}

void ForestLightEvaluation::Evaluate(const eng::Transform& camera) {
  const eng::Vec3 right = camera.right();
  eng::Shader::setGlobalVector("_CameraRight", direction(right));
  eng::Shader::setGlobalVector("_CameraUp", direction(camera.up()));
  const eng::Vec3 r = flat(right);
  // The right vector turned a quarter on the ground gives the level view direction: (1, 0, 0)
  // becomes (0, 0, 1).
  const eng::Vec3 f{-r.z, 0, r.x};
  const float m = MissionGenerator::nightMission ? 0.5f : 1.0f;
  const eng::Color sunColor = Weather::sunColor;

  // dotF holds the curve input only up to the direct curve and its result after that, so the
  // ambient factor has to be read before the overwrite.
  dotF = eng::Vec3::dot(f, sunDir);
  const eng::Color amb = eng::RenderSettings::ambientLight() * ambient.evaluate(dotF);
  const float front = direct.evaluate(dotF);
  dotF = front;

  // side is 1 when the sunlight travels to the camera's right and so strikes the left sides of the
  // trees. Hence dotR, from +side, feeds the left colour and dotL, from -side, the right one.
  const float side = eng::Vec3::dot(sunDir, r);
  dotR = directS.evaluate(side);
  eng::Color left = (amb + sunColor * std::clamp(dotR + front, 0.0f, 1.2f)) * m;
  dotL = directS.evaluate(-side);
  eng::Color rightSide = (amb + sunColor * std::clamp(dotL + front, 0.0f, 1.2f)) * m;
  left.a = rightSide.a = 1;
  eng::Shader::setGlobalColor("_PalmLightL", left);
  eng::Shader::setGlobalColor("_PalmLightR", rightSide);
}

// ---- TreeCameraUpdate ----

void TreeCameraUpdate::start() {
  // These are the same globals that ForestLightEvaluation::Evaluate() writes, so a scene running
  // both keeps the evaluator's values.
  eng::Shader::setGlobalVector("_CameraRight", direction(transform().right()));
  eng::Shader::setGlobalVector("_CameraUp", direction(transform().up()));
}
