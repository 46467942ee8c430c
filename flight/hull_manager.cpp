/*
 * Keeps the lists of hulls and planes and answers target queries over them with linear scans. Add
 * and Remove pack the hull entries into 0 .. num - 1, the span the hull queries walk, so data and
 * num have to change together. Most choosers share three helpers: first match from a random start,
 * lowest attack score, or nearest. The view-cone queries run their own loops. HitAllInRange is the
 * one function here that damages hulls; it works through Hull::Hit2, which can alter the list
 * meanwhile.
 */
#include "flight/hull_manager.hpp"

#include <cmath>
#include <string>

#include "core/player.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/transform.hpp"
#include "flight/missile.hpp"
#include "flight/plane_body.hpp"

namespace {

// A neutral hull (eParty::none) counts as opposing for a friend or an enemy. `my` itself drops out
// of every query built on this, since its party equals its own.
bool opposing(const Hull& my, const Hull& h) { return h.party != my.party; }
bool opposingNonNeutral(const Hull& my, const Hull& h) { return h.party != my.party && h.party != eParty::none; }

float distSqr(eng::Vec3 from, const Hull& h) { return (h.transform().position() - from).sqrLength(); }

// Visits entries s, s+1, ... wrapping at num, from a random start s.
template <class Fn>
void cyclicScan(Fn&& fn) {
  // With num = 5 and s = 3 the visit order is 3, 4, 0, 1, 2. fn cannot stop the scan, so a caller
  // that wants one match has to ignore the later ones itself.
  const int n = HullManager::num;
  if (n <= 0) return;
  const int s = eng::Random::global().rangeExclusive(0, n);
  for (int k = 0; k < n; ++k) {
    Hull* h = HullManager::data[static_cast<std::size_t>((s + k) % n)].get();
    if (h) fn(*h);
  }
}

// Lower is better, and one attacker weighs as much as 1200 m. A hull 1500 m away with one attacker
// scores 2 + 2 = 4, the same as a free one at 2500 m (0 + 4). This spreads the pilots over several
// targets. The saturating arithmetic keeps an extreme count from wrapping round to an attractive
// score.
int attackScore(eng::Vec3 from, const Hull& h) {
  return eng::saturatingAdd(eng::saturatingMul(2, h.attackersCnt),
                            eng::truncToInt(std::sqrt(distSqr(from, h)) / 600.0f));
}

// A search or splash range that is not a finite number would compare false against every
// distance and so take in every hull; such a query finds nothing (one warning per run).
bool finiteRange(float range, const char* query) {
  if (std::isfinite(range)) return true;
  // The key contains the query's name, so each query gets its own single warning.
  eng::log::warnOnce(std::string("range.") + query, "{}: the range {} is not a finite number; the query was ignored",
                     query, range);
  return false;
}

template <class Pred>
Hull* lowestScore(const Hull* my, Pred&& pred) {
  if (!my) return nullptr;
  Hull* best = nullptr;
  int bestScore = 0;
  const eng::Vec3 from = my->transform().position();
  cyclicScan([&](Hull& h) {
    if (!pred(h)) return;
    const int s = attackScore(from, h);
    // The strict comparison keeps the first hull scanned on a tie, and the random start makes that
    // a varying one. Testing best first keeps the initial score of 0 from acting as a limit.
    if (!best || s < bestScore) {
      best = &h;
      bestScore = s;
    }
  });
  return best;
}

// The choice is random but not even: a match that follows a run of non-matching entries is picked
// more often. If only entries 0 and 1 of 5 match, entry 1 wins for start 1 alone and entry 0 for
// the other four. The null test must precede the scan, because the callers' predicates dereference
// `my`.
template <class Pred>
Hull* firstScan(const Hull* my, Pred&& pred) {
  if (!my) return nullptr;
  Hull* found = nullptr;
  cyclicScan([&](Hull& h) {
    if (!found && pred(h)) found = &h;
  });
  return found;
}

// Nearest by squared distance; the bound is truncated to a whole number each time it shrinks.
template <class Pred>
Hull* nearest(const Hull* my, float bound, Pred&& pred, float* outBound = nullptr) {
  if (outBound) *outBound = bound;
  if (!my) return nullptr;
  Hull* best = nullptr;
  const eng::Vec3 from = my->transform().position();
  for (int i = 0; i < HullManager::num; ++i) {
    Hull* h = HullManager::data[static_cast<std::size_t>(i)].get();
    if (!h || !pred(*h)) continue;
    const float q = distSqr(from, *h);
    // bound is both the search limit and the best distance so far, so a hull exactly at the limit
    // is not taken.
    if (q < bound) {
      best = h;
      bound = std::trunc(q);
    }
  }
  if (outBound) *outBound = bound;
  return best;
}

eng::LayerMask groundMask() { return eng::LayerMask::of(eng::nameToLayer("Ground")); }
eng::LayerMask hullGroundMask() { return groundMask() | eng::LayerMask::of(eng::nameToLayer("Hull")); }

}  // namespace

