// The mission area boundary: the countdown of a plane flying out, the count a plane heading back
// gets from its distance, the destruction when the count runs out, the side of the turn arrow
// and the first check five seconds after the start. The plane's flight is switched off and the
// test moves it, so every position and heading at a check is known exactly. Last, the game
// executable flies FlightTest untouched until the boundary ends the flight.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "flight/return_to_mission_area.hpp"
#include "flight/steering_fixture.hpp"

namespace {

// One warning as the notice showed it.
struct Notice {
  double t;
  std::string text;
};

class MissionAreaTest : public SteeringTest {
 protected:
  void SetUp() override {
    makeSteering();
    eng::SceneObject* o = e.world().createObject("ReturnToMissionArea");
    right = e.world().createObject("ArrowRight");
    left = e.world().createObject("ArrowLeft");
    area = o->addComponent<ReturnToMissionArea>();
    area->arrowRight = right;
    area->arrowLeft = left;
  }

  // The flown plane at pos with the heading (degrees clockwise from north, +z); it does not fly
  // by itself, so it stays where the test puts it.
  PlaneBody& fly(eng::Vec3 pos, float heading) {
    PlaneBody& p = addPlane("Flown", pos, heading);
    p.hull->armor = 5;  // the fatal hit goes through armour
    frames(1);
    steering().NextPlane(false);
    PlaneBody::missionOn = false;
    place(p, pos, heading);
    return p;
  }
  static void place(PlaneBody& p, eng::Vec3 pos, float heading) {
    p.transform().setPosition(pos);
    p.transform().setEulerAngles({0, heading, 0});
  }

  static double now() { return eng::Time::time(); }
  static std::string shown() { return Message::IsVisible() ? Message::inst->text->text() : std::string(); }
  std::string warning(int s) const { return area->text + " " + std::to_string(s) + "s"; }

  // Runs until `until` seconds of game time, calling move(t) before every frame, and collects each
  // new boundary warning with its time; stops early when the plane is destroyed (its object may be gone
  // then, so it is watched through a reference) and says when.
  std::vector<Notice> run(double until, const std::function<void(double)>& move, PlaneBody& plane,
                          std::optional<double>* destroyedAt = nullptr) {
    const eng::Ref<PlaneBody> p = &plane;
    std::vector<Notice> out;
    float lastHideAt = -1;
    while (now() < until) {
      move(now());
      frames(1);
      // Only the boundary's warnings: the controls' own prompt shares the notice.
      std::string s = shown();
      if (s.rfind(area->text, 0) != 0) s.clear();
      // Every showing sets a new hiding time, so a warning shown again with the same text counts
      // as new, and one that merely lingers does not.
      if (!s.empty() && Message::inst->time != lastHideAt) {
        out.push_back({now(), s});
        lastHideAt = Message::inst->time;
      }
      if (!p || p->dead) {
        if (destroyedAt) *destroyedAt = now();
        break;
      }
    }
    return out;
  }

  ReturnToMissionArea* area = nullptr;
  eng::SceneObject* right = nullptr;
  eng::SceneObject* left = nullptr;
};

TEST_F(MissionAreaTest, FlyingStraightOutCountsNineToZeroAndTheNextCheckDestroys) {
  // 40 m/s north from 2200 m, a little east of the centre: the edge is crossed at 7.5 s, between
  // the checks at 7 s and 8 s.
  PlaneBody& p = fly({100, 300, 2200}, 0);
  const auto move = [&](double t) { place(p, {100, 300, 2200 + 40 * static_cast<float>(t)}, 0); };
  std::optional<double> destroyedAt;
  const std::vector<Notice> notices = run(30, move, p, &destroyedAt);

  EXPECT_EQ(area->text, Trl::Get("tReturntoMissionArea"));
  EXPECT_NE(area->text, "tReturntoMissionArea") << "the warning has a translation";
  std::string all;
  for (const Notice& n : notices) all += std::to_string(n.t) + " " + n.text + "\n";
  ASSERT_EQ(notices.size(), 10u) << all;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(notices[i].text, warning(9 - i)) << i;
    EXPECT_NEAR(notices[i].t, 8.0 + i, 0.05) << "one second apart, the first at the check after crossing";
  }
  ASSERT_TRUE(destroyedAt.has_value()) << "destroyed";
  EXPECT_NEAR(*destroyedAt, 18.0, 0.05) << "at the check one second after the notice with 0";
}

TEST_F(MissionAreaTest, NoWarningBeforeTheFirstCheckAtFiveSeconds) {
  PlaneBody& p = fly({0, 300, 3000}, 0);  // outside from the start, flying away
  const std::vector<Notice> notices = run(
      5.5, [](double) {}, p);
  ASSERT_FALSE(notices.empty());
  EXPECT_NEAR(notices.front().t, 5.0, 0.05);
  EXPECT_EQ(notices.front().text, warning(9));
}

TEST_F(MissionAreaTest, HeadingBackSetsTheCountFromTheDistanceAndTurningAwayResumesIt) {
  // 4250 m north heading south: halfway between the edge and 6000 m gives 5 seconds.
  PlaneBody& p = fly({0, 300, 4250}, 180);
  std::vector<Notice> notices = run(
      5.5, [](double) {}, p);
  EXPECT_TRUE(notices.empty()) << "heading back shows no warning";
  EXPECT_EQ(area->counter, 5);
  EXPECT_FALSE(right->ownActive());
  EXPECT_FALSE(left->ownActive());

  place(p, {0, 300, 4250}, 0);
  notices = run(
      6.5, [](double) {}, p);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, warning(4));
  EXPECT_NEAR(notices[0].t, 6.0, 0.05);

  // Turning back again sets the count anew and hides the arrow; the last warning lapses.
  place(p, {0, 300, 4250}, 180);
  run(
      7.1, [](double) {}, p);
  EXPECT_EQ(area->counter, 5);
  EXPECT_FALSE(right->ownActive());
  EXPECT_FALSE(left->ownActive());
  run(
      8.3, [](double) {}, p);
  EXPECT_EQ(shown(), "") << "the warning lasts 1.2 s";
}

