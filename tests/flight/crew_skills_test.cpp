// Crews of the player's planes and the wingman orders: the levels copied from the seated
// pilots, the top level of special spawns, the gunner's and the pilot's own work, the
// bombardier's bomb, the reload flight, the fly-home after a heavy hit, which wingmen the player
// may take over, and the attack flags the orders switch.
//
// No mission runs: the flight step leaves every plane where it is, so a pilot sees the same
// picture every frame and only the clock moves.
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pilot.hpp"
#include "core/player.hpp"
#include "core/player_plane.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/message.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/cannon.hpp"
#include "flight/flight_fixture.hpp"
#include "flight/fx_manager.hpp"
#include "flight/missile.hpp"
#include "flight/plane_steering.hpp"
#include "missions/mission_generator.hpp"
#include "missions/radio.hpp"

namespace {

// The step length the timing checks reckon with. An event shows up only at the end of a step, so
// expected times are compared with a slack of 2 * kDt, about 0.067 s.
constexpr float kDt = 1.0f / 30.0f;
constexpr float kTol = 1e-4f;

// The game clock narrowed to float for comparison with the pilots' own float times. Loops that
// step for a span keep the double from eng::Time::time() instead, so their end time isn't rounded.
float now() { return static_cast<float>(eng::Time::time()); }

// Writes down every "AvoidThisPlane" its object receives: who sent it and when.
class AvoidProbe : public eng::Component {
  ENG_COMPONENT(AvoidProbe, eng::Component)
 public:
  // The sender is kept as a bare pointer and compared only by address, so an entry says nothing
  // about whether that object still exists.
  struct Got {
    eng::SceneObject* from;
    float at;
  };
  std::vector<Got> got;
  void AvoidThisPlane(eng::SceneObject* go) { got.push_back({go, now()}); }
};

}  // namespace

// Ties the handler to the message name, so a message sent by that string reaches the probe. The
// string has to match the sender's exactly; otherwise the probe would stay empty and the checks
// that expect no message would pass for the wrong reason.
ENG_REFLECT(AvoidProbe) { t.message("AvoidThisPlane", &AvoidProbe::AvoidThisPlane); }

namespace {

// What a test plane carries besides its main gun.
struct Stores {
  // Zero differs from a negative count: it still adds a bay, only an empty one.
  int bombs = -1;       // a bomb bay with that many bombs; none when negative
  bool cannon = false;  // a 20 mm gun with 200 rounds
};

class CrewSkills : public FlightTest {
 protected:
  // The state cleared here is static and outlives a test, so it is cleared on both sides: before,
  // against whatever ran earlier, and after, so nothing leaks into the next test.
  CrewSkills() { reset(); }
  ~CrewSkills() override { reset(); }
  static void reset() {
    AIPilot::resetStatics();
    PlaneSteering::resetStatics();
    MissileManager::resetStatics();
    FX_Manager::resetStatics();
    Radio::resetStatics();
    // Tests install a listener that captures a local vector by reference. Left in place, it would
    // write to a dead vector at the next radio message.
    Radio::messageListener = nullptr;
    MissionGenerator::ourBaseMission = false;
    eng::log::forgetOnce();
  }

  // Handles to three components of one scene object. They don't own anything: once that object is
  // destroyed through the world, all three pointers are stale and must not be used.
  struct Plane {
    PlaneBody* body;
    AIPilot* pilot;
    Hull* hull;
  };

  // A plane with hull, flight model and computer pilot, built inactive and then shown as a
  // template is, through its first frames (the bay takes its full count). Its ground check
  // is put off.
  Plane plane(eAI role, eng::Vec3 pos = {0, 300, 0}, eParty party = eParty::friend_, Stores stores = {},
              int maxHP = 100) {
    eng::SceneObject* o = e.world().createObject("plane");
    // Inactive until every field below is written, so the components first come to life with the
    // final party, hit points, role and stores rather than with their defaults.
    o->setActive(false);
    o->transform().setPosition(pos);
    auto* h = o->addComponent<Hull>();
    h->party = party;
    // The hull kind follows from the role: a zeppelin counts as a balloon, and every other role,
    // bombers included, as a plane. Tests that depend on what the enemy may target or avoid rely
    // on this.
    h->hullType = role == eAI::zeppelin ? eHull::baloon : eHull::plane;
    h->radarType = role == eAI::fighter ? eRadarType::triangle : eRadarType::diamond;
    h->maxHP = maxHP;
    auto* p = o->addComponent<PlaneBody>();
    if (stores.bombs >= 0) o->addComponent<BombBay>()->bombs = stores.bombs;
    if (stores.cannon) {
      // The gun's barrel refers to a separate object. It is parented to the plane, so it moves
      // with it and belongs to the same hierarchy.
      eng::SceneObject* flash = e.world().createObject("flash");
      flash->transform().setParent(&o->transform());
      auto* gun = o->addComponent<Cannon20mm>();
      gun->ammo = 200;
      gun->barrel = eng::Ref<eng::SceneObject>(flash);
    }
    auto* a = o->addComponent<AIPilot>();
    a->aiType = role;
    o->setActive(true);
    e.stepFrames(3);
    // A clock value far beyond the length of any test here, the longest of which run for a few
    // minutes at most.
    a->lastCheckGroundTime = 1e6f;
    return {p, a, h};
  }

