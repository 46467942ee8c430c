// A plane's loss: the air explosion and the kamikaze's detonation, the damage smoke that starts
// once, the wreck found in the template and how it is set up, its crash on the sea, the ground
// and other objects, the pieces that break off, the smoke that lingers where the plane crashed,
// and the wreck and smoke anchor every shipped plane template carries.
#include "flight/plane_loss.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/app/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/layers.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/flight_fixture.hpp"
#include "flight/missile.hpp"

namespace {

// Raw pointers into the scene, good only while the world keeps the objects. Tests that run a loss
// to its end wrap them in eng::Ref first and ask the Ref whether the object is gone. wreck and
// smoke stay null when the PlaneSetup leaves them out.
struct Built {
  PlaneBody* body = nullptr;
  Hull* hull = nullptr;
  PlaneSmoke* smoke = nullptr;
  PlaneDestroyed* wreck = nullptr;
  std::vector<eng::SceneObject*> pieces;
};

// Filled with designated initializers, which must follow the declaration order, so a new field has
// to go where the existing calls still compile. pieces has no effect when wreck is false, because
// the pieces are hung under the wreck.
struct PlaneSetup {
  eng::Vec3 pos{0, 300, 0};
  bool wreck = true;
  bool smoke = true;
  int pieces = 0;
  float wreckScale = 1;
};

class PlaneLoss : public FlightTest {
 protected:
  // The effect pool and the missile manager live in statics that outlast a fixture object. They
  // are reset here and again in the destructor, so that no test counts effects left by the one
  // before. Init comes after the reset, or the reset would undo it.
  PlaneLoss() {
    FX_Manager::resetStatics();
    MissileManager::resetStatics();
    PlaneBody::missionOn = true;
    FX_Manager::Init();
  }
  ~PlaneLoss() override {
    FX_Manager::resetStatics();
    MissileManager::resetStatics();
  }

  // A plane built as a template lays it out: the engine anchor and the hidden wreck with its
  // pieces are direct children; the first frame moves them under the roll node.
  Built makePlane(const PlaneSetup& s = {}) {
    Built b;
    eng::SceneObject* o = e.world().createObject("plane");
    o->setLayer(eng::kLayerHull);
    o->transform().setPosition(s.pos);
    b.body = o->addComponent<PlaneBody>();
    b.hull = o->addComponent<Hull>();
    b.hull->hullType = eHull::plane;
    b.hull->maxHP = 100;
    // HP equals maxHP at 100, so in these tests a hit's points are also its percentage of full
    // health.
    b.hull->HP = 100;
    if (s.smoke) {
      eng::SceneObject* anchor = e.world().createObject("engine_smoke");
      anchor->transform().setParent(&o->transform(), false);
      anchor->transform().setLocalPosition({0.5f, 0.2f, 2.0f});
      b.smoke = anchor->addComponent<PlaneSmoke>();
      // Detatch leaves an anchor on its plane unless it is ready, so the lingering smoke tests
      // depend on this flag.
      b.smoke->ready = true;
    }
    if (s.wreck) {
      eng::SceneObject* w = e.world().createObject("wreck");
      w->setActive(false);
      w->transform().setParent(&o->transform(), false);
      // The scale also shrinks the pieces' world offsets: at 0.5 a piece 1 m out sits half a metre
      // from the wreck's centre.
      w->transform().setLocalScale(eng::Vec3{s.wreckScale, s.wreckScale, s.wreckScale});
      b.wreck = w->addComponent<PlaneDestroyed>();
      for (int i = 0; i < s.pieces; ++i) {
        eng::SceneObject* p = e.world().createObject("piece_" + std::to_string(i));
        p->transform().setParent(&w->transform(), false);
        // Each piece gets its own offset, so each has its own throw when it breaks off. With four
        // pieces x runs -1.5, -0.5, 0.5, 1.5 and y runs 0, 0.3, 0.6, 0.9.
        p->transform().setLocalPosition({static_cast<float>(i) - 1.5f, 0.3f * static_cast<float>(i), -1.0f});
        b.pieces.push_back(p);
      }
    }
    return b;
  }

  // The effects of a kind that are showing now.
  static std::vector<FX_Effect*> showing(eFX kind) {
    std::vector<FX_Effect*> out;
    const FX_Manager* m = FX_Manager::instance.get();
    // No pool gives an empty list rather than a failure.
    if (!m || m->data.empty()) return out;
    // The pool is one flat array with a block of arraySize slots for each kind, and kinds count
    // from 1. Kind 3 therefore occupies slots 2 * arraySize up to 3 * arraySize - 1. The list
    // comes back in slot order.
    const std::size_t first = static_cast<std::size_t>(static_cast<int>(kind) - 1) * FX_Manager::arraySize;
    for (std::size_t i = first; i < first + FX_Manager::arraySize; ++i)
      if (FX_Effect* fx = m->data[i].get(); fx && !fx->Hidden()) out.push_back(fx);
    return out;
  }

