/*
 * Gives the light a random starting pose, then turns turret and barrel each frame at speeds
 * redrawn every 5 to 14 seconds. start() and update() share the global random generator, so the
 * order of draws matters in both.
 */
#include "flight/spotlight_turret.hpp"

#include "engine/core/time.hpp"
#include "engine/math/random.hpp"
#include "engine/scene/transform.hpp"

void SpotlightTurret::start() {
  eng::Random& r = eng::Random::global();
  eng::SceneObject* t = turret.get();
  eng::Transform& tt = t ? t->transform() : transform();
  // Drawn in this order (pitch, then yaw) so a seeded run places every light the same way.
  const auto pitch = static_cast<float>(r.rangeInclusive(-80, -41));
  const auto yaw = static_cast<float>(r.rangeInclusive(0, 359));
  if (eng::SceneObject* b = barrel.get()) {
    const eng::Vec3 e = b->transform().localEulerAngles();
    b->transform().setLocalEulerAngles(eng::Vec3{pitch, e.y, e.z});
  }
  const eng::Vec3 e = tt.localEulerAngles();
  tt.setLocalEulerAngles(eng::Vec3{e.x, yaw, e.z});
  // A due time one second in the past makes the first update draw speeds at once, replacing the
  // zeros set below.
  time = static_cast<float>(eng::Time::time()) - 1;
  speedX = {};
  speedY = {};
}

void SpotlightTurret::update() {
  const auto now = static_cast<float>(eng::Time::time());
  const float dt = eng::Time::deltaTime();
  if (now > time) {
    eng::Random& r = eng::Random::global();
    time = now + static_cast<float>(r.rangeInclusive(5, 14));
    speedY = {0, static_cast<float>(r.rangeInclusive(-50, 49)), 0};
    speedX = {static_cast<float>(r.rangeInclusive(1, 4)), 0, 0};
  }
  eng::SceneObject* t = turret.get();
  eng::Transform& tt = t ? t->transform() : transform();
  if (eng::SceneObject* b = barrel.get()) {
    eng::Transform& bt = b->transform();
    const float x = bt.localEulerAngles().x;
    // The current direction is tested too, so a beam still past a limit after turning is not
    // flipped back. At 1 to 4 degrees a second the 30 degree span takes 7.5 to 30 s.
    if (dir < 0 && x < kHighest)
      dir = 1;
    else if (dir > 0 && x > kLowest)
      dir = -1;
    bt.setLocalEulerAngles(bt.localEulerAngles() + speedX * (dt * dir));
  }
  tt.setLocalEulerAngles(tt.localEulerAngles() + speedY * dt);
}

ENG_REFLECT(SpotlightTurret) {
  t.field("turret", &SpotlightTurret::turret);
  t.field("barrel", &SpotlightTurret::barrel);
}