  // A career pilot with the levels (fighter, bomber, gunner, bombardier); returns its index.
  static int pilot(std::array<int, 4> levels) {
    // The order of the array matters, since skills are read by position. Callers keep the returned
    // index and put it in a seat, so a record stays right whatever the career list already holds;
    // the loops over cases empty the list first to start from a known state.
    auto p = std::make_shared<Pilot>();
    p->skills.assign(levels.begin(), levels.end());
    return Player::AddPilot(p);
  }
  static PlayerPlane record(std::vector<int> seats) {
    // Seats hold indices into the career list, not pilots, and -1 stands for an empty seat. The
    // list therefore has to be filled before the record is applied.
    PlayerPlane pp("TestPlane");
    pp.pilotsI = std::move(seats);
    return pp;
  }
  // The spawn message, as the mission sends it.
  static void applyPilots(const Plane& p, PlayerPlane* pp) {
    // The any carries a pointer of type PlayerPlane*, also when it is null, so a missing record
    // still arrives with the same type. The record itself stays with the caller and has to live
    // through the call.
    eng::sendMessage(p.hull->object(), "ApplyPilots", std::any(pp));
  }

  // Steps for `seconds` and returns the times at which h lost hit points.
  std::vector<float> hitTimes(const Hull& h, double seconds) {
    // Compares the hit points after each step with those before it, so several hits within one
    // step count as one time. The hull is held by reference, so callers give it more hit points
    // than it can lose while this runs.
    std::vector<float> times;
    int hp = h.GetHP();
    const double end = eng::Time::time() + seconds;
    while (eng::Time::time() < end) {
      e.step();
      if (h.GetHP() != hp) times.push_back(now());
      hp = h.GetHP();
    }
    return times;
  }

  // Steps for `seconds` and returns the times at which a bombardier's bomb appeared.
  std::vector<float> bombardierBombs(double seconds) {
    std::vector<float> times;
    // Bombs already shown at the call are the starting count and aren't reported. Later only a
    // rise is recorded; a fall, when a bomb bursts, just lowers the count so that the next bomb is
    // again seen as a rise.
    int shown = shownProjectiles(eMissile::invisibleBomb);
    const double end = eng::Time::time() + seconds;
    while (eng::Time::time() < end) {
      e.step();
      const int n = shownProjectiles(eMissile::invisibleBomb);
      if (n > shown) times.push_back(now());
      shown = n;
    }
    return times;
  }