  // A solid box on the given layer, centred at `at`.
  eng::SceneObject& box(eng::Vec3 at, eng::Vec3 size, int layer) {
    eng::SceneObject* o = e.world().createObject("box");
    o->setLayer(layer);
    o->transform().setPosition(at);
    auto* c = o->addComponent<eng::BoxCollider>();
    // The size is the full edge length, so a box 40 high centred at y 0 has its top at 20 m.
    c->setSize(size);
    return *o;
  }
};

// The tolerance bounds the straight-line distance, not each axis, and a distance equal to it still
// passes.
bool near(eng::Vec3 a, eng::Vec3 b, float tol) { return (a - b).length() <= tol; }

// ---------------------------------------------------------------- loss sequence

TEST_F(PlaneLoss, AKamikazeDetonatesInTheAirAndLeavesNoWreck) {
  struct Case {
    bool kamikaze;
    bool explosion;  // the plane's own air explosion shows
    bool wreck;      // the wreck takes the plane's place
  };
  // Both cases share one world and one pool. The kamikaze goes first and waits for its smoke to
  // expire, which lets the second pass also expect exactly one fire smoke.
  for (const Case c : {Case{true, false, false}, Case{false, true, true}}) {
    SCOPED_TRACE(c.kamikaze ? "kamikaze" : "fighter");
    Built b = makePlane({.pos = {0, 300, 0}});
    b.body->explHit = eFX::fireTruckExplosion;
    // One frame lets the plane move its anchor and wreck under the roll node, as they are in
    // flight, before the loss.
    e.step();
    if (c.kamikaze) b.body->SetKamikaze();
    // Read after the frame because the plane has already moved away from its starting position.
    const eng::Vec3 at = b.body->transform().position();
    const eng::Ref<eng::SceneObject> plane(&b.body->object());
    const eng::Ref<PlaneDestroyed> wreck(b.wreck);
    // The explosion is checked as an increase over this count, so effects still showing from an
    // earlier pass do not matter.
    const std::size_t explosions = showing(eFX::fireTruckExplosion).size();

    // 1000 points against 100 HP is a certain kill. The dead flag, the explosion and the fire
    // smoke are checked before the next step, so the hit itself must produce them; the plane
    // object goes during the step that follows.
    b.hull->HitNoArmor(1000);
    EXPECT_TRUE(b.body->dead);
    EXPECT_EQ(showing(eFX::fireTruckExplosion).size(), explosions + (c.explosion ? 1u : 0u));
    if (c.explosion) {
      const FX_Effect* fx = showing(eFX::fireTruckExplosion).back();
      EXPECT_TRUE(near(fx->speed, b.body->transform().forward() * b.body->speed, 1e-3f)) << "flies with the plane";
    }
    EXPECT_EQ(showing(eFX::smoke_BlackFire).size(), 1u) << "the engine catches fire either way";
    e.step();
    EXPECT_FALSE(plane) << "the plane object goes";
    if (c.wreck) {
      ASSERT_TRUE(wreck);
      EXPECT_TRUE(wreck->object().activeInHierarchy());
      EXPECT_EQ(wreck->transform().parent(), nullptr);
      // The wreck has already flown for a frame by now, so the position is only compared loosely.
      EXPECT_LT((wreck->transform().position() - at).length(), 10.0f) << "where the plane was";
    } else {
      EXPECT_FALSE(wreck) << "a kamikaze leaves nothing to fall";
    }
    if (!c.wreck) {
      // The kamikaze's fire smoke is left where it went off, and goes after 2 s.
      EXPECT_EQ(showing(eFX::smoke_BlackFire).size(), 1u);
      e.stepSeconds(2.1);
      EXPECT_TRUE(showing(eFX::smoke_BlackFire).empty());
    }
    // The fighter's wreck is still falling at this height and would stay in the world; the step
    // after it lets the removal take effect.
    if (wreck) e.world().destroy(&wreck->object());
    e.step();
  }
}

TEST_F(PlaneLoss, DamageSmokeStartsOnceBelowFortyPercent) {
  Built b = makePlane();
  e.step();
  // Either kind may be picked for the damage smoke, so the two are counted together.
  const auto smokes = [] { return showing(eFX::smoke_White).size() + showing(eFX::smoke_Black).size(); };
  b.hull->HitNoArmor(60);
  EXPECT_EQ(b.hull->HP, 40);
  EXPECT_EQ(smokes(), 0u) << "40 % is not below 40 %";
  // This takes HP from 40 to 39, the first value under the limit.
  b.hull->HitNoArmor(1);
  ASSERT_EQ(smokes(), 1u);
  const FX_Effect* first = b.smoke->fx1.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->transform().parent(), b.smoke->transform().parent()) << "hangs beside the anchor";
  EXPECT_TRUE(near(first->transform().position(), b.smoke->transform().position(), 1e-3f));
  // Twenty more hits take HP from 39 to 19: each lands below the limit, yet none may start a
  // second smoke or kill the plane.
  for (int i = 0; i < 20; ++i) b.hull->HitNoArmor(1);
  EXPECT_EQ(smokes(), 1u);
  EXPECT_EQ(b.smoke->fx1.get(), first);
  EXPECT_TRUE(b.body->IsAlive());

