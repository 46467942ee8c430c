#include "core/music_manager.hpp"

#include <algorithm>

#include "ads/ads_manager.hpp"
#include "core/mui_data.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/random.hpp"
#include "engine/scene/world.hpp"
#include "screens/fade.hpp"

namespace {

double now() { return eng::Time::unscaledTime(); }

// The menu and introduction songs play to their end instead of for a fixed time.
bool playsToItsEnd(int song) { return song == 0 || song == 2; }

}  // namespace

ENG_REFLECT(MusicManager2) {
  t.field("musicType", &MusicManager2::musicType);
  t.field("songs", &MusicManager2::songs);
  t.field("playTime", &MusicManager2::playTime);
}

int MusicManager2::FirstSong(eMusic t) {
  switch (t) {
    case eMusic::menu: return 0;
    case eMusic::inbase: return 1;
    case eMusic::battle: return kFirstBattleSong;
    case eMusic::intro: return 2;
    case eMusic::editor: return 1;
  }
  return 0;
}

int MusicManager2::NextSong(eMusic t) const {
  if (t != eMusic::battle) return FirstSong(t);
  const int last = std::max(kFirstBattleSong, static_cast<int>(songs.size()) - 1);
  return eng::Random::audio().rangeInclusive(kFirstBattleSong, last);
}

float MusicManager2::GetVolume() const {
  if (AdsManager::IsFullScreenAdVisible()) return 0;
  return MUI_data::GetFloat(musicType == eMusic::editor ? eSlider::volumeEditorMusic : eSlider::volumeMusic);
}

void MusicManager2::Play(eMusic t) {
  musicType = t;
  songNum = FirstSong(t);
  Play();
}

void MusicManager2::Play() {
  eng::AudioSource* s = audios.get();
  if (!s) return;
  s->stop();
  const bool known = songNum >= 0 && songNum < static_cast<int>(songs.size());
  if (!known || !songs[static_cast<std::size_t>(songNum)]) {
    // The idle task asks again every step while nothing plays; one report is enough.
    if (!reportedBadSong_) {
      reportedBadSong_ = true;
      eng::log::error("MusicManager2 \"{}\": no song {} in its list of {}", name(), songNum, songs.size());
    }
    return;
  }
  s->clip = songs[static_cast<std::size_t>(songNum)];
  s->loop = false;
  // The song starts at the volume the fade has reached, not at the source's own setting.
  s->volume = std::clamp(volMul * GetVolume(), 0.0f, 1.0f);
  time = playsToItsEnd(songNum) ? now() + s->clip->length() - 2.0 : now() + playTime;
  s->play();
}

void MusicManager2::PlayNext() {
  songNum = NextSong(musicType);
  Play();
}

void MusicManager2::awake() {
  if (MusicManager2* kept = instance.get(); kept && kept != this) {
    if (musicType != kept->musicType) kept->nextTypeAfterLoad = static_cast<int>(musicType);
    if (eng::World* w = object().world()) w->destroy(&object());
    return;
  }
  auto* source = getComponent<eng::AudioSource>();
  if (!source) source = object().addComponent<eng::AudioSource>();
  // The songs are started here and by the idle task only; a source that started on its own
  // would restart the song when it is enabled.
  source->playOnAwake = false;
  audios = source;
  instance = this;
  Play(musicType);
  if (eng::World* w = object().world()) w->keepAcrossLoads(object());
  // The song just set keeps playing; only the index goes back to the start of the list.
  songNum = 0;
}

void MusicManager2::start() {
  if (instance.get() != this) return;
  startTask(IdleTask(), "idle");
}

void MusicManager2::onDestroy() {
  if (instance.get() == this) instance = nullptr;
}

eng::Task MusicManager2::IdleTask() {
  float v = GetVolume();
  time = now() + playTime;
  if (eng::AudioSource* s = audios.get()) s->volume = volMul * v;
  while (true) {
    eng::AudioSource* s = audios.get();
    if (!s) co_return;

    // A later scene's kind takes over once its fade-in no longer hides the screen.
    if (nextTypeAfterLoad >= 0 && (!Fade::IsFadingIn() || Fade::GetVal() < 0.5f)) {
      musicType = static_cast<eMusic>(nextTypeAfterLoad);
      nextTypeAfterLoad = -1;
      fadeOut = true;
    }

    const float volume = GetVolume();
    if (volume > kMinimumVolume) {
      if (!s->isPlaying()) {
        PlayNext();
        fadeIn = true;
        volMul = 0;
        time = now() + playTime;
      }
      if (fadeOut) {
        if (volMul > 0) {
          // Snapping the last step to 0 keeps the fade at 40 steps despite float rounding.
          volMul = volMul - kFadeStep < kFadeStep * 0.5f ? 0.0f : volMul - kFadeStep;
          s->volume = volMul * v;
        }
        if (volMul <= 0) {
          fadeIn = true;
          fadeOut = false;
          PlayNext();
        }
      } else if (fadeIn) {
        if (volMul < 1) {
          volMul = volMul + kFadeStep > 1.0f - kFadeStep * 0.5f ? 1.0f : volMul + kFadeStep;
          s->volume = volMul * v;
        }
        if (volMul >= 1) fadeIn = false;
      } else if (now() >= time) {
        fadeOut = true;
        time = now() + playTime;
      }
      if (volume != v) {
        v = volume;
        s->volume = v * volMul;
      }
    } else if (volume < kMinimumVolume && s->isPlaying()) {
      s->stop();
    }
    co_await eng::RealSeconds{kStepSeconds};
  }
}
