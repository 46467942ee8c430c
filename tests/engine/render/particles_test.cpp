// The CPU particle emitter: bursts, rate emission, lifetimes, limits, play/stop/restart and
// its camera-facing quads in the draw list.
#include <gtest/gtest.h>

#include "engine/app/test_engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particles.hpp"
#include "render_test_util.hpp"

using namespace eng;
using namespace eng::render_test;

namespace {

class Particles : public ::testing::Test {
 protected:
  ParticleSystem* make(const std::function<void(ParticleSystem&)>& setup) {
    SceneObject* o = SceneObject::create("smoke");
    o->transform().setPosition({0, 0, 10});
    // Configure before awake, as content would.
    o->setActive(false);
    auto* ps = o->addComponent<ParticleSystem>();
    setup(*ps);
    o->setActive(true);
    return ps;
  }
  TestEngine e;  // 30 frames per second
};

TEST_F(Particles, BurstAtCycleStartAndRateAfter) {
  auto* ps = make([](ParticleSystem& p) {
    p.burstCount = 5;
    p.emissionRate = 30;  // one per frame
    p.startLifetime = 10;
    p.duration = 1;
    p.looping = true;
  });
  EXPECT_TRUE(ps->isPlaying());
  e.step();
  EXPECT_EQ(ps->particleCount(), 6);
  e.stepFrames(9);
  EXPECT_EQ(ps->particleCount(), 15);
  e.stepFrames(21);  // past one second: the next cycle has burst again
  EXPECT_EQ(ps->particleCount(), 5 + 31 + 5);
}

TEST_F(Particles, ParticlesAgeMoveAndDie) {
  auto* ps = make([](ParticleSystem& p) {
    p.burstCount = 3;
    p.emissionRate = 0;
    p.startLifetime = 0.5f;
    p.startSpeed = 2;
    p.spread = 0;  // straight along forward (+z)
    p.gravity = {0, -10, 0};
    p.startSize = 2;
    p.endSize = 0.5f;
    p.startColor = {1, 1, 1, 1};
    p.endColor = {1, 0, 0, 0};
    p.looping = false;
    p.duration = 0.25f;
  });
  e.step();  // born this frame: not aged yet
  ASSERT_EQ(ps->particleCount(), 3);
  EXPECT_EQ(ps->particles()[0].position, (Vec3{0, 0, 10}));
  e.stepFrames(6);  // 0.2 s
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(p.position.z, 10 + 2 * 0.2f, 1e-3f);
  EXPECT_LT(p.position.y, 0.0f);
  EXPECT_NEAR(p.velocity.y, -10 * 0.2f, 1e-3f);
  EXPECT_NEAR(p.size, 2 * lerp(1.0f, 0.5f, 0.4f), 1e-3f);
  EXPECT_NEAR(p.color.g, 0.6f, 1e-3f);
  EXPECT_NEAR(p.color.a, 0.6f, 1e-3f);
  e.stepFrames(10);  // past 0.5 s
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying()) << "a single cycle ends";
}

TEST_F(Particles, StopRestartClearAndLimit) {
  auto* ps = make([](ParticleSystem& p) {
    p.emissionRate = 300;  // ten per frame
    p.maxParticles = 25;
    p.startLifetime = 100;
  });
  e.stepFrames(5);
  EXPECT_EQ(ps->particleCount(), 25);
  ps->stop();
  ps->clear();
  e.step();
  EXPECT_EQ(ps->particleCount(), 0);
  ps->restart();
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->time(), 0.0f);
  e.step();
  EXPECT_EQ(ps->particleCount(), 10);
  ps->stop();
  ps->emit(3);
  e.step();
  EXPECT_EQ(ps->particleCount(), 13) << "emit works while stopped; stopped emits nothing else";
  ps->startSpeedMultiplier = 0;
  ps->play();
  e.step();
  EXPECT_EQ(ps->particles().back().velocity, Vec3{});
}