  // It flies along with the plane.
  const eng::Vec3 offset = first->transform().position() - b.body->transform().position();
  e.stepSeconds(1);
  EXPECT_TRUE(near(first->transform().position() - b.body->transform().position(), offset, 0.05f));
}

TEST_F(PlaneLoss, TheWreckIsTheFirstFoundChildOrGrandchild) {
  // Children in order, each child before its own children: the grandchild under "a" comes
  // before the child "b".
  Built b = makePlane({.wreck = false, .smoke = false});
  // Adds an object hidden by its own flag, with or without a wreck component, so the caller can
  // tell which one SetupWreck has switched on.
  const auto add = [&](const char* name, eng::Transform& parent, bool wreck) {
    eng::SceneObject* o = e.world().createObject(name);
    o->setActive(false);
    o->transform().setParent(&parent, false);
    if (wreck) o->addComponent<PlaneDestroyed>();
    return o;
  };
  eng::SceneObject* a = add("a", b.body->transform(), false);
  // With "a" active, "deep" is hidden only by its own flag.
  a->setActive(true);
  eng::SceneObject* deep = add("deep", a->transform(), true);
  // "later" is nearer to the plane than "deep" but comes after it in depth-first order. A search
  // that took all direct children first would pick "later" and fail here.
  eng::SceneObject* later = add("later", b.body->transform(), true);
  // Called without a frame before it, so the children still hang where they were added.
  ASSERT_TRUE(PlaneDestroyed::SetupWreck(*b.body));
  EXPECT_TRUE(deep->activeInHierarchy());
  EXPECT_EQ(deep->transform().parent(), nullptr);
  EXPECT_FALSE(later->ownActive()) << "only the first";

  // Three levels down is not looked at: the plane keeps falling itself.
  Built c = makePlane({.pos = {0, 300, 500}, .wreck = false, .smoke = false});
  eng::SceneObject* x = add("x", c.body->transform(), false);
  eng::SceneObject* y = add("y", x->transform(), false);
  add("tooDeep", y->transform(), true);
  const eng::Ref<eng::SceneObject> plane(&c.body->object());
  e.step();
  c.hull->HitNoArmor(1000);
  e.stepFrames(3);
  ASSERT_TRUE(plane) << "without a wreck the plane stays and falls";
  EXPECT_TRUE(c.body->dead);
  // Dead has already run once through the lethal hit, so this is a repeated call on a plane that
  // is lost but still present.
  c.body->Dead();  // a second loss sequence changes nothing
  e.step();
  EXPECT_TRUE(plane);
}

