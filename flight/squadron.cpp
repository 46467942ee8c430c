/*
 * Places groups of units made from a template, in waves. StartSquadron() resets the working counts
 * and starts waveTask(), which awaits deployWave() for each wave, and that calls spawnUnit() for
 * each unit. The task and the counting methods share planes and waves: GetFlyingCount() reading 0
 * lets the next wave come, and waves reaching 0 ends the task. Refresh() has to run before the
 * task starts, because it copies the clamped start values the task works from.
 */
#include "flight/squadron.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/quat.hpp"
#include "engine/math/random.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/plane_body.hpp"

// Rows are picked by the enum's number, so their order must match eFormation. Each row starts with
// {0, 0}, which puts unit 0 at the spawner's own place before any scatter.
const std::array<std::vector<eng::Vec2>, 4> Squadron::aFormation = {{
    // lineRight
    {{0, 0}, {1, 0}, {-1, 0}, {2, 0}, {-2, 0}, {3, 0}, {-3, 0}, {4, 0}, {-4, 0}, {5, 0}, {-5, 0}, {6, 0}, {-6, 0}},
    // lineFollow
    {{0, 0}, {0, -1}, {0, -2}, {0, -3}, {0, -4}, {0, -5}, {0, -6}, {0, -7}, {0, -8}, {0, -9}, {0, -10}},
    // v
    {{0, 0}, {1, -1}, {-1, -1}, {2, -2}, {-2, -2}, {3, -3}, {-3, -3}, {4, -4}, {-4, -4}, {5, -5}, {-5, -5}},
    // square
    {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {-1, 0}, {-1, 1}, {0, 2}, {1, 2}, {-1, 2}, {0, 3}, {1, 3}, {-1, 3}},
}};

namespace {

// A spacing that is not a finite number would put every unit at NaN; it counts as 0 instead.
float finiteOr0(float v, const char* what) {
  if (std::isfinite(v)) return v;
  eng::log::warnOnce(std::string("Squadron.spread.") + what, "Squadron: spread.{} is not a number; 0 is used", what);
  return 0;
}

}  // namespace

eng::Vec2 Squadron::FormationOffset(eFormation f, int i) {
  const auto index = static_cast<std::size_t>(f);
  // A formation number outside the tables falls back to lineRight; negative ones do too, since the
  // cast makes them huge.
  const std::vector<eng::Vec2>& table = aFormation[index < aFormation.size() ? index : 0];
  const int n = static_cast<int>(table.size());
  if (i < 0) i = 0;
  if (i < n) return table[static_cast<std::size_t>(i)];
  // lineFollow has 11 pairs, so unit 11 gets extra = 2 x (11 + 1 - 11) = 2 and lands at (2, -8).
  const float extra = 2.0f * static_cast<float>(i + 1 - n);
  const eng::Vec2 last = table.back();
  return {last.x + extra, last.y + extra};
}

void Squadron::clampCounts() {
  const auto clampField = [this](int& v, int hi, const char* field) {
    const int c = std::clamp(v, 0, hi);
    if (c != v) eng::log::warn("Squadron {}: {} {} is out of range 0 .. {}; {} is used", name(), field, v, hi, c);
    v = c;
  };
  clampField(numInWaveStart, kMaxInWave, "numInWaveStart");
  clampField(wavesStart, kMaxWaves, "wavesStart");
  const int radio = static_cast<int>(radioMsg);
  if (radio < 0 || radio >= static_cast<int>(eRadio::num)) {
    eng::log::warn("Squadron {}: radioMsg {} is not a radio message; none is used", name(), radio);
    radioMsg = eRadio::none;
  }
}

void Squadron::Refresh() {
  clampCounts();
  numInWave = numInWaveStart;
  waves = wavesStart;
  // Emptying the list only forgets earlier units; nothing here removes them from the world, and
  // they no longer count.
  planes.clear();
  listCreated_ = false;
}

void Squadron::StartSquadron() {
  Refresh();
  if (eng::Renderer* marker = getComponent<eng::Renderer>()) marker->setEnabled(false);
  if (spawnInArea != eSpawnArea::num) {
    if (const SpawnArea* area = SpawnArea::Get(spawnInArea)) {
      const eng::Vec3 here = transform().position();
      // The spawner ends up 200 m behind the area along its own forward axis, at its old height.
      // An area that is not found leaves it where it is.
      eng::Vec3 at = area->transform().position() - transform().forward() * 200.0f;
      at.y = here.y;
      transform().setPosition(at);
    }
  }
  // A second running task would also deploy waves and lower the same counter, so the old one is
  // stopped first.
  if (startSquadron.running()) stopTask(startSquadron);
  startSquadron = startTask(waveTask(), "startSquadron");
}

int Squadron::GetFlyingCount() const {
  int n = 0;
  for (const eng::Ref<eng::SceneObject>& unit : planes) {
    const eng::SceneObject* o = unit.get();
    if (!o) continue;
    // A dead plane is skipped even while its object remains, so a wreck does not hold up the next
    // wave.
    if (const PlaneBody* p = o->getComponent<PlaneBody>(); p && !p->IsAlive()) continue;
    ++n;
  }
  return n;
}

