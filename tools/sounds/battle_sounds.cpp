// aerodrome-battle-sounds: writes the battle sound effects as WAV files.
//
//   aerodrome-battle-sounds <folder>
//
// Every effect kind of the sound manager gets two or three clips, so repeated explosions or
// hits do not sound like one recording. The clips are filtered noise bursts with envelopes,
// some over a low swept tone (the body of an explosion or a gun report), rendered from fixed
// recipes with a seeded noise generator: every build writes the same bytes. Files are named
// after the kind's member name and a number ("airplane_explosion_1.wav"); the sound manager's
// template lists them. A "GENERATED.txt" stamp is written last, for the build to depend on.
// The town siren ("town_siren_1.wav") is a looped wail of its own, and so is the dive bombers'
// wind siren ("dive_siren_1.wav"). Mono, 16-bit, 22050 Hz; each
// file carries a LIST/INFO "ISFT" chunk naming this tool.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/common/wav_file.hpp"

namespace {

using tools::Noise;

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// A second-order filter (the usual audio-cookbook low-pass and band-pass), recomputed when the
// cutoff moves so a burst can open or close while it sounds.
class Biquad {
 public:
  enum class Kind { LowPass, BandPass, HighPass };
  explicit Biquad(Kind kind, double q) : kind_(kind), q_(q) {}
  void tune(double hz) {
    hz = std::clamp(hz, 20.0, kRate * 0.45);
    const double w = 2 * kPi * hz / kRate;
    const double alpha = std::sin(w) / (2 * q_);
    const double c = std::cos(w);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind_) {
      case Kind::LowPass:
        b0 = (1 - c) / 2;
        b1 = 1 - c;
        b2 = (1 - c) / 2;
        break;
      case Kind::BandPass:
        b0 = alpha;
        b1 = 0;
        b2 = -alpha;
        break;
      case Kind::HighPass:
        b0 = (1 + c) / 2;
        b1 = -(1 + c);
        b2 = (1 + c) / 2;
        break;
    }
    const double a0 = 1 + alpha;
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = -2 * c / a0;
    a2_ = (1 - alpha) / a0;
  }
  double process(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  Kind kind_;
  double q_;
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// One layer of a recipe: filtered noise whose cutoff sweeps from fromHz to toHz, with a short
// linear attack and an exponential decay; `crackle` > 0 gates the noise into random pops (the
// debris of an explosion, the spray of a splash).
struct NoiseLayer {
  double start = 0;
  double length = 1;
  Biquad::Kind filter = Biquad::Kind::LowPass;
  double q = 0.7;
  double fromHz = 2000;
  double toHz = 300;
  double amplitude = 1;
  double attack = 0.003;
  double decayPerSecond = 4;
  double crackle = 0;
};

// A swept sine with an exponential decay: the low thump under a blast.
struct ToneLayer {
  double start = 0;
  double length = 1;
  double fromHz = 80;
  double toHz = 35;
  double amplitude = 1;
  double attack = 0.002;
  double decayPerSecond = 6;
};

struct Recipe {
  std::string file;
  double seconds = 1;
  std::uint32_t seed = 1;
  std::vector<NoiseLayer> noise;
  std::vector<ToneLayer> tones;
};

double envelope(double t, double length, double attack, double decayPerSecond) {
  const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  const double release = std::min(1.0, (length - t) / 0.01);  // 10 ms: no click at the end
  return rise * std::max(0.0, release) * std::exp(-decayPerSecond * t);
}

std::vector<std::int16_t> render(const Recipe& r) {
  const auto frames = static_cast<std::size_t>(r.seconds * kRate);
  std::vector<double> mix(frames, 0.0);
  Noise noise(r.seed);
  for (const NoiseLayer& l : r.noise) {
    Biquad f(l.filter, l.q);
    const auto first = static_cast<std::size_t>(l.start * kRate);
    const auto count = static_cast<std::size_t>(l.length * kRate);
    double gate = 1;
    for (std::size_t i = 0; i < count && first + i < frames; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double u = t / l.length;
      // Exponential sweep: a cutoff falls evenly in pitch, as a dying blast sounds.
      if (i % 16 == 0) f.tune(l.fromHz * std::pow(l.toHz / l.fromHz, u));
      double n = noise.next();
      if (l.crackle > 0) {
        // Every few milliseconds the gate jumps to a new random level; most levels are quiet.
        if (i % 96 == 0) {
          const double g = std::fabs(noise.next());
          gate = g > 1 - l.crackle ? 1.0 : 0.15;
        }
        n *= gate;
      }
      mix[first + i] += l.amplitude * envelope(t, l.length, l.attack, l.decayPerSecond) * f.process(n);
    }
  }
  for (const ToneLayer& l : r.tones) {
    const auto first = static_cast<std::size_t>(l.start * kRate);
    const auto count = static_cast<std::size_t>(l.length * kRate);
    double phase = 0;
    for (std::size_t i = 0; i < count && first + i < frames; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double hz = l.fromHz * std::pow(l.toHz / l.fromHz, t / l.length);
      phase += 2 * kPi * hz / kRate;
      mix[first + i] += l.amplitude * envelope(t, l.length, l.attack, l.decayPerSecond) * std::sin(phase);
    }
  }
  // Every clip is brought to the same peak, so the packs' volume factors alone set loudness.
  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::fabs(v));
  const double gain = peak > 0 ? 0.9 / peak : 0.0;
  std::vector<std::int16_t> pcm(frames);
  for (std::size_t i = 0; i < frames; ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i] * gain, -1.0, 1.0) * 32000.0));
  return pcm;
}