TEST_F(PlaneLoss, TheWreckTakesThePlanesPoseAndFlightAndSomePiecesBreakOff) {
  constexpr int kPlanes = 40;
  constexpr int kPieces = 4;
  int broken = 0;
  std::vector<eng::Ref<PlaneDestroyed>> wrecks;
  // The planes stand 50 m apart and are all lost before any frame runs, so the poses can be
  // compared exactly and the second bursts share one starting time.
  for (int i = 0; i < kPlanes; ++i) {
    Built b = makePlane(
        {.pos = {50.0f * static_cast<float>(i), 400, 0}, .smoke = false, .pieces = kPieces, .wreckScale = 0.5f});
    // Without a first frame the wreck is a direct child and shares the plane's pose.
    b.body->transform().setLocalEulerAngles({-10, 30, 0});
    b.body->speed = 40;
    std::vector<eng::Vec3> piecePos;
    // World positions are taken before the loss, because a piece that breaks off loses its parent
    // and must not jump.
    for (eng::SceneObject* p : b.pieces) piecePos.push_back(p->transform().position());
    const eng::Vec3 at = b.body->transform().position();
    b.body->Dead();

    PlaneDestroyed& w = *b.wreck;
    EXPECT_EQ(w.transform().parent(), nullptr);
    EXPECT_TRUE(near(w.transform().position(), at, 1e-3f));
    EXPECT_TRUE(w.object().activeInHierarchy());
    EXPECT_NEAR(w.pitch, -10, 1e-3f) << "350 degrees is -10";
    EXPECT_NEAR(w.heading, 30, 1e-3f);
    EXPECT_NEAR(w.speed, 40, 1e-6f);
    EXPECT_EQ(w.object().layer(), eng::kLayerHull);
    const auto* sphere = w.getComponent<eng::SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->isTrigger);
    // The collider's radius is scaled with the object: 2.0 at a scale of 0.5 makes a sphere of 1 m
    // in the world, whatever the wreck's scale.
    EXPECT_FLOAT_EQ(sphere->radius(), 2.0f) << "1 / local x scale";
    for (std::size_t k = 0; k < b.pieces.size(); ++k) {
      eng::SceneObject* p = b.pieces[k];
      const PlanePart* part = p->getComponent<PlanePart>();
      // The PlanePart component tells a broken-off piece from one that stayed, since only the
      // former receives it.
      if (!part) {
        EXPECT_EQ(p->transform().parent(), &w.transform()) << "stays on the wreck";
        continue;
      }
      ++broken;
      EXPECT_EQ(p->transform().parent(), nullptr);
      EXPECT_TRUE(near(p->transform().position(), piecePos[k], 1e-3f)) << "breaks off in place";
      EXPECT_EQ(p->layer(), eng::kLayerHull);
      ASSERT_NE(p->getComponent<eng::SphereCollider>(), nullptr);
      // The throw is three times the offset from the plane's centre plus 36 m/s forward, nine
      // tenths of the plane's 40. Piece 0 at local (-1.5, 0, -1) and scale 0.5 is offset by
      // (-0.75, 0, -0.5), so along the wreck's axes it leaves at (-2.25, 0, 34.5).
      const eng::Vec3 expected = (piecePos[k] - at) * 3.0f + w.transform().forward() * 36.0f;
      EXPECT_TRUE(near(part->speedV, expected, 1e-3f));
      for (const float r : {part->rotateV.x, part->rotateV.y, part->rotateV.z}) {
        // Each axis turns at a multiple of 200 between -600 and 400, so six values are possible,
        // zero among them. For a negative multiple fmod returns -0.0, which still equals 0.0.
        EXPECT_EQ(std::fmod(r, 200.0f), 0.0f) << r;
        EXPECT_GE(r, -600.0f);
        EXPECT_LE(r, 400.0f);
      }
    }
    wrecks.emplace_back(&w);
  }
  // Even chance for each piece; 160 draws land well inside 30 % .. 70 %.
  EXPECT_GT(broken, kPlanes * kPieces * 3 / 10);
  // Of the 160 draws, more than 48 and fewer than 112 must have broken off.
  EXPECT_LT(broken, kPlanes * kPieces * 7 / 10);

  // About half the wrecks burst a second time, between 0.6 and 1 s later.
  e.stepSeconds(0.55);
  EXPECT_TRUE(showing(eFX::planeExplosion).empty());
  e.stepSeconds(0.5);
  const std::size_t second = showing(eFX::planeExplosion).size();
  EXPECT_GT(second, static_cast<std::size_t>(kPlanes * 2 / 10));
  // Of 40 wrecks, more than 8 and fewer than 32 must have burst; the range is wide because 40
  // draws scatter more than 160.
  EXPECT_LT(second, static_cast<std::size_t>(kPlanes * 8 / 10));
  for (const auto& w : wrecks) EXPECT_TRUE(w) << "still in the air after 1 s";
}

// ---------------------------------------------------------------- crashes

TEST_F(PlaneLoss, AWreckThatReachesTheSeaBurstsAtSeaLevel) {
  struct Case {
    const char* what;
    float height;       // where the plane is lost, flying level along +z
    int obstacleLayer;  // -1: none
    eFX expected;
    bool atSeaLevel;
  };
  const int ground = eng::nameToLayer("Ground");
  const Case cases[] = {
      {"falls below 0 m over the sea", 12, -1, eFX::waterBigExplosion, true},
      {"touches an object at 10 m", 10, eng::kLayerDefault, eFX::waterBigExplosion, true},
      {"meets the ground at 100 m", 100, ground, eFX::planeGroundExplosion, false},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own lane 500 m further along x, so an earlier obstacle is never in the
    // way.
    x += 500;
    // The wall is 2 m thick and centred at z 30, so its near face is at 29. The wreck's trigger
    // sphere has a radius of 1 m at scale 1 and touches when its centre reaches z 28. At 60 m high
    // the wall still stands in the way after some fall.
    if (c.obstacleLayer >= 0) box({x, c.height, 30}, {20, 60, 2}, c.obstacleLayer);
    Built b = makePlane({.pos = {x, c.height, 0}, .smoke = false});
    e.step();
    // Set after the first frame and just before the hit, so the wreck takes over this speed.
    b.body->speed = 30;
    const std::size_t before = showing(c.expected).size();
    const eng::Ref<PlaneDestroyed> wreck(b.wreck);
    b.hull->HitNoArmor(1000);
    ASSERT_TRUE(wreck);
    // The Ref empties when the wreck is destroyed, so the last position seen alive is kept. It can
    // be a frame old: at 30 m/s and 30 frames a second that is about a metre forward, which the 3
    // m tolerances cover.
    eng::Vec3 last = wreck->transform().position();
    ASSERT_TRUE(e.stepUntil(
        [&] {
          if (wreck) last = wreck->transform().position();
          return !wreck;
        },
        600));
    const auto shown = showing(c.expected);
    ASSERT_EQ(shown.size(), before + 1);
    const eng::Vec3 p = shown.back()->transform().position();
    if (c.atSeaLevel) {
      // Exactly zero even for the wreck stopped near 10 m: the splash is put on the water below
      // the contact, not at it.
      EXPECT_EQ(p.y, 0.0f);
      EXPECT_NEAR(p.x, x, 1.0f);
      EXPECT_NEAR(p.z, last.z, 3.0f);
    } else {
      EXPECT_TRUE(near(p, last, 3.0f)) << "where the wreck struck";
    }
    if (c.obstacleLayer >= 0) {
      // Falling into the sea and touching the object show the same effect, so the height is what
      // tells the two endings apart.
      EXPECT_GT(last.y, 0.0f) << "the contact ended it, not the height";
      EXPECT_NEAR(last.z, 28.0f, 2.0f) << "a metre short of the face";
    }
  }
}