  static int shownProjectiles(eMissile kind) {
    // The manager may not exist yet, for instance before anything was dropped, and that counts as
    // zero. Empty entries and hidden missiles in its list are passed over, so only projectiles in
    // flight are counted.
    const MissileManager* m = MissileManager::instance.get();
    if (!m) return 0;
    int n = 0;
    for (const auto& r : m->data)
      if (const Missile* x = r.get(); x && x->missileType == kind && !x->Hidden()) ++n;
    return n;
  }
};

// ---------------------------------------------------------------- levels from the crew

TEST_F(CrewSkills, LevelsAreTheBestOfTheSeatedCrewInEachSkill) {
  // Worked through for the crew of three: the bomber levels are 2, 1 and 4, the gunner levels 0, 3
  // and 1, the bombardier levels 4, 0 and 2. The plane gets 4, 3 and 4, each from a different
  // seat, and the fighter level 5 in the second seat plays no part because the plane is a bomber.
  struct Case {
    const char* name;
    eAI role;
    std::vector<std::optional<std::array<int, 4>>> seats;  // none: an empty seat
    int pilot, gunner, bombardier;
  };
  const Case cases[] = {
      {"a fighter flies by its fighter level, not its better bomber level", eAI::fighter, {{{3, 5, 0, 0}}}, 3, 0, 0},
      {"a bomber flies by its bomber level", eAI::bomber, {{{3, 5, 0, 0}}}, 5, 0, 0},
      {"each skill from whichever seat is best at it",
       eAI::bomber,
       {{{0, 2, 0, 4}}, {{5, 1, 3, 0}}, {{0, 4, 1, 2}}},
       4,
       3,
       4},
      {"empty seats count for nothing", eAI::torpedoBomber, {std::nullopt, {{0, 2, 1, 1}}, std::nullopt}, 2, 1, 1},
      {"a crew of empty seats", eAI::bomber, {std::nullopt, std::nullopt}, 0, 0, 0},
      {"no seats at all", eAI::fighter, {}, 0, 0, 0},
      {"levels beyond the range are held to it", eAI::rocketBomber, {{{0, 9, -3, 12}}}, 5, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player::SetPilotsArray({});
    std::vector<int> seats;
    // An empty seat becomes -1 and adds no pilot to the list, so the indices of the others aren't
    // shifted by it.
    for (const auto& s : c.seats) seats.push_back(s ? pilot(*s) : -1);
    PlayerPlane pp = record(seats);
    Plane p = plane(c.role);
    applyPilots(p, &pp);
    EXPECT_EQ(p.pilot->pilotLevel, c.pilot);
    EXPECT_EQ(p.pilot->gunnerLevel, c.gunner);
    EXPECT_EQ(p.pilot->bombardierLevel, c.bombardier);
  }
}

TEST_F(CrewSkills, ASeatWhosePilotIsGoneCountsForNothing) {
  // The second career slot is empty (a pilot was let go); the seat still names it.
  const int kept = pilot({0, 1, 0, 0});
  // The kept pilot is fetched before the list is replaced and lands in slot 0, with null in slot
  // 1. The record then names the null slot first, so the search has to get past it to find level 1
  // in the second seat.
  Player::SetPilotsArray({Player::GetPilot(kept), nullptr});
  PlayerPlane pp = record({1, 0});
  Plane p = plane(eAI::bomber);
  applyPilots(p, &pp);
  EXPECT_EQ(p.pilot->pilotLevel, 1);
}

TEST_F(CrewSkills, WithoutARecordTheLevelsAreZeroEvenForAnAce) {
  Plane p = plane(eAI::fighter);
  // The ace order comes first so that there is a level to lose. Without the check for 5, a pilot
  // that had simply stayed at zero would pass as well; the bombardier level is set by hand for the
  // same reason.
  eng::sendMessage(p.hull->object(), "SetAce");
  ASSERT_EQ(p.pilot->pilotLevel, 5);
  p.pilot->bombardierLevel = 2;
  applyPilots(p, nullptr);
  EXPECT_EQ(p.pilot->pilotLevel, 0);
  EXPECT_EQ(p.pilot->bombardierLevel, 0);
}

TEST_F(CrewSkills, TokenPlanesAndAcesGetTheTopLevelAndAimWithoutSpread) {
  Plane ace = plane(eAI::fighter, {0, 300, 0}, eParty::enemy);
  eng::sendMessage(ace.hull->object(), "SetAce");
  EXPECT_EQ(ace.pilot->pilotLevel, 5);
  // Its lead point has no sideways spread: every draw is the same point.
  Plane tg = plane(eAI::fighter, {0, 300, 500}, eParty::friend_);
  // The target's own pilot is switched off so it doesn't steer, while the speed of 60 gives the
  // aim a real lead to work out.
  tg.pilot->setEnabled(false);
  tg.body->speed = 60;
  ace.pilot->SetTarget(tg.hull);
  // No step is taken between the draws, so positions and clock are the same for all of them. A
  // random part is the only thing that could make two points differ, which is why exact equality
  // is asked for.
  const eng::Vec3 first = ace.pilot->GetAimPos();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ace.pilot->GetAimPos(), first);
}

TEST_F(CrewSkills, AWellFlownBomberTakesLessFlak) {
  struct Case {
    eAI role;
    int bomberLevel;
    int flakAdd;
  };
  // Every non-fighter starts with +1; the pilot takes off half his level, whole division.
  const Case cases[] = {
      {eAI::bomber, 0, 1},    {eAI::bomber, 1, 1},  {eAI::bomber, 3, 0},        {eAI::bomber, 4, -1},
      {eAI::zeppelin, 5, -1}, {eAI::fighter, 5, 0}, {eAI::torpedoBomber, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << eng::enumName(c.role) << " level " << c.bomberLevel);
    Player::SetPilotsArray({});
    // Both flying levels are the same, so the fighter row has a real level 5 and its 0 comes from
    // the role. For the others, level 3 gives 1 - 1 = 0, since 3 / 2 is 1, and level 5 gives 1 - 2
    // = -1.
    PlayerPlane pp = record({pilot({c.bomberLevel, c.bomberLevel, 0, 0})});
    Plane p = plane(c.role);
    applyPilots(p, &pp);
    EXPECT_EQ(p.hull->flakAdd, c.flakAdd);
  }
}

TEST_F(CrewSkills, ASecondCrewIsIgnored) {
  PlayerPlane strong = record({pilot({0, 4, 3, 0})});
  PlayerPlane weak = record({pilot({0, 1, 0, 0})});
  Plane p = plane(eAI::bomber);
  // The target for the count at the end. At gunner level 3 the wait is 10 - 3 = 7 s, so one gunner
  // strikes at about 7, 14 and 21 s, and 1000 hit points easily outlast that.
  Hull& enemy = addHull(eParty::enemy, eHull::plane, {0, 300, 2000}, 1000);
  e.step();
  applyPilots(p, &strong);
  applyPilots(p, &strong);
  applyPilots(p, &weak);
  EXPECT_EQ(p.pilot->pilotLevel, 4);
  EXPECT_EQ(p.pilot->gunnerLevel, 3);
  EXPECT_EQ(p.hull->flakAdd, -1) << "the flak bonus is taken once";
  // One gunner task, not three: in 22 s a level-3 gunner strikes three times.
  EXPECT_EQ(hitTimes(enemy, 22).size(), 3u);
}

// ---------------------------------------------------------------- gunner

TEST_F(CrewSkills, AGunnerStrikesInTheRhythmOfHisLevel) {
  for (const int level : {1, 3, 5}) {
    SCOPED_TRACE(::testing::Message() << "gunner level " << level);
    Player::SetPilotsArray({});
    // The flying level and the gunner level sit in different seats, so the rhythm has to come from
    // the plane's combined levels and not from the first pilot alone.
    PlayerPlane pp = record({pilot({0, 1, 0, 0}), pilot({0, 0, level, 0})});
    Plane b = plane(eAI::bomber);
    Hull& enemy = addHull(eParty::enemy, eHull::plane, {0, 300, 3000}, 10000, 2);
    e.step();
    // Taken before the crew is applied, because the first wait begins with that message.
    const float start = now();
    applyPilots(b, &pp);
    const std::vector<float> times = hitTimes(enemy, 41);
    const float period = static_cast<float>(10 - level);
    // The division is cut to whole strikes: a period of 9 s gives 4, 7 s gives 5 and 5 s gives 8.
    // The last of them fall at 36, 35 and 40 s, so 41 s leaves each at least a second of room for
    // step rounding.
    ASSERT_EQ(times.size(), static_cast<std::size_t>(41 / period));
    EXPECT_NEAR(times[0] - start, period, 2 * kDt) << "the first strike after one full wait";
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], period, 2 * kDt);
    EXPECT_EQ(enemy.GetHP(), 10000 - static_cast<int>(times.size()) * 3) << "5 less the armour of 2";
    // Both go before the next level starts, so its gunner has a single enemy to choose and no
    // earlier gunner strikes it too.
    e.world().destroy(&b.hull->object());
    e.world().destroy(&enemy.object());
    e.step();
  }
}