TEST_F(MissionAreaTest, BeyondSixKilometresHeadingBackGivesNothingLeft) {
  PlaneBody& p = fly({-4500, 300, -4500}, 45);  // 6364 m south-west, heading north-east to the centre
  run(
      5.5, [](double) {}, p);
  EXPECT_EQ(area->counter, 0);
  ASSERT_FALSE(p.dead);
  place(p, {-4500, 300, -4500}, 225);
  std::optional<double> destroyedAt;
  const std::vector<Notice> notices = run(
      8, [](double) {}, p, &destroyedAt);
  EXPECT_TRUE(notices.empty()) << "no notice with -1 seconds";
  ASSERT_TRUE(destroyedAt.has_value());
  EXPECT_NEAR(*destroyedAt, 6.0, 0.05);
}

TEST_F(MissionAreaTest, ReenteringTheAreaResetsTheCount) {
  PlaneBody& p = fly({0, 300, 3000}, 0);
  run(
      7.5, [](double) {}, p);  // checks at 5, 6, 7: 9, 8, 7
  EXPECT_EQ(area->counter, 7);
  place(p, {0, 300, 2400}, 0);
  run(
      8.5, [](double) {}, p);
  EXPECT_EQ(area->counter, 10);
  EXPECT_FALSE(right->ownActive());
  EXPECT_FALSE(left->ownActive());
  place(p, {0, 300, 2600}, 0);
  const std::vector<Notice> notices = run(
      9.5, [](double) {}, p);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, warning(9));
}

// At 4250 m east of the centre, the direction to the centre is west (heading 270). Within about
// 78 degrees of it the plane heads back (count 5, no arrow); beyond, it flies away (count 9, the
// arrow on the side the centre lies).
TEST_F(MissionAreaTest, HeadingBackMeansWithinAboutSeventyEightDegreesOfTheCentre) {
  struct Case {
    float heading;
    int counter;
    const char* arrow;  // "left", "right" or "" (none)
  };
  PlaneBody& p = fly({4250, 300, 0}, 270);
  for (const Case c : {Case{270, 5, ""}, Case{270 + 75, 5, ""}, Case{270 - 75, 5, ""}, Case{270 + 80, 9, "left"},
                       Case{270 - 80, 9, "right"}, Case{0, 9, "left"}, Case{180, 9, "right"}}) {
    SCOPED_TRACE(c.heading);
    place(p, {4250, 300, 0}, c.heading);
    area->counter = 10;
    area->Check();
    EXPECT_EQ(area->counter, c.counter);
    EXPECT_EQ(left->ownActive(), std::string(c.arrow) == "left");
    EXPECT_EQ(right->ownActive(), std::string(c.arrow) == "right");
  }
}

TEST(MissionAreaCount, TheCountFallsEvenlyFromTheEdgeToSixKilometres) {
  struct Case {
    float d;
    int counter;
  };
  // 5125 m and 3375 m give exactly 2.5 and 7.5: halves go to the even number.
  for (const Case c : {Case{2500, 10}, Case{2600, 10}, Case{4250, 5}, Case{5650, 1}, Case{5125, 2}, Case{3375, 8},
                       Case{6000, 0}, Case{9000, 0}, Case{NAN, 0}, Case{INFINITY, 0}}) {
    SCOPED_TRACE(c.d);
    EXPECT_EQ(ReturnToMissionArea::CounterFromDistance(c.d), c.counter);
  }
}

// The Camel leaves (0, 300, 0) north at 53 m/s and nobody steers: it crosses 2500 m near 47 s,
// counts down from the check after and is destroyed eleven checks later; nothing else on the way
// (hills, targets, guns) may end the flight first.
TEST(MissionAreaGame, FlightTestFlownStraightOnEndsAtTheBoundary) {
  namespace fs = std::filesystem;
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path out = bin / "artifacts" / "mission_area_flight_test.log";
  fs::create_directories(out.parent_path());
  const fs::path data = bin / "test_data_mission_area";
  fs::remove_all(data);
  const std::string cmd = "AERODROME_DATA_DIR='" + data.string() +
                          "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 180 '" + (bin / "aerodrome").string() +
                          "' --headless --fixed-step --scene FlightTest --frames 2400 > '" + out.string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(out, std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::smatch m;
  ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(FreeFlight lost t=([0-9.]+))"))) << log;
  const double lost = std::stod(m[1].str());
  EXPECT_GE(lost, 54) << log;
  EXPECT_LE(lost, 64) << log;
  // Straight and level until then: the last status line before the loss is beyond the area.
  ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(FreeFlight t=47\.0 pos=(-?[0-9.]+) 300\.0 (-?[0-9.]+) )")))
      << log;
  EXPECT_NEAR(std::stod(m[1].str()), 0, 1);
  EXPECT_NEAR(std::stod(m[2].str()), 2500, 60) << "the edge is crossed near 47 s";
}

}  // namespace
