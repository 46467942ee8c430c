// aerodrome-music: writes the game's songs as WAV files.
//
//   aerodrome-music <folder>
//
// Song_0 is the menu tune, Song_1 the base tune (also the mission editor's), Song_2 the
// introduction and Song_3 onwards the battle songs; the music objects of the scenes list them
// in this order. Each song is a short piece for a few synthesised voices: a lead melody, a
// bass, chords held by a soft pad and a drum kit (kick, snare, hi-hat) made from swept tones
// and filtered noise. The melodies are composed from a seeded generator inside the chords of a
// fixed progression, phrase by phrase, so a song repeats its themes and every build writes the
// same bytes. A "GENERATED.txt" stamp is written last, for the build to depend on.
// Mono, 16-bit, 22050 Hz; each file carries a LIST/INFO "ISFT" chunk naming this tool.
#include <algorithm>
#include <array>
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

class Rng {
 public:
  explicit Rng(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  std::uint32_t next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  // Uniform integer in [0, n).
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  // Uniform in [-1, 1).
  double signedUnit() { return static_cast<double>(next()) / static_cast<double>(1u << 24) * 2.0 - 1.0; }

 private:
  std::uint32_t state_;
};

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// ---- voices ----

enum class Voice { Lead, Pad, Bass, Kick, Snare, Hat };

struct Note {
  Voice voice;
  double start;   // seconds
  double length;  // seconds the key is held
  double pitch;   // MIDI note number (drums ignore it)
  double velocity;
};

// Attack, decay to a sustain level, release after the key lets go.
double adsr(double t, double held, double a, double d, double s, double r) {
  double level = 0;
  if (t < a)
    level = t / a;
  else if (t < a + d)
    level = 1 - (1 - s) * (t - a) / d;
  else
    level = s;
  if (t > held) level *= std::max(0.0, 1 - (t - held) / r);
  return level;
}

double triangle(double phase) { return 2.0 / kPi * std::asin(std::sin(phase)); }
double saw(double phase) {
  const double x = phase / (2 * kPi);
  return 2.0 * (x - std::floor(x + 0.5));
}

// Seconds a voice still sounds after its key is let go.
double releaseOf(Voice v) {
  switch (v) {
    case Voice::Lead: return 0.12;
    case Voice::Pad: return 0.6;
    case Voice::Bass: return 0.08;
    case Voice::Kick: return 0.0;
    case Voice::Snare: return 0.0;
    case Voice::Hat: return 0.0;
  }
  return 0.0;
}

void renderNote(const Note& n, std::vector<double>& mix, Rng& noise) {
  const double tail = releaseOf(n.voice);
  double total = n.length + tail;
  if (n.voice == Voice::Kick) total = 0.35;
  if (n.voice == Voice::Snare) total = 0.22;
  if (n.voice == Voice::Hat) total = 0.06;
  const auto first = static_cast<std::size_t>(n.start * kRate);
  const auto count = static_cast<std::size_t>(total * kRate);
  const double hz = midiHz(n.pitch);
  double phase = 0, phase2 = 0, phase3 = 0, lowpass = 0, hp = 0, prev = 0;
  for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double s = 0;
    switch (n.voice) {
      case Voice::Lead: {
        // A reedy tone (triangle with a little narrow pulse) and a vibrato that sets in late.
        const double vib = t > 0.18 ? 0.004 * std::sin(2 * kPi * 5.2 * t) : 0.0;
        phase += 2 * kPi * hz * (1 + vib) / kRate;
        const double pulse = std::sin(phase) > 0.6 ? 1.0 : -0.25;
        s = (0.75 * triangle(phase) + 0.25 * pulse) * adsr(t, n.length, 0.012, 0.15, 0.7, tail);
        break;
      }
      case Voice::Pad: {
        // Three slightly detuned saws through a gentle low-pass.
        phase += 2 * kPi * hz / kRate;
        phase2 += 2 * kPi * hz * 1.004 / kRate;
        phase3 += 2 * kPi * hz * 0.996 / kRate;
        const double raw = (saw(phase) + saw(phase2) + saw(phase3)) / 3;
        lowpass += 0.08 * (raw - lowpass);
        s = lowpass * adsr(t, n.length, 0.35, 0.4, 0.8, tail);
        break;
      }
      case Voice::Bass: {
        phase += 2 * kPi * hz / kRate;
        s = (0.7 * triangle(phase) + 0.3 * std::sin(phase)) * adsr(t, n.length, 0.005, 0.2, 0.6, tail);
        break;
      }
      case Voice::Kick: {
        const double khz = 45 + 85 * std::exp(-t * 30);
        phase += 2 * kPi * khz / kRate;
        s = std::sin(phase) * std::exp(-t * 9) * std::min(1.0, t / 0.002);
        break;
      }
      case Voice::Snare: {
        phase += 2 * kPi * 185 / kRate;
        const double x = noise.signedUnit();
        hp = 0.5 * (hp + x - prev);  // a crude high-pass: the rattle of the snares
        prev = x;
        s = (0.7 * hp * std::exp(-t * 18) + 0.4 * std::sin(phase) * std::exp(-t * 25)) * std::min(1.0, t / 0.001);
        break;
      }
      case Voice::Hat: {
        const double x = noise.signedUnit();
        hp = 0.3 * (hp + x - prev);
        prev = x;
        s = hp * std::exp(-t * 70);
        break;
      }
    }
    mix[first + i] += n.velocity * s;
  }
}