TEST_F(PlaneLoss, WrecksPassThroughHullsAndPassThroughObjects) {
  // Other planes' volumes (layer 8) and pass-through objects (layer 9) do not end a wreck; its
  // own pieces are not obstacles either.
  box({0, 300, 40}, {20, 20, 2}, eng::kLayerHull);
  box({0, 300, 80}, {20, 20, 2}, eng::kLayerNoContact);
  Built b = makePlane({.pos = {0, 300, 0}, .smoke = false, .pieces = 3});
  e.step();
  b.body->speed = 40;
  const eng::Ref<PlaneDestroyed> wreck(b.wreck);
  b.hull->HitNoArmor(1000);
  // At 40 m/s the wreck covers about 120 m in 3 s, past both boxes at 40 and 80 m, while 300 m of
  // height keeps it clear of the sea.
  e.stepSeconds(3);
  ASSERT_TRUE(wreck);
  EXPECT_GT(wreck->transform().position().z, 100.0f);
  EXPECT_TRUE(showing(eFX::planeGroundExplosion).empty());
  EXPECT_TRUE(showing(eFX::waterBigExplosion).empty());
}

TEST_F(PlaneLoss, APieceFallsAtMostFiftyMetresASecondAndLosesItsDrift) {
  // The throws cover pure sideways drift, a rising start, a start already falling, and a climb at
  // almost the full fall speed.
  const eng::Vec3 throws[] = {{40, 0, 0}, {0, 20, -30}, {12, -10, 12}, {-25, 49, 0}};
  float x = 0;
  for (const eng::Vec3 v : throws) {
    SCOPED_TRACE(testing::Message() << v.x << " " << v.y << " " << v.z);
    eng::SceneObject* o = e.world().createObject("piece");
    // At no more than 50 m/s a piece falls at most 400 m in the 8 s, so from 3000 m nothing ends
    // it early.
    o->transform().setPosition({x += 1000, 3000, 0});
    auto* part = o->addComponent<PlanePart>();
    part->Setup(v);
    // Only the horizontal part counts as drift. Taken frame by frame, a loss of 0.3 a second is a
    // factor of 0.99, and 0.99 to the power 240 is about 0.09, so the limit of a tenth at the end
    // is a close one.
    const float drift0 = std::hypot(v.x, v.z);
    float fastestFall = 0;
    float lastDrift = drift0;
    eng::Vec3 last = o->transform().position();
    for (int frame = 0; frame < 8 * 30; ++frame) {
      e.step();
      const eng::Vec3 p = o->transform().position();
      // The drop in one frame times 30 frames a second gives metres per second, measured from the
      // object's real movement and not from speedV.
      fastestFall = std::max(fastestFall, (last.y - p.y) * 30.0f);
      last = p;
      const float drift = std::hypot(part->speedV.x, part->speedV.z);
      // Drift may shrink or hold but not grow from frame to frame; the small allowance is for
      // rounding.
      EXPECT_LE(drift, lastDrift + 1e-4f);
      lastDrift = drift;
    }
    EXPECT_LE(fastestFall, 50.0f + 1e-2f);
    EXPECT_FLOAT_EQ(part->speedV.y, -50.0f) << "reaches the fall speed within a few seconds";
    // 0.3 of the horizontal speed goes each second: after 8 s less than a tenth is left.
    EXPECT_LT(lastDrift, drift0 * 0.1f + 1e-4f);
    e.world().destroy(o);
  }
}