// ---- the recipes ----
// `v` (0, 1, 2) varies a recipe: a little longer, lower or brighter per variant.

Recipe airplaneExplosion(int v) {
  Recipe r{"airplane_explosion_" + std::to_string(v + 1), 2.4 + 0.3 * v, 101u + static_cast<std::uint32_t>(v)};
  r.noise.push_back({0, r.seconds, Biquad::Kind::LowPass, 0.8, 5000.0 - 600 * v, 250, 1.0, 0.004, 2.6});
  r.noise.push_back({0.05, 1.6, Biquad::Kind::BandPass, 1.2, 2600, 900, 0.5, 0.01, 2.0, 0.25});
  r.tones.push_back({0, 1.5, 70.0 - 6 * v, 30, 0.9, 0.003, 3.2});
  return r;
}

Recipe airplaneExplosionGround(int v) {
  Recipe r{"airplane_explosion_ground_" + std::to_string(v + 1), 2.8 + 0.3 * v, 201u + static_cast<std::uint32_t>(v)};
  // A heavier, duller blast: the ground swallows the top, debris rains down afterwards.
  r.noise.push_back({0, r.seconds, Biquad::Kind::LowPass, 0.7, 2200.0 - 300 * v, 160, 1.0, 0.006, 1.9});
  r.noise.push_back({0.25, 1.9, Biquad::Kind::BandPass, 1.5, 1800, 700, 0.35, 0.05, 1.6, 0.3});
  r.tones.push_back({0, 2.0, 55.0 - 5 * v, 24, 1.1, 0.004, 2.2});
  return r;
}

Recipe gunHit(int v) {
  Recipe r{"gun_hit_" + std::to_string(v + 1), 0.28 + 0.04 * v, 301u + static_cast<std::uint32_t>(v)};
  // A sharp crack of splinters: bright band-passed noise that is gone within a tenth of a second.
  r.noise.push_back({0, r.seconds, Biquad::Kind::BandPass, 2.0, 3200.0 + 500 * v, 1400, 1.0, 0.0005, 22});
  r.noise.push_back({0, 0.12, Biquad::Kind::HighPass, 0.7, 5000, 3000, 0.4, 0.0003, 40});
  r.tones.push_back({0, 0.15, 240.0 + 40 * v, 120, 0.35, 0.0008, 30});
  return r;
}

Recipe bombSpawn(int v) {
  Recipe r{"bomb_spawn_" + std::to_string(v + 1), 0.7, 401u + static_cast<std::uint32_t>(v)};
  // The release latch: a metallic clunk (two ringing partials) and a short rush of air.
  r.tones.push_back({0, 0.5, 620.0 + 70 * v, 600.0 + 70 * v, 0.5, 0.001, 14});
  r.tones.push_back({0, 0.4, 1470.0 + 90 * v, 1440.0 + 90 * v, 0.25, 0.001, 20});
  r.tones.push_back({0, 0.12, 140, 90, 0.5, 0.001, 30});
  r.noise.push_back({0.03, 0.6, Biquad::Kind::BandPass, 0.9, 900, 2400, 0.35, 0.08, 5});
  return r;
}