TEST_F(Particles, DrawnAsOneMeshWithTheDefaultMaterial) {
  makeCamera("cam");
  auto* ps = make([](ParticleSystem& p) {
    p.burstCount = 4;
    p.emissionRate = 0;
    p.additive = true;
  });
  e.step();
  ASSERT_EQ(nullBackend().records().size(), 1u);
  EXPECT_EQ(nullBackend().records()[0].shader, "Particles/Additive");
  EXPECT_EQ(nullBackend().records()[0].queue, 3000);
  ASSERT_NE(ps->drawMesh(), nullptr);
  EXPECT_EQ(ps->drawMesh()->vertexCount(), 16);
  EXPECT_EQ(ps->drawMesh()->uv2().size(), 16u) << "corner offsets for facing the camera";
  // Bounds cover the particles, whatever their size.
  const Bounds b = ps->bounds();
  for (const Particle& p : ps->particles()) EXPECT_TRUE(b.contains(p.position));
  ps->clear();
  e.step();
  EXPECT_TRUE(nullBackend().records().empty());
}

// Quads are rebuilt in place from one frame to the next: they must follow edits made through
// particles(), a count that shrinks and grows again, and a system that comes into view.
TEST_F(Particles, QuadsFollowEditsCountsAndTheView) {
  Camera* cam = makeCamera("cam");
  auto* ps = make([](ParticleSystem& p) {
    p.burstCount = 4;
    p.emissionRate = 0;
    p.startSpeed = 0;
    p.startLifetime = 100;
    p.startSize = 2;
    p.gravity = {};
  });
  e.step();
  ASSERT_EQ(ps->drawMesh()->vertexCount(), 16);
  EXPECT_EQ(ps->drawMesh()->uv2()[0], (Vec2{-1, -1}));

  // A turn set by hand reaches the corners; a moved particle reaches the box.
  ps->particles()[0].rotation = 90;
  ps->particles()[1].position = {0, 40, 10};
  e.step();
  const Vec2 turned = ps->drawMesh()->uv2()[0];
  EXPECT_NEAR(turned.x, -1.0f, 1e-5f);
  EXPECT_NEAR(turned.y, 1.0f, 1e-5f);
  EXPECT_TRUE(ps->bounds().contains({0, 40, 10}));
  EXPECT_EQ(ps->drawMesh()->vertices()[4], (Vec3{0, 40, 10}));

  // Fewer quads, then more again: every index stays inside the vertex list, and the new last
  // quad has its own corners and texture square.
  ps->clear();
  ps->emit(2);
  e.step();
  const Mesh* m = ps->drawMesh();
  ASSERT_EQ(m->vertexCount(), 8);
  ASSERT_EQ(m->indices().size(), 12u);
  for (std::uint32_t i : m->indices()) EXPECT_LT(i, 8u);
  ps->emit(3);
  e.step();
  ASSERT_EQ(m->vertexCount(), 20);
  const std::vector<std::uint32_t> lastQuad(m->indices().end() - 6, m->indices().end());
  EXPECT_EQ(lastQuad, (std::vector<std::uint32_t>{16, 17, 18, 16, 18, 19}));
  EXPECT_EQ(m->uv()[18], (Vec2{1, 1}));

  // Out of view nothing is drawn; turned toward it, the camera draws the particles as they are
  // now, not as they were when last seen.
  cam->transform().setLocalEulerAngles({0, 180, 0});
  e.step();
  EXPECT_TRUE(nullBackend().records().empty());
  ps->emit(1);
  cam->transform().setLocalEulerAngles({0, 0, 0});
  e.step();
  ASSERT_EQ(nullBackend().records().size(), 1u);
  EXPECT_EQ(ps->drawMesh()->vertexCount(), 24);
}

// A system simulating in its own space has a world box that follows its object's turn and scale.
TEST_F(Particles, LocalSpaceBoundsFollowTheObject) {
  auto* ps = make([](ParticleSystem& p) {
    p.burstCount = 0;
    p.emissionRate = 0;
    p.simulateInWorldSpace = false;
    p.startSize = 0;
  });
  ps->emit(2);
  ps->particles()[0].position = {0, 0, 5};
  ps->particles()[1].position = {1, 0, 0};
  ps->transform().setLocalEulerAngles({0, 90, 0});
  ps->transform().setLocalScale({2, 2, 2});
  const Bounds b = ps->bounds();
  Bounds roomy = b;  // the turn leaves rounding noise on the box's faces
  roomy.expand(1e-3f);
  for (const Particle& p : ps->particles()) {
    const Vec3 w = ps->transform().transformPoint(p.position);
    EXPECT_TRUE(roomy.contains(w)) << w.x << " " << w.y << " " << w.z;
  }
  EXPECT_NEAR(b.size().x, 10.0f, 1e-3f) << "five units along z, doubled, now run along x";
}

}  // namespace