TEST_F(PlaneLoss, APieceBurstsLowDownOrOnContact) {
  struct Case {
    const char* what;
    eng::Vec3 from;
    eng::Vec3 velocity;
    bool wall;  // a ground-layer wall 40 m ahead
    eFX expected;
  };
  const Case cases[] = {
      {"drops into the sea", {0, 10, 0}, {0, 0, 0}, false, eFX::waterBigExplosion},
      {"flies into a hillside", {500, 200, 0}, {0, 0, 60}, true, eFX::planeGroundExplosion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The wall is 1 m thick, so its near face is 39.5 m ahead. At up to 60 m/s a piece moves 2 m
    // in a frame, which is why the burst position is allowed 3 m.
    if (c.wall) box(c.from + eng::Vec3{0, 0, 40}, {30, 30, 1}, eng::nameToLayer("Ground"));
    eng::SceneObject* o = e.world().createObject("piece");
    o->transform().setPosition(c.from);
    auto* part = o->addComponent<PlanePart>();
    part->Setup(c.velocity);
    const eng::Ref<eng::SceneObject> ref(o);
    const std::size_t before = showing(c.expected).size();
    ASSERT_TRUE(e.stepUntil([&] { return !ref; }, 90));
    const auto shown = showing(c.expected);
    ASSERT_EQ(shown.size(), before + 1);
    const eng::Vec3 p = shown.back()->transform().position();
    // Dropped with no velocity, the piece must splash straight below its start, at height 0.
    if (c.expected == eFX::waterBigExplosion)
      EXPECT_TRUE(near(p, {c.from.x, 0, c.from.z}, 1e-3f));
    else
      EXPECT_NEAR(p.z, 40.0f, 3.0f);
  }
}

// ---------------------------------------------------------------- smoke

TEST_F(PlaneLoss, TheSmokeOfACrashedPlaneLingersTwoSecondsWhereItCrashed) {
  struct Case {
    const char* what;
    bool wreck;
  };
  float x = 0;
  for (const Case c : {Case{"the wreck crashes", true}, Case{"the plane itself falls", false}}) {
    SCOPED_TRACE(c.what);
    x += 1000;
    // The top of this ground is at y 20, so a plane lost at 80 m has 60 m to fall.
    eng::SceneObject& ground = box({x, 0, 0}, {2000, 40, 2000}, eng::nameToLayer("Ground"));
    Built b = makePlane({.pos = {x, 80, 0}, .wreck = c.wreck});
    e.step();
    b.body->pitch = 60;  // diving
    b.body->speed = 40;
    // Leaves 30 HP, below the limit of 40, so the damage smoke starts while the plane still flies.
    b.hull->HitNoArmor(70);
    ASSERT_NE(b.smoke->fx1.get(), nullptr);
    const eng::Ref<FX_Effect> fx1(b.smoke->fx1.get());
    // showCount is compared again at the end to prove that the pool did not hand this effect out
    // anew meanwhile; otherwise its hidden state could belong to another use.
    const int fx1Shown = fx1->showCount;
    const eng::Ref<PlaneSmoke> anchor(b.smoke);
    const eng::Ref<eng::SceneObject> plane(&b.body->object());
    const eng::Ref<PlaneDestroyed> wreck(b.wreck);
    e.step();
    b.hull->HitNoArmor(1000);
    ASSERT_NE(b.smoke->fx2.get(), nullptr);
    const eng::Ref<FX_Effect> fx2(b.smoke->fx2.get());
    // Without a wreck its Ref is empty from the start and the plane alone decides. With one, the
    // plane goes first and the wait lasts until the wreck has crashed.
    ASSERT_TRUE(e.stepUntil([&] { return !plane && !wreck; }, 600));
    ASSERT_TRUE(anchor) << "the anchor outlives what carried it";
    ASSERT_TRUE(fx1 && fx2) << "pooled effects are never destroyed with the wreck";
    const eng::Vec3 at1 = fx1->transform().position(), at2 = fx2->transform().position();
    // Started from 80 m, the smoke must have come down with the crash and not have stayed at the
    // height where the plane was hit.
    EXPECT_LT(at2.y, 45.0f) << "at the crash";
    // 1.8 s and then 2.1 s after the crash lie on either side of the 2 s for which the smoke
    // lingers.
    e.stepSeconds(1.8);
    EXPECT_FALSE(fx1->Hidden());
    EXPECT_FALSE(fx2->Hidden());
    EXPECT_TRUE(near(fx1->transform().position(), at1, 1e-3f)) << "stays where the crash was";
    EXPECT_TRUE(near(fx2->transform().position(), at2, 1e-3f));
    e.stepSeconds(0.3);
    EXPECT_TRUE(fx1->Hidden()) << "back in the pool";
    EXPECT_TRUE(fx2->Hidden());
    EXPECT_EQ(fx1->showCount, fx1Shown);
    EXPECT_FALSE(anchor);
    // Each ground is 2000 m wide but the passes are only 1000 m apart, so this one must go before
    // the next is built.
    e.world().destroy(&ground);
    e.step();
  }
}

TEST_F(PlaneLoss, TheFireSmokeMirrorsAndBombersBurnWithTheirOwnKinds) {
  // Index 0 collects the kinds seen on fighters, index 1 those on bombers. Twelve planes of each
  // sort give both bomber kinds ample chance to turn up.
  std::set<eFX> seen[2];
  for (int i = 0; i < 24; ++i) {
    const bool bomber = i % 2 == 1;
    Built b = makePlane({.pos = {100.0f * static_cast<float>(i), 300, 0}, .wreck = false});
    // Must be set before Smoke2, which picks the kind of fire smoke when it is called.
    b.smoke->bomber = bomber;
    b.smoke->Smoke2();
    // makePlane puts the anchor at x 0.5, so the mirrored place is -0.5; y and z are not checked.
    EXPECT_FLOAT_EQ(b.smoke->transform().localPosition().x, -0.5f) << "always to the mirror side";
    const FX_Effect* fx = b.smoke->fx2.get();
    ASSERT_NE(fx, nullptr);
    // The kind is read from the pool block that holds the effect. Matching the pointer picks out
    // this plane's smoke among those of earlier passes, which are still showing.
    for (const eFX k : {eFX::smoke_BlackFire, eFX::smoke_BlackFireBomber1, eFX::smoke_BlackFireBomber2})
      for (const FX_Effect* s : showing(k))
        if (s == fx) seen[bomber ? 1 : 0].insert(k);
    // A repeated call must not mirror again, or the anchor would swing back to 0.5.
    b.smoke->Smoke2();
    EXPECT_EQ(b.smoke->fx2.get(), fx) << "once";
    EXPECT_FLOAT_EQ(b.smoke->transform().localPosition().x, -0.5f) << "a second call moves nothing";
  }
  EXPECT_EQ(seen[0], (std::set<eFX>{eFX::smoke_BlackFire}));
  EXPECT_EQ(seen[1], (std::set<eFX>{eFX::smoke_BlackFireBomber1, eFX::smoke_BlackFireBomber2}));
}

TEST_F(PlaneLoss, TheAnchorDetachesOnlyWhileReadyAndALooseOneRemovesItself) {
  Built b = makePlane({.wreck = false});
  b.smoke->Smoke1();
  ASSERT_TRUE(b.body->smoke);
  EXPECT_EQ(b.body->smoke.get(), b.smoke) << "the anchor is the plane's smoke slot";
  b.smoke->ready = false;
  b.smoke->Detatch();
  EXPECT_EQ(b.smoke->transform().parent(), &b.body->transform()) << "not ready: stays on the plane";
  const eng::Ref<PlaneSmoke> anchor(b.smoke);
  // Longer than the 2 s a detached anchor lives, so an anchor still present shows that the refused
  // call started no countdown.
  e.stepSeconds(2.5);
  EXPECT_TRUE(anchor);

  // Attach carries the anchor and its smoke to another object, poses kept.
  eng::SceneObject* other = e.world().createObject("other");
  other->transform().setPosition({5, 0, 0});
  // The world position is noted first, because the new parent stands elsewhere and a kept local
  // position would make the smoke jump.
  const eng::Vec3 fxAt = b.smoke->fx1->transform().position();
  b.smoke->Attach(&other->transform());
  EXPECT_EQ(b.smoke->transform().parent(), &other->transform());
  EXPECT_EQ(b.smoke->fx1->transform().parent(), &other->transform());
  EXPECT_TRUE(near(b.smoke->fx1->transform().position(), fxAt, 1e-3f));

  eng::SceneObject* loose = e.world().createObject("loose");
  const eng::Ref<PlaneSmoke> lone(loose->addComponent<PlaneSmoke>());
  e.step();
  EXPECT_FALSE(lone) << "an anchor without a parent removes itself";
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
}

TEST_F(PlaneLoss, WithoutAnEffectPoolOnlyTheVisualsAreLeftOut) {
  // Removes the pool that the fixture made. The step completes the removal, so the loss below runs
  // without one.
  e.world().destroy(&FX_Manager::instance->object());
  e.step();
  ASSERT_FALSE(FX_Manager::instance);
  std::vector<eFX> hooked;
  // The hook still receives each effect's kind with no pool to show it, which makes the order of
  // the loss observable here.
  PlaneBody::playEffect = [&](eFX kind, eng::Vec3, eng::Vec3) { hooked.push_back(kind); };
  // Only 20 m up, so the wreck soon reaches the sea.
  Built b = makePlane({.pos = {0, 20, 0}, .pieces = 3});
  b.body->explHit = eFX::planeExplosion;
  e.step();
  const eng::Ref<PlaneDestroyed> wreck(b.wreck);
  // The first hit would start the damage smoke and the second the fire smoke; without a pool both
  // slots must stay null and the loss must carry on.
  b.hull->HitNoArmor(70);
  b.hull->HitNoArmor(1000);
  EXPECT_EQ(b.smoke->fx1.get(), nullptr);
  EXPECT_EQ(b.smoke->fx2.get(), nullptr);
  ASSERT_FALSE(hooked.empty());
  // The plane's own air explosion comes before whatever the wreck and its pieces play later.
  EXPECT_EQ(hooked.front(), eFX::planeExplosion);
  ASSERT_TRUE(e.stepUntil([&] { return !wreck; }, 300)) << "the wreck still falls and crashes";
  EXPECT_NE(std::find(hooked.begin(), hooked.end(), eFX::waterBigExplosion), hooked.end());
  EXPECT_FALSE(FX_Manager::instance) << "the loss does not make a pool of its own";
}

// ---------------------------------------------------------------- shipped planes

TEST_F(PlaneLoss, EveryShippedPlaneHasAWreckWithPiecesAndASmokeAnchor) {
  int planes = 0;
  for (const auto& root : eng::defaultContentRoots()) {
    const std::filesystem::path dir = root / "Planes";
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string file = entry.path().filename().string();
      const std::string suffix = ".tpl.json";
      // The size test comes first so that the subtraction cannot wrap below zero. It also drops a
      // file named only by the suffix, which would give an empty id.
      if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
        continue;
      const std::string id = file.substr(0, file.size() - suffix.size());
      auto t = e.resources().load<eng::Template>("Planes/" + id);
      ASSERT_TRUE(t) << id;
      const eng::Vec3 at{0, 500, 0};
      eng::SceneObject* o = e.world().instantiate(*t, &at);
      ASSERT_NE(o, nullptr) << id;
      auto* body = o->getComponent<PlaneBody>();
      if (!body) {
        e.world().destroy(o);
        continue;  // squadron templates
      }
      SCOPED_TRACE(id);
      ++planes;
      // The true argument makes the search include hidden objects; the wreck is hidden until the
      // loss.
      const auto wrecks = o->getComponentsInChildren<PlaneDestroyed>(true);
      ASSERT_EQ(wrecks.size(), 1u);
      const PlaneDestroyed& w = *wrecks.front();
      // Holds because no frame has run since the template was instantiated; the first frame would
      // move the wreck under the roll node.
      EXPECT_EQ(w.transform().parent(), &o->transform());
      EXPECT_FALSE(w.object().activeInHierarchy()) << "hidden until the loss";
      EXPECT_EQ(w.explGround, eFX::planeGroundExplosion);
      EXPECT_NE(w.getComponent<eng::MeshRenderer>(), nullptr) << "the wreck shows a body";
      EXPECT_GE(w.transform().childCount(), 3);
      EXPECT_LE(w.transform().childCount(), 5);
      for (const eng::Transform* piece : w.transform().children())
        EXPECT_NE(piece->object().getComponent<eng::MeshRenderer>(), nullptr) << piece->object().name();

      ASSERT_TRUE(body->smoke) << "the anchor made itself the smoke slot";
      const PlaneSmoke& s = *body->smoke;
      EXPECT_EQ(s.transform().parent(), &o->transform());
      EXPECT_TRUE(s.ready);
      const auto* pilot = o->getComponent<AIPilot>();
      // A plane without an AIPilot must not be marked as a bomber, since the right side is then
      // false.
      EXPECT_EQ(s.bomber, pilot && pilot->aiType == eAI::bomber);
      // At x 0 mirroring would leave the fire smoke in the same place as the damage smoke.
      EXPECT_NE(s.transform().localPosition().x, 0.0f) << "the mirror side differs";
      e.world().destroy(o);
    }
  }
  // Guards against an empty pass: if no content root held the folder, the loop would check nothing
  // and still succeed.
  EXPECT_GT(planes, 40);
  e.step();
}

