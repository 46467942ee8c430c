// The interface icon that shakes now and then, and the layout marker that leaves at start.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/test_engine.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/shake_icon.hpp"

namespace {

// The icon's z angle in -180..180.
float zAngle(const ShakeIcon& s) {
  float z = s.transform().localEulerAngles().z;
  // A reading of 354 becomes -6, so std::abs in the tests measures a swing to either side alike.
  return z > 180 ? z - 360 : z;
}

TEST(ShakeIcon, ShakesTwoSecondsRestsThreeAndStopsAfterItsTime) {
  eng::TestEngine e;
  auto* icon = e.world().createObject("icon")->addComponent<ShakeIcon>();
  icon->maxTime = 12;
  e.step();
  // Frames of 1/30 s: seconds t of game time map to frame counts.
  const auto shakingAt = [&](double from, double to) {
    float widest = 0;
    // The clock only runs forward, so windows must be asked for in ascending order; frames up to
    // `from` are stepped but not measured.
    while (eng::Time::time() < to) {
      e.step();
      if (eng::Time::time() > from) widest = std::max(widest, std::abs(zAngle(*icon)));
    }
    return widest;
  };
  EXPECT_EQ(shakingAt(0, 2.9), 0.0f) << "still during the first delay";
  // Kept because two checks need it: a second call would find the clock past 4.9, step nothing and
  // return 0.
  const float first = shakingAt(3.1, 4.9);
  EXPECT_GT(first, 4.0f) << "the first shake swings toward the full angle";
  EXPECT_LE(first, 6.0f + 1e-3f);
  EXPECT_EQ(shakingAt(5.1, 7.9), 0.0f) << "at rest between shakes, back at 0";
  EXPECT_GT(shakingAt(8.1, 9.9), 4.0f) << "the second shake";
  // The window runs to 20 s so that it covers 13 s and 18 s, where the five-second rhythm would
  // start further shakes.
  EXPECT_EQ(shakingAt(10.1, 20), 0.0f) << "no shake starts after maxTime";
}

TEST(ShakeIcon, WithoutATimeLimitItGoesOnShaking) {
  eng::TestEngine e;
  auto* icon = e.world().createObject("icon")->addComponent<ShakeIcon>();
  icon->maxTime = 0;
  float widest = 0;
  while (eng::Time::time() < 70) {
    e.step();
    // 3 + 13 * 5 = 68, so this window lies inside a two-second shake with 0.1 s to spare at each
    // end.
    if (eng::Time::time() > 68.1 && eng::Time::time() < 69.9) widest = std::max(widest, std::abs(zAngle(*icon)));
  }
  EXPECT_GT(widest, 4.0f) << "the shake at 68 s (every 5 s from 3 s)";
}

TEST(MapIcon, RemovesItsObjectWhenTheSceneRuns) {
  eng::TestEngine e;
  eng::SceneObject* marker = e.world().createObject("marker");
  // Taken before the step, since `marker` dangles once the object is destroyed while the Ref then
  // reads null.
  const eng::Ref<eng::SceneObject> ref(marker);
  marker->addComponent<MapIcon>();
  e.step();
  EXPECT_EQ(ref.get(), nullptr);
}

}  // namespace
