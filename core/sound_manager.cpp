/*
 * Plays positioned battle effects through a pool of audio sources owned by one manager object. A
 * play call checks the volume, makes the manager from its template if there is none, finds the
 * pack for the effect, checks the distance to the camera, then sets up a pooled source with a clip
 * drawn from the pack. Fades run as named tasks on the manager. Static flags remember that a
 * manager was made, so after its destruction no second one appears until the statics are reset,
 * which engine shutdown does.
 */
#include "core/sound_manager.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/mui_data.hpp"
#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/random.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/plane_camera.hpp"

namespace {

bool finite(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string kindName(eSoundFX type) {
  const std::string_view n = eng::enumName(type);
  return n.empty() ? std::to_string(static_cast<int>(type)) : std::string(n);
}

// Pooled sources carry at most one fade each; the task's name ties it to its source.
std::string fadeTaskName(const eng::AudioSource& s) { return "fade:" + std::to_string(s.instanceId()); }

}  // namespace

// ---------------------------------------------------------------- SoundPack

ENG_REFLECT(SoundPack) {
  t.field("soundType", &SoundPack::soundType);
  t.field("volumeMul", &SoundPack::volumeMul);
  t.field("maxDist", &SoundPack::maxDist);
  t.field("pitchVariationInPercent", &SoundPack::pitchVariationInPercent);
  t.field("clip", &SoundPack::clip);
  t.message("UpdateName", &SoundPack::UpdateName);
}

// Brings out-of-range template values into range once, with a warning, so that playing can use
// them as they are.
void SoundPack::awake() {
  if (volumeMul < 0) {
    eng::log::warn("SoundPack \"{}\": volumeMul {} is below 0, taken as 0", name(), volumeMul);
    volumeMul = 0;
  }
  // The range check squares this value, so without the correction -50 would reach as far as 50.
  if (maxDist < 0) {
    eng::log::warn("SoundPack \"{}\": maxDist {} is below 0, taken as 0", name(), maxDist);
    maxDist = 0;
  }
  // Only the upper end is corrected here; DrawPitch takes zero and below as no variation.
  if (pitchVariationInPercent > kMaxPitchVariation) {
    eng::log::warn("SoundPack \"{}\": pitchVariationInPercent {} is above {}, taken as {}", name(),
                   pitchVariationInPercent, kMaxPitchVariation, kMaxPitchVariation);
    pitchVariationInPercent = kMaxPitchVariation;
  }
}

// Each loaded clip is equally likely, and empty slots do not count: with three slots and the
// middle one empty, the draw is 0 or 1 over the two that remain. Returns null when no clip is
// loaded, which the caller must handle.
std::shared_ptr<eng::AudioClip> SoundPack::GetClip() const {
  std::vector<const std::shared_ptr<eng::AudioClip>*> loaded;
  loaded.reserve(clip.size());
  for (const auto& c : clip)
    if (c) loaded.push_back(&c);
  if (loaded.empty()) return nullptr;
  const int last = static_cast<int>(loaded.size()) - 1;
  return *loaded[static_cast<std::size_t>(eng::Random::audio().rangeInclusive(0, last))];
}

float SoundPack::DrawPitch() const {
  if (pitchVariationInPercent <= 0) return 1.0f;
  // The percentage is the full width of the range, split around 1.0: 20 gives half 10 and a pitch
  // from 0.9 to 1.1. The halving is in whole numbers, so 1 gives no variation at all.
  const int half = std::min(pitchVariationInPercent, kMaxPitchVariation) / 2;
  return eng::Random::audio().uniform(static_cast<float>(100 - half) / 100.0f, static_cast<float>(100 + half) / 100.0f);
}

void SoundPack::UpdateName() { object().setName("SP_" + kindName(soundType)); }

// ---------------------------------------------------------------- SoundManager

ENG_REFLECT(SoundManager) {
  t.field("soundPack", &SoundManager::soundPack);
  t.field("source", &SoundManager::source);
  t.field("sources", &SoundManager::sources);
}

// Only forgets the manager; the object itself is not destroyed here.
void SoundManager::resetStatics() {
  instance = nullptr;
  created_ = false;
  reportedGone_ = false;
}

// Can be called repeatedly: it does nothing while a manager lives. A missing world or template
// leaves `created_` false, so a later call tries again, whereas a manager that was made and then
// destroyed is refused.
void SoundManager::Init() {
  if (instance) return;
  if (created_) {
    eng::log::error("SoundManager.Init called after destroyed");
    reportedGone_ = true;
    return;
  }
  if (!eng::World::hasCurrent()) return;
  eng::World& world = eng::World::current();
  eng::Resources& res = eng::Resources::current();
  if (!res.exists<eng::Template>(kTemplate)) {
    eng::log::warnOnce("SoundManager.template", "SoundManager: no template \"{}\"", kTemplate);
    return;
  }
  auto tpl = res.load<eng::Template>(kTemplate);
  if (!tpl) return;
  eng::SceneObject* made = world.instantiate(*tpl);
  if (!made) return;
  auto* manager = made->getComponent<SoundManager>();
  if (!manager) {
    eng::log::warnOnce("SoundManager.root", "SoundManager: the template \"{}\" has no SoundManager on its root",
                       kTemplate);
    // The copy is already in the world, so it is removed here; otherwise each later attempt would
    // leave another one behind.
    world.destroy(made);
    return;
  }
  // Without this a scene load would take the manager away, and `created_` would then block a
  // replacement.
  world.keepAcrossLoads(*made);
  instance = manager;
  created_ = true;
  // The manager belongs to one run: when its engine shuts down the next engine may make its own.
  if (eng::Engine* engine = eng::Engine::current()) engine->onShutdown([] { resetStatics(); });
  manager->Setup();
}

// Rebuilds both lists from the object's children and the source template. Only direct children
// count as packs, and they are gathered before the pooled copies are added under the same
// transform.
void SoundManager::Setup() {
  soundPack.clear();
  for (eng::Transform* child : transform().children())
    if (auto* pack = child->object().getComponent<SoundPack>()) soundPack.emplace_back(pack);
  if (soundPack.empty()) eng::log::error("Missing SoundPack  children in SoundManager object");

  sources.clear();
  eng::SceneObject* original = source.get();
  eng::World* world = object().world();
  if (!original || !world) return;
  if (!original->getComponent<eng::AudioSource>()) {
    eng::log::error("SoundManager: the source template \"{}\" has no AudioSource", original->name());
    return;
  }
  for (int i = 0; i < kPoolSize; ++i) {
    // As children of the manager the copies live and go with it, across scene loads too. One that
    // fails to appear just leaves the pool smaller.
    eng::SceneObject* copy = world->instantiate(*original, &transform(), true);
    if (!copy) continue;
    copy->setActive(true);
    if (auto* s = copy->getComponent<eng::AudioSource>()) {
      s->playOnAwake = false;
      sources.emplace_back(s);
    }
  }
}

void SoundManager::onDestroy() {
  // The comparison keeps a different SoundManager from clearing the live one. `created_` stays
  // true, which is how Init knows that the manager is gone.
  if (instance.get() == this) instance = nullptr;
}

SoundPack* SoundManager::FindPack(eSoundFX type) const {
  // When two packs share a type, the first in the list is used.
  for (const auto& p : soundPack)
    if (SoundPack* pack = p.get(); pack && pack->soundType == type) return pack;
  return nullptr;
}

// Never waits: an idle source is preferred, and a busy one is given only when none is idle. The
// source is not stopped here; that is left to the caller.
eng::AudioSource* SoundManager::TakeSource() const {
  for (const auto& s : sources)
    if (eng::AudioSource* src = s.get(); src && !src->isPlaying()) return src;
  // All busy: the quietest is cut off, the first of equals.
  eng::AudioSource* quietest = nullptr;
  // Starts above full volume so that a source playing at 1.0 can still be picked. With volumes
  // 0.7, 0.3 and 0.3 the second source is returned.
  float lowest = 1.1f;
  for (const auto& s : sources) {
    eng::AudioSource* src = s.get();
    if (src && src->volume < lowest) {
      lowest = src->volume;
      quietest = src;
    }
  }
  return quietest;
}

eng::AudioSource* SoundManager::Play(eSoundFX type, eng::SceneObject* go) { return PlayPrivate(type, go, false); }

eng::AudioSource* SoundManager::PlayLooped(eSoundFX type, eng::SceneObject* go) { return PlayPrivate(type, go, true); }

eng::AudioSource* SoundManager::PlayPrivate(eSoundFX type, eng::SceneObject* go, bool looped) {
  const float battleVolume = MUI_data::GetFloat(eSlider::volumeBattle);
  // An effect below the minimum volume is dropped before it can occupy a source or create the
  // manager.
  if (battleVolume < kMinimumVolume || type == eSoundFX::none || !go) return nullptr;
  if (!instance) {
    // After the run's manager is gone every effect would report it again; once is enough.
    if (created_ && reportedGone_) return nullptr;
    Init();
  }
  SoundManager* m = instance.get();
  if (!m) return nullptr;

  SoundPack* pack = m->FindPack(type);
  if (!pack) {
    eng::log::error("soundpack  not found: {}", kindName(type));
    return nullptr;
  }
  const eng::Vec3 at = go->transform().position();
  // A comparison with NaN is false, so such a position would pass the range check below and reach
  // the source.
  if (!finite(at)) return nullptr;
  // Without a camera the ears are at the world origin, as the mixer places them.
  const eng::Transform* camera = PlaneCamera::t();
  const eng::Vec3 ears = camera ? camera->position() : eng::Vec3{};
  const eng::Vec3 d = at - ears;
  // Squares are compared to spare a root: at distance 120 with maxDist 100, 14400 exceeds 10000
  // and nothing plays.
  if (d.sqrLength() > pack->maxDist * pack->maxDist) return nullptr;

  eng::AudioSource* src = m->TakeSource();
  if (!src) {
    eng::log::error("Free Audio Source not found!");
    return nullptr;
  }
  // Drawn before the source is touched, so when the pack has no clip, a busy source picked above
  // keeps playing.
  std::shared_ptr<eng::AudioClip> clip = pack->GetClip();
  if (!clip) {
    eng::log::error("sound clip  not found: {}", kindName(type));
    return nullptr;
  }
  // A fade still running on this source would otherwise turn the new effect down.
  m->stopTask(fadeTaskName(*src));
  // Stopping first also drops the old voice, so the start time below applies to the new one.
  src->stop();
  src->clip = std::move(clip);
  src->transform().setPosition(at);
  // The setting is read once per effect: 0.5 with a multiplier of 0.8 plays at 0.4.
  src->volume = battleVolume * pack->volumeMul;
  src->maxDistance = pack->maxDist;
  src->pitch = pack->DrawPitch();
  src->loop = looped;
  // Loops begin at a random point within the first second, so several of the same clip started
  // together do not run in step.
  src->setTime(looped ? eng::Random::audio().uniform(0.0f, 1.0f) : 0.0f);
  src->play();
  // The source stays in the pool, so once it falls idle or is cut off a later call may return the
  // same one for another effect.
  return src;
}

void SoundManager::FadeOut(eng::AudioSource* sound, float time) { FadeOutDelayed(sound, time, 0); }

void SoundManager::FadeOutDelayed(eng::AudioSource* sound, float time, float delay) {
  if (!sound) return;
  if (SoundManager* m = instance.get()) {
    m->FadeOutStart(sound, time, delay);
    return;
  }
  // Nothing to host the fade: a looping sound must not go on for ever, so it stops now.
  sound->stop();
}

void SoundManager::FadeOutStart(eng::AudioSource* sound, float time, float delay) {
  if (!sound) return;
  const std::string taskName = fadeTaskName(*sound);
  // A second fade replaces the first and begins from the volume reached so far; two at once would
  // both write the volume.
  stopTask(taskName);
  startTask(FadeOutCO(sound, time, delay), taskName);
}

// Holds a Ref and looks the source up again after each wait, since it may be destroyed in between;
// the fade then ends quietly.
eng::Task SoundManager::FadeOutCO(eng::Ref<eng::AudioSource> sound, float time, float delay) {
  if (std::isfinite(delay) && delay > 0) co_await eng::Seconds{delay};
  eng::AudioSource* s = sound.get();
  if (!s) co_return;
  // Too short or not a finite time to fade over, so the sound stops at once; this also keeps the
  // division below from a zero time.
  if (!std::isfinite(time) || time < 0.05f) {
    s->stop();
    co_return;
  }
  // Read after the delay, so the fade starts from the volume of that moment. From 0.8 over 2
  // seconds the step is 0.4 a second, which leaves 0.4 after one second.
  float v = s->volume;
  const float step = v / time;
  while (true) {
    s = sound.get();
    if (!s) co_return;
    if (v <= 0) {
      s->stop();
      co_return;
    }
    v -= eng::Time::deltaTime() * step;
    // The last stretch below 0.05 is already silent, but `v` keeps counting down, so the source
    // stops only when the full time has passed.
    s->volume = v > 0.05f ? v : 0.0f;
    co_await eng::NextFrame{};
  }
}
