/*
 * Poses scene objects from timed keys and fires a scenery gun at random intervals. Clips are
 * cleaned and sorted once in awake, and the pose lookup relies on that order. Play records the
 * clip index and start time, then update poses the clip from the elapsed game time until its last
 * key is reached. The gun keeps the time of its next shot and, once that has passed, starts its
 * clip, places the blast and draws a new time.
 */
#include "flight/artillery.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/random.hpp"
#include "engine/scene/transform.hpp"

namespace {

bool finite(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// ---------------------------------------------------------------- KeyedAnimation

void KeyedAnimation::awake() {
  // Keys that are not numbers would pose the object at NaN; they are left out, and the rest
  // are put in time order so a clip typed out of order still plays forward.
  for (Clip& c : clips) {
    const auto bad = [](const Key& k) { return !std::isfinite(k.time) || !finite(k.position) || !finite(k.angles); };
    const auto cut = std::remove_if(c.keys.begin(), c.keys.end(), bad);
    if (cut != c.keys.end()) {
      eng::log::warn("KeyedAnimation on \"{}\": clip \"{}\" has keys that are not numbers; they are left out",
                     object().name(), c.name);
      c.keys.erase(cut, c.keys.end());
    }
    // Runs after the bad keys are gone, because a NaN time would break the ordering. Keys with
    // equal times keep their typed order, which gives a jump from one pose to the next.
    std::stable_sort(c.keys.begin(), c.keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  }
}

bool KeyedAnimation::Play(const std::string& name) {
  for (std::size_t i = 0; i < clips.size(); ++i) {
    // A clip without keys is passed over, since pose needs at least one; a later clip of the same
    // name can still match.
    if (clips[i].name != name || clips[i].keys.empty()) continue;
    playing_ = static_cast<int>(i);
    started_ = eng::Time::time();
    pose(clips[i], 0);
    return true;
  }
  return false;
}

std::string KeyedAnimation::Playing() const {
  return playing_ >= 0 && static_cast<std::size_t>(playing_) < clips.size()
             ? clips[static_cast<std::size_t>(playing_)].name
             : std::string();
}

void KeyedAnimation::pose(const Clip& c, double t) const {
  eng::SceneObject* o = c.target.get();
  eng::Transform& tr = o ? o->transform() : transform();
  const std::vector<Key>& k = c.keys;
  // Before the first key the clip holds it; past the last key, the last one.
  std::size_t next = 0;
  while (next < k.size() && static_cast<double>(k[next].time) <= t) ++next;
  if (next == 0 || next == k.size()) {
    const Key& at = next == 0 ? k.front() : k.back();
    tr.setLocalPosition(at.position);
    tr.setLocalEulerAngles(at.angles);
    return;
  }
  const Key& a = k[next - 1];
  const Key& b = k[next];
  const double span = static_cast<double>(b.time) - static_cast<double>(a.time);
  // Here a.time <= t < b.time, so f stays below 1: with keys at 1 s and 3 s, t = 1.5 gives 0.25.
  const float f = span > 0 ? static_cast<float>((t - static_cast<double>(a.time)) / span) : 1.0f;
  tr.setLocalPosition(a.position + (b.position - a.position) * f);
  // Angles mix as plain numbers, not by the shortest turn: 350 to 10 swings back through 180.
  tr.setLocalEulerAngles(a.angles + (b.angles - a.angles) * f);
}

void KeyedAnimation::update() {
  if (playing_ < 0 || static_cast<std::size_t>(playing_) >= clips.size()) return;
  const Clip& c = clips[static_cast<std::size_t>(playing_)];
  if (c.keys.empty()) {
    playing_ = -1;
    return;
  }
  const double t = eng::Time::time() - started_;
  pose(c, t);
  // Checked after posing, so a frame that overshoots the end still leaves the object on the last
  // key.
  if (t >= static_cast<double>(c.keys.back().time)) playing_ = -1;
}

ENG_REFLECT(KeyedAnimation) { t.field("clips", &KeyedAnimation::clips); }

// ---------------------------------------------------------------- Artillery

void Artillery::start() {
  time = static_cast<float>(eng::Time::time()) + eng::Random::global().uniform(kFirstMin, kFirstMax);
}

void Artillery::update() {
  const auto now = static_cast<float>(eng::Time::time());
  if (now <= time) return;
  if (KeyedAnimation* a = anim.get()) a->Play(shootAnimName);
  eng::SceneObject* muzzle = shootPos.get();
  const eng::Transform& m = muzzle ? muzzle->transform() : transform();
  if (FX_Effect* fx = FX_Manager::Get(shootFX, m.position())) fx->transform().setRotation(m.rotation());
  // Counted from now, so a long frame gives one shot, not a burst to catch up.
  time = now + eng::Random::global().uniform(kNextMin, kNextMax);
}

ENG_REFLECT(Artillery) {
  t.field("shootFX", &Artillery::shootFX);
  t.field("shootPos", &Artillery::shootPos);
  t.field("anim", &Artillery::anim);
  t.field("shootAnimName", &Artillery::shootAnimName);
}