// ---- composition ----

enum class Drums { None, March, Waltz, Battle, Timpani };

struct Song {
  std::string file;
  double bpm;
  int beatsPerBar;
  int key;  // MIDI note of the tonic
  bool minor;
  std::uint32_t seed;
  Drums drums;
  // Chord roots as scale degrees (0 the tonic), one per bar, for each phrase kind.
  std::vector<std::vector<int>> phraseChords;
  // The phrases in order (indices into phraseChords); each phrase is four bars.
  std::vector<int> form;
  double leadVolume, padVolume, bassVolume, drumVolume;
  int notesPerBeat;  // finest melody subdivision (1 quarters, 2 eighths)
};

constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};

// The MIDI note of scale step `step` (0 the tonic, 7 the octave above, negative below).
int scaleNote(const Song& s, int step) {
  const auto& scale = s.minor ? kMinor : kMajor;
  const int octave = step >= 0 ? step / 7 : -((-step + 6) / 7);
  const int within = step - octave * 7;
  return s.key + 12 * octave + scale[static_cast<std::size_t>(within)];
}

bool inChord(int step, int chordRoot) {
  const int d = ((step - chordRoot) % 7 + 7) % 7;
  return d == 0 || d == 2 || d == 4;
}

std::vector<Note> compose(const Song& s) {
  std::vector<Note> notes;
  const double beat = 60.0 / s.bpm;
  const double bar = beat * s.beatsPerBar;
  double at = 0;
  // The melody of each phrase kind is composed once, so a repeated phrase is the same tune.
  struct MelodyNote {
    double offset, length;
    int step;
  };
  std::vector<std::vector<MelodyNote>> melodies(s.phraseChords.size());
  for (std::size_t p = 0; p < s.phraseChords.size(); ++p) {
    Rng rng(s.seed * 31u + static_cast<std::uint32_t>(p));
    int step = 7 + s.phraseChords[p][0];
    for (int b = 0; b < 4; ++b) {
      const int chord = s.phraseChords[p][static_cast<std::size_t>(b)];
      const int slots = s.beatsPerBar * s.notesPerBeat;
      int k = 0;
      while (k < slots) {
        // Longer notes on the last bar of a phrase, so it breathes before the next.
        int len = 1 + rng.below(b == 3 ? 4 : 2);
        if (k == 0 && b == 3) len = slots;
        len = std::min(len, slots - k);
        const bool strong = k % s.notesPerBeat == 0;
        static constexpr std::array<int, 8> kMoves = {-2, -1, -1, 0, 1, 1, 2, 3};
        step += kMoves[static_cast<std::size_t>(rng.below(8))];
        step = std::clamp(step, 3, 14);
        if (strong && !inChord(step, chord)) step += step < 9 ? 1 : -1;
        if (strong && !inChord(step, chord)) step += step < 9 ? 1 : -1;
        // Now and then a rest instead of a note, never on the bar's first beat.
        if (k != 0 && rng.below(7) == 0) {
          k += len;
          continue;
        }
        const double unit = beat / s.notesPerBeat;
        melodies[p].push_back({b * bar + k * unit, len * unit * 0.92, step});
        k += len;
      }
    }
  }

  for (std::size_t f = 0; f < s.form.size(); ++f) {
    const auto phrase = static_cast<std::size_t>(s.form[f]);
    const std::vector<int>& chords = s.phraseChords[phrase];
    for (int b = 0; b < 4; ++b) {
      const double barStart = at + b * bar;
      const int chord = chords[static_cast<std::size_t>(b)];
      // Chords: the triad held for the bar, in the middle register.
      for (int d : {0, 2, 4})
        notes.push_back({Voice::Pad, barStart, bar * 0.97, static_cast<double>(scaleNote(s, chord + d)), 1.0});
      // Bass: the root, with the fifth or a pulse depending on the style.
      const double root = scaleNote(s, chord - 14);
      const double fifth = scaleNote(s, chord + 4 - 14);
      switch (s.drums) {
        case Drums::Battle:
          for (int e = 0; e < s.beatsPerBar * 2; ++e)
            notes.push_back({Voice::Bass, barStart + e * beat / 2, beat * 0.4, e == 6 ? fifth : root, 1.0});
          break;
        case Drums::Waltz: notes.push_back({Voice::Bass, barStart, beat * 0.9, root, 1.0}); break;
        default:
          notes.push_back({Voice::Bass, barStart, beat * 1.8, root, 1.0});
          if (s.beatsPerBar >= 4) notes.push_back({Voice::Bass, barStart + 2 * beat, beat * 1.8, fifth, 1.0});
          break;
      }
      // Drums.
      const bool lastBarOfPhrase = b == 3;
      for (int q = 0; q < s.beatsPerBar; ++q) {
        const double t = barStart + q * beat;
        switch (s.drums) {
          case Drums::None: break;
          case Drums::Timpani:
            if (q == 0) notes.push_back({Voice::Kick, t, 0, 0, 0.8});
            break;
          case Drums::March:
            if (q % 2 == 0) notes.push_back({Voice::Kick, t, 0, 0, 1.0});
            if (q % 2 == 1) notes.push_back({Voice::Snare, t, 0, 0, 0.55});
            notes.push_back({Voice::Hat, t, 0, 0, 0.5});
            notes.push_back({Voice::Hat, t + beat / 2, 0, 0, 0.3});
            break;
          case Drums::Waltz:
            if (q == 0) notes.push_back({Voice::Kick, t, 0, 0, 0.8});
            if (q != 0) notes.push_back({Voice::Hat, t, 0, 0, 0.45});
            break;
          case Drums::Battle:
            if (q == 0 || q == 2) notes.push_back({Voice::Kick, t, 0, 0, 1.0});
            if (q == 1) notes.push_back({Voice::Kick, t + beat / 2, 0, 0, 0.8});
            if (q % 2 == 1) notes.push_back({Voice::Snare, t, 0, 0, 0.8});
            for (int h = 0; h < 2; ++h) notes.push_back({Voice::Hat, t + h * beat / 2, 0, 0, h == 0 ? 0.55 : 0.35});
            // A snare roll leads into the next phrase.
            if (lastBarOfPhrase && q == s.beatsPerBar - 1)
              for (int r = 0; r < 4; ++r) notes.push_back({Voice::Snare, t + r * beat / 4, 0, 0, 0.4 + 0.12 * r});
            break;
        }
      }
    }
    for (const MelodyNote& m : melodies[phrase])
      notes.push_back({Voice::Lead, at + m.offset, m.length, static_cast<double>(scaleNote(s, m.step)), 1.0});
    at += 4 * bar;
  }
  // The close: the tonic chord held for a bar over a last bass note and kick.
  for (int d : {0, 2, 4}) notes.push_back({Voice::Pad, at, bar * 1.5, static_cast<double>(scaleNote(s, d)), 1.0});
  notes.push_back({Voice::Lead, at, bar * 1.2, static_cast<double>(scaleNote(s, 7)), 1.0});
  notes.push_back({Voice::Bass, at, bar * 1.2, static_cast<double>(scaleNote(s, -14)), 1.0});
  if (s.drums != Drums::None) notes.push_back({Voice::Kick, at, 0, 0, 1.0});
  return notes;
}