Recipe rocketLaunch(int v) {
  Recipe r{"rocket_launch_" + std::to_string(v + 1), 1.6 + 0.2 * v, 501u + static_cast<std::uint32_t>(v)};
  // Ignition pop, then a hissing roar whose filter opens as the rocket leaves.
  r.noise.push_back({0, 0.12, Biquad::Kind::LowPass, 0.8, 4000, 800, 0.8, 0.001, 25});
  r.noise.push_back({0.02, r.seconds - 0.02, Biquad::Kind::BandPass, 0.8, 700, 4200.0 - 400 * v, 0.9, 0.15, 1.4, 0.2});
  r.tones.push_back({0, 0.3, 110, 60, 0.4, 0.002, 10});
  return r;
}

Recipe artilleryShot(int v) {
  Recipe r{"artilleryShot_" + std::to_string(v + 1), 2.2 + 0.3 * v, 601u + static_cast<std::uint32_t>(v)};
  // A hard report with a long rolling tail, as heard from a distance across open ground.
  r.noise.push_back({0, 0.25, Biquad::Kind::LowPass, 0.9, 6000, 1500, 1.0, 0.0005, 12});
  r.noise.push_back({0.03, r.seconds - 0.03, Biquad::Kind::LowPass, 0.7, 1200.0 - 150 * v, 120, 0.7, 0.02, 1.8});
  r.tones.push_back({0, 1.0, 90.0 - 8 * v, 40, 1.0, 0.001, 4.5});
  return r;
}

Recipe waterBigExplosion(int v) {
  Recipe r{"waterBigExplosion_" + std::to_string(v + 1), 3.2 + 0.4 * v, 701u + static_cast<std::uint32_t>(v)};
  // A muffled blast under water, then the column of spray falling back: a long bright hiss.
  r.tones.push_back({0, 1.6, 50.0 - 4 * v, 22, 1.0, 0.01, 2.6});
  r.noise.push_back({0, 1.2, Biquad::Kind::LowPass, 0.7, 900, 150, 0.8, 0.01, 3});
  r.noise.push_back({0.35, r.seconds - 0.35, Biquad::Kind::HighPass, 0.6, 1500, 3500, 0.45, 0.4, 1.1, 0.35});
  return r;
}

Recipe waterSmallExplosion(int v) {
  Recipe r{"waterSmallExplosion_" + std::to_string(v + 1), 1.3 + 0.2 * v, 801u + static_cast<std::uint32_t>(v)};
  // A plop and a short splash.
  r.tones.push_back({0, 0.35, 180.0 + 30 * v, 70, 0.8, 0.003, 9});
  r.noise.push_back({0.04, r.seconds - 0.04, Biquad::Kind::BandPass, 0.8, 2500, 5000.0 - 500 * v, 0.6, 0.05, 3.2, 0.3});
  return r;
}

std::vector<Recipe> recipes() {
  std::vector<Recipe> out;
  out.reserve(21);
  for (int v = 0; v < 3; ++v) out.push_back(airplaneExplosion(v));
  for (int v = 0; v < 3; ++v) out.push_back(airplaneExplosionGround(v));
  for (int v = 0; v < 3; ++v) out.push_back(gunHit(v));
  for (int v = 0; v < 2; ++v) out.push_back(bombSpawn(v));
  for (int v = 0; v < 2; ++v) out.push_back(rocketLaunch(v));
  for (int v = 0; v < 3; ++v) out.push_back(artilleryShot(v));
  for (int v = 0; v < 2; ++v) out.push_back(waterBigExplosion(v));
  for (int v = 0; v < 3; ++v) out.push_back(waterSmallExplosion(v));
  return out;
}

// ---- the town siren ----
// An air-raid siren is one continuous tone whose pitch rises and falls as the rotor winds up
// and slows: two 6 s wails from 250 to 650 Hz and back, with the second and third harmonics of a
// rotor's chopped air. The town plays it in a loop, so the pitch scale is trimmed until the clip
// holds a whole number of cycles and the loop joins without a click.
constexpr const char* kSirenFile = "town_siren_1";