TEST_F(CrewSkills, GunnersLeaveTheAimAssistTargetAndFightersHaveNone) {
  PlayerPlane pp = record({pilot({0, 2, 5, 0})});
  Plane b = plane(eAI::bomber);
  Hull& enemy = addHull(eParty::enemy, eHull::plane, {0, 300, 3000}, 1000);
  e.step();
  // Set before the crew arrives, so the gunner finds his only enemy taken from his very first
  // turn. The 21 s below span four turns of a level-5 gunner.
  PlaneSteering::aimTarget = eng::Ref<Hull>(&enemy);
  applyPilots(b, &pp);
  EXPECT_TRUE(hitTimes(enemy, 21).empty()) << "the player's aim-assist target";
  PlaneSteering::aimTarget = nullptr;
  // If his turns keep their rhythm, they were at 5, 10, 15 and 20 s; the next is at 25 s and the
  // one after at 30 s. A span of 5.5 s starting at 21 s holds just the one at 25 s.
  EXPECT_EQ(hitTimes(enemy, 5.5).size(), 1u) << "free again";

  // The bomber has to go first, otherwise its gunner would keep hitting the same enemy and the
  // fighter would seem to strike.
  e.world().destroy(&b.hull->object());
  e.step();
  Plane f = plane(eAI::fighter);  // it has no gun of its own
  applyPilots(f, &pp);
  EXPECT_EQ(f.pilot->gunnerLevel, 5);
  EXPECT_TRUE(hitTimes(enemy, 21).empty()) << "a fighter's gunner level strikes nothing";
}

TEST_F(CrewSkills, AGunnersHitCarriesNoKillCredit) {
  int kills = 0, byPlayer = 0;
  Hull::enemyDestroyedListeners.emplace_back([&](Hull&, bool credit) {
    ++kills;
    byPlayer += credit ? 1 : 0;
  });
  PlayerPlane pp = record({pilot({0, 0, 5, 0})});
  Plane b = plane(eAI::bomber);
  PlaneBody::flownPlane = eng::Ref<PlaneBody>(b.body);  // even from the plane the player flies
  // Five hit points are what one strike takes from an unarmoured hull, so the single strike at 5 s
  // destroys it. It is held by a Ref because the object is removed during the steps; the Ref then
  // reads as null where a plain pointer would dangle.
  const eng::Ref<Hull> enemy(&addHull(eParty::enemy, eHull::plane, {0, 300, 3000}, 5));
  e.step();
  applyPilots(b, &pp);
  e.stepSeconds(5.5);
  EXPECT_EQ(enemy.get(), nullptr) << "destroyed and removed";
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(byPlayer, 0);
}

TEST_F(CrewSkills, TheCrewStopsFightingWhenItsPlaneIsDestroyed) {
  PlayerPlane pp = record({pilot({0, 3, 5, 0})});
  Plane b = plane(eAI::bomber);
  Hull& enemy = addHull(eParty::enemy, eHull::plane, {0, 300, 3000}, 1000);
  // A second enemy, 300 m away, gives the pilot's task something within its 600 m. Its own pilot
  // is off, so it neither steers nor fights back.
  Plane near = plane(eAI::fighter, {0, 300, 300}, eParty::enemy);
  near.pilot->setEnabled(false);
  auto* probe = near.hull->object().addComponent<AvoidProbe>();
  applyPilots(b, &pp);
  b.pilot->SetTarget(near.hull);
  // The gunner may pick either enemy, so the two hit points are added up; the sum falls whichever
  // he strikes.
  const int full = enemy.GetHP() + near.hull->GetHP();
  e.stepSeconds(5.5);
  ASSERT_EQ(probe->got.size(), 1u) << "both tasks run while the plane lives";
  const int hp = enemy.GetHP() + near.hull->GetHP();
  ASSERT_LT(hp, full);

  b.hull->HitNoArmor(1000);
  ASSERT_TRUE(b.body->dead) << "falling, not yet removed";
  e.stepSeconds(4);
  // With no target the pilot would send nothing anyway. Giving it back makes the silence that
  // follows depend on the plane being dead. The 16 s in all cover the turns that would have come
  // at 10, 15 and 20 s for both tasks.
  b.pilot->SetTarget(near.hull);  // the search let go of it; the pilot task must not need it
  e.stepSeconds(12);
  EXPECT_EQ(probe->got.size(), 1u);
  EXPECT_EQ(enemy.GetHP() + near.hull->GetHP(), hp);
}

