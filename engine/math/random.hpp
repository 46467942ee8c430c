// Seeded pseudo-random numbers: xoshiro128** (32-bit output, 128-bit state, period 2^128 - 1).
//
// The same seed (or a restored state()) gives the same sequence on every platform for the
// integer and [0, 1] outputs; sphere/circle/rotation helpers also use libm sqrt/sin/cos.
// A Random is not thread-safe; global() is one shared process-wide instance, so use it from
// one thread (the game thread) or give each thread its own Random.
#pragma once

#include <cstdint>

#include "engine/math/quat.hpp"
#include "engine/math/vec.hpp"

namespace eng {

class Random {
 public:
  struct State {
    std::uint32_t s[4];
  };

  explicit Random(std::uint32_t seed = 0x9E3779B9u) { this->seed(seed); }

  // Restarts the sequence from a 32-bit seed (expanded with SplitMix64).
  void seed(std::uint32_t seed);
  [[nodiscard]] State state() const { return state_; }
  // Restores a state from state(); the sequence continues exactly as it did from there.
  // An all-zero state (invalid for xoshiro) is replaced by the default seed's state.
  void setState(const State& s);

  [[nodiscard]] std::uint32_t nextU32();
  // Uniform in [0, 1], both ends included (steps of 1 / (2^24 - 1)).
  [[nodiscard]] float value();
  // Uniform in [a, b], both ends possible; a > b is swapped.
  [[nodiscard]] float uniform(float a, float b);
  // Uniform integer in [a, b], both ends possible, unbiased; a > b is swapped.
  [[nodiscard]] int rangeInclusive(int a, int b);
  // Uniform integer from a up to but excluding b; a == b returns a. With a > b the result is
  // in (b, a] (b is still the excluded end).
  [[nodiscard]] int rangeExclusive(int a, int b);

  // A point with length <= 1, uniform over the ball / disc.
  [[nodiscard]] Vec3 insideUnitSphere();
  [[nodiscard]] Vec2 insideUnitCircle();
  // A unit vector, uniform over the sphere.
  [[nodiscard]] Vec3 onUnitSphere();
  // A rotation uniform over all rotations (unit quaternion).
  [[nodiscard]] Quat rotationUniform();

  // The process-wide generator (default seed at start-up).
  [[nodiscard]] static Random& global();
  // A second process-wide generator for choices that only change what is heard (clip
  // variants, pitches, voice versions, songs). The audio device plays clips in its own time, so
  // whatever waits on a clip draws at moments play cannot foresee; drawing from global() there
  // would make a fixed-step run depend on the sound card.
  [[nodiscard]] static Random& audio();

 private:
  // Uniform in [0, 1) (steps of 2^-24).
  float value01();
  // Uniform in [0, bound) for bound > 0, unbiased (Lemire's method).
  std::uint32_t below(std::uint32_t bound);

  State state_{};
};

}  // namespace eng
