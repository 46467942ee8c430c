// Costs of folding a frame's input events into the input state, and of decoding WAV clips.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/input/input_state.hpp"

using namespace eng;

namespace {

// A busy frame: ten fingers dragging, the mouse moving and a burst of typing.
std::vector<InputEvent> busyFrame(int fingers, int movesPerFinger) {
  std::vector<InputEvent> events;
  for (int f = 0; f < fingers; ++f) {
    for (int m = 0; m < movesPerFinger; ++m) {
      InputEvent e;
      e.kind = InputEventKind::TouchMove;
      e.finger = f;
      // Ten units between fingers keep their positions distinct as long as each makes at most ten
      // moves.
      e.position = {static_cast<float>(f * 10 + m), static_cast<float>(m)};
      events.push_back(e);
    }
  }
  for (int i = 0; i < 20; ++i) {
    InputEvent e;
    e.kind = InputEventKind::MouseMove;
    e.position = {static_cast<float>(i), 1};
    events.push_back(e);
    InputEvent t;
    t.kind = InputEventKind::Text;
    t.text = "a";
    events.push_back(t);
  }
  return events;
}

void BM_InputFrame(benchmark::State& state) {
  const int fingers = static_cast<int>(state.range(0));
  InputState s;
  // Every finger goes down in an untimed frame first, so the timed moves belong to touches that
  // have already begun.
  s.beginFrame();
  for (int f = 0; f < fingers; ++f) {
    InputEvent e;
    e.kind = InputEventKind::TouchBegin;
    e.finger = f;
    s.apply(e);
  }
  s.endFrame();
  // Built outside the timed loop: 4 moves per finger plus 20 mouse moves and 20 texts, so 44
  // events for one finger and 80 for ten.
  const auto events = busyFrame(fingers, 4);
  for (auto _ : state) {
    s.beginFrame();
    for (const InputEvent& e : events) s.apply(e);
    s.endFrame();
    benchmark::DoNotOptimize(s.touches().data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events.size()));
}
BENCHMARK(BM_InputFrame)->Arg(1)->Arg(10);

// Builds a 16-bit stereo PCM file in memory: a 44-byte header, then 4 bytes per frame, so 44100
// frames give one second and 176444 bytes.
std::string wavOf(int frames) {
  // Appends the low bytes of v, lowest first, as RIFF needs: 44100 (0xAC44) in 4 bytes becomes 44
  // AC 00 00.
  auto put = [](std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string data(static_cast<std::size_t>(frames) * 4, '\x11');
  std::string w = "RIFF";
  // The RIFF size leaves out its own 8-byte chunk header, hence 36 for the remaining header bytes
  // plus the samples.
  put(w, static_cast<std::uint32_t>(36 + data.size()), 4);
  w += "WAVEfmt ";
  put(w, 16, 4);
  put(w, 1, 2);
  put(w, 2, 2);
  put(w, 44100, 4);
  put(w, 44100 * 4, 4);
  put(w, 4, 2);
  put(w, 16, 2);
  w += "data";
  put(w, static_cast<std::uint32_t>(data.size()), 4);
  return w + data;
}

void BM_DecodeWavStereoSecond(benchmark::State& state) {
  const std::string file = wavOf(44100);
  for (auto _ : state) {
    auto clip = decodeWav(file, "bench");
    benchmark::DoNotOptimize(clip);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_DecodeWavStereoSecond);

}  // namespace
