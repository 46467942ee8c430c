// AudioSource and AudioListener: the components that make and hear sound in a scene.
//
// A source plays one clip at a time. Its settings are pushed to the mixer once per frame in
// the frame's render step, after the late pass, so a 3D source is heard where its object ended
// up that frame. Disabling the source or hiding its object stops it. The listener is the
// first enabled AudioListener; without one the ears sit at the world origin facing +z.
#pragma once

#include <memory>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {

class AudioService;

class AudioSource : public Component {
  ENG_COMPONENT(AudioSource, Component)

  // ---- content fields ----
  std::shared_ptr<AudioClip> clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback speed factor, > 0
  bool loop = false;
  bool playOnAwake = true;  // plays whenever the source becomes enabled and active
  // 0 = heard straight (2D), 1 = placed at the object (3D). The mixer has no partial blend:
  // values from 0.5 up are 3D.
  float spatialBlend = 0;
  float minDistance = 1;    // metres: full volume up to here (3D)
  float maxDistance = 500;  // metres: silent from here on (3D)
  bool mute = false;        // keeps playing, silently

  // Starts the clip from the start time (see setTime), from 0 unless one was set; restarts a
  // playing clip. Does nothing (with a warning) without a clip or while inactive.
  void play();
  // Stops and rewinds to 0.
  void stop();
  // Holds the clip where it is; play resumes from the start again, unpause from here.
  void pause();
  void unpause();
  // True while the clip is sounding (false when paused, stopped or at its end).
  [[nodiscard]] bool isPlaying() const;
  [[nodiscard]] bool isPaused() const { return paused_; }
  // Seconds into the clip. Set before play() to start there; set while playing to jump.
  [[nodiscard]] float time() const;
  void setTime(float seconds);
  [[nodiscard]] bool spatial() const { return spatialBlend >= 0.5f; }
  // What the mixer is told for this source now.
  [[nodiscard]] VoiceSettings settings() const;

  void onEnable() override;
  void onDisable() override;

 private:
  friend class AudioService;
  VoiceId voice_ = 0;
  float startTime_ = 0;
  bool paused_ = false;
};

class AudioListener : public Component {
  ENG_COMPONENT(AudioListener, Component)

  void onEnable() override;
  void onDisable() override;
};

}  // namespace eng