// Does not check whether h is already listed: a hull added twice would be counted twice and take
// splash damage twice, and Remove would clear just one entry.
void HullManager::Add(Hull* h) {
  if (!h) return;
  if (num >= kMaxHulls) {
    eng::log::error("Too many hulls?");
    return;
  }
  for (auto& slot : data) {
    if (!slot) {
      slot = eng::Ref<Hull>(h);
      ++num;
      return;
    }
  }
}

void HullManager::Remove(const Hull* h) {
  if (!h) return;
  for (int i = 0; i < num; ++i) {
    if (data[static_cast<std::size_t>(i)].get() == h) {
      // Lowering num first makes it the index of the last entry. With num = 5 and h in slot 1,
      // entry 4 moves to slot 1 and slot 4 is emptied; when h is itself last, it is copied onto
      // itself and then cleared. The order of entries changes, so a loop by index must not remove
      // hulls as it goes.
      --num;
      data[static_cast<std::size_t>(i)] = data[static_cast<std::size_t>(num)];
      data[static_cast<std::size_t>(num)] = eng::Ref<Hull>();
      return;
    }
  }
}

void HullManager::resetStatics() {
  data.fill(eng::Ref<Hull>());
  num = 0;
}

Hull* HullManager::GetEnemyHull(const Hull* my) {
  return firstScan(my, [&](const Hull& h) { return opposing(*my, h); });
}

Hull* HullManager::GetEnemyGroundHull(const Hull* my) {
  return firstScan(my, [&](const Hull& h) { return opposingNonNeutral(*my, h) && h.IsOnGround(); });
}

Hull* HullManager::GetEnemyHullForAI(const Hull* my, bool attackPlanes, bool attackVehicles, bool attackBuildings) {
  return lowestScore(my, [&](const Hull& h) {
    // A ship passes with either attackVehicles or attackBuildings, and a balloon with
    // attackPlanes. With all three flags off the result is none.
    return opposingNonNeutral(*my, h) && ((attackPlanes && h.IsPlane()) || (attackVehicles && h.IsVehicle()) ||
                                          (attackBuildings && h.IsBuildingOrShip()));
  });
}

Hull* HullManager::GetEnemyPlane(const Hull* my, eRadarType rType) {
  return lowestScore(my,
                     [&](const Hull& h) { return opposingNonNeutral(*my, h) && h.IsPlane() && h.radarType == rType; });
}

int HullManager::GetEnemyBaloonsCount(const Hull* my) {
  if (!my) return 0;
  int n = 0;
  for (int i = 0; i < num; ++i) {
    const Hull* h = data[static_cast<std::size_t>(i)].get();
    if (h && opposing(*my, *h) && h->hullType == eHull::baloon) ++n;
  }
  return n;
}

Hull* HullManager::GetNearestEnemyHull(const Hull* my) {
  // The limit is a squared distance: 10000 m x 10000 m.
  return nearest(my, 100000000.0f, [&](const Hull& h) { return opposing(*my, h); });
}

Hull* HullManager::GetNearestEnemyAirHull(const Hull* my) {
  return nearest(my, 100000000.0f, [&](const Hull& h) { return opposing(*my, h) && h.IsPlane(); });
}

Hull* HullManager::GetNearestEnemyGroundHull(const Hull* my) {
  return nearest(my, 100000000.0f, [&](const Hull& h) { return opposing(*my, h) && h.IsOnGround(); });
}

