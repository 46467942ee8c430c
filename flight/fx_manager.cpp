/*
 * Shows short-lived effects from a pool that grows only as far as it is used. A request runs from
 * Get to GetPrivate, which takes the kind's first empty or hidden slot, fills it from the template
 * if it is empty, and calls Show. Show activates the object and starts a lifetime timer whose Hide
 * deactivates it again, so the active flag alone tells a free slot from a busy one. The manager's
 * awake also installs the PlaneBody::playEffect hook, and its onDestroy takes it away.
 */
#include "flight/fx_manager.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/render/particles.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/plane_body.hpp"

namespace {

bool finite(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string templatePath(int kind) { return "FX/FX_" + std::to_string(kind); }

}  // namespace

// ---------------------------------------------------------------- FX_Effect

void FX_Effect::awake() {
  // A fresh copy waits hidden in the pool until it is shown.
  object().setActive(false);
}

bool FX_Effect::Hidden() const { return !object().ownActive(); }

void FX_Effect::Show(eng::Vec3 pos, eng::Vec3 sp) {
  showCount = eng::saturatingAdd(showCount, 1);
  // The squared length saves a root: (0.6, 0.6, 0) gives 0.72 and stays put, (1, 1, 0) gives 2 and
  // drifts.
  useSpeed = sp.sqrLength() > 1.0f;
  speed = sp;
  // Clears any earlier target, so a caller must call Follow after Show, not before.
  follow = nullptr;
  transform().setPosition(pos);
  object().setActive(true);
  if (sound != eSoundFX::none) {
    if (soundDelay > 0)
      startTask(soundTask(), "sound");
    else
      SoundManager::Play(sound, &object());
  }
  for (auto& p : particle)
    if (eng::ParticleSystem* ps = p.get()) ps->restart();
  startTask(lifeTask(), "life");
}

eng::Task FX_Effect::soundTask() {
  // Hiding ends this wait too: with a delay of 3 and a lifetime of 2 the sound is never played.
  co_await eng::Seconds{soundDelay};
  SoundManager::Play(sound, &object());
}

eng::Task FX_Effect::lifeTask() {
  co_await eng::Seconds{lifeTime};
  Hide();
}

void FX_Effect::Follow(eng::Transform* t) {
  if (!t) {
    follow = nullptr;
    return;
  }
  follow = &t->object();
  // The offset is kept in world axes, so it does not swing round when the target turns.
  offset = transform().position() - t->position();
}

void FX_Effect::Hide() {
  follow = nullptr;
  // Deactivating the object ends its timers and stops drawing its particles.
  object().setActive(false);
}

void FX_Effect::update() {
  const float dt = eng::Time::deltaTime();
  if (useSpeed) {
    transform().setPosition(transform().position() + speed * dt);
    // The step is clamped so a long frame stops the drift instead of reversing it: at dt 0.02 a
    // speed of 100 drops to 96, at dt 0.5 or more to 0.
    speed -= speed * eng::clamp01(2.0f * dt);
  }
  // Runs after the drift and overwrites its result, so a followed object wins over speed.
  if (eng::SceneObject* f = follow.get()) transform().setPosition(f->transform().position() + offset);
}

ENG_REFLECT(FX_Effect) {
  t.field("lifeTime", &FX_Effect::lifeTime);
  t.field("sound", &FX_Effect::sound);
  t.field("soundDelay", &FX_Effect::soundDelay);
  t.field("particle", &FX_Effect::particle);
}

// ---------------------------------------------------------------- FX_Manager

void FX_Manager::resetStatics() { instance = nullptr; }

void FX_Manager::Init() {
  if (instance || !eng::World::hasCurrent()) return;
  eng::SceneObject* o = eng::World::current().createObject(kObjectName);
  // The instance is set by the component's awake, not here; Get reads it afterwards and returns
  // nullptr if it is still unset.
  o->addComponent<FX_Manager>();
}

void FX_Manager::awake() {
  if (instance && instance.get() != this) {
    eng::log::warn("FX_Manager: a second effect pool on \"{}\" was removed", object().name());
    if (eng::World* w = object().world()) w->destroy(this);
    return;
  }
  instance = this;
  loadTemplates();
  // Hulls and planes show their explosions through this hook, so they need not know the pool.
  PlaneBody::playEffect = [](eFX kind, eng::Vec3 at, eng::Vec3 velocity) { FX_Manager::Get(kind, at, velocity); };
}

void FX_Manager::onDestroy() {
  // A removed duplicate also ends here and must not clear the instance or hook of the pool in use.
  if (instance.get() != this) return;
  instance = nullptr;
  PlaneBody::playEffect = nullptr;
}

void FX_Manager::loadTemplates() {
  if (loaded_) return;
  loaded_ = true;
  eng::Resources& res = eng::Resources::current();
  for (int k = 1; k < static_cast<int>(eFX::num); ++k) {
    const std::string path = templatePath(k);
    // The kinds are not contiguous: a kind without a template simply has none, reported only
    // when somebody asks for it.
    if (res.exists<eng::Template>(path)) templates[static_cast<std::size_t>(k)] = res.load<eng::Template>(path);
  }
}

FX_Effect* FX_Manager::Get(eFX type, eng::Vec3 pos) { return Get(type, pos, eng::Vec3{}); }

FX_Effect* FX_Manager::Get(eFX type, eng::Vec3 pos, eng::Vec3 speed) {
  // Tested before Init, so asking for no effect never creates a pool.
  if (static_cast<int>(type) <= 0) return nullptr;
  if (!instance) Init();
  FX_Manager* m = instance.get();
  return m ? m->GetPrivate(type, pos, speed) : nullptr;
}

FX_Effect* FX_Manager::GetPrivate(eFX type, eng::Vec3 pos, eng::Vec3 speed) {
  const int kind = static_cast<int>(type);
  if (kind >= static_cast<int>(eFX::num)) {
    eng::log::warnOnce("FX_Manager.kind", "FX_Manager: effect kind {} is out of range", kind);
    return nullptr;
  }
  if (!finite(pos)) {
    eng::log::warnOnce("FX_Manager.pos", "FX_Manager: an effect at a point that is not finite was skipped");
    return nullptr;
  }
  // A drift that is not finite would carry the effect off to NaN; it stands still instead.
  if (!finite(speed)) speed = eng::Vec3{};
  // Reserves all 42 x 128 = 5376 references at once, so slot indices stay fixed; the effects
  // themselves are made one by one below.
  if (data.empty()) data.resize(static_cast<std::size_t>(arraySize) * kKinds);
  loadTemplates();

  // Kind 3, for example, starts at 2 x 128 = 256 and ends at 383.
  const std::size_t first = static_cast<std::size_t>(kind - 1) * arraySize;
  for (std::size_t i = first; i < first + arraySize; ++i) {
    FX_Effect* fx = data[i].get();
    // Reaching an empty slot means every earlier one of this kind is showing, so a new copy is
    // made only when none can be reused.
    if (!fx) {
      const std::shared_ptr<eng::Template>& tpl = templates[static_cast<std::size_t>(kind)];
      if (!tpl) {
        if (!reported_[static_cast<std::size_t>(kind)]) {
          reported_[static_cast<std::size_t>(kind)] = true;
          eng::log::error("FX_Manager: no effect template \"{}\"", templatePath(kind));
        }
        return nullptr;
      }
      eng::World* world = object().world();
      if (!world) return nullptr;
      eng::SceneObject* o = world->instantiate(*tpl, &pos, nullptr, &transform());
      if (!o) return nullptr;
      fx = o->getComponent<FX_Effect>();
      if (!fx) {
        // A template without its effect component still shows, for the default lifetime.
        if (!reported_[static_cast<std::size_t>(kind)]) {
          reported_[static_cast<std::size_t>(kind)] = true;
          eng::log::error("FX_Manager: the effect template \"{}\" has no FX_Effect", templatePath(kind));
        }
        fx = o->addComponent<FX_Effect>();
        // The component added here has no particle list from the template, so the copy's systems
        // are collected for Show to restart.
        for (eng::ParticleSystem* ps : o->getComponentsInChildren<eng::ParticleSystem>(true))
          fx->particle.emplace_back(ps);
      }
      data[i] = fx;
    } else if (!fx->Hidden()) {
      continue;
    }
    fx->Show(pos, speed);
    return fx;
  }
  return nullptr;
}

ENG_REFLECT(FX_Manager) {}
