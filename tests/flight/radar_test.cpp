// Target icons and the off-screen arrow: the icon's colour by party and objective, friends hidden
// by the settings flag, the distance limits, the far symbol and the size, the health fill and
// its three-frame refresh, the aim help, the icon's life with its target, the arrow's choice of
// target, the central cone and the arrow's roll; and FlightTest's enemy icons on screen.
#include "flight/radar.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "flight/steering_fixture.hpp"

namespace {

// The colour the icon's material draws with.
eng::Color drawn(const RadarSymbol& s) { return s.r->material()->getColor("_Color"); }
float column(const RadarSymbol& s) { return s.r->material()->getTextureOffset("_MainTex").x; }

// A point `dist` metres from the origin, `deg` degrees to the right of +z (negative: left), at
// height y.
eng::Vec3 bearing(float dist, float deg, float y = 0) {
  const float a = deg * eng::kDeg2Rad;
  return {dist * std::sin(a), y, dist * std::cos(a)};
}

class RadarTest : public SteeringTest {
 protected:
  RadarTest() {
    resetRadar();
    // The camera at the origin looking along +z, right +x.
    makeCamera();
    eng::SceneObject* hud = e.world().createObject("RadarArrows");
    arrowObject = e.world().createObject("Arrow");
    arrowObject->transform().setParent(&hud->transform(), false);
    arrows = hud->addComponent<RadarArrows>();
    arrows->arrow = arrowObject;
  }
  ~RadarTest() override { resetRadar(); }
  static void resetRadar() {
    Radar::resetStatics();
    MUI_data::resetStatics();
    MUI_data::scale = 1;
    PlaneCamera::currentFOV = 60;
  }

  // A target with a radar type, through the five frames after its start that its icon waits.
  Hull& target(eParty party, eng::Vec3 pos, eRadarType type = eRadarType::round, bool objective = false,
               eHull kind = eHull::vehicle) {
    Hull& h = addHull(party, kind, pos);
    h.radarType = type;
    h.isObjective = objective;
    return h;
  }
  // A plane target whose flight step stands still, so it stays where a test puts it.
  Hull& planeTarget(eParty party, eng::Vec3 pos) {
    eng::SceneObject* o = e.world().createObject("plane target");
    o->transform().setPosition(pos);
    o->addComponent<PlaneBody>()->setEnabled(false);
    Hull* h = o->addComponent<Hull>();
    h->party = party;
    h->hullType = eHull::plane;
    h->radarType = eRadarType::triangle;
    return *h;
  }
  static RadarSymbol* icon(const Hull& h) { return h.object().getComponentInChildren<RadarSymbol>(true); }
  // Enough frames for every new target's icon to exist and to have drawn once.
  void settle() { e.stepFrames(8); }
  [[nodiscard]] bool arrowShown() const { return arrowObject->ownActive(); }
  [[nodiscard]] float arrowRoll() const { return arrowObject->transform().localEulerAngles().z; }

  RadarArrows* arrows = nullptr;
  eng::SceneObject* arrowObject = nullptr;
};

// Degrees a and b apart, the short way round.
float angleApart(float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)); }

