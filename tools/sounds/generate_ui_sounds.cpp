// aerodrome-sounds: writes the synthesised sounds of the game as WAV files.
//
//   aerodrome-sounds <sounds folder>
//
// The sounds are synthesised from fixed recipes (no clock; the only noise comes from a
// generator with a fixed seed), so every build writes the same bytes. Each file carries a
// LIST/INFO "ISFT" chunk naming this tool, so a generated sound can always be traced back here.
// Files: UI/Click.wav (bank entry 0, the button and cloud-screen cue), UI/Back.wav (entry 1,
// back buttons), UI/MissionEnd.wav (entry 2, the end of a mission) and Guns/MachineGun.wav
// (the looped firing sound of the machine guns: a whole number of shots, so the loop has no
// seam).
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

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// One tone of a recipe: frequency sweep, start time, length and a sharp attack with an
// exponential decay.
struct Tone {
  double startSeconds;
  double lengthSeconds;
  double fromHz;
  double toHz;
  double amplitude;
  double decayPerSecond;
};

std::vector<std::int16_t> render(const std::vector<Tone>& tones, double totalSeconds) {
  const auto frames = static_cast<std::size_t>(totalSeconds * kRate);
  std::vector<double> mix(frames, 0.0);
  for (const Tone& t : tones) {
    const auto first = static_cast<std::size_t>(t.startSeconds * kRate);
    const auto count = static_cast<std::size_t>(t.lengthSeconds * kRate);
    double phase = 0;
    for (std::size_t i = 0; i < count && first + i < frames; ++i) {
      const double u = static_cast<double>(i) / static_cast<double>(count);
      const double hz = t.fromHz + (t.toHz - t.fromHz) * u;
      phase += 2 * kPi * hz / kRate;
      const double seconds = static_cast<double>(i) / kRate;
      const double attack = std::min(1.0, seconds / 0.002);  // 2 ms: no click at the onset
      const double release = std::min(1.0, (t.lengthSeconds - seconds) / 0.004);
      const double envelope = attack * release * std::exp(-t.decayPerSecond * seconds);
      mix[first + i] += t.amplitude * envelope * std::sin(phase);
    }
  }
  std::vector<std::int16_t> pcm(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double v = std::clamp(mix[i], -1.0, 1.0);
    pcm[i] = static_cast<std::int16_t>(std::lround(v * 32000.0));
  }
  return pcm;
}

// A machine-gun rattle: `shots` reports `period` seconds apart, each a burst of noise that
// dies within a few milliseconds over a short low thump. The noise is smoothed a little so the
// reports sound like a muzzle blast rather than hiss, and every report differs slightly in
// loudness so the loop does not sound mechanical.
std::vector<std::int16_t> renderRattle(int shots, double period) {
  const auto perShot = static_cast<std::size_t>(period * kRate);
  const std::size_t frames = perShot * static_cast<std::size_t>(shots);
  std::vector<double> mix(frames, 0.0);
  std::uint32_t seed = 0x2545F491u;
  const auto noise = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
  };
  for (int k = 0; k < shots; ++k) {
    const std::size_t first = perShot * static_cast<std::size_t>(k);
    const double loudness = 0.85 + 0.15 * std::fabs(noise());
    double smooth = 0, phase = 0;
    for (std::size_t i = 0; i < perShot; ++i) {
      const double seconds = static_cast<double>(i) / kRate;
      const double attack = std::min(1.0, seconds / 0.0008);
      smooth += 0.45 * (noise() - smooth);
      const double blast = smooth * std::exp(-seconds * 55.0);
      phase += 2 * kPi * (95.0 - 40.0 * std::min(1.0, seconds / 0.05)) / kRate;
      const double thump = 0.6 * std::sin(phase) * std::exp(-seconds * 38.0);
      mix[first + i] += loudness * attack * (0.75 * blast + thump);
    }
  }
  std::vector<std::int16_t> pcm(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double v = std::clamp(mix[i] * 0.8, -1.0, 1.0);
    pcm[i] = static_cast<std::int16_t>(std::lround(v * 32000.0));
  }
  return pcm;
}

struct Sound {
  const char* file;
  std::vector<Tone> tones;
  double seconds;
};

std::string wavBytes(const std::vector<std::int16_t>& pcm) {
  return tools::wavBytes(pcm, kRate, "aerodrome-sounds (tools/sounds)");
}

bool writeFile(const std::filesystem::path& target, const std::string& bytes) {
  return tools::writeFileBytes(target, bytes, "aerodrome-sounds");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-sounds <sounds folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const std::vector<Sound> sounds = {
      // A short bright tick with a softer body an octave below.
      {"UI/Click.wav", {{0.0, 0.045, 2200, 1900, 0.55, 90}, {0.0, 0.045, 1100, 950, 0.25, 70}}, 0.05},
      // Two falling notes.
      {"UI/Back.wav", {{0.0, 0.06, 1320, 1250, 0.45, 40}, {0.055, 0.08, 990, 930, 0.45, 35}}, 0.14},
      // A rising major triad, each note ringing on under the next.
      {"UI/MissionEnd.wav",
       {{0.0, 0.55, 523.25, 523.25, 0.35, 5},
        {0.15, 0.45, 659.25, 659.25, 0.35, 5},
        {0.30, 0.50, 783.99, 783.99, 0.40, 4}},
       0.82},
  };
  for (const Sound& s : sounds)
    if (!writeFile(folder / s.file, wavBytes(render(s.tones, s.seconds)))) return 1;
  // Eight reports at about 11 a second: the rate of the quicker guns; a slower gun's shots
  // overlap its sound, which plays on while the trigger is held.
  if (!writeFile(folder / "Guns" / "MachineGun.wav", wavBytes(renderRattle(8, 0.09)))) return 1;
  return 0;
}
