// ParticleSystem: a small CPU emitter of camera-facing quads.
//
// Particles are born at the object's position with a random direction in a cone around its
// forward axis (spread field), move with their velocity plus gravity, and die when their
// life runs out. Colour and size blend from their start to their end values over each
// particle's life. The quads turn to face the camera in the vertex shader, so one mesh serves
// every camera. Material: "Particles/Alpha" or "Particles/Additive" unless one is set.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/random.hpp"
#include "engine/math/vec.hpp"
#include "engine/render/renderer.hpp"

namespace eng {

struct Particle {
  Vec3 position;                // world units; world or local space per simulateInWorldSpace
  Vec3 velocity;                // units per second
  float remainingLifetime = 0;  // seconds; <= 0 removes the particle at the next update
  float startLifetime = 1;      // seconds
  float size = 1;               // current size, world units (start size x size over life)
  float startSize = 1;
  Color color = Color::white();  // current colour (start colour x colour over life)
  Color startColor = Color::white();
  float rotation = 0;  // degrees about the view axis
  // Cosine and sine of `turnedFor` degrees, kept by the system so a quad's corners are turned
  // without trigonometry while its rotation stays the same.
  float turnedFor = 0;
  float turnCos = 1, turnSin = 0;
};

class ParticleSystem : public Renderer {
  ENG_COMPONENT(ParticleSystem, Renderer)
 public:
  // ---- content fields ----
  float duration = 5.0f;  // seconds of one emission cycle
  bool looping = true;
  bool playOnAwake = true;
  float startDelay = 0.0f;     // seconds before emission starts
  float startLifetime = 5.0f;  // seconds
  float startSpeed = 5.0f;     // units per second
  float startSize = 1.0f;      // world units
  Color startColor = Color::white();
  float startRotation = 0.0f;      // degrees
  float randomRotation = 0.0f;     // +- degrees added at birth
  float spread = 25.0f;            // cone half-angle, degrees
  Vec3 gravity{0.0f, 0.0f, 0.0f};  // units per second squared, world axes
  float emissionRate = 10.0f;      // particles per second
  int burstCount = 0;              // particles emitted at once at the start of each cycle
  int maxParticles = 1000;
  bool simulateInWorldSpace = true;
  Color endColor = Color::white();  // colour over life: startColor x lerp(white, endColor)
  float endSize = 1.0f;             // size over life: startSize x lerp(1, endSize)
  bool additive = false;            // default material: additive or alpha blended

  // Scales the speed of particles born from now on.
  float startSpeedMultiplier = 1.0f;

  // Starts (or resumes) emission.
  void play();
  // Stops emitting; living particles finish their lives.
  void stop();
  // Removes every living particle (emission state unchanged).
  void clear();
  // Rewinds to time 0, removes the particles and plays.
  void restart();
  [[nodiscard]] bool isPlaying() const { return playing_; }
  // Seconds into the current cycle.
  [[nodiscard]] float time() const { return time_; }
  [[nodiscard]] int particleCount() const { return static_cast<int>(particles_.size()); }
  // Emits n particles now (even when stopped), up to maxParticles.
  void emit(int n);
  // Live particles; changes take effect in the next draw. Removing from or adding to the
  // list is fine; maxParticles applies to emission only.
  [[nodiscard]] std::vector<Particle>& particles() {
    boxDirty_ = true;
    return particles_;
  }
  [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
  // Advances the simulation by dt seconds (the update pass calls it with the frame time).
  void simulate(float dt);

  [[nodiscard]] Bounds bounds() const override;
  [[nodiscard]] const Mesh* drawMesh() const override;
  [[nodiscard]] Mat4 drawMatrix() const override;
  void prepareDraw() override;

  void awake() override;
  void update() override;

 private:
  void spawn(int n);
  void rebuildMesh();
  // Box of the particle centres in simulation space and the largest size, kept until the
  // particles change.
  struct Extent {
    Vec3 lo, hi;
    float maxSize = 0;
  };
  const Extent& extent() const;
  std::vector<Particle> particles_;
  mutable Extent extent_;
  mutable bool boxDirty_ = true;
  std::shared_ptr<Mesh> mesh_;
  bool playing_ = false;
  bool defaultMaterial_ = false;
  float time_ = 0.0f;
  float emitAccumulator_ = 0.0f;
  bool burstDone_ = false;
  Random random_{1};
};

}  // namespace eng