TEST_F(RadarTest, IconColourByPartyAndObjectiveWithTheHealthAlphaCleared) {
  makeSteering();
  PlaneBody& mine = addPlane("mine", {-300, 0, -3000});
  mine.getComponent<Hull>()->radarType = eRadarType::triangle;
  struct Case {
    eParty party;
    bool objective;
    eng::Color want;
  };
  const std::vector<Case> cases = {
      {eParty::friend_, false, {0.1f, 0.6f, 0.1f}}, {eParty::enemy, false, {0.6f, 0.15f, 0.15f}},
      {eParty::all, false, {0.1f, 0.1f, 0.1f}},     {eParty::friend_, true, {0.2f, 0.6f, 1.0f}},
      {eParty::enemy, true, {1.0f, 0.6f, 0.0f}},    {eParty::all, true, {0.1f, 0.1f, 0.1f}},
  };
  std::vector<Hull*> hulls;
  // Far ahead (beyond the health display), side by side.
  for (std::size_t i = 0; i < cases.size(); ++i)
    hulls.push_back(
        &target(cases[i].party, {static_cast<float>(i) * 20.0f, 0, 2000}, eRadarType::round, cases[i].objective));
  Hull& neutral = target(eParty::none, {0, 0, 1500}, eRadarType::round, true);
  settle();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("party " + std::string(eng::enumName(cases[i].party)) + (cases[i].objective ? " objective" : ""));
    const RadarSymbol* s = icon(*hulls[i]);
    ASSERT_NE(s, nullptr);
    const eng::Color c = drawn(*s);
    EXPECT_FLOAT_EQ(c.r, cases[i].want.r);
    EXPECT_FLOAT_EQ(c.g, cases[i].want.g);
    EXPECT_FLOAT_EQ(c.b, cases[i].want.b);
    EXPECT_FLOAT_EQ(c.a, 0.0f) << "no health shown far away";
  }
  // The player's own plane is blue whatever its side; a neutral target has no icon at all.
  const RadarSymbol* own = icon(*mine.getComponent<Hull>());
  ASSERT_NE(own, nullptr);
  EXPECT_FLOAT_EQ(drawn(*own).b, 1.0f);
  EXPECT_FLOAT_EQ(drawn(*own).g, 0.4f);
  EXPECT_EQ(icon(neutral), nullptr);
  // The table the objectives panel shares: the objective without a party is the one opaque entry.
  EXPECT_EQ(Radar::ColorIndex(eParty::none, true, false), 4);
  EXPECT_FLOAT_EQ(Radar::c[4].a, 1.0f);
}

TEST_F(RadarTest, WithFriendsOffOnlyFriendlyObjectivesKeepTheirIcons) {
  Hull& fr = target(eParty::friend_, {0, 0, 300});
  Hull& frObjective = target(eParty::friend_, {20, 0, 300}, eRadarType::round, true);
  Hull& enemy = target(eParty::enemy, {-20, 0, 300});
  settle();
  EXPECT_TRUE(icon(fr)->r->enabled()) << "friends show with the flag on (its default)";
  MUI_data::Set(eCheck::friendsOnRadar, false);
  e.step();
  EXPECT_FALSE(icon(fr)->r->enabled());
  EXPECT_TRUE(icon(frObjective)->r->enabled());
  EXPECT_FLOAT_EQ(drawn(*icon(frObjective)).b, 1.0f) << "light blue";
  EXPECT_TRUE(icon(enemy)->r->enabled());
}