double volumeOf(const Song& s, Voice v) {
  switch (v) {
    case Voice::Lead: return s.leadVolume;
    case Voice::Pad: return s.padVolume;
    case Voice::Bass: return s.bassVolume;
    case Voice::Kick:
    case Voice::Snare:
    case Voice::Hat: return s.drumVolume;
  }
  return 1.0;
}

std::vector<std::int16_t> render(const Song& s) {
  const double beat = 60.0 / s.bpm;
  const double seconds = static_cast<double>(s.form.size()) * 4 * beat * s.beatsPerBar + beat * s.beatsPerBar * 2;
  std::vector<double> mix(static_cast<std::size_t>(seconds * kRate), 0.0);
  Rng noise(s.seed ^ 0x5bd1e995u);
  for (Note n : compose(s)) {
    n.velocity *= volumeOf(s, n.voice);
    renderNote(n, mix, noise);
  }
  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::fabs(v));
  const double gain = peak > 0 ? 0.85 / peak : 0.0;
  std::vector<std::int16_t> pcm(mix.size());
  const std::size_t fade = static_cast<std::size_t>(1.5 * kRate);
  for (std::size_t i = 0; i < mix.size(); ++i) {
    double v = mix[i] * gain;
    // The last second and a half fades out, so a song never ends on a cut.
    const std::size_t left = mix.size() - i;
    if (left < fade) v *= static_cast<double>(left) / static_cast<double>(fade);
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000.0));
  }
  return pcm;
}

