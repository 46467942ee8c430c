#include "engine/render/particles.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"

namespace eng {

ENG_REFLECT(ParticleSystem) {
  t.field("duration", &ParticleSystem::duration);
  t.field("looping", &ParticleSystem::looping);
  t.field("playOnAwake", &ParticleSystem::playOnAwake);
  t.field("startDelay", &ParticleSystem::startDelay);
  t.field("startLifetime", &ParticleSystem::startLifetime);
  t.field("startSpeed", &ParticleSystem::startSpeed);
  t.field("startSize", &ParticleSystem::startSize);
  t.field("startColor", &ParticleSystem::startColor);
  t.field("startRotation", &ParticleSystem::startRotation);
  t.field("randomRotation", &ParticleSystem::randomRotation);
  t.field("spread", &ParticleSystem::spread);
  t.field("gravity", &ParticleSystem::gravity);
  t.field("emissionRate", &ParticleSystem::emissionRate);
  t.field("burstCount", &ParticleSystem::burstCount);
  t.field("maxParticles", &ParticleSystem::maxParticles);
  t.field("simulateInWorldSpace", &ParticleSystem::simulateInWorldSpace);
  t.field("endColor", &ParticleSystem::endColor);
  t.field("endSize", &ParticleSystem::endSize);
  t.field("additive", &ParticleSystem::additive);
  t.field("startSpeedMultiplier", &ParticleSystem::startSpeedMultiplier);
}

void ParticleSystem::awake() {
  if (!mesh_) mesh_ = std::make_shared<Mesh>(name() + " particles");
  // Each system has its own sequence, seeded from the game's generator, so systems do not
  // disturb each other's randomness and a seeded run repeats exactly.
  random_.seed(Random::global().nextU32());
  if (sharedMaterials().empty()) {
    auto m = std::make_shared<Material>(additive ? "Particles/Additive" : "Particles/Alpha");
    m->name = additive ? "Particles/Additive" : "Particles/Alpha";
    setSharedMaterial(std::move(m));
    defaultMaterial_ = true;
  }
  if (playOnAwake) play();
}

void ParticleSystem::update() { simulate(Time::deltaTime()); }

void ParticleSystem::play() {
  if (!playing_ && time_ >= startDelay + duration) {
    time_ = 0;
    burstDone_ = false;
  }
  playing_ = true;
}

void ParticleSystem::stop() { playing_ = false; }

void ParticleSystem::clear() {
  particles_.clear();
  boxDirty_ = true;
}

void ParticleSystem::restart() {
  particles_.clear();
  boxDirty_ = true;
  time_ = 0;
  emitAccumulator_ = 0;
  burstDone_ = false;
  playing_ = true;
}

void ParticleSystem::emit(int n) { spawn(n); }

void ParticleSystem::spawn(int n) {
  n = std::min(n, maxParticles - static_cast<int>(particles_.size()));
  if (n <= 0) return;
  const Quat rot = transform().rotation();
  const Vec3 origin = simulateInWorldSpace ? transform().position() : Vec3::zero();
  // Every newcomer starts at the origin with the start size: a kept box only has to reach them.
  if (!boxDirty_) {
    if (particles_.empty()) extent_ = {origin, origin, 0.0f};
    extent_.lo = Vec3::min(extent_.lo, origin);
    extent_.hi = Vec3::max(extent_.hi, origin);
    extent_.maxSize = std::max(extent_.maxSize, std::fabs(startSize));
  }
  const float cosSpread = std::cos(std::clamp(spread, 0.0f, 180.0f) * kDeg2Rad);
  for (int i = 0; i < n; ++i) {
    // Uniform over the cap of directions within `spread` of forward.
    const float cosT = cosSpread + (1.0f - cosSpread) * random_.value();
    const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    const float phi = random_.value() * 2.0f * kPi;
    Vec3 dir{sinT * std::cos(phi), sinT * std::sin(phi), cosT};
    if (simulateInWorldSpace) dir = rot * dir;
    Particle p;
    p.position = origin;
    p.velocity = dir * (startSpeed * startSpeedMultiplier);
    p.startLifetime = std::max(1e-4f, startLifetime);
    p.remainingLifetime = p.startLifetime;
    p.startSize = p.size = startSize;
    p.startColor = p.color = startColor;
    p.rotation = startRotation + (randomRotation != 0.0f ? random_.uniform(-randomRotation, randomRotation) : 0.0f);
    particles_.push_back(p);
  }
}

void ParticleSystem::simulate(float dt) {
  if (dt < 0) dt = 0;
  // Living particles first, so those born this step start at age zero. The box of the
  // survivors is gathered on the way.
  const Vec3 g = simulateInWorldSpace ? gravity : transform().inverseTransformDirection(gravity);
  const Vec3 gdt = g * dt;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  Extent e{{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}, 0.0f};
  // One pass: the dead are dropped by moving each survivor down over them, in order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    Particle& p = particles_[i];
    p.remainingLifetime -= dt;
    if (p.remainingLifetime <= 0.0f) continue;
    p.velocity += gdt;
    p.position += p.velocity * dt;
    const float age = clamp01(1.0f - p.remainingLifetime / std::max(1e-4f, p.startLifetime));
    p.color = p.startColor * Color::lerp(Color::white(), endColor, age);
    p.size = p.startSize * lerp(1.0f, endSize, age);
    e.lo = Vec3::min(e.lo, p.position);
    e.hi = Vec3::max(e.hi, p.position);
    e.maxSize = std::max(e.maxSize, std::fabs(p.size));
    if (kept != i) particles_[kept] = p;
    ++kept;
  }
  particles_.resize(kept);
  if (kept == 0) e = Extent{};
  extent_ = e;
  boxDirty_ = false;