// ---------------------------------------------------------------- pilot

TEST_F(CrewSkills, APilotMakesAClosePlaneBreakAwayEveryFiveSeconds) {
  // Plane and target are level and on one line, so dist is the true distance between them. 599 and
  // 601 enclose the 600 m limit, and the balloon at 200 m shows that being close is not enough.
  struct Case {
    const char* name;
    eHull kind;
    float dist;
    bool avoids;
  };
  const Case cases[] = {
      {"a plane close by", eHull::plane, 550, true},
      {"a plane just within 600 m", eHull::plane, 599, true},
      {"a plane beyond 600 m", eHull::plane, 601, false},
      {"a balloon close by", eHull::baloon, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player::SetPilotsArray({});
    PlayerPlane pp = record({pilot({1, 0, 0, 0})});
    Plane f = plane(eAI::fighter, {0, 300, 0});  // without a gun: it only keeps its target
    Hull& tg = addHull(eParty::enemy, c.kind, {0, 300, c.dist});
    auto* probe = tg.object().addComponent<AvoidProbe>();
    e.step();
    const float start = now();
    applyPilots(f, &pp);
    f.pilot->SetTarget(&tg);
    // Ends just before the first turn. The next 10.2 s bring the total to 15.1 s, which takes in
    // the turns at 5, 10 and 15 s and no fourth.
    e.stepSeconds(4.9);
    EXPECT_TRUE(probe->got.empty()) << "the first comes after 5 s";
    e.stepSeconds(10.2);
    if (!c.avoids) {
      EXPECT_TRUE(probe->got.empty());
    } else {
      ASSERT_EQ(probe->got.size(), 3u);
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(probe->got[i].from, &f.hull->object());
        EXPECT_NEAR(probe->got[i].at - start, 5.0f * static_cast<float>(i + 1), 2 * kDt);
      }
    }
    e.world().destroy(&f.hull->object());
    e.world().destroy(&tg.object());
    e.step();
  }
}

TEST_F(CrewSkills, AnEnemyPilotBreaksAwayFromAGoodWingman) {
  PlayerPlane pp = record({pilot({2, 0, 0, 0})});
  Plane wingman = plane(eAI::fighter, {0, 300, 0});
  Plane enemy = plane(eAI::fighter, {0, 300, 400}, eParty::enemy);
  applyPilots(wingman, &pp);
  wingman.pilot->SetTarget(enemy.hull);
  e.stepSeconds(5.1);
  EXPECT_EQ(enemy.pilot->planeToAvoid.get(), &wingman.hull->object());
  // The message came at 5 s and sets the time until which the enemy avoids, 2.5 s later. At 5.1 s
  // a tenth of a second is used up, so about 2.4 s are left.
  EXPECT_NEAR(enemy.pilot->avoidTime - now(), 2.5f - 0.1f, 2 * kDt);

  // Without any flying level there is no such task.
  Player::SetPilotsArray({});
  // Gunner and bombardier levels are there but the fighter level is 0, so what is missing is the
  // flying skill and not the crew. The pair is 400 m apart, as in the first half, and 11 s would
  // have held two turns.
  PlayerPlane novice = record({pilot({0, 0, 3, 3})});
  Plane rookie = plane(eAI::fighter, {0, 300, -300});
  Plane other = plane(eAI::fighter, {0, 300, -700}, eParty::enemy);
  applyPilots(rookie, &novice);
  rookie.pilot->SetTarget(other.hull);
  e.stepSeconds(11);
  EXPECT_EQ(other.pilot->planeToAvoid.get(), nullptr);
}

// ---------------------------------------------------------------- bombardier

class CrewSkillsBombardier : public CrewSkills {
 protected:
  // 500 m over a target 200 m ahead at 80 m/s: inside the release window (about 136 to 276 m)
  // and short of the break-off (half of about 255 m), so every frame of the run is a release.
  Plane onRun(int bombardier, Hull*& target) {
    // Bomber level 1 is kept the same in every run, so only the bombardier level varies between
    // callers.
    PlayerPlane pp = record({pilot({0, 1, 0, bombardier})});
    Plane b = plane(eAI::bomber, {0, 500, 0}, eParty::friend_, {.bombs = 5});
    b.body->speed = 80;
    applyPilots(b, &pp);
    // The hit points are high because the run's own bombs may land too: the target must survive a
    // minute of them, or the run would end early.
    target = &addHull(eParty::enemy, eHull::vehicle, {0, 0, 200}, 100000);
    e.step();
    // Chosen by hand, since applying a crew switches a bomber's ground attack off and its own
    // search would not pick a vehicle.
    b.pilot->SetTarget(target);
    return b;
  }
};