std::vector<Song> songs() {
  std::vector<Song> out;
  // Menu: a bright march in D major.
  out.push_back({"Song_0",
                 104,
                 4,
                 62,
                 false,
                 11,
                 Drums::March,
                 {{0, 3, 4, 0}, {5, 3, 4, 4}, {3, 4, 0, 5}},
                 {0, 1, 0, 2},
                 0.55,
                 0.35,
                 0.5,
                 0.45,
                 2});
  // Base: an easy waltz in G major.
  out.push_back({"Song_1",
                 126,
                 3,
                 55,
                 false,
                 22,
                 Drums::Waltz,
                 {{0, 4, 0, 3}, {5, 1, 4, 0}, {3, 0, 1, 4}},
                 {0, 1, 0, 2, 0, 1},
                 0.5,
                 0.4,
                 0.5,
                 0.35,
                 2});
  // Introduction: slow and solemn in A minor, timpani on the bar.
  out.push_back(
      {"Song_2", 72, 4, 57, true, 33, Drums::Timpani, {{0, 5, 3, 4}, {0, 3, 6, 4}}, {0, 1}, 0.5, 0.5, 0.45, 0.5, 1});
  // Battle songs: fast, minor, driving.
  out.push_back({"Song_3",
                 140,
                 4,
                 52,
                 true,
                 44,
                 Drums::Battle,
                 {{0, 0, 5, 6}, {0, 3, 4, 4}, {5, 3, 6, 4}},
                 {0, 1, 0, 2, 0, 1},
                 0.5,
                 0.3,
                 0.55,
                 0.55,
                 2});
  out.push_back({"Song_4",
                 152,
                 4,
                 50,
                 true,
                 55,
                 Drums::Battle,
                 {{0, 6, 5, 4}, {3, 0, 6, 4}, {5, 6, 0, 0}},
                 {0, 0, 1, 2, 0, 1},
                 0.5,
                 0.3,
                 0.55,
                 0.55,
                 2});
  out.push_back({"Song_5",
                 132,
                 4,
                 53,
                 true,
                 66,
                 Drums::Battle,
                 {{0, 2, 3, 4}, {5, 6, 0, 4}, {3, 4, 5, 4}},
                 {0, 1, 2, 0, 1, 2},
                 0.5,
                 0.32,
                 0.55,
                 0.5,
                 2});
  return out;
}

// ---- WAV writing ----

std::string wavBytes(const std::vector<std::int16_t>& pcm) {
  return tools::wavBytes(pcm, kRate, "aerodrome-music (tools/music)");
}

bool writeFile(const std::filesystem::path& target, const std::string& bytes) {
  return tools::writeFileBytes(target, bytes, "aerodrome-music");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-music <folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "aerodrome-music: cannot create %s: %s\n", folder.string().c_str(), ec.message().c_str());
    return 1;
  }
  std::string listing;
  for (const Song& s : songs()) {
    const std::vector<std::int16_t> pcm = render(s);
    if (!writeFile(folder / (s.file + ".wav"), wavBytes(pcm))) return 1;
    listing += s.file + ".wav " + std::to_string(static_cast<double>(pcm.size()) / kRate) + " s\n";
  }
  if (!writeFile(folder / "GENERATED.txt", "Written by aerodrome-music (tools/music):\n" + listing)) return 1;
  return 0;
}