std::vector<std::int16_t> renderSiren() {
  constexpr double kSeconds = 12, kWail = 6, kLow = 250, kHigh = 650;
  const auto frames = static_cast<std::size_t>(kSeconds * kRate);
  const auto pitch = [&](double t) { return kLow + (kHigh - kLow) * (0.5 - 0.5 * std::cos(2 * kPi * t / kWail)); };
  double cycles = 0;
  for (std::size_t i = 0; i < frames; ++i) cycles += pitch(static_cast<double>(i) / kRate) / kRate;
  const double trim = std::round(cycles) / cycles;
  std::vector<std::int16_t> pcm(frames);
  double phase = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double v = std::sin(phase) + 0.45 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase);
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(v / 1.5, -1.0, 1.0) * 26000.0));
    phase += 2 * kPi * pitch(static_cast<double>(i) / kRate) * trim / kRate;
  }
  return pcm;
}

// ---- the dive siren ----
// A dive bomber's siren is a small propeller-driven horn: one steady, slightly rough howl whose
// pitch the game raises with the dive. The clip is a fundamental of 520 Hz with a strong second
// harmonic and a faint third, a slow 7 Hz flutter of the air stream, and a little wind noise.
// It plays in a loop, so the tone is trimmed to a whole number of cycles (of the tone and of the
// flutter) and the noise is cross-faded across the joint.
constexpr const char* kDiveSirenFile = "dive_siren_1";

std::vector<std::int16_t> renderDiveSiren() {
  constexpr double kSeconds = 2, kTone = 520, kFlutter = 7;
  const auto frames = static_cast<std::size_t>(kSeconds * kRate);
  const double tone = std::round(kTone * kSeconds) / kSeconds;
  const double flutter = std::round(kFlutter * kSeconds) / kSeconds;
  // The noise runs a quarter second past the end, and that tail fades out over the start: played
  // in a loop, the end then runs on into what the noise would have done next.
  const auto fade = static_cast<std::size_t>(0.25 * kRate);
  Noise noise(0xD1F5u);
  std::vector<double> wind(frames + fade);
  for (double& w : wind) w = noise.next();
  Biquad band(Biquad::Kind::BandPass, 1.2);
  band.tune(2 * tone);
  for (double& w : wind) w = band.process(w);
  const auto freq = [&](double t) { return tone * (1 + 0.004 * std::sin(2 * kPi * flutter * t)); };
  double cycles = 0;
  for (std::size_t i = 0; i < frames; ++i) cycles += freq(static_cast<double>(i) / kRate) / kRate;
  const double trim = std::round(cycles) / cycles;
  std::vector<std::int16_t> pcm(frames);
  double ph = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double n = wind[i];
    if (i < fade) {
      const double k = static_cast<double>(i) / static_cast<double>(fade);
      n = k * wind[i] + (1 - k) * wind[frames + i];
    }
    const double amp = 0.9 + 0.1 * std::sin(2 * kPi * flutter * t);
    const double v = amp * (std::sin(ph) + 0.6 * std::sin(2 * ph) + 0.15 * std::sin(3 * ph)) + 0.25 * n;
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(v / 2.0, -1.0, 1.0) * 26000.0));
    ph += 2 * kPi * freq(t) * trim / kRate;
  }
  return pcm;
}

// ---- WAV writing ----

std::string wavBytes(const std::vector<std::int16_t>& pcm) {
  return tools::wavBytes(pcm, kRate, "aerodrome-battle-sounds (tools/sounds)");
}

bool writeFile(const std::filesystem::path& target, const std::string& bytes) {
  return tools::writeFileBytes(target, bytes, "aerodrome-battle-sounds");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-battle-sounds <folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "aerodrome-battle-sounds: cannot create %s: %s\n", folder.string().c_str(),
                 ec.message().c_str());
    return 1;
  }
  std::string listing;
  for (const Recipe& r : recipes()) {
    if (!writeFile(folder / (r.file + ".wav"), wavBytes(render(r)))) return 1;
    listing += r.file + ".wav\n";
  }
  if (!writeFile(folder / (std::string(kSirenFile) + ".wav"), wavBytes(renderSiren()))) return 1;
  listing += std::string(kSirenFile) + ".wav\n";
  if (!writeFile(folder / (std::string(kDiveSirenFile) + ".wav"), wavBytes(renderDiveSiren()))) return 1;
  listing += std::string(kDiveSirenFile) + ".wav\n";
  if (!writeFile(folder / "GENERATED.txt", "Written by aerodrome-battle-sounds (tools/sounds):\n" + listing)) return 1;
  return 0;
}
