// The promise both sound readers make about what they return.
#pragma once

#include <cstddef>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace fuzz {

// A null clip counts as a refusal and needs a non-empty error; with a clip, the error text is
// ignored.
inline void checkClip(const eng::AudioClip* clip, const std::string& error) {
  if (!clip) {
    check(!error.empty(), "a refused sound was refused without a reason");
    return;
  }
  check(clip->channels() == 1 || clip->channels() == 2, "a clip has neither one nor two channels");
  check(clip->frequency() > 0, "a clip has no positive rate");
  const std::size_t samples = clip->pcm().size();
  // Stereo values come in pairs, so 7 values would leave half a frame.
  check(samples % static_cast<std::size_t>(clip->channels()) == 0, "a clip ends inside a frame");
  // Frames are counted per channel: 8 stereo values make 4.
  check(clip->samples() == static_cast<std::int64_t>(samples) / clip->channels(), "a clip miscounts its frames");
}

}  // namespace fuzz