TEST_F(PlaneLoss, AShippedPlaneShotDownBreaksUpAndCrashes) {
  box({0, 0, 0}, {4000, 40, 4000}, eng::nameToLayer("Ground"));
  PlaneBody& p = spawn("Planes/Af__SE5", {0, 150, 0});
  e.step();
  Hull* h = p.getComponent<Hull>();
  ASSERT_NE(h, nullptr);
  const eng::Ref<eng::SceneObject> plane(&p.object());
  // Taken from the plane now, because the plane object is gone after the next step while the
  // anchor lives on under the wreck.
  PlaneSmoke* anchor = p.smoke.get();
  ASSERT_NE(anchor, nullptr);
  const eng::Ref<PlaneSmoke> anchorRef(anchor);
  auto* w = p.object().getComponentInChildren<PlaneDestroyed>(true);
  ASSERT_NE(w, nullptr);
  const eng::Ref<PlaneDestroyed> wreck(w);
  // Twice the template's own maximum, so the hit kills whatever HP this plane ships with.
  h->HitNoArmor(static_cast<float>(h->maxHP) * 2);
  e.step();
  EXPECT_FALSE(plane);
  ASSERT_TRUE(wreck);
  EXPECT_EQ(anchor->transform().parent(), &wreck->transform()) << "the smoke follows the wreck";
  const std::size_t before = showing(eFX::planeGroundExplosion).size();
  ASSERT_TRUE(e.stepUntil([&] { return !wreck; }, 900));
  // Greater rather than exactly one more, since pieces broken off the wreck burst on the ground
  // with the same effect.
  EXPECT_GT(showing(eFX::planeGroundExplosion).size(), before);
  EXPECT_TRUE(anchorRef) << "lingering";
  e.stepSeconds(2.1);
  EXPECT_FALSE(anchorRef);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
}

}  // namespace
