// aerodrome-engine-loop: writes the planes' engine sound, one seamless loop, as a WAV file.
//
//   aerodrome-engine-loop <folder>
//
// A piston engine heard from the cockpit: a low firing rhythm (each cylinder's bark a short
// decaying pulse through a resonant body), its harmonics, and a little filtered wind noise.
// Every frequency makes a whole number of cycles in the loop and the noise is cross-faded into
// its own start, so the loop repeats without a click; the flight raises its pitch with the
// speed. The noise comes from a seeded generator: every build writes the same bytes. Writes
// "engine_loop.wav" (mono, 16-bit, 22050 Hz, with an ISFT chunk naming this tool) and then a
// "GENERATED.txt" stamp for the build to depend on.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tools/common/wav_file.hpp"

namespace {

constexpr int kRate = 22050;
constexpr int kFrames = kRate;  // one second
constexpr double kPi = 3.14159265358979323846;
constexpr int kFirings = 36;       // firing pulses a second (a nine-cylinder radial near cruise)
constexpr int kFadeFrames = 2205;  // the noise's cross-fade into its own start

std::vector<std::int16_t> engineLoop() {
  tools::Noise noise(0x5EED);
  // The wind noise, one-pole low-passed, with kFadeFrames extra to fade into the start.
  std::vector<double> wind(static_cast<std::size_t>(kFrames + kFadeFrames));
  double low = 0;
  for (double& w : wind) {
    low += 0.08 * (noise.next() - low);
    w = low;
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(kFadeFrames); ++i) {
    const double t = static_cast<double>(i) / kFadeFrames;
    wind[i] = wind[i] * t + wind[static_cast<std::size_t>(kFrames) + i] * (1 - t);
  }
  std::vector<double> mix(static_cast<std::size_t>(kFrames));
  double peak = 1e-9;
  for (int i = 0; i < kFrames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Each firing: a pulse decaying over a fifth of its period, ringing at 4 x the firing rate.
    const double phase = std::fmod(t * kFirings, 1.0);
    const double bark = std::exp(-phase * 9.0) * std::sin(2 * kPi * 4 * kFirings * t);
    const double hum = 0.6 * std::sin(2 * kPi * kFirings * t) + 0.25 * std::sin(2 * kPi * 2 * kFirings * t) +
                       0.12 * std::sin(2 * kPi * 0.5 * kFirings * t);  // the crank's half-order rumble
    const double v = 0.55 * bark + 0.5 * hum + 0.9 * wind[static_cast<std::size_t>(i)];
    mix[static_cast<std::size_t>(i)] = v;
    peak = std::max(peak, std::fabs(v));
  }
  std::vector<std::int16_t> pcm(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i] / peak * 0.7, -1.0, 1.0) * 32767.0));
  return pcm;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-engine-loop <folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  if (!tools::writeFileBytes(folder / "engine_loop.wav", tools::wavBytes(engineLoop(), kRate, "aerodrome-engine-loop"),
                             "aerodrome-engine-loop"))
    return 1;
  std::ofstream stamp(folder / "GENERATED.txt");
  stamp << "The engine loop written by tools/sounds/engine_loop.cpp; do not edit.\n";
  return stamp ? 0 : 1;
}
