// MusicManager2: the background music, one object with its AudioSource in each scene that has
// music.
//
// The music object of the first scene with music becomes `instance` and plays for the whole
// run; the music objects of later scenes only hand their kind over (when it differs) and
// remove themselves. The persistent player then fades the current song out over 2 s and fades
// the new kind's song in. Songs are indices into `songs`: 0 the menu, 1 the base (and the
// mission editor), 2 the introduction, 3 and later the battle songs, drawn at random. The menu
// and introduction songs play to their end; every other song plays for `playTime` seconds
// before it fades over to the next. The volume follows the interface settings (the music
// volume, or the editor music volume for the editor), is 0 while a full-screen ad covers the
// screen, and at or below a tenth the music holds or stops; it starts again with the next song
// once the volume is back above a tenth.
//
// The music kind is `musicType` (in code and in content) because a component's type() already
// names its class. The music runs on real time, so pausing the game does not freeze a fade.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/scene/reflect.hpp"

enum class eMusic : int {
  menu = 0,
  inbase = 1,
  battle = 2,
  intro = 3,
  editor = 4,
};

ENG_ENUM_NAMES(eMusic, {"menu", 0}, {"inbase", 1}, {"battle", 2}, {"intro", 3}, {"editor", 4});

class MusicManager2 : public eng::Component {
  ENG_COMPONENT(MusicManager2, eng::Component)
 public:
  // Seconds between two steps of the idle task.
  static constexpr double kStepSeconds = 0.05;
  // Fade factor change per step: a fade takes 40 steps, 2 seconds.
  static constexpr float kFadeStep = 0.025f;
  // At or below this volume the music does not advance; below it, it stops.
  static constexpr float kMinimumVolume = 0.1f;
  // The first song of battle music; the battle songs run from here to the end of the list.
  static constexpr int kFirstBattleSong = 3;

  // ---- set in the scene ----
  eMusic musicType = eMusic::menu;                     // the music kind of that scene
  std::vector<std::shared_ptr<eng::AudioClip>> songs;  // the song list (at least four)
  int playTime = 180;                                  // seconds a song plays before it fades over

  // ---- run-time state ----
  int songNum = 0;             // index of the song being played
  int nextTypeAfterLoad = -1;  // music kind handed over by a later scene, -1 none
  eng::Ref<eng::AudioSource> audios;
  float volMul = 0;  // fade factor 0..1
  bool fadeIn = true;
  bool fadeOut = false;
  double time = 0;  // real time at which the current song begins to fade out

  static inline eng::Ref<MusicManager2> instance;

  // The first song of a kind and the song that follows a song of that kind.
  [[nodiscard]] static int FirstSong(eMusic t);
  [[nodiscard]] int NextSong(eMusic t) const;

  // musicType = t, songNum = its first song, then Play().
  void Play(eMusic t);
  // Restarts the source with song `songNum` and sets when it fades over.
  void Play();
  // songNum = the kind's next song, then Play().
  void PlayNext();
  // The volume the music should have now (0 while a full-screen ad covers the screen).
  [[nodiscard]] float GetVolume() const;

  void awake() override;
  void start() override;
  void onDestroy() override;

  // Back to the program-start state (tests).
  static void resetStatics() { instance = nullptr; }

 private:
  eng::Task IdleTask();
  bool reportedBadSong_ = false;
};