float HullManager::GetNearestEnemyAirHullDistSqr(const Hull* my) {
  // Starts at 20 km squared, twice the reach of the nearest-hull searches. The result is cut to
  // whole square metres: a hull 1000.5 m away gives 1001000, not 1001000.25.
  float bound = 400000000.0f;
  (void)nearest(
      my, bound, [&](const Hull& h) { return opposing(*my, h) && h.IsPlane(); }, &bound);
  return bound;
}

Hull* HullManager::GetEnemyHullInFront(const Hull* my, float range) {
  if (!my || !finiteRange(range, "HullManager.GetEnemyHullInFront")) return nullptr;
  // For a neutral `my` the other side is friend_, as it is for an enemy.
  const eParty other = my->party == eParty::friend_ ? eParty::enemy : eParty::friend_;
  const eng::Vec3 p = my->transform().position();
  const eng::Vec3 f = my->transform().forward();
  Hull* best = nullptr;
  float bestCos = 0.86f;
  for (int i = 0; i < num; ++i) {
    Hull* h = data[static_cast<std::size_t>(i)].get();
    if (!h || h == my || h->party != other) continue;
    const eng::Vec3 d = h->transform().position() - p;
    const float along = eng::Vec3::dot(f, d);
    const float len2 = d.sqrLength();
    if (along < 0 || len2 > range * range || len2 <= 0) continue;
    // cos > bestCos without a square root while both sides are positive.
    if (along * along > bestCos * bestCos * len2) {
      // Each accepted hull narrows the cone for the rest. One with along = 900 and a distance of
      // 1000 passes the first test (810000 > 739600) and raises the bar from 0.86 to 0.9.
      bestCos = along / std::sqrt(len2);
      best = h;
    }
  }
  return best;
}

int HullManager::CountEnemy() {
  int n = 0;
  for (int i = 0; i < num; ++i) {
    const Hull* h = data[static_cast<std::size_t>(i)].get();
    // The only query here that looks at hit points; the others also return or count a hull at zero
    // for as long as it is listed.
    if (h && h->party == eParty::enemy && h->HP > 0) ++n;
  }
  return n;
}

int HullManager::CountNonObjectiveEnemy() {
  int n = 0;
  for (int i = 0; i < num; ++i) {
    const Hull* h = data[static_cast<std::size_t>(i)].get();
    if (h && h->party == eParty::enemy && !h->isObjective) ++n;
  }
  return n;
}

Hull* HullManager::GetEnemyNearScreenCenter(float range, const eng::Transform& camera) {
  if (!finiteRange(range, "HullManager.GetEnemyNearScreenCenter")) return nullptr;
  const eng::Vec3 cp = camera.position();
  const eng::Vec3 cf = camera.forward();
  const bool firstMissions = Player::finishedMissions < 5;
  const float searchRange = firstMissions ? 2.0f * range : range;
  const float threshold = firstMissions ? 0.7f : 0.86f;

  Hull* best = nullptr;
  Hull* second = nullptr;
  float bestCos = threshold;
  float secondCos = threshold;
  float bestDist = 0;
  for (int i = 0; i < num; ++i) {
    Hull* h = data[static_cast<std::size_t>(i)].get();
    // Only eHull::building is left out; bridges remain candidates.
    if (!h || h->party != eParty::enemy || h->hullType == eHull::building) continue;
    const eng::Vec3 d = h->transform().position() - cp;
    const float len = d.length();
    if (len <= 0 || eng::Vec3::dot(cf, d) < 0 || len > searchRange) continue;
    const float c = eng::Vec3::dot(cf, d) / len;
    if (c > bestCos) {
      // second receives the hull that best displaces. Until that happens secondCos stays at the
      // threshold, so the lead of a lone candidate is measured against the edge of the cone.
      second = best;
      secondCos = bestCos;
      best = h;
      bestCos = c;
      bestDist = len;
    }
  }
  if (!best) return nullptr;
  const PlaneBody* flown = PlaneBody::flownPlane.get();
  // A clear lead skips the line-of-sight test. It can occur only with the wide cone: from 0.7 a
  // lone hull at 0.95 leads by 0.25, while from 0.86 the lead cannot exceed 0.14.
  if (bestCos - secondCos >= 0.2f || !flown) return best;

  const eng::Vec3 from = flown->transform().position();
  const eng::SceneObject* flownObject = &flown->object();
  // Other hulls do not block the view of a plane, only the ground layer does; for any other target
  // both layers count.
  const auto maskFor = [](const Hull& h) { return h.IsPlane() ? groundMask() : hullGroundMask(); };
  eng::RaycastHit hit;
  bool blocked = false;
  const eng::Vec3 toBest = best->transform().position() - from;
  if (toBest.sqrLength() > 0 &&
      eng::Physics::raycast(from, toBest.normalized(), bestDist + 100.0f, maskFor(*best), &hit)) {
    // With bestDist = 800 the ray runs 900 m, and a foreign object blocks if struck before 810 m.
    // A ray that meets nothing leaves best visible.
    const eng::SceneObject* o = hit.object();
    blocked = o && o != flownObject && Hull::Get(&o->transform()) != best && hit.distance < bestDist + 10.0f;
  }
  if (!blocked) return best;
  if (!second) return nullptr;
  const eng::Vec3 toSecond = second->transform().position() - from;
  if (toSecond.sqrLength() > 0 &&
      eng::Physics::raycast(from, toSecond.normalized(), bestDist + 200.0f, maskFor(*second), &hit)) {
    const eng::SceneObject* o = hit.object();
    // Stricter than the test for best: the ray has to strike second itself, so meeting nothing is
    // not enough.
    if (o && o != flownObject && Hull::Get(&o->transform()) == second) return second;
  }
  return nullptr;
}