TEST_F(RadarTest, AnEnemyTooNearOrTooFarShowsNoIconButDrivesTheArrow) {
  struct Case {
    float dist, deg;
    bool visible;
    float roll;
  };
  const std::vector<Case> cases = {
      {49, 60, false, 0},      {49, -60, false, 180}, {5001, 60, false, 0},
      {5001, -60, false, 180}, {50.5f, 60, true, 0},  {4999.5f, -60, true, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("dist " + std::to_string(c.dist) + " at " + std::to_string(c.deg) + " deg");
    Hull& h = target(eParty::enemy, bearing(c.dist, c.deg));
    settle();
    ASSERT_NE(icon(h), nullptr);
    EXPECT_EQ(icon(h)->r->enabled(), c.visible);
    EXPECT_EQ(RadarArrows::nearest.get(), icon(h));
    ASSERT_TRUE(arrowShown());
    EXPECT_LT(angleApart(arrowRoll(), c.roll), 0.01f);
    e.world().destroy(&h.object());
    e.step();
  }
}

TEST_F(RadarTest, AnEnemyInsideTheCentralConeHidesTheArrowWhateverIsBehind) {
  target(eParty::enemy, {0, 0, -300});  // straight behind: would point the arrow
  struct Case {
    eParty party;
    float cosine;
    bool arrow;
  };
  const std::vector<Case> cases = {
      {eParty::enemy, 0.86f, false},  {eParty::enemy, 1.0f, false}, {eParty::enemy, 0.84f, true},
      {eParty::friend_, 0.95f, true}, {eParty::none, 0.95f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(eng::enumName(c.party)) + " at cosine " + std::to_string(c.cosine));
    Hull& h = target(c.party, bearing(400, std::acos(c.cosine) * eng::kRad2Deg));
    settle();
    EXPECT_EQ(arrowShown(), c.arrow);
    e.world().destroy(&h.object());
    e.step();
  }
}

TEST_F(RadarTest, TheArrowRollsTowardTheSideAndHeightOfTheTarget) {
  struct Case {
    eng::Vec3 at;
    float roll;
  };
  // e = height difference / distance: 90 e for a target on the right, 180 - 90 e on the left.
  const float e316 = 100.0f / std::sqrt(100.0f * 100.0f + 300.0f * 300.0f);
  const std::vector<Case> cases = {
      {{10, 0, -300}, 0},
      {{-10, 0, -300}, 180},
      {{0, 100, -300}, 180 - 90 * e316},  // straight behind counts as the left
      {{0, -100, -300}, 180 + 90 * e316},
      {{300, 300, 0}, 90 * std::sqrt(0.5f)},
      {{-300, -300, 10}, 180 + 90 * std::sqrt(0.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("target at " + std::to_string(c.at.x) + " " + std::to_string(c.at.y) + " " + std::to_string(c.at.z));
    Hull& h = target(eParty::enemy, c.at);
    settle();
    ASSERT_TRUE(arrowShown());
    EXPECT_LT(angleApart(arrowRoll(), c.roll), 0.05f) << "roll " << arrowRoll();
    EXPECT_EQ(RadarArrows::direction, c.at.x > 0 ? -1 : 1);
    e.world().destroy(&h.object());
    e.step();
  }
}

TEST_F(RadarTest, InTheBombSightTheArrowIsACompass) {
  eng::SceneObject* view = e.world().createObject("view");
  // Looking ahead and down, as the bomb view does.
  view->transform().setLocalEulerAngles({50, 0, 0});
  struct Case {
    eng::Vec3 at;
    float roll;
  };
  const std::vector<Case> cases = {
      {{0, -300, 500}, 90},
      {{500, -300, 0}, 0},
      {{-500, -300, 0}, 180},
      {{0, -300, -500}, 270},
      {{500, -300, 500}, 90 * std::sqrt(0.5f)},  // linear in the cosine between the marks
  };
  for (const Case& c : cases) {
    const std::optional<float> roll = RadarArrows::Roll(view->transform(), c.at, true);
    ASSERT_TRUE(roll.has_value());
    EXPECT_LT(angleApart(*roll, c.roll), 0.05f) << c.at.x << " " << c.at.z << ": " << *roll;
  }
  // Straight below there is no direction to point.
  EXPECT_FALSE(RadarArrows::Roll(view->transform(), {0, -300, 0}, true).has_value());
}

TEST_F(RadarTest, BombAndDiveSightsLimitWhatDrivesTheArrow) {
  makeSteering();
  Hull& balloon = target(eParty::enemy, {-500, 200, -100}, eRadarType::round, false, eHull::baloon);
  settle();
  ASSERT_TRUE(arrowShown()) << "the balloon drives the arrow in forward flight";
  steering().bomb = true;
  e.step();
  EXPECT_FALSE(arrowShown()) << "a balloon is no bomb target";
  Hull& truck = target(eParty::enemy, {600, 0, -100});
  settle();
  EXPECT_TRUE(arrowShown());
  EXPECT_EQ(RadarArrows::nearest.get(), icon(truck));
  steering().bomb = false;
  steering().diveMode = true;
  e.step();
  EXPECT_FALSE(arrowShown()) << "no arrow while dive-bombing";
  steering().diveMode = false;
  e.step();
  EXPECT_EQ(RadarArrows::nearest.get(), icon(balloon)) << "the nearer of the two";
  EXPECT_TRUE(arrowShown());
}

TEST_F(RadarTest, TheNearestReportWinsATieGoesToTheLaterAndAimingIgnoresAll) {
  Hull& farLeft = target(eParty::enemy, {-800, 0, -100});
  Hull& nearRight = target(eParty::enemy, {400, 0, -100});
  Hull& farRight = target(eParty::enemy, {800, 0, -100});
  settle();
  EXPECT_EQ(RadarArrows::nearest.get(), icon(nearRight)) << "created between the far ones, still the nearest";
  e.world().destroy(&nearRight.object());
  e.stepFrames(2);
  EXPECT_EQ(RadarArrows::nearest.get(), icon(farRight)) << "equally far: the later caller";
  EXPECT_LT(angleApart(arrowRoll(), 0), 0.05f);
  PlaneSteering::aimTarget = &farLeft;
  e.step();
  EXPECT_EQ(RadarArrows::nearest.get(), nullptr);
  EXPECT_FALSE(arrowShown());
}

TEST_F(RadarTest, IconSizeTheFarSymbolAndItsReturn) {
  struct Case {
    float dist;
    bool plane;
    float parentScale, interfaceScale, fov;
    float scale, column;
  };
  // 0.07 x dist x fov / 60 / parent x scale x interface scale; x 0.6 and the round column (0.5)
  // beyond 1100 m for targets that are not planes. Type II is column 0.75, a plane's triangle 0.
  const std::vector<Case> cases = {
      {1000, false, 1, 1, 60, 70, 0.75f}, {1101, false, 1, 1, 60, 0.07f * 1101 * 0.6f, 0.5f},
      {1200, true, 1, 1, 60, 84, 0.0f},   {1000, false, 4, 2, 60, 35, 0.75f},
      {1000, false, 1, 1, 30, 35, 0.75f}, {2000, false, 2, 1, 90, 0.07f * 2000 * 1.5f * 0.6f / 2, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("dist " + std::to_string(c.dist) + (c.plane ? " plane" : " vehicle") + " parent x" +
                 std::to_string(c.parentScale) + " interface x" + std::to_string(c.interfaceScale) + " fov " +
                 std::to_string(c.fov));
    Hull& h =
        c.plane ? planeTarget(eParty::enemy, {0, 0, c.dist}) : target(eParty::enemy, {0, 0, c.dist}, eRadarType::II);
    h.transform().setLocalScale({c.parentScale, 1, 1});
    MUI_data::scale = c.interfaceScale;
    PlaneCamera::currentFOV = c.fov;
    settle();
    const RadarSymbol* s = icon(h);
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->transform().localScale().x, c.scale, 1e-3f * c.scale);
    EXPECT_NEAR(s->transform().localScale().z, c.scale, 1e-3f * c.scale);
    EXPECT_FLOAT_EQ(column(*s), c.column);
    EXPECT_TRUE(s->r->enabled());
    e.world().destroy(&h.object());
    e.step();
  }
  // Coming closer restores the own symbol; going away again shows the round one.
  MUI_data::scale = 1;
  PlaneCamera::currentFOV = 60;
  Hull& h = target(eParty::enemy, {0, 0, 1500}, eRadarType::diamond);
  settle();
  EXPECT_FLOAT_EQ(column(*icon(h)), 0.5f);
  h.transform().setPosition({0, 0, 900});
  e.step();
  EXPECT_FLOAT_EQ(column(*icon(h)), 0.25f);
  EXPECT_NEAR(icon(h)->transform().localScale().y, 63.0f, 0.01f);
  h.transform().setPosition({0, 0, 1500});
  e.step();
  EXPECT_FLOAT_EQ(column(*icon(h)), 0.5f);
}

TEST_F(RadarTest, HealthAlphaIsTheShareOfHitPointsLeftAtLeastATenth) {
  struct Case {
    int hp;
    float alpha;
  };
  const std::vector<Case> cases = {{100, 1.0f}, {50, 0.5f}, {5, 0.1f}, {11, 0.11f}, {1, 0.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("HP " + std::to_string(c.hp));
    Hull& h = target(eParty::enemy, {0, 0, 300});
    settle();
    h.SetHP(c.hp);
    e.stepFrames(3);
    EXPECT_NEAR(drawn(*icon(h)).a, c.alpha, 1e-5f);
    e.world().destroy(&h.object());
    e.step();
  }
}

TEST_F(RadarTest, NearTargetsRefreshTheirHealthEveryThirdFrameAndFarOnesClearIt) {
  Hull& h = target(eParty::enemy, {0, 0, 640});
  settle();
  // A different hit-point value every frame: the tint follows only on every third.
  std::vector<int> changed;
  float last = drawn(*icon(h)).a;
  for (int f = 0; f < 12; ++f) {
    h.SetHP(95 - 5 * f);
    e.step();
    const float a = drawn(*icon(h)).a;
    if (a != last) changed.push_back(f);
    last = a;
  }
  ASSERT_EQ(changed.size(), 4u);
  for (std::size_t i = 1; i < changed.size(); ++i) EXPECT_EQ(changed[i] - changed[i - 1], 3);
  EXPECT_NEAR(last, static_cast<float>(95 - 5 * changed.back()) / 100.0f, 1e-5f) << "the value of its frame";
  // Leaving beyond 650 m right after a refresh clears the fill in the next frame, for good.
  h.SetHP(30);
  ASSERT_TRUE(e.stepUntil([&] { return std::fabs(drawn(*icon(h)).a - 0.3f) < 1e-5f; }, 3));
  h.transform().setPosition({0, 0, 660});
  e.step();
  EXPECT_FLOAT_EQ(drawn(*icon(h)).a, 0.0f);
  e.stepFrames(4);
  EXPECT_FLOAT_EQ(drawn(*icon(h)).a, 0.0f);
  // Back near it shows within a frame, with the current share.
  h.SetHP(40);
  h.transform().setPosition({0, 0, 600});
  e.step();
  EXPECT_NEAR(drawn(*icon(h)).a, 0.4f, 1e-5f);
}

TEST_F(RadarTest, ANearPlaneAheadTurnsSlower) {
  struct Case {
    eng::Vec3 at;
    bool slowed;
  };
  const std::vector<Case> cases = {
      {{0, 0, 400}, true}, {bearing(580, 20), true}, {{0, 0, 600}, false}, {bearing(400, 30), false}};
  for (const Case& c : cases) {
    Hull& h = planeTarget(eParty::enemy, c.at);
    settle();
    EXPECT_FLOAT_EQ(h.getComponent<PlaneBody>()->turnMul, c.slowed ? 3.0f : 5.0f) << c.at.x << " " << c.at.z;
    e.world().destroy(&h.object());
    e.step();
  }
}

TEST_F(RadarTest, IconsComeFiveFramesAfterTheTargetStartsOnlyInAMissionAndGoWithIt) {
  Hull& h = target(eParty::enemy, {0, 0, 300});
  e.step();  // the hull starts in this frame
  e.stepFrames(4);
  EXPECT_EQ(icon(h), nullptr);
  e.step();
  ASSERT_NE(icon(h), nullptr);
  const RadarSymbol* s = icon(h);
  EXPECT_EQ(s->hull.get(), &h);
  EXPECT_EQ(s->transform().parent(), &h.transform());

  // A shot-down plane keeps falling, but its icon goes at once.
  Hull& p = planeTarget(eParty::enemy, {100, 0, 300});
  settle();
  ASSERT_NE(icon(p), nullptr);
  EXPECT_NE(icon(p)->plane.get(), nullptr);
  p.HitNoArmor(1000);
  e.stepFrames(2);
  EXPECT_EQ(icon(p), nullptr);
  EXPECT_FALSE(p.IsAlive());

  // An icon whose parent is taken away removes itself.
  RadarSymbol* lone = icon(h);
  lone->transform().setParent(nullptr);
  e.stepFrames(2);
  EXPECT_EQ(icon(h), nullptr);
  EXPECT_EQ(e.world().findComponents<RadarSymbol>(true).size(), 0u);

  // Outside a mission, and with a scene's radar switched off, no icon is made.
  PlaneBody::missionOn = false;
  Hull& hangar = target(eParty::enemy, {0, 0, 300});
  settle();
  EXPECT_EQ(icon(hangar), nullptr);
  PlaneBody::missionOn = true;
  e.world().createObject("Radar")->addComponent<Radar>()->on = false;
  Hull& off = target(eParty::enemy, {0, 0, 300});
  settle();
  EXPECT_TRUE(Radar::radarOff);
  EXPECT_EQ(icon(off), nullptr);
  off.AddToRadar();
  EXPECT_EQ(icon(off), nullptr) << "the message path too";
}

TEST_F(RadarTest, AllIconsShareOneQuadPivotedAtItsFoot) {
  Hull& a = target(eParty::enemy, {0, 0, 300});
  Hull& b = target(eParty::friend_, {20, 0, 300}, eRadarType::diamond);
  settle();
  const auto* fa = icon(a)->getComponent<eng::MeshFilter>();
  const auto* fb = icon(b)->getComponent<eng::MeshFilter>();
  ASSERT_NE(fa->mesh, nullptr);
  EXPECT_EQ(fa->mesh, fb->mesh);
  const eng::Bounds box = fa->mesh->bounds();
  EXPECT_FLOAT_EQ(box.min().y, 0.0f);
  EXPECT_FLOAT_EQ(box.max().y, 1.0f);
  EXPECT_FLOAT_EQ(box.min().x, -0.5f);
  EXPECT_EQ(fa->mesh->triangleCount(), 2u);
  // The icon turns with the camera.
  PlaneCamera::instance->transform().setLocalEulerAngles({0, 20, 0});
  e.step();
  EXPECT_LT(eng::Quat::angle(icon(a)->transform().rotation(), PlaneCamera::instance->transform().rotation()), 0.01f);
}

// ---- the game on FlightTest ----

std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RadarScene, FlightTestShowsTheEnemyIconsInTheirRed) {
  namespace fs = std::filesystem;
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path out = bin / "artifacts" / "radar_icons.png";
  fs::create_directories(out.parent_path());
  fs::remove(out);
  const std::string cmd = std::string(AERODROME_GL_RUN_ENV) + " AERODROME_DATA_DIR='" +
                          (bin / "test_data_radar_icons").string() +
                          "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 180 '" + (bin / "aerodrome").string() +
                          "' --offscreen --fixed-step --scene FlightTest --screenshot '" + out.string() +
                          "' --screenshot-frame 90 --frames 92 > '" + out.string() + ".log' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << readText(out.string() + ".log");
  const std::string png = readText(out);
  eng::Texture2D shot(1, 1);
  ASSERT_TRUE(shot.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size())));
  ASSERT_EQ(shot.width(), 1280);
  ASSERT_EQ(shot.height(), 720);
  // Pixels of the enemy red, counted by screen half (origin bottom-left): the truck's icon below
  // the plane, the balloon's near the horizon.
  int low = 0, high = 0;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      const eng::Color c = shot.getPixel(x, y);
      if (std::fabs(c.r - 0.6f) < 0.03f && std::fabs(c.g - 0.15f) < 0.03f && std::fabs(c.b - 0.15f) < 0.03f)
        (y < 200 ? low : high) += 1;
    }
  EXPECT_GT(low, 100) << "the truck's icon";
  EXPECT_GT(high, 40) << "the gun's and the balloon's icons";
  EXPECT_LT(low + high, 20000) << "icons, not a red screen";
}

}  // namespace
