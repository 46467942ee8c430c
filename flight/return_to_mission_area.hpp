// ReturnToMissionArea: keeps the player inside the mission area, a 2500 m circle around the world
// origin measured on the ground plane.
//
// A component of the flight interface. Five seconds of game time after it starts it checks the
// flown plane once a second. Inside the circle the count stands at 10 and nothing shows. Outside
// and flying away from the centre the count drops by one each check and the notice shows the
// translated warning with the seconds left ("<text> 9s", for 1.2 s, so it lapses unless renewed)
// with the arrow on the side the centre lies; the check after the one that showed 0 destroys the
// plane with a fatal hit (armour applies, and makes no difference at that size). Outside but
// heading back toward the centre (within about 78 degrees of it) the count is set from the
// distance instead: 10 at the edge, falling evenly to 0 at 6000 m, and the arrows go away;
// turning away again resumes the count from there. Each check reads the roster's current plane,
// so a change of plane between checks is simply the new plane's check.
#pragma once

#include <string>

#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

class ReturnToMissionArea : public eng::Component {
  ENG_COMPONENT(ReturnToMissionArea, eng::Component)
 public:
  // The area radius, and the distance at which a plane heading back gets no seconds at all, m.
  static constexpr float MIN_ALERT_DISTANCE = 2500;
  static constexpr float MAX_ALERT_DISTANCE = 6000;
  // Seconds of game time before the first check, and between checks.
  static constexpr double kFirstCheck = 5;
  static constexpr double kCheckEvery = 1;
  // How long one warning stays on the notice, s.
  static constexpr float kNoticeTime = 1.2f;
  // Hit points of the hit that ends the flight.
  static constexpr int kFatalHit = 10000;
  // Heading back: the forward axis within this cosine of the direction to the centre.
  static constexpr float kHeadingBack = 0.2f;

  // ---- set in the scene ----
  eng::Ref<eng::SceneObject> arrowRight;  // shown when the centre lies to the right
  eng::Ref<eng::SceneObject> arrowLeft;   // shown when the centre lies to the left

  // ---- run time ----
  std::string text;  // the translated warning, read on start
  int counter = 10;  // seconds left

  // The count a plane heading back at distance d gets: round(10 × (6000 − d) / 3500), clamped to
  // 0..10, halves to the even number. A distance that is not a number counts as far away.
  [[nodiscard]] static int CounterFromDistance(float d);

  // One check of the flown plane (the timed task calls it; tests may too).
  void Check();

  void start() override;

 private:
  eng::Task checks();
  void hideArrows();
};