void HullManager::HitAllInRange(const Missile* missile, eng::Vec3 pos, float damage, float range, const Hull* exclude) {
  if (!finiteRange(range, "HullManager.HitAllInRange")) return;
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z) || !std::isfinite(damage)) {
    eng::log::warnOnce("HullManager.splash", "HullManager.HitAllInRange: splash damage {} at ({}, {}, {}) was ignored",
                       damage, pos.x, pos.y, pos.z);
    return;
  }
  // Take the hulls in range first, then hit them: a hull destroyed on the way moves another
  // entry into its slot, and a plain index walk would skip that one.
  std::array<eng::Ref<Hull>, kMaxHulls> targets;
  std::array<float, kMaxHulls> amounts{};
  int n = 0;
  const float r2 = range * range;
  for (int i = 0; i < num; ++i) {
    Hull* h = data[static_cast<std::size_t>(i)].get();
    if (!h || h == exclude) continue;
    const float q2 = (h->transform().position() - pos).sqrLength();
    // With a range of 0 every hull is skipped here, so the division below never sees r2 = 0.
    if (q2 >= r2) continue;
    const float k = q2 / r2;
    targets[static_cast<std::size_t>(n)] = eng::Ref<Hull>(h);
    // Damage stays nearly full until close to the edge: of 100 points, 98.4 arrive at half the
    // range and about 47 at nine tenths.
    amounts[static_cast<std::size_t>(n)] = damage * (1.0f - k * k * k);
    ++n;
  }
  for (int i = 0; i < n; ++i)
    if (Hull* h = targets[static_cast<std::size_t>(i)].get()) h->Hit2(missile, amounts[static_cast<std::size_t>(i)]);
}

// Planes have no count and no removal. The entry of a removed plane reads as none and is reused
// here, which leaves gaps, so GetPlaneInFront has to walk all the slots.
void PlaneManager::Add(PlaneBody* p) {
  if (!p) return;
  for (auto& slot : planes) {
    if (!slot) {
      slot = eng::Ref<PlaneBody>(p);
      return;
    }
  }
}

void PlaneManager::resetStatics() { planes.fill(eng::Ref<PlaneBody>()); }

PlaneBody* PlaneManager::GetPlaneInFront(const PlaneBody* my, float range) {
  if (!my || !finiteRange(range, "PlaneManager.GetPlaneInFront")) return nullptr;
  const eng::Vec3 p = my->transform().position();
  const eng::Vec3 f = my->transform().forward();
  for (auto& slot : planes) {
    PlaneBody* other = slot.get();
    if (!other || other == my) continue;
    const eng::Vec3 d = other->transform().position() - p;
    const float len = d.length();
    if (len <= 0 || eng::Vec3::dot(f, d) < 0 || len > range) continue;
    // The cone is about 21 degrees to each side of the nose. The side of the plane is not tested,
    // so friend and foe both qualify.
    if (eng::Vec3::dot(f, d) / len > 0.93f) return other;
  }
  return nullptr;
}