TEST_F(CrewSkillsBombardier, HelpComesAtMostEveryThirtyLessFiveTimesTheLevel) {
  for (const int level : {1, 3, 5}) {
    SCOPED_TRACE(::testing::Message() << "bombardier level " << level);
    Player::SetPilotsArray({});
    Hull* target = nullptr;
    Plane b = onRun(level, target);
    const std::vector<float> times = bombardierBombs(60);
    const float period = static_cast<float>(30 - 5 * level);
    // Rounded up, unlike the gunner's count, because the first help comes with the first release
    // and not after a full wait. Level 1 gives bombs near 0, 25 and 50 s, so 3; a period of 15 s
    // gives 4 and one of 5 s gives 12.
    ASSERT_EQ(times.size(), static_cast<std::size_t>(std::ceil(60 / period)));
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], period, 2 * kDt);
    EXPECT_EQ(b.pilot->bombBay->bombs, 5) << "the bombardier's bombs are his own";
    e.world().destroy(&b.hull->object());
    e.world().destroy(&target->object());
    e.step();
  }
}

TEST_F(CrewSkillsBombardier, TheBombFollowsTheReleaseAndBurstsOnTheTarget) {
  Hull* target = nullptr;
  Plane b = onRun(2, target);
  const float start = now();
  e.step();
  // bombardierTime is the moment from which help may come again. At level 2 that is 30 - 10 = 20 s
  // after this release.
  EXPECT_NEAR(b.pilot->bombardierTime - start, 20, 2 * kDt);
  e.stepSeconds(0.5);
  EXPECT_EQ(shownProjectiles(eMissile::invisibleBomb), 0) << "the bombardier takes 0.6 s";
  ASSERT_TRUE(e.stepUntil([] { return shownProjectiles(eMissile::invisibleBomb) == 1; }, 5));
  EXPECT_NEAR(now() - start, 0.6f + kDt, 2 * kDt);
  const MissileManager* m = MissileManager::instance.get();
  for (const auto& r : m->data) {
    const Missile* bomb = r.get();
    // The manager's list can hold the run's ordinary bombs and empty entries as well; the checks
    // apply to the bombardier's bomb alone.
    if (!bomb || bomb->missileType != eMissile::invisibleBomb) continue;
    EXPECT_LT((bomb->transform().position() - target->transform().position()).length(), 3.0f)
        << "on the target, not under the plane";
    EXPECT_EQ(bomb->party, eParty::friend_);
    EXPECT_EQ(bomb->myPlane.get(), &b.hull->object());
    EXPECT_FALSE(bomb->flyForward);
  }
  ASSERT_TRUE(e.stepUntil([&] { return target->GetHP() < 100000; }, 60));
}

TEST_F(CrewSkillsBombardier, NoHelpWhenTheTargetIsLostOrThereIsNoBombardier) {
  Hull* target = nullptr;
  Plane b = onRun(5, target);
  // One step is enough for a release, which calls for help. Dropping the target right after it
  // falls within the 0.6 s before the bomb would appear.
  e.step();
  b.pilot->SetTarget(nullptr);              // lost before the bombardier is ready
  EXPECT_TRUE(bombardierBombs(3).empty());  // the run's own bombs still fall and may hit
  e.world().destroy(&b.hull->object());
  e.world().destroy(&target->object());
  e.step();

  // A new plane, target and run with level 0. Thirty seconds is longer than the longest wait of
  // any level, 25 s at level 1.
  Plane plain = onRun(0, target);
  EXPECT_TRUE(bombardierBombs(30).empty());
  EXPECT_EQ(plain.pilot->state, 0) << "the run itself went on all the while";
}

// ---------------------------------------------------------------- reload flight

TEST_F(CrewSkills, AReloadFlightLastsNinetySecondsFromTheWholeSecond) {
  Player::finishedMissions = 3;  // a first career has no 20 mm rounds to reload
  Plane w = plane(eAI::fighter, {1000, 300, -800}, eParty::friend_, {.cannon = true});
  Cannon20mm* gun = w.pilot->c20mm.get();
  ASSERT_NE(gun, nullptr);
  ASSERT_EQ(gun->maxAmmo, 200);
  EXPECT_FALSE(w.pilot->CanReload());
  gun->ammo = 0;
  EXPECT_TRUE(w.pilot->CanReload());

  // Moves the clock to about 0.7 into a second: at 2.1 it steps 1.6 s, to 3.7. The added 1 keeps
  // the span positive when the fraction is already above 0.7. An order given late in a second is
  // what makes the whole-second start measurable.
  e.stepSeconds(0.7 - std::fmod(eng::Time::time(), 1.0) + 1);  // into the later part of a second
  const float ordered = now();
  w.pilot->FlyReload();
  EXPECT_TRUE(w.pilot->flyReload);
  EXPECT_EQ(w.pilot->flyReloadTime, static_cast<int>(std::floor(ordered)));
  e.stepSeconds(30);
  w.pilot->FlyReload();  // a repeat order does not restart the clock
  EXPECT_EQ(w.pilot->flyReloadTime, static_cast<int>(std::floor(ordered)));
  EXPECT_FALSE(w.pilot->CanBePlayedByPlayer(false));

  // While it flies it only levels the plane.
  w.body->pitch = 10;
  // The stick is cleared so that the values read after one step are that step's change alone: for
  // a pitch of 10, -10 / 25 over a thirtieth of a second, about -0.013.
  w.pilot->myJoystick = {};
  e.step();
  EXPECT_NEAR(w.pilot->myJoystick.x, 0, kTol);
  EXPECT_NEAR(w.pilot->myJoystick.y, -10.0f / 25 * kDt, kTol);

  // It ends once more than 90 s have passed since the whole second it began in: that is
  // earlier than 90 s after the order itself.
  const float end = static_cast<float>(w.pilot->flyReloadTime + AIPilot::maxFlyReloadTime);
  e.stepSeconds(end - now() - 0.1);
  EXPECT_TRUE(w.pilot->flyReload);
  EXPECT_EQ(gun->ammo, 0);
  e.stepSeconds(0.2);
  EXPECT_FALSE(w.pilot->flyReload);
  EXPECT_LT(now(), ordered + 90);
  EXPECT_EQ(gun->ammo, 200);
  EXPECT_TRUE(w.pilot->CanBePlayedByPlayer(false));

  // It faces the middle of the battle area, 500 m up.
  const eng::Vec3 toward = (eng::Vec3{0, 500, 0} - w.body->transform().position()).normalized();
  // A dot product above 0.9999 allows an error of less than one degree.
  EXPECT_GT(eng::Vec3::dot(w.body->transform().forward(), toward), 0.9999f);
  EXPECT_LT(w.body->pitch, 0) << "nose up, toward a point above it";
}

