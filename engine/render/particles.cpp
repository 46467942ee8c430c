#include "engine/render/particles.hpp"

#include <algorithm>
#include <cmath>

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

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::restart() {
  particles_.clear();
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
  // Living particles first, so those born this step start at age zero.
  const Vec3 g = simulateInWorldSpace ? gravity : transform().inverseTransformDirection(gravity);
  for (Particle& p : particles_) {
    p.remainingLifetime -= dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    const float age = clamp01(1.0f - p.remainingLifetime / std::max(1e-4f, p.startLifetime));
    p.color = p.startColor * Color::lerp(Color::white(), endColor, age);
    p.size = p.startSize * lerp(1.0f, endSize, age);
  }
  std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0.0f; });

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

Bounds ParticleSystem::bounds() const {
  const Vec3 origin = transform().position();
  if (particles_.empty()) return {origin, {}};
  float maxSize = 0;
  Bounds b{};
  bool first = true;
  for (const Particle& p : particles_) {
    const Vec3 w = simulateInWorldSpace ? p.position : transform().transformPoint(p.position);
    if (first)
      b = {w, {}};
    else
      b.encapsulate(w);
    first = false;
    maxSize = std::max(maxSize, std::fabs(p.size));
  }
  // A quad of size s reaches s / sqrt(2) from its centre when turned 45 degrees.
  b.expand(maxSize * 1.4143f);
  return b;
}

const Mesh* ParticleSystem::drawMesh() const { return mesh_ && !particles_.empty() ? mesh_.get() : nullptr; }

Mat4 ParticleSystem::drawMatrix() const {
  return simulateInWorldSpace ? Mat4::identity() : transform().localToWorldMatrix();
}

void ParticleSystem::prepareFrame() { rebuildMesh(); }

void ParticleSystem::rebuildMesh() {
  if (!mesh_) mesh_ = std::make_shared<Mesh>(name() + " particles");
  const std::size_t n = particles_.size();
  std::vector<Vec3> pos(n * 4);
  std::vector<Vec2> uv(n * 4), corner(n * 4);
  std::vector<Color> col(n * 4);
  std::vector<std::uint32_t> idx(n * 6);
  static constexpr Vec2 kCorners[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
  static constexpr Vec2 kUv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (std::size_t i = 0; i < n; ++i) {
    const Particle& p = particles_[i];
    // The second uv carries each corner's offset in view units: the vertex shader adds it
    // after the view transform, which turns the quad toward whichever camera draws it.
    const float c = std::cos(p.rotation * kDeg2Rad), s = std::sin(p.rotation * kDeg2Rad);
    for (int k = 0; k < 4; ++k) {
      const Vec2 o = kCorners[k] * p.size;
      pos[i * 4 + k] = p.position;
      uv[i * 4 + k] = kUv[k];
      corner[i * 4 + k] = {o.x * c + o.y * s, -o.x * s + o.y * c};
      col[i * 4 + k] = p.color;
    }
    const auto b = static_cast<std::uint32_t>(i * 4);
    const std::uint32_t q[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
    std::copy(q, q + 6, &idx[i * 6]);
  }
  mesh_->setVertices(std::move(pos));
  mesh_->setUv(std::move(uv));
  mesh_->setUv2(std::move(corner));
  mesh_->setColors(std::move(col));
  mesh_->setIndices(std::move(idx));
}

}  // namespace eng