  if (!playing_) return;
  time_ += dt;
  if (time_ < startDelay) return;
  if (time_ >= startDelay + duration) {
    // A new cycle starts now (its burst included), or a single cycle is over.
    if (looping && duration > 0) {
      time_ -= duration;
      burstDone_ = false;
    } else {
      playing_ = false;
      return;
    }
  }
  if (!burstDone_ && burstCount > 0) spawn(burstCount);
  burstDone_ = true;
  emitAccumulator_ += std::max(0.0f, emissionRate) * dt;
  // An endless or NaN rate from content spawns nothing rather than a wrapped count.
  if (!std::isfinite(emitAccumulator_)) emitAccumulator_ = 0;
  const int n = truncToInt(emitAccumulator_);
  emitAccumulator_ -= static_cast<float>(n);
  spawn(n);
}

namespace {
// Turns a particle's corner offsets by its rotation, recomputing the cosine and sine only when
// the rotation changed since the last draw.
void turnFor(Particle& p) {
  if (p.rotation == p.turnedFor) return;
  p.turnedFor = p.rotation;
  p.turnCos = std::cos(p.rotation * kDeg2Rad);
  p.turnSin = std::sin(p.rotation * kDeg2Rad);
}
}  // namespace

const ParticleSystem::Extent& ParticleSystem::extent() const {
  if (!boxDirty_) return extent_;
  Extent e{};
  if (!particles_.empty()) e.lo = e.hi = particles_.front().position;
  for (const Particle& p : particles_) {
    e.lo = Vec3::min(e.lo, p.position);
    e.hi = Vec3::max(e.hi, p.position);
    e.maxSize = std::max(e.maxSize, std::fabs(p.size));
  }
  extent_ = e;
  boxDirty_ = false;
  return extent_;
}

Bounds ParticleSystem::bounds() const {
  if (particles_.empty()) return {transform().position(), {}};
  const Extent& e = extent();
  Bounds b = Bounds::fromMinMax(e.lo, e.hi);
  if (!simulateInWorldSpace) {
    // The local box turned into the world: its centre moves, its half sizes become the sum of
    // the turned (and scaled) axes' absolute reaches.
    const Mat4 m = transform().localToWorldMatrix();
    const Vec3 c = m.multiplyPoint3x4(b.center);
    Vec3 ext{};
    for (int r = 0; r < 3; ++r)
      ext[r] = std::fabs(m.at(r, 0)) * b.extents.x + std::fabs(m.at(r, 1)) * b.extents.y +
               std::fabs(m.at(r, 2)) * b.extents.z;
    b = {c, ext};
  }
  // A quad of size s reaches s / sqrt(2) from its centre when turned 45 degrees; sizes are in
  // view units, so the reach is added after the transform.
  b.expand(e.maxSize * 1.4143f);
  return b;
}

const Mesh* ParticleSystem::drawMesh() const { return mesh_ && !particles_.empty() ? mesh_.get() : nullptr; }

Mat4 ParticleSystem::drawMatrix() const {
  return simulateInWorldSpace ? Mat4::identity() : transform().localToWorldMatrix();
}

void ParticleSystem::prepareDraw() { rebuildMesh(); }

void ParticleSystem::rebuildMesh() {
  if (!mesh_) mesh_ = std::make_shared<Mesh>(name() + " particles");
  const std::size_t n = particles_.size();
  static constexpr Vec2 kCorners[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
  static constexpr Vec2 kUv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  mesh_->rewrite([&](const Mesh::Streams& s) {
    // The texture corners and triangles are the same for every quad: only quads beyond the
    // last rebuild's count need them written.
    const std::size_t hadUv = s.uv.size() / 4, hadIdx = s.indices.size() / 6;
    s.vertices.resize(n * 4);
    s.uv.resize(n * 4);
    s.uv2.resize(n * 4);
    s.colors.resize(n * 4);
    s.indices.resize(n * 6);
    for (std::size_t i = hadUv; i < n; ++i) std::copy(kUv, kUv + 4, &s.uv[i * 4]);
    for (std::size_t i = hadIdx; i < n; ++i) {
      const auto b = static_cast<std::uint32_t>(i * 4);
      const std::uint32_t q[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
      std::copy(q, q + 6, &s.indices[i * 6]);
    }
    for (std::size_t i = 0; i < n; ++i) {
      Particle& p = particles_[i];
      // The second uv carries each corner's offset in view units: the vertex shader adds it
      // after the view transform, which turns the quad toward whichever camera draws it.
      turnFor(p);
      const float c = p.turnCos, sn = p.turnSin;
      for (int k = 0; k < 4; ++k) {
        const Vec2 o = kCorners[k] * p.size;
        s.vertices[i * 4 + k] = p.position;
        s.uv2[i * 4 + k] = {o.x * c + o.y * sn, -o.x * sn + o.y * c};
        s.colors[i * 4 + k] = p.color;
      }
    }
    const Extent& e = extent();
    Bounds box = Bounds::fromMinMax(e.lo, e.hi);
    box.expand(e.maxSize * 1.4143f);
    return box;
  });
}

}  // namespace eng