TEST_F(CrewSkills, AReloadFlightDoesNotEndWhilePullingUp) {
  Plane w = plane(eAI::bomber, {300, 300, 0});
  w.pilot->FlyReload();
  // Stops one second before the flight is due to end. With flyUp set, the next 3 s pass the due
  // time by about 2 s, so only the climb can be holding it; one step after the climb is over, the
  // flight ends.
  e.stepSeconds(w.pilot->flyReloadTime + AIPilot::maxFlyReloadTime - now() - 1);
  w.pilot->flyUp = true;
  e.stepSeconds(3);
  EXPECT_TRUE(w.pilot->flyReload);
  w.pilot->flyUp = false;
  e.step();
  EXPECT_FALSE(w.pilot->flyReload);
}

// ---------------------------------------------------------------- fly home

TEST_F(CrewSkills, AHeavilyDamagedWingmanFliesHome) {
  struct Case {
    const char* name;
    eAI role;
    eParty party;
    bool wingman;  // of the player's team
    int hp;        // of 300 before the hit
    bool flown, kamikaze;
    bool goesHome;
  };
  // The damage is judged by the hit points before the hit is taken. 87 of 300 is 71 % and sends
  // the plane home; 90 of 300 is exactly 70 % and does not, even though the hit leaves it at 89.
  const Case cases[] = {
      {"71 % damage", eAI::fighter, eParty::friend_, true, 87, false, false, true},
      {"exactly 70 %", eAI::fighter, eParty::friend_, true, 90, false, false, false},
      {"a bomber at 90 %", eAI::bomber, eParty::friend_, true, 30, false, false, true},
      {"an enemy at 90 %", eAI::fighter, eParty::enemy, false, 30, false, false, false},
      {"a friendly squadron's plane at 90 %", eAI::fighter, eParty::friend_, false, 30, false, false, false},
      {"a zeppelin at 90 %", eAI::zeppelin, eParty::friend_, true, 30, false, false, false},
      {"the plane the player flies", eAI::fighter, eParty::friend_, true, 30, true, false, false},
      {"a kamikaze", eAI::fighter, eParty::friend_, true, 30, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<eRadio> said;
    Radio::messageListener = [&](eRadio r) { said.push_back(r); };
    Plane w = plane(c.role, {0, 300, 0}, c.party, {}, 300);
    if (c.wingman) eng::sendMessage(w.hull->object(), "SetPlayerTeam");
    Hull& enemy = addHull(eParty::enemy, eHull::plane, {0, 300, 800});
    w.pilot->SetTarget(&enemy);
    // All three flags are raised first, whatever the role started with, so finding them off
    // afterwards proves that going home cleared them.
    w.pilot->attackPlanes = w.pilot->attackVehicles = w.pilot->attackStructures = true;
    w.body->kamikaze = c.kamikaze;
    PlaneBody::flownPlane = c.flown ? eng::Ref<PlaneBody>(w.body) : nullptr;
    // Written straight to the field so that getting there isn't itself a hit; the Hit(1) after it
    // is the first one the plane reacts to.
    w.hull->HP = c.hp;
    w.hull->Hit(1);
    EXPECT_EQ(w.pilot->flyHome, c.goesHome);
    EXPECT_EQ(w.hull->immune, c.goesHome);
    EXPECT_EQ(said, c.goesHome ? std::vector<eRadio>{eRadio::autoFlyingHome} : std::vector<eRadio>{});
    if (c.goesHome) {
      EXPECT_EQ(w.hull->HP, c.hp) << "the hit that sends it home already finds it immune";
      EXPECT_FALSE(w.pilot->attackPlanes || w.pilot->attackVehicles || w.pilot->attackStructures);
      EXPECT_FALSE(w.pilot->CanBePlayedByPlayer(false));
      w.hull->Hit(50);
      EXPECT_EQ(w.hull->HP, c.hp) << "immune";
      // The search for targets doesn't let go at once, so it is given time. The same wait shows
      // that the radio message isn't repeated.
      e.stepSeconds(8);
      EXPECT_EQ(w.pilot->target.get(), nullptr) << "the target search ends";
      EXPECT_EQ(said.size(), 1u);
    } else {
      EXPECT_EQ(w.hull->HP, c.hp - 1);
    }
    PlaneBody::flownPlane = nullptr;
    // The listener refers to this case's own vector, which ends with the loop body. It is removed
    // before the objects are, so nothing said while they go can reach it.
    Radio::messageListener = nullptr;
    e.world().destroy(&w.hull->object());
    e.world().destroy(&enemy.object());
    e.step();
  }
}

TEST_F(CrewSkills, AnOrderToFlyHomeAlsoEndsAReloadFlight) {
  Plane w = plane(eAI::bomber, {0, 300, 0});
  w.pilot->FlyReload();
  w.pilot->FlyHome();
  EXPECT_FALSE(w.pilot->flyReload);
  EXPECT_TRUE(w.pilot->flyHome);
  EXPECT_TRUE(w.hull->immune);
  // Longer than the 90 s of a reload flight, so a leftover reload clock would have ended the
  // flight by now.
  e.stepSeconds(95);
  EXPECT_TRUE(w.pilot->flyHome) << "flying home is final";
}

// ---------------------------------------------------------------- taking over a wingman

TEST_F(CrewSkills, OnlyWingmenWithin4000mOfTheCentreCanBeTakenOver) {
  struct Case {
    eng::Vec3 pos;
    bool near;
  };
  // Height counts in the distance: 3980 m out at 300 m up is about 3991 m, while 3000 m out at
  // 2700 m up is about 4036 m. On the diagonal, 2800 m each way gives about 3960 m and 2900 m
  // about 4101 m.
  const Case cases[] = {
      {{3980, 300, 0}, true},
      {{0, 0, -4000}, true},
      {{4001, 300, 0}, false},
      {{0, 300, -5000}, false},
      // Straight-line distance: 3000 m out and 2700 m up is beyond it.
      {{3000, 2700, 0}, false},
      {{2800, 0, 2800}, true},
      {{2900, 0, 2900}, false},
  };
  Plane w = plane(eAI::fighter);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pos.x << "," << c.pos.y << "," << c.pos.z);
    // The same plane serves all cases and each case ends with flyHome set, so both flags are
    // cleared before the position alone is judged.
    w.pilot->flyReload = w.pilot->flyHome = false;
    w.body->transform().setPosition(c.pos);
    // The argument decides whether the distance counts. With false, only a reload flight or a
    // flight home rules the wingman out, wherever he is.
    EXPECT_EQ(w.pilot->CanBePlayedByPlayer(true), c.near);
    EXPECT_TRUE(w.pilot->CanBePlayedByPlayer(false));
    w.pilot->flyReload = true;
    EXPECT_FALSE(w.pilot->CanBePlayedByPlayer(true));
    EXPECT_FALSE(w.pilot->CanBePlayedByPlayer(false));
    w.pilot->flyReload = false;
    w.pilot->flyHome = true;
    EXPECT_FALSE(w.pilot->CanBePlayedByPlayer(false));
  }
}

