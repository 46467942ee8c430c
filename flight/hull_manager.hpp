// The target registries: every live Hull in a dense array of at most 256 entries, and up to 32
// planes, so computer pilots, guns, aim assist, projectiles and the objective checks find
// targets without searching the scene. Plain static data; nothing of it is saved.
//
// Entries are weak references: a removed object's entry reads as none and every query skips it.
#pragma once

#include <array>

#include "engine/math/vec.hpp"
#include "engine/scene/ref.hpp"
#include "flight/hull.hpp"

namespace eng {
class Transform;
}
class Missile;
class PlaneBody;

class HullManager {
 public:
  static constexpr int kMaxHulls = 256;
  static inline std::array<eng::Ref<Hull>, kMaxHulls> data{};
  static inline int num = 0;  // entries 0 .. num - 1 are registered, later ones empty

  // Registers h in the first empty entry; the 257th logs "Too many hulls?" and is not listed.
  static void Add(Hull* h);
  // Takes h out; the last entry moves into its place. Unknown hulls: nothing.
  static void Remove(const Hull* h);
  // Empties the registry (tests, and a fresh start).
  static void resetStatics();

  // An opposing hull, first of a cyclic scan from a random start, or none.
  [[nodiscard]] static Hull* GetEnemyHull(const Hull* my);
  // An opposing, non-neutral ground hull, first of a cyclic scan from a random start.
  [[nodiscard]] static Hull* GetEnemyGroundHull(const Hull* my);
  // The opposing non-neutral hull of the allowed kinds with the lowest attack score
  // (2 x attackers + whole 600 m steps), ties to a random one.
  [[nodiscard]] static Hull* GetEnemyHullForAI(const Hull* my, bool attackPlanes, bool attackVehicles,
                                               bool attackBuildings);
  // The opposing non-neutral air hull with that radar icon and the lowest attack score.
  [[nodiscard]] static Hull* GetEnemyPlane(const Hull* my, eRadarType rType);
  // Opposing balloons.
  [[nodiscard]] static int GetEnemyBaloonsCount(const Hull* my);
  // The nearest opposing hull within 10 km (air: planes and balloons; ground: the rest).
  [[nodiscard]] static Hull* GetNearestEnemyHull(const Hull* my);
  [[nodiscard]] static Hull* GetNearestEnemyAirHull(const Hull* my);
  [[nodiscard]] static Hull* GetNearestEnemyGroundHull(const Hull* my);
  // Squared distance in m^2 to the nearest opposing air hull, 400000000 when there is none.
  [[nodiscard]] static float GetNearestEnemyAirHullDistSqr(const Hull* my);
  // The hull of the other side ahead of my's nose within range (m), best aligned above cos 0.86.
  // The range queries find nothing for a range that is not a finite number (one warning).
  [[nodiscard]] static Hull* GetEnemyHullInFront(const Hull* my, float range);
  // Enemies with HP > 0; enemies that are not objectives.
  [[nodiscard]] static int CountEnemy();
  [[nodiscard]] static int CountNonObjectiveEnemy();
  // Aim assist: the enemy (not a building) nearest the centre of the view of `camera` within
  // range (m), with a line-of-sight test from the flown plane; twice the range and a wider cone
  // during the first five missions. None when nothing qualifies.
  [[nodiscard]] static Hull* GetEnemyNearScreenCenter(float range, const eng::Transform& camera);
  // Splash damage: every registered hull but `exclude` closer than range to pos takes
  // damage x (1 - (q^2/range^2)^3) through Hit2, each exactly once, friend and foe alike.
  // Nothing happens when the range, the damage or the position is not finite (one warning).
  static void HitAllInRange(const Missile* missile, eng::Vec3 pos, float damage, float range, const Hull* exclude);
};

class PlaneManager {
 public:
  static constexpr int kMaxPlanes = 32;
  static inline std::array<eng::Ref<PlaneBody>, kMaxPlanes> planes{};

  // Lists p in the first empty entry; silently not listed when all 32 are taken.
  static void Add(PlaneBody* p);
  static void resetStatics();
  // The first listed plane (entry order) ahead of my, within range (m), whose direction has a
  // cosine above 0.93 with my's nose; none otherwise.
  [[nodiscard]] static PlaneBody* GetPlaneInFront(const PlaneBody* my, float range);
};