int Squadron::GetCount() const {
  // Both factors are clamped on start, but the working copies are public: the sum must not wrap.
  return eng::saturatingAdd(GetFlyingCount(), eng::saturatingMul(std::max(0, numInWave), std::max(0, waves)));
}

eng::Task Squadron::waveTask() {
  eng::Random& rnd = eng::Random::global();
  co_await eng::Seconds{rnd.uniform(2, 4)};
  co_await deployWave();
  co_await eng::Seconds{3};
  for (;;) {
    if (waves <= 0) co_return;
    if (GetFlyingCount() > 0) {
      co_await eng::Seconds{3};
      continue;
    }
    co_await eng::Seconds{3};
    co_await deployWave();
    co_await eng::Seconds{10};
    co_await eng::Seconds{3};
  }
}

eng::Task Squadron::deployWave() {
  if (waves <= 0) co_return;
  if (listCreated_) {
    if (radioMsg != eRadio::none) Radio::Message(radioMsg);
  } else {
    // Empty slots for the whole wave let spawnUnit() write by index; slots not filled yet read as
    // none.
    planes.assign(static_cast<std::size_t>(std::max(0, numInWave)), {});
    listCreated_ = true;
  }
  // The slots are reused; a count raised since the list was made still gets a slot per unit.
  if (planes.size() < static_cast<std::size_t>(std::max(0, numInWave)))
    planes.resize(static_cast<std::size_t>(numInWave));
  eng::Random& rnd = eng::Random::global();
  for (int i = 0; i < numInWave; ++i) {
    spawnUnit(i);
    co_await eng::Seconds{rnd.uniform(0.02f, 0.1f)};
  }
  // Lowered only after the last unit is placed: until then GetCount() includes both the units
  // already out and the full wave, so it does not drop to 0 midway.
  --waves;
}

void Squadron::spawnUnit(int i) {
  eng::Random& rnd = eng::Random::global();
  const float r = rnd.uniform(-1, 1);
  if (!unitTemplate) {
    eng::log::warnOnce("Squadron.noTemplate." + name(), "Squadron {}: no unit template; the wave is empty", name());
    return;
  }
  const eng::Vec2 off = FormationOffset(formation, i);
  const float sx = finiteOr0(spread.x, "x"), sy = finiteOr0(spread.y, "y"), sz = finiteOr0(spread.z, "z");
  const eng::Transform& t = transform();
  // With the default spread, unit 3 of v has offset (2, -2): 80 m to the right and 120 m behind.
  const eng::Vec3 pos =
      t.position() + eng::Vec3::up() * (r * sy) + t.forward() * (sz * off.y) + t.right() * (sx * off.x);
  const eng::Quat rot = t.rotation();
  eng::World* world = object().world();
  if (!world) return;
  eng::SceneObject* unit = world->instantiate(*unitTemplate, &pos, &rot);
  if (!unit) return;
  planes[static_cast<std::size_t>(i)] = eng::Ref<eng::SceneObject>(unit);
  eng::sendMessage(*unit, "SetParty", static_cast<int>(party));
  eng::sendMessage(*unit, "SetObjective", isObjective);
  if (ace) eng::sendMessage(*unit, "SetAce");
  if (!onRoad) eng::sendMessage(*unit, "DestroyRoadVechicle");
  eng::Transform& ut = unit->transform();
  if (randomXY)
    ut.setPosition(ut.position() + eng::Vec3{rnd.uniform(-0.5f, 0.5f) * sx, 0, rnd.uniform(-0.5f, 0.5f) * sz});
  // The range stops at 35, as 36 would repeat heading 0. Multiplying from the left turns the unit
  // about the world's vertical axis, even when the spawner is pitched.
  if (randomR)
    ut.setRotation(eng::Quat::angleAxis(10.0f * static_cast<float>(rnd.rangeInclusive(0, 35)), eng::Vec3::up()) *
                   ut.rotation());
}

// numInWave and waves are exposed too, but Refresh() overwrites them with the start values.
ENG_REFLECT(Squadron) {
  t.field("ID", &Squadron::ID);
  t.field("party", &Squadron::party);
  t.field("unitTemplate", &Squadron::unitTemplate);
  t.field("numInWaveStart", &Squadron::numInWaveStart);
  t.field("wavesStart", &Squadron::wavesStart);
  t.field("numInWave", &Squadron::numInWave);
  t.field("waves", &Squadron::waves);
  t.field("formation", &Squadron::formation);
  t.field("spread", &Squadron::spread);
  t.field("randomXY", &Squadron::randomXY);
  t.field("randomR", &Squadron::randomR);
  t.field("spawnInArea", &Squadron::spawnInArea);
  t.field("onRoad", &Squadron::onRoad);
  t.field("isObjective", &Squadron::isObjective);
  t.field("radioMsg", &Squadron::radioMsg);
  t.field("ace", &Squadron::ace);
  t.message("StartSquadron", &Squadron::StartSquadron);
}