// ---------------------------------------------------------------- attack orders

TEST_F(CrewSkills, WingmenStartWithGroundAttackOffUntilOrdered) {
  PlayerPlane pp = record({pilot({0, 2, 0, 0})});
  Plane b = plane(eAI::bomber, {0, 300, 0}, eParty::friend_, {.bombs = 5});
  ASSERT_TRUE(b.pilot->attackVehicles && b.pilot->attackStructures) << "a bomber with bombs before its crew";
  applyPilots(b, &pp);
  EXPECT_FALSE(b.pilot->attackVehicles);
  EXPECT_FALSE(b.pilot->attackStructures);
  EXPECT_FALSE(b.pilot->attackPlanes);
  // One target of each kind, 900 m ahead and 900 m behind, so what the bomber picks tells which
  // flag was followed.
  Hull& building = addHull(eParty::enemy, eHull::building, {0, 0, 900});
  Hull& truck = addHull(eParty::enemy, eHull::vehicle, {0, 0, -900});
  e.stepSeconds(12);
  EXPECT_EQ(b.pilot->target.get(), nullptr) << "nothing to pick without an order";

  b.pilot->attackStructures = true;  // the panel's order
  e.stepSeconds(3.5);
  EXPECT_EQ(b.pilot->target.get(), &building);
  // The target is dropped before the flags change, so the truck has to come from a new search and
  // the building isn't simply kept.
  b.pilot->SetTarget(nullptr);
  b.pilot->attackStructures = false;
  b.pilot->attackVehicles = true;
  e.stepSeconds(3.5);
  EXPECT_EQ(b.pilot->target.get(), &truck);

  // A fighter keeps hunting planes.
  PlayerPlane fp = record({pilot({2, 0, 0, 0})});
  Plane f = plane(eAI::fighter, {0, 300, 200});
  applyPilots(f, &fp);
  EXPECT_TRUE(f.pilot->attackPlanes);
  EXPECT_FALSE(f.pilot->attackVehicles);
}

}  // namespace
