// aerodrome-radio: speaks the radio messages and writes them as radio-sounding WAV clips.
//
//   aerodrome-radio <clips.json> <generated content folder> [espeak-ng program]
//
// tools/radio/clips.json lists, per kind folder and message name, the texts of each version
// per voice folder. Every text is read by espeak-ng (the voice the list names for its folder,
// each version with its own voice variant, pitch and speed so the versions differ), then made
// to sound like a field radio: band-passed to 300 .. 3000 Hz over a little hiss, driven into
// soft clipping, with a key click and a moment of carrier at both ends. The clips go to
// "RADIO/<voice>/<kind folder><name>_<NN>.wav" (mono, 16-bit, 11025 Hz) and the EN and DE
// texts, the subtitles, to "Localization/locEN3.txt" and "locDE3.txt" (the third part of those
// tables). The speech engine's output is the same on every run and the hiss comes from a
// generator seeded by the clip's path, so every build writes the same bytes. "RADIO/
// GENERATED.txt" is written last, for the build to depend on. Without espeak-ng the tool fails
// and says how to install it.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/common/wav_file.hpp"

namespace fs = std::filesystem;

namespace {

using tools::Noise;

constexpr double kPi = 3.14159265358979323846;

struct Job {
  std::string voiceFolder;  // "EN"
  std::string voice;        // the speech voice, "en-us"
  std::string entry;        // "Misc/roger"
  int version = 1;          // 1-based
  std::string text;
  fs::path out;
};

std::uint32_t fnv1a(const std::string& s) {
  std::uint32_t h = 2166136261u;
  for (const unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// A second-order section of the audio cookbook (Butterworth Q), high- or low-pass.
class Biquad {
 public:
  Biquad(double cutoff, double rate, bool highPass) {
    const double w = 2 * kPi * cutoff / rate;
    const double alpha = std::sin(w) / (2 * 0.70710678);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    if (highPass) {
      b0_ = (1 + c) / 2 / a0;
      b1_ = -(1 + c) / a0;
    } else {
      b0_ = (1 - c) / 2 / a0;
      b1_ = (1 - c) / a0;
    }
    b2_ = b0_;
    a1_ = -2 * c / a0;
    a2_ = (1 - alpha) / a0;
  }
  double operator()(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

std::uint32_t readLe(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}

// The samples of a mono or stereo 16-bit PCM WAV as mono values in -1 .. 1; false for any
// other file. A data chunk that claims more than the file holds is read as far as it goes
// (the speech engine may leave the size unset).
bool readWav(const fs::path& file, std::vector<double>& samples, int& rate) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string b = ss.str();
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
  int channels = 0;
  int bits = 0;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string id = b.substr(at, 4);
    const std::size_t size = readLe(b, at + 4, 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && body + 16 <= b.size()) {
      if (readLe(b, body, 2) != 1) return false;
      channels = static_cast<int>(readLe(b, body + 2, 2));
      rate = static_cast<int>(readLe(b, body + 4, 4));
      bits = static_cast<int>(readLe(b, body + 14, 2));
    } else if (id == "data") {
      if (bits != 16 || channels < 1 || channels > 2 || rate <= 0) return false;
      const std::size_t end = std::min(b.size(), body + size);
      const std::size_t frame = 2u * static_cast<std::size_t>(channels);
      for (std::size_t p = body; p + frame <= end; p += frame) {
        double sum = 0;
        for (int c = 0; c < channels; ++c)
          sum += static_cast<std::int16_t>(readLe(b, p + 2u * static_cast<std::size_t>(c), 2)) / 32768.0;
        samples.push_back(sum / channels);
      }
      return true;
    }
    at = body + size + (size & 1u);
  }
  return false;
}

bool writeWav(const fs::path& file, const std::vector<std::int16_t>& pcm, int rate) {
  return tools::writeFileBytes(file, tools::wavBytes(pcm, rate, {}), "aerodrome-radio");
}

// Speech to radio: hiss under the voice, the band of a field telephone, soft clipping, a key
// click and a little carrier before and after, then every second sample (the band ends well
// below the new half rate).
std::vector<std::int16_t> radioFilter(const std::vector<double>& speech, int rate, std::uint32_t seed, int& outRate) {
  double peak = 0;
  for (const double s : speech) peak = std::max(peak, std::abs(s));
  const double gain = peak > 0 ? 1.0 / peak : 0.0;
  Noise noise(seed);
  const auto lead = static_cast<std::size_t>(rate * 0.08);
  const auto click = static_cast<std::size_t>(rate * 0.006);
  std::vector<double> raw(lead + speech.size() + lead, 0.0);
  for (std::size_t i = 0; i < speech.size(); ++i) raw[lead + i] = speech[i] * gain;
  for (double& s : raw) s += 0.04 * noise.next();
  // The key clicks: a short decaying burst at both ends.
  for (std::size_t i = 0; i < click; ++i) {
    const double env = 0.9 * std::exp(-6.0 * static_cast<double>(i) / static_cast<double>(click));
    raw[i] += env * (i % 2 == 0 ? 1.0 : -0.6);
    raw[raw.size() - click + i] += env * (i % 2 == 0 ? -1.0 : 0.6);
  }
  Biquad hp1(300, rate, true), hp2(300, rate, true), lp1(3000, rate, false), lp2(3000, rate, false);
  std::vector<std::int16_t> out;
  out.reserve(raw.size() / 2 + 1);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const double band = lp2(lp1(hp2(hp1(raw[i]))));
    const double clipped = std::tanh(2.5 * band) * 0.85;
    if (i % 2 == 0) out.push_back(static_cast<std::int16_t>(std::lround(std::clamp(clipped, -1.0, 1.0) * 32000.0)));
  }
  outRate = rate / 2;
  return out;
}

// Single quotes for the shell; the paths and voices are ours, the texts never pass the shell.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (const char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

// Version k is read by a different variant, pitch and speed, so the versions of a message
// sound like different pilots.
std::string voiceArgs(const std::string& voice, int version) {
  static const char* const kVariants[] = {"m3", "m1", "m7", "m2", "m5"};
  static const int kPitch[] = {40, 55, 30, 48, 36};
  static const int kSpeed[] = {165, 175, 155, 170, 160};
  const int k = (version - 1) % 5;
  return "-v " + quoted(voice + "+" + kVariants[k]) + " -p " + std::to_string(kPitch[k]) + " -s " +
         std::to_string(kSpeed[k]);
}

bool runJob(const Job& job, const std::string& espeak, const fs::path& work, int slot, std::string& error) {
  const fs::path textFile = work / ("text" + std::to_string(slot) + ".txt");
  const fs::path speechFile = work / ("speech" + std::to_string(slot) + ".wav");
  {
    std::ofstream t(textFile, std::ios::binary);
    t << job.text << "\n";
    if (!t) {
      error = "cannot write " + textFile.string();
      return false;
    }
  }
  const std::string cmd = quoted(espeak) + " " + voiceArgs(job.voice, job.version) + " -f " +
                          quoted(textFile.string()) + " -w " + quoted(speechFile.string()) + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    error = "espeak-ng failed on " + job.out.string() + " (" + cmd + ")";
    return false;
  }
  std::vector<double> speech;
  int rate = 0;
  if (!readWav(speechFile, speech, rate) || speech.empty()) {
    error = "espeak-ng wrote no usable speech for " + job.out.string();
    return false;
  }
  int outRate = 0;
  const auto pcm =
      radioFilter(speech, rate, fnv1a(job.voiceFolder + "/" + job.entry + std::to_string(job.version)), outRate);
  std::error_code ec;
  fs::create_directories(job.out.parent_path(), ec);
  if (!writeWav(job.out, pcm, outRate)) {
    error = "cannot write " + job.out.string();
    return false;
  }
  return true;
}

std::string versionText(int v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

// One subtitle per line; the tables break lines at "^" and treat "//" lines as comments.
std::string subtitleLine(const std::string& key, std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return key + "=" + text + "\n";
}

int run(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: aerodrome-radio <clips.json> <generated content folder> [espeak-ng]\n");
    return 2;
  }
  const fs::path listFile = argv[1];
  const fs::path root = argv[2];
  const std::string espeak = argc > 3 ? argv[3] : "espeak-ng";

  if (std::system((quoted(espeak) + " --version >/dev/null 2>&1").c_str()) != 0) {
    std::fprintf(stderr,
                 "aerodrome-radio: the speech synthesiser espeak-ng was not found (tried \"%s\"); the radio clips "
                 "cannot be made. Install it with tools/deps.sh (Debian package espeak-ng).\n",
                 espeak.c_str());
    return 1;
  }

  nlohmann::json list;
  {
    std::ifstream in(listFile);
    if (!in) {
      std::fprintf(stderr, "aerodrome-radio: cannot read %s\n", listFile.string().c_str());
      return 1;
    }
    list = nlohmann::json::parse(in, nullptr, false);
  }
  if (!list.is_object() || !list["clips"].is_object() || !list["voices"].is_object()) {
    std::fprintf(stderr, "aerodrome-radio: %s is not a clip list (needs \"voices\" and \"clips\")\n",
                 listFile.string().c_str());
    return 1;
  }

  std::vector<Job> jobs;
  std::map<std::string, std::string> subtitles;  // voice folder -> table text
  for (const auto& [kind, messages] : list["clips"].items()) {
    for (const auto& [name, byVoice] : messages.items()) {
      for (const auto& [folder, texts] : byVoice.items()) {
        const auto voice = list["voices"].find(folder);
        if (voice == list["voices"].end() || !voice->is_string() || !texts.is_array()) {
          std::fprintf(stderr, "aerodrome-radio: %s%s: voice folder %s has no speech voice or no texts\n", kind.c_str(),
                       name.c_str(), folder.c_str());
          return 1;
        }
        int v = 0;
        for (const auto& text : texts) {
          if (!text.is_string()) {
            std::fprintf(stderr, "aerodrome-radio: %s%s %s: a text is not a string\n", kind.c_str(), name.c_str(),
                         folder.c_str());
            return 1;
          }
          ++v;
          Job j;
          j.voiceFolder = folder;
          j.voice = voice->get<std::string>();
          j.entry = kind + name;
          j.version = v;
          j.text = text.get<std::string>();
          j.out = root / "RADIO" / folder / (kind + name + "_" + versionText(v) + ".wav");
          jobs.push_back(j);
          subtitles[folder] += subtitleLine("t_" + name + "_" + versionText(v), j.text);
        }
      }
    }
  }

  const fs::path work = root / "RADIO" / ".work";
  std::error_code ec;
  fs::remove_all(root / "RADIO", ec);
  fs::create_directories(work, ec);
  if (ec) {
    std::fprintf(stderr, "aerodrome-radio: cannot make %s\n", work.string().c_str());
    return 1;
  }

  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex errorMutex;
  std::string firstError;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (std::size_t i = next++; i < jobs.size() && !failed; i = next++) {
        std::string error;
        if (!runJob(jobs[i], espeak, work, static_cast<int>(t), error)) {
          const std::lock_guard lock(errorMutex);
          if (!failed.exchange(true)) firstError = error;
        }
      }
    });
  }
  for (auto& th : pool) th.join();
  fs::remove_all(work, ec);
  if (failed) {
    std::fprintf(stderr, "aerodrome-radio: %s\n", firstError.c_str());
    return 1;
  }

  // The subtitle tables: the third part of each language's table.
  if (list["subtitles"].is_object()) {
    fs::create_directories(root / "Localization", ec);
    for (const auto& [folder, table] : list["subtitles"].items()) {
      if (!table.is_string()) continue;
      std::ofstream out(root / "Localization" / (table.get<std::string>() + ".txt"), std::ios::binary);
      out << "// Radio subtitles, written by aerodrome-radio from tools/radio/clips.json: t_<message>_<version>.\n"
          << subtitles[folder];
      if (!out) {
        std::fprintf(stderr, "aerodrome-radio: cannot write the %s subtitles\n", folder.c_str());
        return 1;
      }
    }
  }

  std::ofstream stamp(root / "RADIO" / "GENERATED.txt");
  stamp << "Written by aerodrome-radio (tools/radio) from clips.json: " << jobs.size() << " clips.\n";
  if (!stamp) return 1;
  std::printf("aerodrome-radio: %zu clips written\n", jobs.size());
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "aerodrome-radio: %s\n", ex.what());
    return 1;
  }
}
